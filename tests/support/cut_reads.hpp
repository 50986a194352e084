// Files whose reads deliver fewer bytes than asked, as a slow device or a file
// being written may: read number n (counted from 0) delivers at most cut(n) bytes,
// gathered from the files beneath until it has them or they end. Counts the reads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "platform/platform.hpp"

namespace tallyvox::testing {

using ReadCut = std::function<std::size_t(std::size_t read)>;

inline const ReadCut kWholeReads = [](std::size_t) { return SIZE_MAX; };

class CutReads : public platform::Files {
public:
    CutReads(platform::Files& beneath, ReadCut cut) : beneath_(beneath), cut_(std::move(cut)) {}

    platform::OpenResult openForReading(const std::string& path) override { return beneath_.openForReading(path); }
    platform::ReadResult read(platform::FileHandle handle, std::span<std::uint8_t> buffer) override {
        const std::size_t wanted = std::min(buffer.size(), cut_(reads++));
        std::size_t delivered = 0;
        while (delivered < wanted) {
            const platform::ReadResult result = beneath_.read(handle, buffer.subspan(delivered, wanted - delivered));
            if (!std::holds_alternative<std::size_t>(result)) return result;
            if (std::get<std::size_t>(result) == 0) break;
            delivered += std::get<std::size_t>(result);
        }
        return delivered;
    }
    bool isCharacterDevice(platform::FileHandle handle) override { return beneath_.isCharacterDevice(handle); }
    bool setRawTransfer(platform::FileHandle handle) override { return beneath_.setRawTransfer(handle); }
    platform::CloseResult close(platform::FileHandle handle) override { return beneath_.close(handle); }
    platform::CurrentDirectory currentDirectory() override { return beneath_.currentDirectory(); }

    std::size_t reads = 0;

private:
    platform::Files& beneath_;
    ReadCut cut_;
};

}  // namespace tallyvox::testing
