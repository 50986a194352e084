#include "run/run_ending.hpp"

#include "failures/call_site.hpp"
#include "failures/message_table.hpp"
#include "failures/report_text.hpp"
#include "failures/shown_text.hpp"

namespace tallyvox::run {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kProgramPrefix = "tallyvox: ";

}  // namespace

// Reports go to the standard output where the console's output position
// stands: through the console's teletype path, or, when the console could not
// be set up, to the stream as they are.
void RunEnding::write(std::string_view text) {
    if (console_ != nullptr) {
        console_->writeTeletype(text);
        return;
    }
    platform_.streams().writeOutput(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void RunEnding::showWhatWasWritten() {
    if (console_ != nullptr) {
        console_->presentNow();
        return;
    }
    platform_.streams().flushOutput();
}

// The failed operation's unfinished work is gone already: the failure unwound
// it, and no output of the console was ever routed to the printer.
void RunEnding::writeFatalReport(const failures::FatalError& error) {
    state_.errorInForce = error.id();
    const std::optional<std::source_location>& site = error.callSite();
    write(failures::fatalReportText(error.id(), failures::callSiteNumber(site.value_or(std::source_location()))).view());
    // A printer that failed names itself on standard error; the screen keeps the message alone.
    const std::string_view message = failures::messageText(error.id());
    // Its name comes from outside (TALLYVOX_PRINTER): shown escaped.
    const std::optional<std::string> printerLine = platform_.printer().failureLine(message);
    const std::string shownPrinterLine = printerLine ? failures::shownText(*printerLine) : std::string();
    tellStandardError(printerLine ? std::string_view(shownPrinterLine) : message);
}

// A report that went into a redirected standard output is told on standard
// error as well, so that a script sending the output elsewhere still sees it.
// It is written once the terminal is given back, so a terminal that shows
// standard error shows the line as a line.
void RunEnding::tellStandardError(std::string_view message) {
    if (state_.outputIsConsole) return;
    errorLines_.append(kProgramPrefix).append(message).append("\n");
}

int RunEnding::reportFatalError(const failures::FatalError& error) {
    writeFatalReport(error);
    return endRun();
}

int RunEnding::reportBreak() {
    if (console_ != nullptr) console_->flushKeys();
    state_.errorInForce = failures::message::kBreak;
    write(failures::messageText(failures::message::kBreak));
    tellStandardError(failures::messageText(failures::message::kBreak));
    return endRun();
}

int RunEnding::reportStartUpRefusal(failures::MessageId id) {
    state_.errorInForce = id;
    write(failures::fatalReportText(id, std::nullopt).view());
    tellStandardError(failures::messageText(id));
    return endRun();
}

int RunEnding::endRun() {
    closeChannels();
    if (console_ != nullptr) console_->stopTones();
    if (waitsForKey()) closingKeyWait();
    if (console_ != nullptr) console_->restoreConsole();
    const bool wentOut = outputWentOut();
    if (!errorLines_.empty()) platform_.streams().writeError(errorLines_);
    return exitCode(wentOut);
}

// A redirected standard output that refused a write has lost part of the
// report: the run did not do what it was asked, whatever else went well.
bool RunEnding::outputWentOut() {
    platform::StandardStreams& streams = platform_.streams();
    streams.flushOutput();
    const std::optional<std::string> refusal = streams.outputRefusal();
    if (!refusal) return true;
    errorLines_.append(kProgramPrefix).append("cannot write to standard output: ").append(*refusal).append("\n");
    return false;
}

// A channel whose close fails is closed already; that failure is reported
// like any other, in force from then on, and the closing starts again from
// the answer files.
void RunEnding::closeChannels() {
    for (;;) {
        try {
            if (channel_ != nullptr) channel_->closeAllFiles();
            if (printer_ != nullptr) printer_->closePrinter();
            return;
        } catch (const failures::FatalError& error) {
            writeFatalReport(error);
        }
    }
}

bool RunEnding::waitsForKey() const {
    return state_.errorInForce != 0 && state_.errorInForce < failures::kFirstWithoutLocation && state_.inputIsConsole &&
           state_.outputIsConsole;
}

// Any key ends it, Ctrl-C and Ctrl-Break among them; it is not echoed, and
// the cursor keeps the look it had at the failure.
void RunEnding::closingKeyWait() {
    write(kLineEnd);
    write(failures::messageText(failures::message::kHitAnyKey));
    showWhatWasWritten();
    platform::Clock& clock = platform_.clock();
    clock.sleepUntilNs(clock.monotonicNs() + kClosingPauseNs);
    platform_.keyboard().flush();
    platform_.keyboard().waitKey();
    write(kLineEnd);
}

int RunEnding::exitCode(bool outputWentOut) const {
    if (state_.errorInForce == 0) return outputWentOut ? kExitNormal : kExitFailed;
    if (state_.errorInForce == failures::message::kBreak) return kExitBreak;
    return kExitFailed;
}

}  // namespace tallyvox::run
