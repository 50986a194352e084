// How every run ends: the report of a failure, of a break and of a refused
// start-up, and the one ending that every run goes through. Each returns the
// process's exit code. A fault of the machine itself (a stray pointer, a
// division by zero) is a signal on this platform and ends the process by that
// signal, after the platform has put the terminal back.
#pragma once

#include <cstdint>
#include <string_view>

#include "devices/answer_file_channel.hpp"
#include "devices/printer_channel.hpp"
#include "failures/fatal_error.hpp"
#include "platform/platform.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::run {

// A script can tell how a run ended.
inline constexpr int kExitNormal = 0;         // the normal end, and a redirected input ended at the pause prompt
inline constexpr int kExitFailed = 1;         // after a fatal report (a start-up refusal included)
inline constexpr int kExitBreak = 130;        // after the break report: the shell's code of an interrupted run

// The pause before the closing key wait: short and fixed, so that keys typed
// while the report appears are not taken for the answer to it.
inline constexpr std::int64_t kClosingPauseNs = 200'000'000;

// What the ending needs to know of the run.
struct RunState {
    failures::MessageId errorInForce = 0;  // 0 until the first report, never 0 again after it
    bool inputIsConsole = true;
    bool outputIsConsole = true;
};

class RunEnding {
public:
    // The routing flags are those the start-up found; no error is in force.
    RunEnding(platform::Platform& platform, const RunState& routing) : platform_(platform), state_(routing) {}

    // The parts that the ending closes, silences and restores, once they
    // stand. A part never set up is passed over.
    void attachConsole(screen::TextConsole& console) { console_ = &console; }
    void attachChannels(devices::AnswerFileChannel& channel, devices::PrinterChannel& printer) {
        channel_ = &channel;
        printer_ = &printer;
    }

    // The failure's id in force; a line end, its text with the location part
    // (ids below 0x9800), a line end; then the ending.
    int reportFatalError(const failures::FatalError& error);
    // The keys typed ahead dropped, 0x800D in force, "*Break*" where the
    // cursor stands, with no line end; then the ending.
    int reportBreak();
    // A refusal of the start-up checks: reported like a failure, without a
    // location part; then the ending.
    int reportStartUpRefusal(failures::MessageId id);

    // Every channel closed (the answer files, then the printer), the tones
    // stopped, the closing key wait after a failure on the console, the
    // console restored. The break setting is the platform's: it comes back
    // with the terminal's modes when the platform lets the terminal go.
    int endRun();

    const RunState& state() const { return state_; }

private:
    void write(std::string_view text);
    void writeFatalReport(const failures::FatalError& error);
    void closeChannels();
    bool waitsForKey() const;
    void closingKeyWait();
    void showWhatWasWritten();
    int exitCode() const;

    platform::Platform& platform_;
    RunState state_;
    screen::TextConsole* console_ = nullptr;
    devices::AnswerFileChannel* channel_ = nullptr;
    devices::PrinterChannel* printer_ = nullptr;
};

}  // namespace tallyvox::run
