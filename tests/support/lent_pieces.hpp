// Files that lend their bytes in pieces, as a platform that reads ahead does:
// lend number n (counted from 0) lends at most piece(n) bytes, gathered by
// read() from the files beneath until it has them or they end, in memory of
// exactly that size that lives until the next lend, so that a reader that
// looks before or past a piece is caught under the sanitizers. A failure is
// lent once the bytes before it have been. Reads are passed on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "platform/platform.hpp"
#include "support/cut_reads.hpp"

namespace tallyvox::testing {

class LentPieces : public platform::Files {
public:
    LentPieces(platform::Files& beneath, ReadCut piece) : beneath_(beneath), piece_(std::move(piece)) {}

    platform::OpenResult openForReading(const std::string& path) override { return beneath_.openForReading(path); }
    platform::OpenResult openStandardInput() override { return beneath_.openStandardInput(); }
    platform::ReadResult read(platform::FileHandle handle, std::span<std::uint8_t> buffer) override {
        return beneath_.read(handle, buffer);
    }
    platform::LendResult lendNextBytes(platform::FileHandle handle, std::span<std::uint8_t>) override {
        const std::size_t wanted = std::max<std::size_t>(1, piece_(lends++));
        lent_.reset();
        auto piece = std::make_unique<std::uint8_t[]>(wanted);
        std::size_t gathered = 0;
        while (gathered < wanted) {
            const platform::ReadResult result = beneath_.read(handle, std::span(piece.get() + gathered, wanted - gathered));
            if (!std::holds_alternative<std::size_t>(result)) {
                if (gathered > 0) break;  // met again at the next lend
                if (const auto* refused = std::get_if<platform::TransferRefused>(&result)) return *refused;
                return std::get<platform::HardwareFault>(result);
            }
            if (std::get<std::size_t>(result) == 0) break;
            gathered += std::get<std::size_t>(result);
        }
        if (gathered == 0) return std::span<const std::uint8_t>{};
        if (gathered < wanted) {  // in memory of its own size
            auto exact = std::make_unique<std::uint8_t[]>(gathered);
            std::copy_n(piece.get(), gathered, exact.get());
            piece = std::move(exact);
        }
        lent_ = std::move(piece);
        return std::span<const std::uint8_t>(lent_.get(), gathered);
    }
    bool isCharacterDevice(platform::FileHandle handle) override { return beneath_.isCharacterDevice(handle); }
    bool setRawTransfer(platform::FileHandle handle) override { return beneath_.setRawTransfer(handle); }
    platform::CloseResult close(platform::FileHandle handle) override { return beneath_.close(handle); }
    platform::CurrentDirectory currentDirectory() override { return beneath_.currentDirectory(); }

    std::size_t lends = 0;

private:
    platform::Files& beneath_;
    ReadCut piece_;
    std::unique_ptr<std::uint8_t[]> lent_;
};

}  // namespace tallyvox::testing
