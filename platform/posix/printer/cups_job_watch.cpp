#include "platform/posix/printer/cups_job_watch.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <mutex>
#include <system_error>

#include "platform/posix/printer/answer_deadline.hpp"

namespace tallyvox::platform::posix {
namespace {

// The longest wait for one answer of the server about the job.
constexpr std::chrono::milliseconds kQuestionBound{3000};

// libcups keeps its password callback per thread: this thread's asks no one
// either (its default would prompt on the terminal the picture is on).
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

}  // namespace

CupsJobState askCupsJobState(const CupsFunctions& cups, http_t* connection, const WatchedJob& job) {
    ipp_t* request = cups.ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, job.printerUri.c_str());
    cups.ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job.jobId);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups.cupsUser());
    static constexpr std::array<const char*, 2> kWanted{"job-state", "job-k-octets"};
    cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", kWanted.size(), nullptr,
                       kWanted.data());
    ipp_t* response = cups.cupsDoRequest(connection, request, job.resource.c_str());
    CupsJobState state;
    if (ipp_attribute_t* found = cups.ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
        state.answered = true;
        state.state = cups.ippGetInteger(found, 0);
        if (ipp_attribute_t* size = cups.ippFindAttribute(response, "job-k-octets", IPP_TAG_INTEGER))
            state.kilobytes = cups.ippGetInteger(size, 0);
    }
    cups.ippDelete(response);
    return state;
}

CupsJobWatch::CupsJobWatch(const CupsFunctions& cups, WatchedJob job, int documentFd,
                           std::chrono::milliseconds interval)
    : cups_(cups), job_(std::move(job)), interval_(interval) {
    documentFd_ = duplicateToShutDown(documentFd);
    // Without a thread the job is not watched, and the stream's own end tells.
    watcher_.start([this] { watch(); });
}

CupsJobWatch::~CupsJobWatch() {
    watcher_.stop([this] {
        if (askingFd_ >= 0) ::shutdown(askingFd_, SHUT_RDWR);
    });
    if (documentFd_ >= 0) ::close(documentFd_);
}

bool CupsJobWatch::jobStopped() const {
    const std::lock_guard lock(watcher_.mutex());
    return stopped_;
}

void CupsJobWatch::watch() {
    cups_.cupsSetPasswordCB2(noPassword, nullptr);
    for (;;) {
        {
            std::unique_lock lock(watcher_.mutex());
            if (watcher_.waitForStop(lock, interval_)) return;
        }
        CupsJobState state;
        try {
            state = askOnAFreshConnection();
        } catch (const std::system_error&) {
            continue;  // no thread for the question's bound: asked again later
        }
        if (!state.stopped()) continue;
        const std::lock_guard lock(watcher_.mutex());
        stopped_ = true;
        // Both ways: a write waiting on the document sees its failure, a read its end.
        if (documentFd_ >= 0) ::shutdown(documentFd_, SHUT_RDWR);
        return;
    }
}

CupsJobState CupsJobWatch::askOnAFreshConnection() {
    AnswerDeadline deadline(kQuestionBound);
    http_t* connection = cups_.httpConnect2(job_.host.c_str(), job_.port, nullptr, AF_UNSPEC, job_.encryption, 1,
                                            static_cast<int>(deadline.remaining().count()), nullptr);
    if (!connection) return {};
    const int fd = cups_.httpGetFd(connection);
    deadline.watch(fd);
    {
        const std::lock_guard lock(watcher_.mutex());
        if (watcher_.stopping()) {
            cups_.httpClose(connection);
            return {};
        }
        askingFd_ = fd;
    }
    cups_.httpSetTimeout(connection, std::chrono::duration<double>(kQuestionBound).count(), nullptr, nullptr);
    const CupsJobState state = askCupsJobState(cups_, connection, job_);
    {
        const std::lock_guard lock(watcher_.mutex());
        askingFd_ = -1;
    }
    cups_.httpClose(connection);
    return state;
}

}  // namespace tallyvox::platform::posix
