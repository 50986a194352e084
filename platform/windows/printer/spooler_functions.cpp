#include "platform/windows/printer/spooler_functions.hpp"

#include <optional>

namespace tallyvox::platform::windows {
namespace {

template <typename Function>
bool resolve(HMODULE library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
    return function != nullptr;
}

std::optional<SpoolerFunctions> loadSpooler() {
    // From the system folder alone, never from beside the program or the current directory.
    HMODULE library = ::LoadLibraryExW(L"winspool.drv", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) return std::nullopt;
    SpoolerFunctions functions;
    const bool whole = resolve(library, "OpenPrinterW", functions.openPrinter) &&
                       resolve(library, "ClosePrinter", functions.closePrinter) &&
                       resolve(library, "GetDefaultPrinterW", functions.getDefaultPrinter) &&
                       resolve(library, "GetJobW", functions.getJob);
    // Once loaded it stays for the run: a job's handles may outlive any one printer.
    if (!whole) return std::nullopt;
    return functions;
}

}  // namespace

const SpoolerFunctions* spoolerFunctions() {
    static const std::optional<SpoolerFunctions> functions = loadSpooler();
    return functions ? &*functions : nullptr;
}

}  // namespace tallyvox::platform::windows
