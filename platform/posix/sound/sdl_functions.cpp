#include "platform/posix/sound/sdl_functions.hpp"

#include <optional>

#include "platform/posix/process/run_time_library.hpp"

namespace tallyvox::platform::posix {
namespace {

std::optional<SdlFunctions> loadSdlFunctions() {
    static const RunTimeLibrary library("libSDL2-2.0.so.0");
    SdlFunctions table;
    const bool complete = library.resolve("SDL_SetHint", table.SDL_SetHint) &&
                          library.resolve("SDL_InitSubSystem", table.SDL_InitSubSystem) &&
                          library.resolve("SDL_QuitSubSystem", table.SDL_QuitSubSystem) &&
                          library.resolve("SDL_OpenAudioDevice", table.SDL_OpenAudioDevice) &&
                          library.resolve("SDL_PauseAudioDevice", table.SDL_PauseAudioDevice) &&
                          library.resolve("SDL_CloseAudioDevice", table.SDL_CloseAudioDevice);
    if (!complete) return std::nullopt;
    return table;
}

}  // namespace

const SdlFunctions* sdlFunctions() {
    static const std::optional<SdlFunctions> functions = loadSdlFunctions();
    return functions ? &*functions : nullptr;
}

}  // namespace tallyvox::platform::posix
