// The job's state, asked now and then on a connection of its own while its
// document streams: a job that the server's operator cancelled (or the server
// aborted) ends the run within seconds, even while a write of the document
// waits on a server that takes it slowly. The watch then shuts the document's
// connection down, so that the write waiting on it ends at once.
#pragma once

#include <chrono>
#include <string>

#include "platform/posix/printer/cups_functions.hpp"
#include "platform/posix/printer/watch_thread.hpp"

namespace tallyvox::platform::posix {

// Where the job stands and how to reach its server.
struct WatchedJob {
    std::string host;
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
    std::string printerUri;
    std::string resource;
    int jobId = 0;
};

// What the server says of a job: nothing when it did not answer.
struct CupsJobState {
    bool answered = false;
    int state = 0;
    int kilobytes = -1;  // job-k-octets, -1 when not said
    bool stopped() const { return answered && (state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED); }
};

// Asks the job's state on the connection, within the connection's own bounds.
CupsJobState askCupsJobState(const CupsFunctions& cups, http_t* connection, const WatchedJob& job);

class CupsJobWatch {
public:
    // Starts watching at once; asks first after `interval`. documentFd: the
    // document's connection, duplicated here so that a number given up and
    // taken by another file meanwhile is never shut down.
    CupsJobWatch(const CupsFunctions& cups, WatchedJob job, int documentFd, std::chrono::milliseconds interval);
    // Stops the watch; a question under way is cut off.
    ~CupsJobWatch();
    CupsJobWatch(const CupsJobWatch&) = delete;
    CupsJobWatch& operator=(const CupsJobWatch&) = delete;

    // True once the server said the job was cancelled or aborted.
    bool jobStopped() const;

private:
    void watch();
    CupsJobState askOnAFreshConnection();

    const CupsFunctions& cups_;
    const WatchedJob job_;
    const std::chrono::milliseconds interval_;
    bool stopped_ = false;  // under the watcher's lock, as is askingFd_
    int documentFd_ = -1;
    int askingFd_ = -1;  // the connection of a question under way, -1 between them
    WatchThread watcher_;
};

}  // namespace tallyvox::platform::posix
