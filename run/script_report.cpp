#include "run/script_report.hpp"

#include <new>
#include <optional>
#include <span>

#include "devices/answer_file_channel.hpp"
#include "devices/printer_channel.hpp"
#include "failures/message_table.hpp"
#include "failures/shown_text.hpp"
#include "run/run_ending.hpp"
#include "run/unix_line_ends.hpp"
#include "scan/entry_selection.hpp"
#include "scan/printed_report.hpp"
#include "scan/scan_driver.hpp"

namespace tallyvox::run {
namespace {

using scan::kAnswerFileNumber;

constexpr std::string_view kProgramName = "tallyvox";
constexpr std::string_view kPrinterName = "printer";

// The report opens no device word, so nothing ever asks for a key.
class NoKeyboard : public platform::Keyboard {
public:
    std::optional<platform::PcKey> takeKey() override { return std::nullopt; }
    platform::PcKey waitKey() override { return {}; }
    bool keyWaiting() override { return false; }
    void flush() override {}
};

// The standard output refused a write: the report stops there.
struct OutputRefused {
    std::string reason;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

class ReportRun {
public:
    ReportRun(const ReportRequest& request, platform::ReportPlatform& platform)
        : request_(request),
          streams_(platform.streams()),
          files_(platform.files()),
          channel_(files_, keyboard_),
          printerDevice_(platform.printer()),
          printer_(platform.printer()),
          printed_(printer_) {}

    int run();

private:
    void report();
    void printEntry(std::string_view fromLine, std::string_view dateLine);
    void warnOfACutFromLine(std::size_t entry, std::string_view fromLine, std::string_view dateLine);
    void write(std::string_view bytes);
    // Closes what is open; a failure while closing after a failure is not told again.
    void closeQuietly();
    int fail(std::string_view what, std::string_view message);
    int failWith(std::string_view line);

    const ReportRequest& request_;
    platform::StandardStreams& streams_;
    NoKeyboard keyboard_;
    UnixLineEnds files_;  // a Unix text file read as the lines it holds
    devices::AnswerFileChannel channel_;
    platform::Printer& printerDevice_;  // names itself in its failure's line
    devices::PrinterChannel printer_;
    scan::PrintedReport printed_;
    // Set before a printer call and cleared after it by plain assignment, so an exception leaves
    // it true for run() to read; a guard resetting it during unwinding would put the blame on the
    // answer file.
    bool printing_ = false;  // a failure now is the printer's, not the answer file's
    std::string line_;       // the line being written, its memory reused
};

int ReportRun::run() {
    try {
        report();
    } catch (const failures::FatalError& error) {
        const bool printerFailed = printing_;
        closeQuietly();
        const std::string_view message = failures::messageText(error.id());
        if (printerFailed) {
            // The printer's name comes from outside (TALLYVOX_PRINTER): shown escaped.
            if (const std::optional<std::string> line = printerDevice_.failureLine(message))
                return failWith(failures::shownText(*line));
            return fail(kPrinterName, message);
        }
        return fail(failures::shownText(request_.answerFile), message);
    } catch (const std::bad_alloc&) {
        closeQuietly();
        return fail(failures::shownText(request_.answerFile), failures::messageText(failures::message::kOutOfStringSpace));
    } catch (const OutputRefused& refused) {
        closeQuietly();
        // The reader of the pipe has what it wanted (| head): no failure to tell.
        if (streams_.outputReaderGone()) return kExitOutputReaderGone;
        return fail("cannot write to standard output", refused.reason);
    }
    return kExitNormal;
}

void ReportRun::report() {
    if (request_.answerFile == kStandardInputName)
        channel_.openStandardInput(kAnswerFileNumber);
    else
        channel_.openGivenPath(request_.answerFile, kAnswerFileNumber);
    channel_.readInLargeBlocks(kAnswerFileNumber);  // nothing is shown between two reads
    if (request_.print) {
        printing_ = true;
        printed_.printHeader(request_.scanFromText);
        printing_ = false;
    }
    if (!request_.countOnly) write(scan::reportHeaderLine(request_.format));

    std::size_t count = 0;
    std::string fromLine;
    scan::selectEntries(
        channel_, kAnswerFileNumber, scan::makeDateKey(request_.scanFromText), fromLine, scan::ItemPassing::PassOver, [] {},
        [&](std::string_view from, std::string_view date) {
            ++count;
            if (date.empty() || !isDigit(date.front())) warnOfACutFromLine(count, from, date);
            if (request_.print) printEntry(from, date);
            if (request_.countOnly) return;
            line_.clear();
            scan::appendReportLine(line_, request_.format, from, date);
            write(line_);
        });
    if (request_.countOnly) write(std::to_string(count) + "\n");

    channel_.closeFile(kAnswerFileNumber);
    printing_ = true;
    printer_.closePrinter();
    printing_ = false;
    streams_.flushOutput();
    if (auto refusal = streams_.outputRefusal()) throw OutputRefused{std::move(*refusal)};
}

void ReportRun::printEntry(std::string_view fromLine, std::string_view dateLine) {
    printing_ = true;
    printed_.printEntryLine(fromLine, dateLine);
    printing_ = false;
}

// A date line that does not begin with a digit is, in a file of answers, the
// rest of a From line that a comma cut (From: SMITH, JOHN gives the date line
// JOHN), and a date key of letters sorts after every date: the entry is
// selected whatever the date asked. It stays selected, as the form selects
// it; standard error says why it is there. `entry` counts the report's entries.
void ReportRun::warnOfACutFromLine(std::size_t entry, std::string_view fromLine, std::string_view dateLine) {
    std::string line;
    line.append(kProgramName).append(": ").append(failures::shownText(request_.answerFile));
    line.append(": entry ").append(std::to_string(entry)).append(" (\"").append(failures::shownText(fromLine));
    line.append("\"): the date line \"").append(failures::shownText(dateLine));
    line.append("\" is not a date; a comma in the From line ends the item\n");
    streams_.writeError(line);
}

void ReportRun::write(std::string_view bytes) {
    streams_.writeOutput(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // Asked after each write, so a refusal ends the scan at once: the exception leaves through
    // selectEntries and no further entry is handled.
    if (auto refusal = streams_.outputRefusal()) throw OutputRefused{std::move(*refusal)};
}

void ReportRun::closeQuietly() {
    try {
        channel_.closeAllFiles();
    } catch (const failures::FatalError&) {
    }
    // A try of its own, so that a failed close of the answer file does not keep the printer from
    // being closed.
    try {
        printer_.closePrinter();  // what was printed stays printed: a print job is finished
    } catch (const failures::FatalError&) {
    }
    streams_.flushOutput();  // the entries selected before the failure
}

int ReportRun::fail(std::string_view what, std::string_view message) {
    std::string line;
    line.append(what).append(": ").append(message);
    return failWith(line);
}

int ReportRun::failWith(std::string_view line) {
    std::string whole;
    whole.append(kProgramName).append(": ").append(line).append("\n");
    streams_.writeError(whole);
    return kExitFailed;
}

}  // namespace

int runReport(const ReportRequest& request, platform::ReportPlatform& platform) {
    try {
        ReportRun run(request, platform);
        return run.run();
    } catch (const std::bad_alloc&) {
        // Reached when building the ReportRun runs out of memory, or when a handler in run() does
        // so while composing its line.
        platform.streams().writeError(std::string(kProgramName) + ": " +
                                      std::string(failures::messageText(failures::message::kOutOfMemory)) + "\n");
        return kExitFailed;
    }
}

}  // namespace tallyvox::run
