/*
 * Builds 32-byte dated entries and joins them into pages, writes large files in chunks of at most
 * 1 MiB, and finds a process's read position through /proc.
 */
#include "answer_files.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tallyvox::testing {

std::string entry32(unsigned number, const std::string& date) {
    std::string name = std::to_string(number);
    // Zero padding fixes the length: 13 bytes of label, 7 digits, an 8-character date and two CR
    // LF pairs make 32.
    name.insert(0, 7 - name.size(), '0');
    std::string text = "From: CALLER " + name + "\r\n" + date + "\r\n";
    if (text.size() != 32) throw std::logic_error("an entry of 32 bytes");
    return text;
}

std::string pageOfEntries(const std::string& firstDate) {
    std::string page;
    for (unsigned i = 0; i < 4096 / 32; ++i) page += entry32(i, i == 0 ? firstDate : "07-31-90");
    return page;
}

void writeRepeated(const std::string& path, const std::string& piece, std::uint64_t size) {
    std::string chunk;
    while (chunk.size() < (1u << 20)) chunk += piece;
    // Cut to whole pieces so that each chunk continues the pattern: a 3-byte piece gives 349525 *
    // 3 = 1048575 bytes.
    chunk.resize((1u << 20) / piece.size() * piece.size());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    for (std::uint64_t written = 0; written < size;) {
        const std::uint64_t now = std::min<std::uint64_t>(chunk.size(), size - written);
        file.write(chunk.data(), std::streamsize(now));
        written += now;
    }
}

std::optional<std::uint64_t> readOffset(pid_t pid, const std::string& path) {
    const std::filesystem::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
        // Compared as text, so path must be spelled as the kernel reports it; a descriptor closed
        // meanwhile gives an empty link and is skipped.
        if (std::filesystem::read_symlink(entry.path(), error) != path) continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + entry.path().filename().string());
        std::string key;
        std::uint64_t position = 0;
        if (info >> key >> position && key == "pos:") return position;
    }
    return std::nullopt;
}

}  // namespace tallyvox::testing
