// A shared library the program loads while it runs, the first time it needs
// it, rather than at its start: a report or --help pays nothing for a sound or
// print library it never uses. Once loaded it stays for the rest of the run,
// since threads of its own (an audio thread) may still be running at exit.
#pragma once

#include <optional>

namespace tallyvox::platform::posix {

class RunTimeLibrary {
public:
    // Loads the library by its run-time name (its soname), every symbol bound at once.
    explicit RunTimeLibrary(const char* soname);
    RunTimeLibrary(const RunTimeLibrary&) = delete;
    RunTimeLibrary& operator=(const RunTimeLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }

    // Points the function at the library's symbol of that name; false, and
    // the function null, when the library is not loaded or has no such symbol.
    template <typename Function>
    bool resolve(const char* name, Function*& function) const {
        function = reinterpret_cast<Function*>(symbol(name));
        return function != nullptr;
    }

private:
    void* symbol(const char* name) const;
    void* handle_;
};

// The table of a library's functions, filled by fill (which resolves each of
// them) the first time it is asked for and kept for the run; null when the
// library cannot be loaded or lacks one of them. Pre: each Table is the table
// of one library only.
template <typename Table>
const Table* functionsOnce(const char* soname, bool (*fill)(const RunTimeLibrary&, Table&)) {
    static const std::optional<Table> table = [&]() -> std::optional<Table> {
        static const RunTimeLibrary library(soname);
        Table filled;
        if (!library.loaded() || !fill(library, filled)) return std::nullopt;
        return filled;
    }();
    return table ? &*table : nullptr;
}

}  // namespace tallyvox::platform::posix

// A library's functions are listed once, as LIST(X) naming X(function) for each,
// and the list gives the rest. Inside a table's struct, LIST(TALLYVOX_RUN_TIME_FUNCTION)
// declares a pointer of each, of the type the library's header gives the function.
#define TALLYVOX_RUN_TIME_FUNCTION(name) decltype(&::name) name = nullptr;
// In a fill function with a RunTimeLibrary named library and the table named table,
// true LIST(TALLYVOX_RESOLVE_RUN_TIME_FUNCTION) resolves each in turn, false at the first missing.
#define TALLYVOX_RESOLVE_RUN_TIME_FUNCTION(name) &&library.resolve(#name, table.name)
