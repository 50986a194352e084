// A print server of the test's own: a real cupsd in the foreground, with its
// configuration, spool, state, cache and logs in a temporary directory, on
// 127.0.0.1 at a free port, open to local requests without authentication.
// Its queues are raw and their devices are backends of the test's own, so a
// job's bytes land in a file exactly as the server received them; a queue
// with a driver sends the job through the server's real filters first. The server
// and whatever it started are stopped when the object goes, and die with the
// test process if that is killed.
#pragma once

#include <arpa/inet.h>
#include <cups/cups.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "temp_directory.hpp"

namespace tallyvox::testing {

inline constexpr std::chrono::seconds kCupsServerStartBound{10};
inline constexpr std::chrono::seconds kCupsJobBound{10};
// The driver of a PDF printer that cups-filters ships: a text job goes through
// its text filter, and the printer gets the PDF it makes.
inline constexpr std::string_view kGenericPdfPrinterPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// Appends each job to the file its device URI names (capture:/path).
inline constexpr std::string_view kCaptureBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Test capture"'; exit 0; fi
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >> "${DEVICE_URI#capture:}"
)";

// Reports the state reason its device URI names (reporting:/media-empty-error)
// and holds the job a while, as a printer would until someone sees to it.
inline constexpr std::string_view kReportingBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct reporting "Unknown" "Test state reason"'; exit 0; fi
echo "STATE: +${DEVICE_URI#reporting:/}" >&2
sleep 10
)";

class PrivateCupsServer {
public:
    // extraConfiguration: more lines for cupsd.conf.
    explicit PrivateCupsServer(const std::string& extraConfiguration = "") {
        std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_all |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::group_exec |
                                                         std::filesystem::perms::others_read |
                                                         std::filesystem::perms::others_exec);
        writeFolders();
        // The port was free when asked for, but another process may take it
        // before cupsd does: then cupsd ends at once and a new port is tried.
        for (int attempt = 0; attempt < kStartAttempts && !ready_; ++attempt) {
            port_ = freePort();
            writeConfiguration(extraConfiguration);
            start();
        }
    }
    ~PrivateCupsServer() { stop(); }
    PrivateCupsServer(const PrivateCupsServer&) = delete;
    PrivateCupsServer& operator=(const PrivateCupsServer&) = delete;

    // True once the server answers; else problem() says why.
    bool ready() const { return ready_; }
    std::string problem() const { return problem_ + "\n" + errorLog(); }

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string queueUri(const std::string& queue) const { return "ipp://" + address() + "/printers/" + queue; }

    // Adds a raw queue that accepts jobs and captures them; returns true when it stands.
    bool addCaptureQueue(const std::string& queue) {
        return command("lpadmin -p " + queue + " -E -v capture:" + capturePath(queue));
    }
    // Adds a PDF printer's queue on the paper named (A4, Letter), captured
    // as the raw queues are.
    bool addPdfQueue(const std::string& queue, const std::string& paper) {
        return command("lpadmin -p " + queue + " -E -v capture:" + capturePath(queue) + " -P " +
                       std::string(kGenericPdfPrinterPpd) + " -o PageSize=" + paper);
    }
    // Adds a queue whose printer reports a state reason while it holds a job.
    bool addReportingQueue(const std::string& queue, const std::string& reason) {
        return command("lpadmin -p " + queue + " -E -v reporting:/" + reason);
    }
    // Runs one of the CUPS commands (lpadmin, cupsdisable, lp ...) against this
    // server; true when it ends with 0.
    bool command(const std::string& line) const {
        const std::string full = "CUPS_SERVER=" + address() + " timeout 10 " + line + " >>" +
                                 (folder_.path() / "log/commands").string() + " 2>&1";
        return std::system(full.c_str()) == 0;
    }

    // Every byte the queue's jobs have brought so far.
    std::string captured(const std::string& queue) const {
        std::ifstream file(capturePath(queue), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // The file that holds what the queue's jobs brought.
    std::string capturePath(const std::string& queue) const { return path("capture/" + queue); }

    struct JobRecord {
        ipp_jstate_t state;
        std::string title;
        int id = 0;
    };
    // Every job the server knows of, ended or not.
    std::vector<JobRecord> jobs() const {
        std::vector<JobRecord> records;
        http_t* http = connect();
        if (!http) return records;
        cups_job_t* found = nullptr;
        const int count = cupsGetJobs2(http, &found, nullptr, 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < count; ++i) {
            records.push_back(JobRecord{found[i].state, found[i].title ? found[i].title : "", found[i].id});
        }
        cupsFreeJobs(count, found);
        httpClose(http);
        return records;
    }
    // The job as it stands now, nothing when the server does not know it.
    std::optional<JobRecord> job(int jobId) const {
        for (const JobRecord& record : jobs()) {
            if (record.id == jobId) return record;
        }
        return std::nullopt;
    }
    // Asks the server to hold (IPP_OP_HOLD_JOB), release or cancel the job, as
    // an operator at the server would; true when it did.
    bool operateOnJob(ipp_op_t operation, int jobId) const {
        http_t* http = connect();
        if (!http) return false;
        ipp_t* request = ippNewRequest(operation);
        const std::string uri = "ipp://localhost/jobs/" + std::to_string(jobId);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippDelete(cupsDoRequest(http, request, "/jobs/"));
        httpClose(http);
        return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
    }
    // The number of jobs the server knows of, ended or not.
    int jobCount() const { return static_cast<int>(jobIds().size()); }
    // The id of the job made last, 0 when there is none.
    int newestJobId() const {
        const std::vector<int> ids = jobIds();
        return ids.empty() ? 0 : *std::max_element(ids.begin(), ids.end());
    }
    // The job once it has ended (completed, aborted or cancelled), or nothing
    // if it is still under way when the bound passes.
    std::optional<JobRecord> waitForJobEnd(int jobId) const {
        const auto deadline = std::chrono::steady_clock::now() + kCupsJobBound;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const auto record = job(jobId); record && record->state >= IPP_JSTATE_CANCELED) return record;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    // True once the queue shows the reason among its printer-state-reasons.
    bool waitForReason(const std::string& queue, const std::string& reason) const {
        const auto deadline = std::chrono::steady_clock::now() + kCupsJobBound;
        while (std::chrono::steady_clock::now() < deadline) {
            if (hasReason(queue, reason)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // A hung server: it keeps its port but answers nothing until resumed.
    void pause() const {
        if (server_) server_->signalGroup(SIGSTOP);
    }
    void resume() const {
        if (server_) server_->signalGroup(SIGCONT);
    }
    // Ends the server now, as a crash would.
    void kill() {
        if (server_) server_->stop(SIGKILL, std::chrono::seconds(2));
        server_.reset();
    }

private:
    static constexpr int kStartAttempts = 3;

    // Who the server's backends run as: cupsd runs none as root, so as root
    // they run as lp; otherwise as the test's own user.
    struct Account {
        uid_t uid;
        gid_t gid;
        std::string user;
        std::string group;
    };
    static Account serverAccount() {
        const bool root = ::geteuid() == 0;
        const passwd* user = root ? ::getpwnam("lp") : ::getpwuid(::geteuid());
        const group* userGroup = root ? ::getgrnam("lp") : ::getgrgid(::getegid());
        if (!user || !userGroup) return {::geteuid(), ::getegid(), "lp", "lp"};
        return {user->pw_uid, userGroup->gr_gid, user->pw_name, userGroup->gr_name};
    }

    static int freePort() {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        ::close(probe);
        return port;
    }

    std::string path(const std::string& relative) const { return (folder_.path() / relative).string(); }

    void writeFolders() {
        for (const char* sub : {"conf", "spool/tmp", "state", "cache", "log", "capture", "bin/backend"}) {
            std::filesystem::create_directories(folder_.path() / sub);
        }
        const Account account = serverAccount();
        if (::geteuid() == 0) {
            for (const char* sub : {"spool", "spool/tmp", "state", "cache", "log", "capture"}) {
                [[maybe_unused]] const int ignored = ::chown(path(sub).c_str(), account.uid, account.gid);
            }
        }
        std::filesystem::create_symlink("/usr/lib/cups/daemon", folder_.path() / "bin/daemon");
        std::filesystem::create_symlink("/usr/lib/cups/filter", folder_.path() / "bin/filter");
        folder_.write("bin/backend/capture", kCaptureBackend);
        folder_.write("bin/backend/reporting", kReportingBackend);
        for (const char* backend : {"bin/backend/capture", "bin/backend/reporting"}) {
            ::chmod(path(backend).c_str(), 0755);
        }
    }

    void writeConfiguration(const std::string& extraConfiguration) {
        const Account account = serverAccount();

        std::ostringstream server;
        server << "Listen 127.0.0.1:" << port_ << "\n"
               << "LogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
               << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
               << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
               << extraConfiguration << "\n";
        folder_.write("conf/cupsd.conf", server.str());

        std::ostringstream files;
        files << "User " << account.user << "\n"
              << "Group " << account.group << "\n"
              << "SystemGroup root\n"
              << "ServerRoot " << path("conf") << "\n"
              << "RequestRoot " << path("spool") << "\n"
              << "TempDir " << path("spool/tmp") << "\n"
              << "StateDir " << path("state") << "\n"
              << "CacheDir " << path("cache") << "\n"
              << "ServerBin " << path("bin") << "\n"
              << "DataDir /usr/share/cups\n"
              << "AccessLog " << path("log/access_log") << "\n"
              << "ErrorLog " << path("log/error_log") << "\n"
              << "PageLog " << path("log/page_log") << "\n"
              << "Printcap " << path("state/printcap") << "\n"
              << "FileDevice No\n";
        folder_.write("conf/cups-files.conf", files.str());
    }

    void start() {
        const std::string configuration = path("conf/cupsd.conf");
        const std::string files = path("conf/cups-files.conf");
        const std::string output = path("log/cupsd_output");
        try {
            ChildOptions options;
            options.command = {"cupsd", "-f", "-c", configuration, "-s", files};
            options.outputPath = options.errorsPath = output;
            server_.emplace(options);
        } catch (const std::exception& problem) {
            problem_ = problem.what();
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + kCupsServerStartBound;
        while (std::chrono::steady_clock::now() < deadline) {
            if (server_->waitExit(std::chrono::milliseconds(0))) {
                server_.reset();
                problem_ = "cupsd ended at its start";
                return;
            }
            if (http_t* http = connect()) {
                httpClose(http);
                ready_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        problem_ = "cupsd did not answer within the bound";
    }

    void stop() {
        if (!server_) return;
        server_->signalGroup(SIGCONT);  // a paused server takes no SIGTERM
        server_->stop(SIGTERM, std::chrono::seconds(3));
        server_.reset();
    }

    http_t* connect() const {
        return httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
    }

    std::vector<int> jobIds() const {
        std::vector<int> ids;
        for (const JobRecord& record : jobs()) ids.push_back(record.id);
        return ids;
    }


    bool hasReason(const std::string& queue, const std::string& reason) const {
        http_t* http = connect();
        if (!http) return false;
        ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        const std::string uri = queueUri(queue);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
        ipp_t* response = cupsDoRequest(http, request, ("/printers/" + queue).c_str());
        bool found = false;
        if (ipp_attribute_t* reasons = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
            for (int i = 0; i < ippGetCount(reasons); ++i) found = found || reason == ippGetString(reasons, i, nullptr);
        }
        ippDelete(response);
        httpClose(http);
        return found;
    }

    std::string errorLog() const {
        std::string log;
        for (const char* name : {"log/cupsd_output", "log/error_log", "log/commands"}) {
            std::ifstream file(path(name));
            log += std::string(name) + ":\n" +
                   std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return log;
    }

    TempDirectory folder_;
    int port_ = 0;
    std::optional<ChildProcess> server_;
    bool ready_ = false;
    std::string problem_;
};

// Points libcups in this process at the server, as CUPS_SERVER does for a
// program, and back to what it was at the end.
class UsingCupsServer {
public:
    explicit UsingCupsServer(const PrivateCupsServer& server) : UsingCupsServer(server.address()) {}
    explicit UsingCupsServer(const std::string& address) {
        if (const char* old = std::getenv("CUPS_SERVER")) old_ = old;
        ::setenv("CUPS_SERVER", address.c_str(), 1);
        cupsSetServer(nullptr);  // read CUPS_SERVER again
    }
    ~UsingCupsServer() {
        if (old_) ::setenv("CUPS_SERVER", old_->c_str(), 1);
        else ::unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }
    UsingCupsServer(const UsingCupsServer&) = delete;
    UsingCupsServer& operator=(const UsingCupsServer&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace tallyvox::testing
