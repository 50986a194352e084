/*
 * Binds libcups at run time, filling one shared table from the header's function list.
 */
#include "platform/posix/printer/cups_functions.hpp"

#include "run_time_sonames.hpp"

namespace tallyvox::platform::posix {
namespace {

// The leading true gives the list's first expansion a left operand.
bool resolveCupsFunctions(const RunTimeLibrary& library, CupsFunctions& table) {
    return true TALLYVOX_CUPS_FUNCTIONS(TALLYVOX_RESOLVE_RUN_TIME_FUNCTION);
}

}  // namespace

const CupsFunctions* cupsFunctions() {
    return functionsOnce<CupsFunctions>(kCupsSoname, resolveCupsFunctions);
}

}  // namespace tallyvox::platform::posix
