/*
 * Fills a table of function pointers from the libcups found at run time, so that the printer code
 * calls CUPS through the table and not through linked symbols. The resolver looks up each name in
 * turn, and cupsFunctions hands the finished table to the printer code. It is all or nothing: one
 * missing name makes the whole table unavailable.
 */
#include "platform/posix/printer/cups_functions.hpp"

#include "platform/posix/process/run_time_library.hpp"

namespace tallyvox::platform::posix {
namespace {

// The name in quotes and the field beside it must be the same function: the compiler checks
// neither against the other, and a wrong pair would call one function through another's type. A
// function added to CupsFunctions needs its line here as well, or its pointer stays null and the
// first call through it crashes.
bool resolveCupsFunctions(const RunTimeLibrary& library, CupsFunctions& table) {
    // The chain stops at the first failure. If cupsDoRequest is not found, the four names before
    // it have been resolved and those after it are not tried, so a table that came with false must
    // not be used.
    return library.resolve("cupsAddOption", table.cupsAddOption) &&
           library.resolve("cupsCancelDestJob", table.cupsCancelDestJob) &&
           library.resolve("cupsCopyDestInfo", table.cupsCopyDestInfo) &&
           library.resolve("cupsCreateDestJob", table.cupsCreateDestJob) &&
           library.resolve("cupsDoRequest", table.cupsDoRequest) &&
           library.resolve("cupsEncryption", table.cupsEncryption) &&
           library.resolve("cupsFinishDestDocument", table.cupsFinishDestDocument) &&
           library.resolve("cupsFreeDestInfo", table.cupsFreeDestInfo) &&
           library.resolve("cupsFreeDests", table.cupsFreeDests) &&
           library.resolve("cupsFreeOptions", table.cupsFreeOptions) &&
           library.resolve("cupsGetDestWithURI", table.cupsGetDestWithURI) &&
           library.resolve("cupsGetNamedDest", table.cupsGetNamedDest) &&
           library.resolve("cupsGetOption", table.cupsGetOption) &&
           library.resolve("cupsLastError", table.cupsLastError) &&
           library.resolve("cupsServer", table.cupsServer) &&
           library.resolve("cupsSetPasswordCB2", table.cupsSetPasswordCB2) &&
           library.resolve("cupsStartDestDocument", table.cupsStartDestDocument) &&
           library.resolve("cupsUser", table.cupsUser) &&
           library.resolve("cupsWriteRequestData", table.cupsWriteRequestData) &&
           library.resolve("httpAddrLength", table.httpAddrLength) &&
           library.resolve("httpAddrPort", table.httpAddrPort) &&
           library.resolve("httpClose", table.httpClose) &&
           library.resolve("httpConnect2", table.httpConnect2) &&
           library.resolve("httpFlushWrite", table.httpFlushWrite) &&
           library.resolve("httpGetAddress", table.httpGetAddress) &&
           library.resolve("httpGetAuthString", table.httpGetAuthString) &&
           library.resolve("httpGetFd", table.httpGetFd) &&
           library.resolve("httpGetHostname", table.httpGetHostname) &&
           library.resolve("httpGetStatus", table.httpGetStatus) &&
           library.resolve("httpIsEncrypted", table.httpIsEncrypted) &&
           library.resolve("httpReconnect2", table.httpReconnect2) &&
           library.resolve("httpSeparateURI", table.httpSeparateURI) &&
           library.resolve("httpSetTimeout", table.httpSetTimeout) &&
           library.resolve("httpUpdate", table.httpUpdate) &&
           library.resolve("httpWait", table.httpWait) &&
           library.resolve("ippAddInteger", table.ippAddInteger) &&
           library.resolve("ippAddString", table.ippAddString) &&
           library.resolve("ippAddStrings", table.ippAddStrings) &&
           library.resolve("ippDelete", table.ippDelete) &&
           library.resolve("ippFindAttribute", table.ippFindAttribute) &&
           library.resolve("ippGetBoolean", table.ippGetBoolean) &&
           library.resolve("ippGetCollection", table.ippGetCollection) &&
           library.resolve("ippGetCount", table.ippGetCount) &&
           library.resolve("ippGetInteger", table.ippGetInteger) &&
           library.resolve("ippGetStatusCode", table.ippGetStatusCode) &&
           library.resolve("ippGetString", table.ippGetString) &&
           library.resolve("ippNewRequest", table.ippNewRequest) &&
           library.resolve("ippPort", table.ippPort) &&
           library.resolve("ippSetState", table.ippSetState) &&
           library.resolve("ippWriteIO", table.ippWriteIO);
}

}  // namespace

// CupsPrinter::open tests the result and returns NoDevice on null. A Session keeps a reference to
// the table, not a copy, so the table has to outlive the sessions made from it.
const CupsFunctions* cupsFunctions() {
    return functionsOnce<CupsFunctions>("libcups.so.2", resolveCupsFunctions);
}

}  // namespace tallyvox::platform::posix
