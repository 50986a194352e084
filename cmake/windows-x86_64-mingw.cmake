# Cross-builds for 64-bit Windows with Debian's mingw-w64 GCC (the -posix
# flavour: its C++ library has std::thread and std::mutex). Everything is
# linked statically, so tallyvox.exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALLYVOX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALLYVOX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALLYVOX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TALLYVOX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TALLYVOX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The GCC run-time, the C++ library and winpthreads go into the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The tests run as Windows programs under Wine, each in the build folder's own
# prefix (WINEPREFIX is set by the tests' properties; see tests/windows).
find_program(TALLYVOX_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TALLYVOX_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TALLYVOX_WINE})
endif()
