// The functions of libcups the printer calls, loaded when the run first
// prints to a print server rather than at the program's start. Each has the
// type the real header gives it.
#pragma once

#include <cups/cups.h>

#include "platform/posix/process/run_time_library.hpp"

namespace tallyvox::platform::posix {

// Every libcups function the printer calls, once: X(name) for each. The table
// below and its loading are made from this list.
#define TALLYVOX_CUPS_FUNCTIONS(X) \
    X(cupsAddOption) \
    X(cupsCancelDestJob) \
    X(cupsCopyDestInfo) \
    X(cupsCreateDestJob) \
    X(cupsDoRequest) \
    X(cupsEncryption) \
    X(cupsFinishDestDocument) \
    X(cupsFreeDestInfo) \
    X(cupsFreeDests) \
    X(cupsFreeOptions) \
    X(cupsGetDestWithURI) \
    X(cupsGetNamedDest) \
    X(cupsGetOption) \
    X(cupsLastError) \
    X(cupsServer) \
    X(cupsSetPasswordCB2) \
    X(cupsStartDestDocument) \
    X(cupsUser) \
    X(cupsWriteRequestData) \
    X(httpAddrLength) \
    X(httpAddrPort) \
    X(httpClose) \
    X(httpConnect2) \
    X(httpFlushWrite) \
    X(httpGetAddress) \
    X(httpGetAuthString) \
    X(httpGetFd) \
    X(httpGetHostname) \
    X(httpGetStatus) \
    X(httpIsEncrypted) \
    X(httpReconnect2) \
    X(httpSeparateURI) \
    X(httpSetTimeout) \
    X(httpUpdate) \
    X(httpWait) \
    X(ippAddInteger) \
    X(ippAddString) \
    X(ippAddStrings) \
    X(ippDelete) \
    X(ippFindAttribute) \
    X(ippGetBoolean) \
    X(ippGetCollection) \
    X(ippGetCount) \
    X(ippGetInteger) \
    X(ippGetStatusCode) \
    X(ippGetString) \
    X(ippNewRequest) \
    X(ippPort) \
    X(ippSetState) \
    X(ippWriteIO)

struct CupsFunctions {
    TALLYVOX_CUPS_FUNCTIONS(TALLYVOX_RUN_TIME_FUNCTION)
};

// The table, loaded once; nothing when libcups cannot be loaded or lacks one
// of the functions, which leaves the print server out of reach.
const CupsFunctions* cupsFunctions();

}  // namespace tallyvox::platform::posix
