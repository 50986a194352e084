# The two libraries the program loads while it runs, the first time a run
# sounds or prints to a print server: each one's run-time name (its soname),
# which the code loads it by, and its Debian package with the floor that the
# package depends on. The floors are those the libraries' symbols files give
# for the newest of the functions the program calls
# (platform/posix/sound/sdl_functions.hpp, platform/posix/printer/cups_functions.hpp).
set(TALLYVOX_SDL2_SONAME "libSDL2-2.0.so.0")
set(TALLYVOX_SDL2_PACKAGE "libsdl2-2.0-0 (>= 2.0.12)")
set(TALLYVOX_CUPS_SONAME "libcups.so.2")
set(TALLYVOX_CUPS_PACKAGE "libcups2 (>= 2.0.2)")

# The sonames for the code, as run_time_sonames.hpp in the generated folder.
set(TALLYVOX_RUN_TIME_SONAMES_HEADER [=[
// Made by cmake/run_time_libraries.cmake, which holds the sonames beside the packages' floors.
#pragma once

namespace tallyvox::platform::posix {

inline constexpr const char* kSdl2Soname = "@TALLYVOX_SDL2_SONAME@";
inline constexpr const char* kCupsSoname = "@TALLYVOX_CUPS_SONAME@";

}  // namespace tallyvox::platform::posix
]=])
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/run_time_sonames.hpp
     CONTENT "${TALLYVOX_RUN_TIME_SONAMES_HEADER}" @ONLY)
