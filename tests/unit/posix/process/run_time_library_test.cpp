// A library loaded while the program runs: found by its run-time name or not
// at all, and a function resolved only when the library has it.
#include "platform/posix/process/run_time_library.hpp"

#include <gtest/gtest.h>

#include <cups/cups.h>

namespace tallyvox::platform::posix {
namespace {

// Separates the two ways to fail: a library that is there but lacks the function, and a library
// that is not there, on which resolve is still called and must return false.
TEST(RunTimeLibrary, ResolvesOnlyTheFunctionsTheLoadedLibraryHas) {
    const struct {
        const char* soname;
        const char* function;
        bool loaded;
        bool resolved;
    } cases[] = {
        {"libcups.so.2", "cupsServer", true, true},
        {"libcups.so.2", "SDL_OpenAudioDevice", true, false},
        {"libtallyvox-nowhere.so.9", "cupsServer", false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.soname) + " " + row.function);
        const RunTimeLibrary library(row.soname);
        EXPECT_EQ(library.loaded(), row.loaded);
        // The pointer type does not fit every name in the table, which does no harm because the
        // pointer is only compared with null and never called.
        decltype(&::cupsUser) function = &::cupsUser;  // anything but null before
        EXPECT_EQ(library.resolve(row.function, function), row.resolved);
        EXPECT_EQ(function != nullptr, row.resolved) << "a function not found is left null";
    }
}

TEST(RunTimeLibrary, TheSameFunctionCallsTheLibraryAsTheLinkedOneDoes) {
    const RunTimeLibrary library("libcups.so.2");
    decltype(&::cupsServer) loaded = nullptr;
    ASSERT_TRUE(library.resolve("cupsServer", loaded));
    // Compares the text and not the addresses, since the two calls need not return the same
    // pointer.
    EXPECT_STREQ(loaded(), ::cupsServer());
}

// Taking the member types from the CUPS header with decltype keeps the pointers in step with the
// declarations they stand for.
struct TwoFunctions {
    decltype(&::cupsServer) cupsServer = nullptr;
    decltype(&::cupsUser) cupsUser = nullptr;
};
// A type of its own gives functionsOnce a separate instantiation from the one for TwoFunctions.
struct MissingFunction {
    decltype(&::cupsServer) cupsServer = nullptr;
};

TEST(RunTimeLibrary, ATableIsGivenOnlyWhenEveryFunctionIsThere) {
    // The && makes the result true only when both functions resolve; a single missing one fails
    // the whole table.
    const auto fillWhole = [](const RunTimeLibrary& library, TwoFunctions& table) {
        return library.resolve("cupsServer", table.cupsServer) && library.resolve("cupsUser", table.cupsUser);
    };
    const TwoFunctions* whole = functionsOnce<TwoFunctions>("libcups.so.2", fillWhole);
    ASSERT_NE(whole, nullptr);
    EXPECT_NE(whole->cupsUser, nullptr);
    const auto fillLacking = [](const RunTimeLibrary& library, MissingFunction& table) {
        return library.resolve("cupsNoSuchFunction", table.cupsServer);
    };
    // The library itself loads here, so the null comes from the fill function returning false: the
    // caller gets no table rather than one with a null entry.
    const MissingFunction* lacking = functionsOnce<MissingFunction>("libcups.so.2", fillLacking);
    EXPECT_EQ(lacking, nullptr);
}

}  // namespace
}  // namespace tallyvox::platform::posix
