#include "devices/run_ending.hpp"

#include <string>

#include "devices/message_table.hpp"

namespace tallyvox::devices {

int RunEnding::reportFatalError(const FatalError& error) {
    errorInForce_ = error.id();
    std::string report = "\r\n";
    report += lookupMessage(error.id()).value_or(kUnprintableError);
    report += "\r\n";
    console_.writeTeletype(report);
    return endRun();
}

int RunEnding::endRun() {
    channel_.closeAllFiles();
    console_.stopTones();
    console_.restoreConsole();
    return 0;
}

}  // namespace tallyvox::devices
