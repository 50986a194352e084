# The Windows build, cross-compiled with mingw-w64 (cmake/windows-x86_64-mingw.cmake)
# and tested under Wine. Included from the top CMakeLists.txt once the logic
# (tallyvox_core) and the command line (tallyvox_app) stand: the same sources,
# behind the Windows platform instead of the POSIX one.

# Every .cpp under platform/windows is the Windows platform, gathered per room
# so a new file needs no edit here; the entry point is apart.
file(GLOB_RECURSE WINDOWS_SOURCES CONFIGURE_DEPENDS platform/windows/*.cpp)
file(GLOB_RECURSE WINDOWS_FILES_SOURCES CONFIGURE_DEPENDS platform/windows/files/*.cpp)
set(WINDOWS_MAIN ${CMAKE_CURRENT_SOURCE_DIR}/platform/windows/windows_main.cpp)
list(REMOVE_ITEM WINDOWS_SOURCES ${WINDOWS_FILES_SOURCES} ${WINDOWS_MAIN})

# The files alone, so that the simulated platform can stand on the real disk
# without the console, the sound or the spooler.
add_library(tallyvox_windows_files STATIC ${WINDOWS_FILES_SOURCES})
target_include_directories(tallyvox_windows_files PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(tallyvox_windows_files PRIVATE ${TALLYVOX_WARNINGS})
target_compile_definitions(tallyvox_windows_files PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
target_link_libraries(tallyvox_windows_files PUBLIC tallyvox_platform_data)

# The console, the keys, the process, the sound (waveOut: winmm) and the
# printer (its pages drawn with gdi32; the spooler, winspool.drv, is loaded
# when a run first prints to a Windows printer: printer/spooler_functions).
add_library(tallyvox_windows STATIC ${WINDOWS_SOURCES})
target_compile_options(tallyvox_windows PRIVATE ${TALLYVOX_WARNINGS})
target_link_libraries(tallyvox_windows PUBLIC tallyvox_core tallyvox_windows_files Threads::Threads
    winmm gdi32 shell32)

add_library(tallyvox_sim STATIC ${SIM_SOURCES} platform/sim/disk_files_windows.cpp)
target_include_directories(tallyvox_sim PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(tallyvox_sim PRIVATE ${TALLYVOX_WARNINGS})
target_link_libraries(tallyvox_sim PUBLIC tallyvox_windows_files)

add_executable(tallyvox ${WINDOWS_MAIN})
target_compile_options(tallyvox PRIVATE ${TALLYVOX_WARNINGS})
# A console program (its standard streams are the console it was started in).
target_link_options(tallyvox PRIVATE -mconsole)
target_link_libraries(tallyvox PRIVATE tallyvox_app tallyvox_windows)

if(TALLYVOX_TESTS)
    enable_testing()
    add_subdirectory(tests/windows)
endif()

# make package-windows: build-windows/tallyvox-VERSION-windows-x64.zip with the
# program, the README as text, the licence and the example answer file.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tallyvox)
set(CPACK_PACKAGE_FILE_NAME tallyvox-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
install(TARGETS tallyvox RUNTIME DESTINATION .)
# Text files with CR LF line ends, so Notepad of every Windows shows them whole.
foreach(text README.md:README.txt LICENSE:LICENSE.txt docs/windows.md:WINDOWS.txt
        docs/windows-printing.md:WINDOWS-PRINTING.txt)
    string(REPLACE ":" ";" pair ${text})
    list(GET pair 0 source)
    list(GET pair 1 target)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/package/${target})
    add_custom_command(OUTPUT ${output}
        COMMAND sh -c "sed -e 's/\\r\$//' -e 's/\$/\\r/' '${CMAKE_CURRENT_SOURCE_DIR}/${source}' > '${output}'"
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source} VERBATIM)
    list(APPEND TALLYVOX_PACKAGE_TEXTS ${output})
endforeach()
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/package)
add_custom_target(tallyvox_package_texts ALL DEPENDS ${TALLYVOX_PACKAGE_TEXTS})
install(FILES ${TALLYVOX_PACKAGE_TEXTS} DESTINATION .)
install(FILES examples/ANSWERS.TXT DESTINATION examples)
include(CPack)
