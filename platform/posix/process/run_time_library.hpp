// A shared library the program loads while it runs, the first time it needs
// it, rather than at its start: a report or --help pays nothing for a sound or
// print library it never uses. Once loaded it stays for the rest of the run,
// since threads of its own (an audio thread) may still be running at exit.
#pragma once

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

}  // namespace tallyvox::platform::posix
