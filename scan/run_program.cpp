#include "scan/run_program.hpp"

#include "devices/answer_file_channel.hpp"
#include "devices/printer_channel.hpp"
#include "devices/run_ending.hpp"
#include "scan/scan_driver.hpp"
#include "screen/screen_layout.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::scan {

int runProgram(platform::Platform& platform) {
    const screen::ConsoleRouting routing{platform.streams().inputIsConsole(), platform.streams().outputIsConsole()};
    screen::TextConsole console(platform, routing);
    devices::AnswerFileChannel channel(platform.files(), platform.keyboard());
    devices::PrinterChannel printer(platform.printer());
    screen::ScreenLayout layout(console, platform.clock());
    devices::RunEnding ending(console, channel, printer);
    ScanDriver driver(console, channel, printer, layout);
    try {
        driver.run();
    } catch (const failures::FatalError& error) {
        return ending.reportFatalError(error);
    } catch (const failures::InputEnded&) {
        // The end of a redirected standard input at the pause prompt ends the run as at its normal end.
    }
    return ending.endRun();
}

}  // namespace tallyvox::scan
