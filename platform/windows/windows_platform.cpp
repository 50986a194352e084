#include "platform/windows/windows_platform.hpp"

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/windows/console/windows_console.hpp"
#include "platform/windows/console/windows_display.hpp"
#include "platform/windows/files/windows_files.hpp"
#include "platform/windows/keys/windows_keyboard.hpp"
#include "platform/windows/printer/windows_printer.hpp"
#include "platform/windows/process/run_ending.hpp"
#include "platform/windows/process/windows_clock.hpp"
#include "platform/windows/process/windows_streams.hpp"
#include "platform/windows/sound/windows_speaker.hpp"
#include "platform/windows/sound/windows_tone_timer.hpp"

namespace tallyvox::platform::windows {
namespace {

// The keyboard that Ctrl-Break (and a signalled Ctrl-C) from the control handler's thread goes to.
std::atomic<WindowsKeyboard*> controlKeyTarget{nullptr};

void onControlKey(bool ctrlC) {
    if (WindowsKeyboard* keyboard = controlKeyTarget.load()) keyboard->controlKeySignalled(ctrlC);
}

void flushFromEnding(void* streams) { static_cast<WindowsStreams*>(streams)->flushOutput(); }

}  // namespace

// The speaker comes first so that the sound device starts opening before
// anything else of the run. Members are destroyed in reverse order: the tone
// timer stops, buffered output is handed on, the console is given back, and
// the speaker gives the last tone and the device their bounded time.
struct WindowsPlatform::Parts {
    WindowsSpeaker speaker;
    WindowsConsole console;
    WindowsDisplay display{console};
    WindowsKeyboard keyboard{console, display};
    WindowsStreams streams;
    WindowsClock clock;
    WindowsFiles files;
    WindowsPrinter printer;
    WindowsToneTimer toneTimer;
};

// The handlers go in once every part stands and come out once the console is
// given back; meanwhile a window closed or a crash still flushes the output
// and gives the console back (RunEnding).
WindowsPlatform::WindowsPlatform() : parts_(std::make_unique<Parts>()) {
    controlKeyTarget.store(&parts_->keyboard);
    // A standard error that is not the console (a log file) gets its lines at once.
    DWORD mode = 0;
    if (::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode)) parts_->streams.holdErrorLines();
    RunEnding::add(flushFromEnding, &parts_->streams);
    handlers_ = std::make_unique<EndingHandlers>(onControlKey);
}

WindowsPlatform::~WindowsPlatform() {
    // A run that ends on a window too small for the picture waits until its last picture is seen.
    parts_->keyboard.finishRun();
    // Held lines go out below the picture, once the console has its modes back.
    std::string errorLines = parts_->streams.takeHeldErrorLines();
    if (!errorLines.empty() && parts_->console.present()) errorLines.insert(0, "\r\n");
    controlKeyTarget.store(nullptr);
    RunEnding::remove(flushFromEnding, &parts_->streams);
    parts_.reset();
    handlers_.reset();
    WindowsStreams::writeStandardError(errorLines);
}

Display& WindowsPlatform::display() { return parts_->display; }
Keyboard& WindowsPlatform::keyboard() { return parts_->keyboard; }
StandardStreams& WindowsPlatform::streams() { return parts_->streams; }
Clock& WindowsPlatform::clock() { return parts_->clock; }
Files& WindowsPlatform::files() { return parts_->files; }
Printer& WindowsPlatform::printer() { return parts_->printer; }
Speaker& WindowsPlatform::speaker() { return parts_->speaker; }
ToneTimer& WindowsPlatform::toneTimer() { return parts_->toneTimer; }

// Destroyed in reverse order: the printer is let go, then the files, then the
// buffered output is handed on.
struct WindowsReportPlatform::Parts {
    WindowsStreams streams;
    WindowsFiles files;
    WindowsPrinter printer;
};

WindowsReportPlatform::WindowsReportPlatform() : parts_(std::make_unique<Parts>()) {}
WindowsReportPlatform::~WindowsReportPlatform() = default;

StandardStreams& WindowsReportPlatform::streams() { return parts_->streams; }
Files& WindowsReportPlatform::files() { return parts_->files; }
Printer& WindowsReportPlatform::printer() { return parts_->printer; }

}  // namespace tallyvox::platform::windows
