/*
 * Prints the broken property to stderr, then aborts, so fail never returns.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz_input.hpp"

namespace tallyvox::fuzzing {

void fail(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

}  // namespace tallyvox::fuzzing
