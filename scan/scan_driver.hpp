// The program's own logic from the start tones to the closing tones: the form,
// the scan of the answer file, the selection and the count.
#pragma once

#include <cstdint>
#include <source_location>

#include "devices/answer_file_channel.hpp"
#include "devices/printer_channel.hpp"
#include "scan/entry_selection.hpp"
#include "scan/result_output.hpp"
#include "scan/scan_types.hpp"
#include "screen/screen_layout.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::scan {

inline constexpr int kAnswerFileNumber = 1;
inline constexpr int kNeverOpenedNumber = 2;  // closed at the end all the same; closing it does nothing

class ScanDriver {
public:
    // The scan passes over the items between those that matter (an item that
    // may begin an entry, a date line, one the reader must look at) and notes
    // them by their count: the screen and a redirected standard output get what
    // reading every item gets. A test may read every item, to compare.
    ScanDriver(screen::TextConsole& console, devices::AnswerFileChannel& channel, devices::PrinterChannel& printer,
               screen::ScreenLayout& layout, ItemPassing passing = ItemPassing::PassOverCounting)
        : console_(console), channel_(channel), layout_(layout), output_(console, printer, request_), passing_(passing) {}

    // The whole run up to the ending; a failure leaves by FatalError.
    void run();

private:
    void playStartTones();
    void takeForm();
    // Asks at the field until the entry is not empty, with the tone after
    // every entry. A failed entry is reported at the caller's line.
    std::string askUntilNotEmpty(screen::FieldPosition field, bool setsColours,
                                 std::source_location site = std::source_location::current());
    void scan();
    void writeCountLine();
    void writeClosingMessage();

    screen::TextConsole& console_;
    devices::AnswerFileChannel& channel_;
    screen::ScreenLayout& layout_;
    ScanRequest request_;
    ResultOutput output_;
    const ItemPassing passing_;
    // Raised by exactly 1 per selected entry. A whole number, so that it counts on
    // where a single-precision value would stop at 16,777,216.
    std::uint64_t matchCount_ = 0;
};

}  // namespace tallyvox::scan
