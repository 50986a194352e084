// The cancel of an open print job for a run that a signal ends: a job whose
// document never ends would stay on the server, waiting for data that no one
// sends. The request is made ready while the job is open, on the job's own
// connection (its server's address, its name for the server, its credentials),
// so that the signal handler has nothing left to do but send it and wait for
// the answer, with calls that are async-signal-safe, within kSignalCancelBound.
#pragma once

#include <cups/cups.h>

#include <chrono>
#include <string>

#include "platform/posix/printer/cups_functions.hpp"

namespace tallyvox::platform::posix {

// The longest a signal's end of the run waits for the server to take the cancel.
inline constexpr std::chrono::milliseconds kSignalCancelBound{1000};

// Makes ready the cancel of the job, and has the run's ending signals send it.
// Nothing is made ready for an encrypted connection: its request cannot be
// sent without the TLS library, which a signal handler may not call.
void cancelJobAtEndingSignal(const CupsFunctions& cups, http_t* http, const std::string& printerUri, int jobId);
// The job has ended its document, or has been cancelled: no signal cancels it.
void keepJobAtEndingSignal();

}  // namespace tallyvox::platform::posix
