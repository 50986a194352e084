// A real read that fails in the middle of a regular file: the process's own
// memory read through /proc/self/mem is a regular file whose reads fail with
// EIO where a mapped file's pages end. The file is mapped longer than it is,
// and its pages past the end cannot be read.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace tallyvox::testing {

class FailingMappedFile {
public:
    // Pre: the file at path holds `bytes` bytes.
    FailingMappedFile(const std::string& path, std::size_t bytes)
        : mappingBytes_(bytes + 4 * std::size_t(::sysconf(_SC_PAGESIZE))) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        mapping_ = ::mmap(nullptr, mappingBytes_, PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
    }
    ~FailingMappedFile() {
        if (mapped()) ::munmap(mapping_, mappingBytes_);
    }
    FailingMappedFile(const FailingMappedFile&) = delete;
    FailingMappedFile& operator=(const FailingMappedFile&) = delete;

    bool mapped() const { return mapping_ != MAP_FAILED; }
    // Where to read /proc/self/mem from: the file's first byte.
    off_t offset() const { return off_t(reinterpret_cast<std::uintptr_t>(mapping_)); }
    // Moves the descriptor of /proc/self/mem there; false when it cannot.
    bool seekTo(int procSelfMemFd) const { return ::lseek(procSelfMemFd, offset(), SEEK_SET) == offset(); }

private:
    std::size_t mappingBytes_;
    void* mapping_ = MAP_FAILED;
};

}  // namespace tallyvox::testing
