// A sound library of the test's own under SDL2's name (libSDL2-2.0.so.0),
// put in front of the real one with LD_LIBRARY_PATH: it opens a device that
// never asks for samples, and its SDL_PauseAudioDevice blocks for good, as a
// real library's does when its audio thread holds the device's lock while it
// waits on a sound server that never answers. BLOCKING_SDL_PAUSE says which
// calls block: "pause" (pausing only) or "all" (starting too).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool blocks(int pauseOn) {
    const char* which = std::getenv("BLOCKING_SDL_PAUSE");
    if (which != nullptr && std::strcmp(which, "all") == 0) return true;
    return pauseOn != 0;
}

}  // namespace

extern "C" {

int SDL_InitSubSystem(std::uint32_t) { return 0; }
void SDL_QuitSubSystem(std::uint32_t) {}

// The audio format structures (SDL_AudioSpec) are passed through untouched: only their addresses cross.
std::uint32_t SDL_OpenAudioDevice(const char*, int, const void*, void*, int) { return 1; }

void SDL_PauseAudioDevice(std::uint32_t, int pauseOn) {
    if (!blocks(pauseOn)) return;
    for (;;) ::pause();
}

void SDL_CloseAudioDevice(std::uint32_t) {}

}  // extern "C"
