#include "scan/run_program.hpp"

#include <memory>
#include <new>
#include <optional>

#include "devices/answer_file_channel.hpp"
#include "devices/printer_channel.hpp"
#include "devices/run_ending.hpp"
#include "devices/start_up.hpp"
#include "failures/report_text.hpp"
#include "scan/scan_driver.hpp"
#include "screen/screen_layout.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::scan {
namespace {

// What the run works with beside the console, obtained in one piece at the start.
struct RunParts {
    RunParts(platform::Platform& platform, screen::TextConsole& console)
        : channel(platform.files(), platform.keyboard()),
          printer(platform.printer()),
          layout(console, platform.clock()),
          driver(console, channel, printer, layout) {
        channel.showBeforeWaitingBy([&console] { console.presentNow(); });
    }

    devices::AnswerFileChannel channel;
    devices::PrinterChannel printer;
    screen::ScreenLayout layout;
    ScanDriver driver;
};

}  // namespace

int runProgram(platform::Platform& platform) {
    const devices::RunState routing = devices::startRun(platform);
    devices::RunEnding ending(platform, routing);

    std::optional<screen::TextConsole> console;
    if (const auto refusal = devices::obtainAtStartUp(
            [&] { console.emplace(platform, screen::ConsoleRouting{routing.inputIsConsole, routing.outputIsConsole}); }))
        return ending.reportStartUpRefusal(*refusal);
    ending.attachConsole(*console);

    std::unique_ptr<RunParts> parts;
    if (const auto refusal = devices::obtainAtStartUp([&] { parts = std::make_unique<RunParts>(platform, *console); }))
        return ending.reportStartUpRefusal(*refusal);
    ending.attachChannels(parts->channel, parts->printer);

    try {
        parts->driver.run();
    } catch (const failures::FatalError& error) {
        if (error.id() == failures::message::kBreak) return ending.reportBreak();
        return ending.reportFatalError(error);
    } catch (const std::bad_alloc&) {
        // Text memory that ran out where no operation made it its own failure
        // still ends the run with its report, and the ending closes what is open
        // (a print job is finished, not left to die with the process).
        return ending.reportFatalError(failures::FatalError(failures::message::kOutOfStringSpace));
    } catch (const failures::InputEnded&) {
        // The end of a redirected standard input at the pause prompt ends the run as at its normal end.
    }
    return ending.endRun();
}

int exitCodeOfARefusedStart() { return devices::kExitFailed; }

int reportNoMemoryForThePlatform(const std::function<void(std::string_view)>& write) {
    write(failures::fatalReportText(failures::message::kOutOfMemory, std::nullopt).view());
    return devices::kExitFailed;
}

}  // namespace tallyvox::scan
