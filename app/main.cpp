#include "platform/posix/posix_platform.hpp"
#include "scan/run_program.hpp"

int main() {
    tallyvox::platform::posix::PosixPlatform platform;
    return tallyvox::scan::runProgram(platform);
}
