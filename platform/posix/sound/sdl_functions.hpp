// The functions of libSDL2 the audio output calls, loaded at the first sound
// rather than at the program's start. Each has the type the real header gives it.
#pragma once

#include <SDL.h>

namespace tallyvox::platform::posix {

struct SdlFunctions {
    decltype(&::SDL_InitSubSystem) SDL_InitSubSystem = nullptr;
    decltype(&::SDL_QuitSubSystem) SDL_QuitSubSystem = nullptr;
    decltype(&::SDL_OpenAudioDevice) SDL_OpenAudioDevice = nullptr;
    decltype(&::SDL_PauseAudioDevice) SDL_PauseAudioDevice = nullptr;
    decltype(&::SDL_CloseAudioDevice) SDL_CloseAudioDevice = nullptr;
};

// The table, loaded once; nothing when libSDL2 cannot be loaded or lacks one
// of the functions, which leaves the run without sound.
const SdlFunctions* sdlFunctions();

}  // namespace tallyvox::platform::posix
