/*
 * Fills a table of SDL entry points by name at run time.
 */
#include "platform/posix/sound/sdl_functions.hpp"

#include "platform/posix/process/run_time_library.hpp"

namespace tallyvox::platform::posix {
namespace {

bool resolveSdlFunctions(const RunTimeLibrary& library, SdlFunctions& table) {
    // The chain stops at the first name that does not resolve and gives false, so a table passes
    // only when all five are found.
    return library.resolve("SDL_InitSubSystem", table.SDL_InitSubSystem) &&
           library.resolve("SDL_QuitSubSystem", table.SDL_QuitSubSystem) &&
           library.resolve("SDL_OpenAudioDevice", table.SDL_OpenAudioDevice) &&
           library.resolve("SDL_PauseAudioDevice", table.SDL_PauseAudioDevice) &&
           library.resolve("SDL_CloseAudioDevice", table.SDL_CloseAudioDevice);
}

}  // namespace

const SdlFunctions* sdlFunctions() {
    return functionsOnce<SdlFunctions>("libSDL2-2.0.so.0", resolveSdlFunctions);
}

}  // namespace tallyvox::platform::posix
