// What a print server's answers mean for the printer: the state of a queue and
// the status of a refused request, as the fault kinds of the printer seam.
// No connection here: the answers come in as plain values.
#pragma once

#include <cups/ipp.h>

#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

struct CupsQueueState {
    bool stopped = false;        // printer-state is stopped
    bool acceptingJobs = true;   // printer-is-accepting-jobs
    std::vector<std::string> reasons;  // printer-state-reasons keywords, as sent
};

// Ok when a job may go to the queue now; else the fault that stops it.
// A reason counts whatever its severity suffix (-report, -warning, -error).
PrinterStatus statusOfQueueState(const CupsQueueState& state);

// The fault of a request the server refused with this status.
PrinterStatus statusOfRefusal(ipp_status_t status);

}  // namespace tallyvox::platform::posix
