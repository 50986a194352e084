// The item rules of the answer file channel taken one byte at a time, as plainly
// as they read, over the bytes of a disk file: the yardstick for the channel's
// faster way of reading. It also counts the platform reads the rules make: a
// block of up to 512 bytes (or what the read's cut allows) whenever a character
// is taken with the block used up.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "support/cut_reads.hpp"

namespace tallyvox::testing {

class ReferenceItems {
public:
    using Result = std::variant<std::string, int>;  // an item, or the error number

    explicit ReferenceItems(std::string_view bytes, ReadCut cut = kWholeReads) : bytes_(bytes), cut_(std::move(cut)) {}

    std::size_t reads() const { return reads_; }

    std::int16_t atEnd() {
        if (!data_) return -1;
        const int c = take();
        if (c == kEnd) return -1;
        --position_;
        return 0;
    }

    Result readItem() {
        int c = take();
        while (c == ' ') c = take();
        if (c == kEnd) return 62;
        std::string raw;
        const auto store = [&raw](int byte) {
            raw += char(byte);
            return raw.size() + 1 <= 32767;
        };
        if (c == '"') {
            if (!store(c)) return 5;
            for (;;) {
                c = take();
                if (c == kEnd) return valueOf(raw);
                if (c == '"') break;
                if (c != 0 && !store(c)) return 5;
            }
            c = take();
            while (c == ' ') c = take();
            if (c == '\r') lineEnd();
            else if (c != kEnd && c != ',') --position_;
            return valueOf(raw);
        }
        for (;; c = take()) {
            if (c == kEnd || c == ',') break;
            if (c == '\r') {
                lineEnd();
                break;
            }
            if (c == '\n') {
                int next = take();
                while (next == '\n') next = take();
                if (next != '\r' && next != kEnd) --position_;
                continue;
            }
            if (c != 0 && !store(c)) return 5;
        }
        return valueOf(raw);
    }

private:
    static constexpr int kEnd = -1;

    int take() {
        if (!data_) return kEnd;
        if (position_ == blockEnd_) {
            const std::size_t delivered = std::min({std::size_t{512}, cut_(reads_++), bytes_.size() - position_});
            if (delivered == 0) {
                data_ = false;
                return kEnd;
            }
            blockEnd_ += delivered;
        }
        const auto byte = static_cast<std::uint8_t>(bytes_[position_++]);
        if (byte == 26) {
            --position_;
            data_ = false;
            return kEnd;
        }
        return byte;
    }
    void lineEnd() {
        const int next = take();
        if (next != kEnd && next != '\n') --position_;
    }
    static std::string valueOf(const std::string& raw) {
        const std::size_t first = raw.find_first_not_of(" \t\n");
        if (first == std::string::npos) return {};
        if (raw[first] == '"') {
            const std::size_t close = raw.find('"', first + 1);
            return raw.substr(first + 1, close == std::string::npos ? std::string::npos : close - first - 1);
        }
        const std::size_t last = raw.find_last_not_of(' ');
        return raw.substr(first, last - first + 1);
    }

    std::string_view bytes_;
    ReadCut cut_;
    std::size_t reads_ = 0;
    std::size_t blockEnd_ = 0;
    std::size_t position_ = 0;
    bool data_ = true;
};

}  // namespace tallyvox::testing
