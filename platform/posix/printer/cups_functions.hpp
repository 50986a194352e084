// The functions of libcups the printer calls, loaded when the run first
// prints to a print server rather than at the program's start. Each has the
// type the real header gives it.
#pragma once

#include <cups/cups.h>

namespace tallyvox::platform::posix {

// decltype does not evaluate its operand, so naming a function here takes its signature from the
// CUPS header without making the program need libcups at link time. The printer code calls these
// pointers without testing them, which holds only because a table with a gap is never handed out.
struct CupsFunctions {
    decltype(&::cupsAddOption) cupsAddOption = nullptr;
    decltype(&::cupsCancelDestJob) cupsCancelDestJob = nullptr;
    decltype(&::cupsCopyDestInfo) cupsCopyDestInfo = nullptr;
    decltype(&::cupsCreateDestJob) cupsCreateDestJob = nullptr;
    decltype(&::cupsDoRequest) cupsDoRequest = nullptr;
    decltype(&::cupsEncryption) cupsEncryption = nullptr;
    decltype(&::cupsFinishDestDocument) cupsFinishDestDocument = nullptr;
    decltype(&::cupsFreeDestInfo) cupsFreeDestInfo = nullptr;
    decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
    decltype(&::cupsFreeOptions) cupsFreeOptions = nullptr;
    // Builds the destination from the URI given, so findPrinter still has to query the queue to
    // learn whether a printer is there.
    decltype(&::cupsGetDestWithURI) cupsGetDestWithURI = nullptr;
    decltype(&::cupsGetNamedDest) cupsGetNamedDest = nullptr;
    decltype(&::cupsGetOption) cupsGetOption = nullptr;
    decltype(&::cupsLastError) cupsLastError = nullptr;
    decltype(&::cupsServer) cupsServer = nullptr;
    // Given a callback that returns null, so a request that wants a password fails instead of
    // prompting on the screen.
    decltype(&::cupsSetPasswordCB2) cupsSetPasswordCB2 = nullptr;
    decltype(&::cupsStartDestDocument) cupsStartDestDocument = nullptr;
    decltype(&::cupsUser) cupsUser = nullptr;
    decltype(&::cupsWriteRequestData) cupsWriteRequestData = nullptr;
    decltype(&::httpAddrLength) httpAddrLength = nullptr;
    decltype(&::httpAddrPort) httpAddrPort = nullptr;
    decltype(&::httpClose) httpClose = nullptr;
    decltype(&::httpConnect2) httpConnect2 = nullptr;
    decltype(&::httpFlushWrite) httpFlushWrite = nullptr;
    decltype(&::httpGetAddress) httpGetAddress = nullptr;
    decltype(&::httpGetAuthString) httpGetAuthString = nullptr;
    // AnswerDeadline needs the socket itself, to shut it down from its own thread while a libcups
    // call waits on it.
    decltype(&::httpGetFd) httpGetFd = nullptr;
    decltype(&::httpGetHostname) httpGetHostname = nullptr;
    decltype(&::httpGetStatus) httpGetStatus = nullptr;
    // Tested before a cancel is made ready for the signal handler, which can send only plain
    // bytes.
    decltype(&::httpIsEncrypted) httpIsEncrypted = nullptr;
    decltype(&::httpReconnect2) httpReconnect2 = nullptr;
    decltype(&::httpSeparateURI) httpSeparateURI = nullptr;
    // The callback set here returns 0, which makes libcups give up the wait.
    decltype(&::httpSetTimeout) httpSetTimeout = nullptr;
    decltype(&::httpUpdate) httpUpdate = nullptr;
    decltype(&::httpWait) httpWait = nullptr;
    decltype(&::ippAddInteger) ippAddInteger = nullptr;
    decltype(&::ippAddString) ippAddString = nullptr;
    decltype(&::ippAddStrings) ippAddStrings = nullptr;
    decltype(&::ippDelete) ippDelete = nullptr;
    decltype(&::ippFindAttribute) ippFindAttribute = nullptr;
    decltype(&::ippGetBoolean) ippGetBoolean = nullptr;
    decltype(&::ippGetCollection) ippGetCollection = nullptr;
    decltype(&::ippGetCount) ippGetCount = nullptr;
    decltype(&::ippGetInteger) ippGetInteger = nullptr;
    decltype(&::ippGetStatusCode) ippGetStatusCode = nullptr;
    decltype(&::ippGetString) ippGetString = nullptr;
    decltype(&::ippNewRequest) ippNewRequest = nullptr;
    decltype(&::ippPort) ippPort = nullptr;
    decltype(&::ippSetState) ippSetState = nullptr;
    // Called with a callback that appends to a string, until the state is DATA or ERROR, to get
    // the cancel request as bytes before any signal comes.
    decltype(&::ippWriteIO) ippWriteIO = nullptr;
};

// The table, loaded once; nothing when libcups cannot be loaded or lacks one
// of the functions, which leaves the print server out of reach.
const CupsFunctions* cupsFunctions();

}  // namespace tallyvox::platform::posix
