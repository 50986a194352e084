/*
 * Opens, reads and closes files through POSIX descriptors and turns errno into the platform's
 * results: a refusal with its reason, or a hardware fault for EIO. A call interrupted by a signal
 * is not reported as a failure. The handle is the descriptor itself and no copy is kept here, so
 * the caller holds it until close.
 */
#include "platform/posix/posix_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace tallyvox::platform::posix {

OpenResult PosixFiles::openForReading(const std::string& path) {
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) return FileHandle{fd};
        switch (errno) {
            // This continues the for loop around the switch, so the open is tried again.
            case EINTR: continue;
            case ENOTDIR: return OpenRefused{OpenRefusal::PathNotFound};
            case ENOENT: return OpenRefused{OpenRefusal::FileNotFound};
            case EACCES:
            case EISDIR:
            case EPERM: return OpenRefused{OpenRefusal::AccessDenied};
            case EMFILE:
            case ENFILE: return OpenRefused{OpenRefusal::NoFreeHandle};
            case EIO: return HardwareFault::Other;
            default: return OpenRefused{OpenRefusal::Other};
        }
    }
}

ReadResult PosixFiles::read(FileHandle handle, std::span<std::uint8_t> buffer) {
    for (;;) {
        const ssize_t got = ::read(handle, buffer.data(), buffer.size());
        // A count of 0 is a success too; for a regular file it means the end.
        if (got >= 0) return std::size_t(got);
        if (errno == EINTR) continue;
        if (errno == EIO) return HardwareFault::Other;
        return TransferRefused{TransferRefusal::Other};
    }
}

bool PosixFiles::isCharacterDevice(FileHandle handle) {
    struct stat status{};
    return fstat(handle, &status) == 0 && S_ISCHR(status.st_mode);
}

bool PosixFiles::setRawTransfer(FileHandle) { return true; }

CloseResult PosixFiles::close(FileHandle handle) {
    // EINTR counts as closed: Linux has already released the descriptor by then, and a second
    // close could hit another file that was given the same number.
    if (::close(handle) == 0 || errno == EINTR) return std::monostate{};
    if (errno == EIO) return HardwareFault::Other;
    return TransferRefused{TransferRefusal::Other};
}

std::optional<std::string> PosixFiles::currentDirectory() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return std::nullopt;
    return std::string(buffer);
}

}  // namespace tallyvox::platform::posix
