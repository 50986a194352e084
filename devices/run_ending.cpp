#include "devices/run_ending.hpp"

#include <string>

#include "failures/message_table.hpp"

namespace tallyvox::devices {

void RunEnding::writeReport(const failures::FatalError& error) {
    errorInForce_ = error.id();
    std::string report = "\r\n";
    report += failures::lookupMessage(error.id()).value_or(failures::kUnprintableError);
    report += "\r\n";
    console_.writeTeletype(report);
}

int RunEnding::reportFatalError(const failures::FatalError& error) {
    writeReport(error);
    return endRun();
}

int RunEnding::endRun() {
    // A channel whose close fails is out of the table already; that failure is
    // reported like any other and the closing goes on with the rest.
    for (;;) {
        try {
            channel_.closeAllFiles();
            break;
        } catch (const failures::FatalError& error) {
            writeReport(error);
        }
    }
    printer_.closePrinter();
    console_.stopTones();
    console_.restoreConsole();
    return 0;
}

}  // namespace tallyvox::devices
