// The functions of libSDL2 the audio output calls, loaded at the first sound
// rather than at the program's start. Each has the type the real header gives it.
#pragma once

#include <SDL.h>

#include "platform/posix/process/run_time_library.hpp"

namespace tallyvox::platform::posix {

// Every libSDL2 function the audio output calls, once: X(name) for each. The
// table below and its loading are made from this list.
#define TALLYVOX_SDL_FUNCTIONS(X) \
    X(SDL_InitSubSystem) \
    X(SDL_QuitSubSystem) \
    X(SDL_OpenAudioDevice) \
    X(SDL_PauseAudioDevice) \
    X(SDL_CloseAudioDevice)

struct SdlFunctions {
    TALLYVOX_SDL_FUNCTIONS(TALLYVOX_RUN_TIME_FUNCTION)
};

// The table, loaded once; nothing when libSDL2 cannot be loaded or lacks one
// of the functions, which leaves the run without sound.
const SdlFunctions* sdlFunctions();

}  // namespace tallyvox::platform::posix
