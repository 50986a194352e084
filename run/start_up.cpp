/*
 * Asks the platform's streams which of them are consoles and returns that with errorInForce still
 * 0.
 */
#include "run/start_up.hpp"

namespace tallyvox::run {

RunState startRun(platform::Platform& platform) {
    RunState state;
    state.outputIsConsole = platform.streams().outputIsConsole();
    state.inputIsConsole = platform.streams().inputIsConsole();
    return state;
}

}  // namespace tallyvox::run
