# What make install puts under PREFIX (with DESTDIR), and the Debian package
# that make package builds from the same rules with CPack.
include(GNUInstallDirs)

find_program(GZIP_PROGRAM gzip REQUIRED)

# Man pages and Debian changelogs are installed compressed, with no name or
# time stamp in the gzip header so that every build gives the same bytes.
function(tallyvox_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND sh -c "'${GZIP_PROGRAM}' -9 -n -c '${source}' > '${output}'"
        DEPENDS ${source}
        VERBATIM)
endfunction()

set(TALLYVOX_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/tallyvox.1.gz)
set(TALLYVOX_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
tallyvox_gzip(${CMAKE_CURRENT_SOURCE_DIR}/man/tallyvox.1 ${TALLYVOX_MAN_PAGE})
tallyvox_gzip(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog ${TALLYVOX_CHANGELOG})
add_custom_target(tallyvox_install_files DEPENDS ${TALLYVOX_MAN_PAGE} ${TALLYVOX_CHANGELOG})
# make build builds only the binary; what is installed beside it comes with it.
add_dependencies(tallyvox tallyvox_install_files)

install(TARGETS tallyvox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TALLYVOX_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The Debian changelog belongs to the package alone: a plain make install puts none.
install(FILES ${TALLYVOX_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES examples/ANSWERS.TXT DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# cpack packs what is built already; it must not build the tests first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR DEB)
# One package of everything, the Debian changelog among it.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_NAME tallyvox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The TALLYVOX developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lists a PCBoard bulletin board's questionnaire answers by date")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "TALLYVOX reads the questionnaire answer file of a PCBoard bulletin board"
    "and picks every caller's entry dated on or after a date the operator"
    "types. It lists those entries on an 80x25 colour text screen in the"
    "terminal, prints them on a parallel or USB printer or a CUPS queue, or"
    "both, and ends with their count. Short speaker tones, played through the"
    "sound card, mark each step.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "TALLYVOX developers <tallyvox@example.org>")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime dependencies are those dpkg-shlibdeps finds in the binary, and
# the two libraries it loads only when a run needs them, which dpkg-shlibdeps
# cannot see; their packages and floors stand beside their sonames in
# cmake/run_time_libraries.cmake.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TALLYVOX_SDL2_PACKAGE}, ${TALLYVOX_CUPS_PACKAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# A cross build (make arm64) packs for its own architecture; CPack would ask
# dpkg, which names the build machine's.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
include(CPack)

# Resolve every symbol at start-up and make the relocations read-only then.
target_link_options(tallyvox PRIVATE LINKER:-z,relro LINKER:-z,now)

if(TALLYVOX_TESTS)
    add_subdirectory(tests/package)
endif()
