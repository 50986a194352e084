# Cross-builds for 64-bit ARM Linux (a Raspberry Pi 3, 4 or 5 on a 64-bit
# system) with Debian's aarch64-linux-gnu GCC, against the arm64 libraries and
# headers that Debian's multiarch puts beside the machine's own
# (scripts/install-deps --arm64). The test programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TALLYVOX_TRIPLET aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${TALLYVOX_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TALLYVOX_TRIPLET}-g++)

# Debian's cross GCC already searches the multiarch folders
# (/usr/include/aarch64-linux-gnu, /usr/lib/aarch64-linux-gnu); CMake looks for
# libraries, headers and packages there, and for programs on the build machine.
set(CMAKE_LIBRARY_ARCHITECTURE ${TALLYVOX_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config reads the arm64 .pc files only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${TALLYVOX_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The arm64 loader and libraries are at their multiarch places under /, so
# qemu needs no other root. Test discovery and ctest run the tests through it.
find_program(TALLYVOX_QEMU NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TALLYVOX_QEMU})
