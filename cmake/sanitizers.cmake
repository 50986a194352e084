# TALLYVOX_SANITIZE=address,undefined or =thread builds every target of the
# tree under those sanitizers (make test-asan, make test-tsan). The first
# report ends the process: nothing is recovered from.
set(TALLYVOX_SANITIZE "" CACHE STRING "Sanitizers for the whole build: address,undefined or thread")
if(TALLYVOX_SANITIZE)
    add_compile_options(-fsanitize=${TALLYVOX_SANITIZE} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -g -O1)
    add_link_options(-fsanitize=${TALLYVOX_SANITIZE})
    # g++ 12 sees "maybe uninitialized" in the standard library's <regex> once
    # the sanitizers' checks are in; the ordinary build keeps the warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()
