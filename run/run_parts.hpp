// The wiring of the run: the parts the scan works with beside the console,
// each handed the platform's piece it drives, made in one piece at the start.
#pragma once

#include "devices/answer_file_channel.hpp"
#include "devices/printer_channel.hpp"
#include "platform/platform.hpp"
#include "scan/scan_driver.hpp"
#include "screen/screen_layout.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::run {

struct RunParts {
    RunParts(platform::Platform& platform, screen::TextConsole& console, scan::ItemPassing passing)
        : channel(platform.files(), platform.keyboard()),
          printer(platform.printer()),
          layout(console, platform.clock()),
          driver(console, channel, printer, layout, passing) {
        // A read of the answer file that may wait shows what was written first.
        channel.showBeforeWaitingBy([&console] { console.presentNow(); });
    }

    devices::AnswerFileChannel channel;
    devices::PrinterChannel printer;
    screen::ScreenLayout layout;
    scan::ScanDriver driver;
};

}  // namespace tallyvox::run
