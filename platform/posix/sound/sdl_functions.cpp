/*
 * Resolves the listed SDL functions into one table, loaded by soname.
 */
#include "platform/posix/sound/sdl_functions.hpp"

#include "run_time_sonames.hpp"

namespace tallyvox::platform::posix {
namespace {

bool resolveSdlFunctions(const RunTimeLibrary& library, SdlFunctions& table) {
    // The leading true is the left operand that the first expanded entry continues from.
    return true TALLYVOX_SDL_FUNCTIONS(TALLYVOX_RESOLVE_RUN_TIME_FUNCTION);
}

}  // namespace

const SdlFunctions* sdlFunctions() {
    return functionsOnce<SdlFunctions>(kSdl2Soname, resolveSdlFunctions);
}

}  // namespace tallyvox::platform::posix
