// The printed report's way to the first printer: text pieces and line ends,
// the printer's column, the break at 80 columns, and every byte sent at once,
// one by one, with no buffer of its own. Every failure throws FatalError.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace tallyvox::devices {

class PrinterChannel {
public:
    static constexpr std::uint8_t kWidth = 80;

    explicit PrinterChannel(platform::Printer& printer) : printer_(printer) {}
    PrinterChannel(const PrinterChannel&) = delete;
    PrinterChannel& operator=(const PrinterChannel&) = delete;

    // The name a print server gives the job; a device has no use for it.
    // Takes effect when the printer is opened, at the first byte.
    void setReportTitle(std::string title) { reportTitle_ = std::move(title); }

    // One piece, with no line end after it. A piece that does not fit in the
    // rest of a started line goes to the next one; it is never split to fill a line.
    void printItem(std::string_view text, std::source_location site = std::source_location::current());
    // Exactly 13 and 10.
    void printLineEnd(std::source_location site = std::source_location::current());
    // Closes the printer if it was opened; sends nothing. A printer that
    // reports a fault as it closes raises it.
    void closePrinter(std::source_location site = std::source_location::current());

    bool opened() const { return opened_; }
    std::uint8_t column() const { return column_; }

private:
    void printLineEndHere();
    void putCharacter(std::uint8_t character);
    void send(std::uint8_t byte);
    void open();

    platform::Printer& printer_;
    std::string reportTitle_;
    bool opened_ = false;
    std::uint8_t column_ = 0;  // printable characters since the last carriage return
    bool afterCarriageReturn_ = false;
    bool lineEndInProgress_ = false;
};

}  // namespace tallyvox::devices
