// Answer files for whole runs: entries of a fixed size, big files written in
// pieces, and where a running program has got to in its answer file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tallyvox::testing {

// One entry of exactly 32 bytes: the From: line and the date line, CR LF each.
// Number up to 7 digits.
std::string entry32(unsigned number, const std::string& date);

// A 4096-byte page of entries: the first dated firstDate, the others before
// every scan date of the tests (07-31-90).
std::string pageOfEntries(const std::string& firstDate);

// Writes size bytes made of the piece repeated (size a multiple of its length).
void writeRepeated(const std::string& path, const std::string& piece, std::uint64_t size);

// How far the process has read into the file at path (its open descriptor's
// offset), or nothing while it has no such file open.
std::optional<std::uint64_t> readOffset(pid_t pid, const std::string& path);

// Under a sanitizer the program runs several times slower and its memory is
// the sanitizer's: the big runs are made smaller, and memory is not compared.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace tallyvox::testing
