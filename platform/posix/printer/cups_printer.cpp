#include "platform/posix/printer/cups_printer.hpp"

#include <cups/cups.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string_view>

#include "platform/posix/printer/answer_deadline.hpp"
#include "platform/posix/printer/cups_functions.hpp"
#include "platform/posix/printer/cups_job_cancel.hpp"
#include "platform/posix/printer/cups_job_watch.hpp"
#include "platform/posix/printer/cups_queue_state.hpp"
#include "platform/posix/printer/cups_text_layout.hpp"
#include "platform/posix/printer/printed_text.hpp"
#include "platform/code_page_437.hpp"

namespace tallyvox::platform::posix {
namespace {

constexpr int kAnswerBoundMs = static_cast<int>(CupsPrinter::kAnswerBound.count());
constexpr double kAnswerBoundSeconds = kAnswerBoundMs / 1000.0;
// A job name longer than this is refused by the server.
constexpr std::size_t kMaxJobNameBytes = 255;
constexpr std::uint8_t kLineFeed = 10, kFormFeed = 12;

bool isPrinterUri(std::string_view destination) {
    return destination.starts_with("ipp://") || destination.starts_with("ipps://");
}

// The job's name in UTF-8, cut at a character boundary to the length a server takes.
std::string jobNameOf(std::string_view title) {
    std::string name;
    for (const char byte : title) {
        const std::string_view glyph = glyphUtf8(static_cast<std::uint8_t>(byte));
        if (name.size() + glyph.size() > kMaxJobNameBytes) break;
        name += glyph;
    }
    return name;
}

struct UriParts {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string resource;
};

std::optional<UriParts> partsOf(const CupsFunctions& cups, const char* uri) {
    std::array<char, 32> scheme{};
    std::array<char, 256> user{}, host{};
    std::array<char, 1024> resource{};
    int port = 0;
    if (cups.httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme.data(), scheme.size(), user.data(), user.size(),
                             host.data(), host.size(), &port, resource.data(), resource.size()) < HTTP_URI_STATUS_OK) {
        return std::nullopt;
    }
    return UriParts{scheme.data(), host.data(), port, resource.data()};
}

// The operator answers no password prompt: the screen belongs to the report.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

struct IppResponse {
    IppResponse(const CupsFunctions& cups, ipp_t* response) : cups(cups), ipp(response) {}
    ~IppResponse() { cups.ippDelete(ipp); }
    IppResponse(const IppResponse&) = delete;
    IppResponse& operator=(const IppResponse&) = delete;
    const CupsFunctions& cups;
    ipp_t* ipp;
};

CupsQueueState queueStateOf(const CupsFunctions& cups, ipp_t* response) {
    CupsQueueState state;
    if (ipp_attribute_t* attribute = cups.ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
        state.stopped = cups.ippGetInteger(attribute, 0) == IPP_PSTATE_STOPPED;
    }
    if (ipp_attribute_t* attribute = cups.ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
        state.acceptingJobs = cups.ippGetBoolean(attribute, 0) != 0;
    }
    if (ipp_attribute_t* attribute = cups.ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < cups.ippGetCount(attribute); ++i) {
            if (const char* reason = cups.ippGetString(attribute, i, nullptr)) state.reasons.emplace_back(reason);
        }
    }
    return state;
}

}  // namespace

struct CupsPrinter::Session {
    // Broken: the job stands on the server, its document cut off.
    enum class Stage { Found, Streaming, Broken, Ended };

    explicit Session(const CupsFunctions& functions) : cups(functions) {}

    ~Session() {
        keepJobAtEndingSignal();
        if (info) cups.cupsFreeDestInfo(info);
        if (dest) cups.cupsFreeDests(1, dest);
        if (http) cups.httpClose(http);
    }

    // A wait that passes its bound gives up rather than waiting on.
    static int giveUp(http_t*, void* self) {
        static_cast<Session*>(self)->timedOut = true;
        return 0;
    }
    void boundWaits(double seconds) { cups.httpSetTimeout(http, seconds, giveUp, this); }

    // Runs a step of requests within one bound for the whole of their
    // answers, however slowly the server sends them.
    template <typename Step>
    auto withinAnswerBound(Step step) {
        AnswerDeadline deadline(CupsPrinter::kAnswerBound);
        deadline_ = &deadline;
        timedOut = false;
        if (http) deadline.watch(cups.httpGetFd(http));
        auto result = step();
        deadline_ = nullptr;
        return result;
    }
    // True when the step's answer came too late: a wait for a byte, or the
    // whole answer, passed its bound.
    bool late() const { return timedOut || (deadline_ && deadline_->passed()); }
    int remainingMs() const {
        return deadline_ ? static_cast<int>(deadline_->remaining().count()) : kAnswerBoundMs;
    }

    bool connect(const char* host, int port, http_encryption_t encryption) {
        serverHost = host ? host : "";
        serverPort = port;
        serverEncryption = encryption;
        http = cups.httpConnect2(host, port, nullptr, AF_UNSPEC, encryption, 1, remainingMs(), nullptr);
        if (!http) return false;
        boundWaits(kAnswerBoundSeconds);
        if (deadline_) deadline_->watch(cups.httpGetFd(http));
        return true;
    }

    // A new connection to the same server; false when none could be made.
    bool reconnect() {
        boundWaits(kAnswerBoundSeconds);
        if (cups.httpReconnect2(http, remainingMs(), nullptr) != 0) return false;
        if (deadline_) deadline_->watch(cups.httpGetFd(http));
        return true;
    }

    // A printer by its own URI, which proves nothing until the printer answers to it.
    bool findPrinter(const std::string& uri) {
        const std::optional<UriParts> parts = partsOf(cups, uri.c_str());
        if (!parts) return false;
        const http_encryption_t encryption = parts->scheme == "ipps" ? HTTP_ENCRYPTION_ALWAYS : cups.cupsEncryption();
        if (!connect(parts->host.c_str(), parts->port, encryption)) return false;
        dest = cups.cupsGetDestWithURI(nullptr, uri.c_str());
        if (!dest) return false;
        printerUri = uri;
        resource = parts->resource;
        const PrinterStatus answer = checkQueue();
        return answer != PrinterStatus::NoDevice && answer != PrinterStatus::Other;
    }

    // A destination of the print server: a name (an instance after a slash) or, when empty, the default.
    bool findOnServer(const std::string& destination) {
        if (!connect(cups.cupsServer(), cups.ippPort(), cups.cupsEncryption()) || !serverAnswers()) return false;
        const std::size_t slash = destination.find('/');
        const std::string name = destination.substr(0, slash);
        const std::string instance = slash == std::string::npos ? "" : destination.substr(slash + 1);
        dest = cups.cupsGetNamedDest(http, name.empty() ? nullptr : name.c_str(),
                                instance.empty() ? nullptr : instance.c_str());
        if (!dest) return false;
        const char* uri = cups.cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
        const std::optional<UriParts> parts = uri ? partsOf(cups, uri) : std::nullopt;
        if (!parts) return false;
        printerUri = uri;
        resource = parts->resource;
        return true;
    }

    // True when the server answers a request within the bound. The lookup of
    // a name the server does not know goes on to other connections of its
    // own, with no bound: it must not start on a server that is hung.
    bool serverAnswers() {
        const IppResponse response(cups, cups.cupsDoRequest(http, cups.ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
        return response.ipp != nullptr;
    }

    // The queue's state now; NoDevice when the server has no such queue,
    // Other when it gives no answer.
    PrinterStatus checkQueue() {
        ipp_t* request = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
        static constexpr std::array<const char*, 3> kWanted{"printer-state", "printer-state-reasons",
                                                            "printer-is-accepting-jobs"};
        cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", kWanted.size(), nullptr,
                      kWanted.data());
        const IppResponse response(cups, cups.cupsDoRequest(http, request, resource.c_str()));
        if (!response.ipp) return PrinterStatus::Other;
        if (cups.ippGetStatusCode(response.ipp) > IPP_STATUS_OK_EVENTS_COMPLETE) {
            return statusOfRefusal(cups.ippGetStatusCode(response.ipp));
        }
        const CupsQueueState state = queueStateOf(cups, response.ipp);
        const PrinterStatus status = statusOfQueueState(state);
        // A queue that is merely stopped or refuses jobs is not ready, with no time run out: said so.
        if (status == PrinterStatus::NotReady && state.stopped) faultDetail = "the queue is stopped";
        else if (status == PrinterStatus::NotReady && !state.acceptingJobs) faultDetail = "the queue does not accept jobs";
        return status;
    }

    // A refused request: the queue's state says why when it can, else the refusal does.
    PrinterStatus faultOfRefusal(ipp_status_t refusal) {
        const PrinterStatus queue = checkQueue();
        return queue == PrinterStatus::Ok || queue == PrinterStatus::Other ? statusOfRefusal(refusal) : queue;
    }

    PrinterStatus startJob() {
        const PrinterStatus started = withinAnswerBound([this] { return createJob(); });
        if (started != PrinterStatus::Ok) {
            if (jobId != 0) cancelJob();
            return started;
        }
        stage = Stage::Streaming;
        boundWaits(stallBoundSeconds);
        watch.emplace(cups,
                      WatchedJob{serverHost, serverPort, serverEncryption, printerUri, resource, jobId},
                      cups.httpGetFd(http), CupsPrinter::kJobLookInterval);
        return PrinterStatus::Ok;
    }

    // The job, with the layout its text asks for, and the start of its document.
    PrinterStatus createJob() {
        if (const PrinterStatus queue = checkQueue(); queue != PrinterStatus::Ok) return queue;
        info = cups.cupsCopyDestInfo(http, dest);
        if (!info) return faultOfRefusal(cups.cupsLastError());
        const std::string charactersPerInch = charactersPerInchFor(defaultPaper());
        cups_option_t* options = nullptr;
        const int optionCount = cups.cupsAddOption("cpi", charactersPerInch.c_str(), 0, &options);
        const ipp_status_t created =
            cups.cupsCreateDestJob(http, dest, info, &jobId, jobName.c_str(), optionCount, options);
        cups.cupsFreeOptions(optionCount, options);
        if (created > IPP_STATUS_OK_EVENTS_COMPLETE || jobId == 0) return faultOfRefusal(created);
        // From here on the job waits for its document: a signal that ends the run cancels it.
        cancelJobAtEndingSignal(cups, http, printerUri, jobId);
        if (cups.cupsStartDestDocument(http, dest, info, jobId, jobName.c_str(), CUPS_FORMAT_TEXT, 0, nullptr, 1) !=
            HTTP_STATUS_CONTINUE) {
            // The queue's state is asked on a connection of its own: this one
            // stands in the refused request.
            const ipp_status_t refusal = cups.cupsLastError();
            return reconnect() ? faultOfRefusal(refusal) : statusOfRefusal(refusal);
        }
        return PrinterStatus::Ok;
    }

    // The paper the queue prints on when a job names none, as the server has
    // it (media-col-default); zeros when it does not say.
    PaperWidth defaultPaper() {
        ipp_t* request = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
        cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                     "media-col-default");
        const IppResponse response(cups, cups.cupsDoRequest(http, request, resource.c_str()));
        ipp_attribute_t* media = cups.ippFindAttribute(response.ipp, "media-col-default", IPP_TAG_BEGIN_COLLECTION);
        ipp_t* collection = media ? cups.ippGetCollection(media, 0) : nullptr;
        ipp_attribute_t* size =
            collection ? cups.ippFindAttribute(collection, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
        ipp_t* dimensions = size ? cups.ippGetCollection(size, 0) : nullptr;
        const auto number = [this](ipp_t* in, const char* name) {
            ipp_attribute_t* attribute = in ? cups.ippFindAttribute(in, name, IPP_TAG_INTEGER) : nullptr;
            return attribute ? cups.ippGetInteger(attribute, 0) : 0;
        };
        return {number(dimensions, "x-dimension"), number(collection, "media-left-margin"),
                number(collection, "media-right-margin")};
    }

    PrinterStatus send(std::string_view bytes) {
        if (cups.cupsWriteRequestData(http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) return streamBroken();
        bytesSent += bytes.size();
        return PrinterStatus::Ok;
    }

    // Sends what waits in the buffer. An answer before the document's end,
    // other than the go-ahead for the document, is the server refusing the
    // data or going away.
    PrinterStatus flush() {
        if (cups.httpFlushWrite(http) < 0) return streamBroken();
        if (cups.httpWait(http, 0) && cups.httpUpdate(http) != HTTP_STATUS_CONTINUE) return streamBroken();
        return PrinterStatus::Ok;
    }

    // The queue's state says why the server stopped taking the document when
    // it can; a server that no longer answers has lost the connection.
    PrinterStatus streamBroken() {
        stage = Stage::Broken;
        // The watch cut the document off: the job was cancelled or aborted at the server.
        if (watch && watch->jobStopped()) return PrinterStatus::Other;
        if (timedOut) return PrinterStatus::NotReady;
        return withinAnswerBound([this] {
            if (!reconnect()) return PrinterStatus::Other;
            const PrinterStatus queue = checkQueue();
            return queue == PrinterStatus::Ok ? PrinterStatus::Other : queue;
        });
    }

    // The document's end, and the server's answer to the whole of it: a
    // server that refuses it, goes away or gives no answer within the bound
    // has not taken the job.
    PrinterStatus finish() {
        // Until the server confirms the job, a signal that ends the run still cancels it.
        if (stage == Stage::Broken) {
            // Its fault was reported when the stream broke.
            stage = Stage::Ended;
            watch.reset();
            cancelJob();
            return PrinterStatus::Ok;
        }
        if (stage != Stage::Streaming) {
            keepJobAtEndingSignal();
            return PrinterStatus::Ok;
        }
        stage = Stage::Ended;
        const std::string_view rest = text.end();
        if (!rest.empty() && cups.cupsWriteRequestData(http, rest.data(), rest.size()) == HTTP_STATUS_CONTINUE)
            bytesSent += rest.size();
        const PrinterStatus ended = withinAnswerBound([this] { return endDocument(); });
        watch.reset();
        // A job the server did not confirm would print what it got, or wait
        // for the rest for ever: it is cancelled, on a connection of its own.
        if (ended != PrinterStatus::Ok) cancelJob();
        keepJobAtEndingSignal();
        return ended;
    }

    PrinterStatus endDocument() {
        boundWaits(kAnswerBoundSeconds);
        // The status is the last one libcups kept when the document's answer
        // never came; the connection's own status tells whether it came.
        const ipp_status_t finished = cups.cupsFinishDestDocument(http, dest, info);
        const bool answered = finished <= IPP_STATUS_OK_EVENTS_COMPLETE && cups.httpGetStatus(http) == HTTP_STATUS_OK;
        if (!answered && late()) return PrinterStatus::NotReady;
        if (finished > IPP_STATUS_OK_EVENTS_COMPLETE) return statusOfRefusal(finished);
        if (!answered) return PrinterStatus::Other;
        return confirmJob();
    }

    // The job prints only when the server says so: the server takes the data
    // of a job cancelled while the run was open and says nothing of it, and a
    // server that lost the document's end on the way may still answer its
    // end. A job completed, or pending, held or printing with every byte sent
    // counted in it, is printed; a job cancelled or aborted, one short of
    // bytes, or a server that does not say, is not.
    PrinterStatus confirmJob() {
        const CupsJobState job = askCupsJobState(
            cups, http, WatchedJob{serverHost, serverPort, serverEncryption, printerUri, resource, jobId});
        if (!job.answered) return late() ? PrinterStatus::NotReady : PrinterStatus::Other;
        if (job.stopped()) return PrinterStatus::Other;
        if (job.state == IPP_JSTATE_COMPLETED) return PrinterStatus::Ok;
        if (job.kilobytes >= 0 && static_cast<std::size_t>(job.kilobytes) < bytesSent / 1024)
            return PrinterStatus::Other;
        return PrinterStatus::Ok;
    }

    // A job without its whole document would be held on the server for
    // nothing: what was sent of it never prints.
    // A cancel the server did not take is said with the failure.
    void cancelJob() {
        keepJobAtEndingSignal();
        const bool cancelled = withinAnswerBound(
            [this] { return reconnect() && cups.cupsCancelDestJob(http, dest, jobId) == IPP_STATUS_OK; });
        if (!cancelled) {
            if (!faultDetail.empty()) faultDetail += "; ";
            faultDetail += "its job " + std::to_string(jobId) + " could not be cancelled";
        }
    }

    const CupsFunctions& cups;
    http_t* http = nullptr;
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    std::string printerUri;
    std::string resource;
    std::string jobName;
    int jobId = 0;
    std::string faultDetail;  // why the queue is not ready, when its state says
    std::string serverHost;
    int serverPort = 0;
    http_encryption_t serverEncryption = HTTP_ENCRYPTION_IF_REQUESTED;
    std::size_t bytesSent = 0;  // of the document, as sent on the connection
    std::optional<CupsJobWatch> watch;  // while the document streams
    Stage stage = Stage::Found;
    TextDocumentBytes text;
    double stallBoundSeconds = 0;
    bool timedOut = false;
    AnswerDeadline* deadline_ = nullptr;
};

CupsPrinter::CupsPrinter(std::string destination, std::chrono::milliseconds stallBound)
    : destination_(std::move(destination)), stallBound_(stallBound) {}

CupsPrinter::~CupsPrinter() { close(); }

PrinterStatus CupsPrinter::open(std::string_view jobTitle) {
    close();
    // Without the library the print server cannot be used, as when it does not answer.
    const CupsFunctions* cups = cupsFunctions();
    if (!cups) return PrinterStatus::NoDevice;
    auto session = std::make_unique<Session>(*cups);
    session->jobName = jobNameOf(jobTitle);
    session->stallBoundSeconds = std::chrono::duration<double>(stallBound_).count();
    cups->cupsSetPasswordCB2(noPassword, nullptr);

    // Finding the destination is one step: a server that never answers, or
    // answers a byte at a time, is given up once the bound has passed.
    const bool found = session->withinAnswerBound([&] {
        return isPrinterUri(destination_) ? session->findPrinter(destination_) : session->findOnServer(destination_);
    });
    if (!found) return PrinterStatus::NoDevice;
    session_ = std::move(session);
    return PrinterStatus::Ok;
}

PrinterStatus CupsPrinter::writeByte(std::uint8_t byte) {
    if (!session_) return PrinterStatus::NoDevice;
    Session& session = *session_;
    if (session.stage == Session::Stage::Broken || session.stage == Session::Stage::Ended) return PrinterStatus::Other;
    if (session.stage == Session::Stage::Found) {
        if (const PrinterStatus started = session.startJob(); started != PrinterStatus::Ok) {
            session.stage = Session::Stage::Ended;
            return started;
        }
    }
    const std::string_view bytes = session.text.next(byte);
    if (!bytes.empty()) {
        if (const PrinterStatus sent = session.send(bytes); sent != PrinterStatus::Ok) return sent;
    }
    if (byte == kLineFeed || byte == kFormFeed) return session.flush();
    return PrinterStatus::Ok;
}

PrinterStatus CupsPrinter::close() {
    if (!session_) return PrinterStatus::Ok;
    const PrinterStatus finished = session_->finish();
    lastFaultDetail_ = session_->faultDetail;
    session_.reset();
    return finished;
}

int CupsPrinter::jobId() const { return session_ ? session_->jobId : 0; }

std::string CupsPrinter::faultDetail() const { return session_ ? session_->faultDetail : lastFaultDetail_; }

}  // namespace tallyvox::platform::posix
