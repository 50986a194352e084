// A Wine prefix of the test's own, in a temporary folder, for the Windows
// programs of the printer and sound tests: made afresh (Wine's first start in
// it takes seconds), its wineserver stopped whatever ends the test. Its DOS
// devices can be pointed anywhere (dosdevices/lpt1).
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {

inline constexpr std::chrono::seconds kWineStartBound{120};

class WinePrefix {
public:
    WinePrefix() {
        ready_ = runToEnd({TALLYVOX_WINE, "wineboot", "--init"}, {}, kWineStartBound) &&
                 runToEnd({TALLYVOX_WINESERVER, "--wait"}, {}, kWineStartBound);
    }
    ~WinePrefix() { stopServer(); }
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    bool ready() const { return ready_; }
    std::filesystem::path path() const { return folder_.path() / "prefix"; }
    const TempDirectory& folder() const { return folder_; }

    // What every Windows program of the prefix is started with: no display, no
    // debugging output, no add-ons to download.
    EnvironmentChanges environment() const {
        return {{"WINEPREFIX", path().string()},
                {"WINEDEBUG", "-all"},
                {"WINEDLLOVERRIDES", "mscoree,mshtml="},
                {"DISPLAY", ""},
                {"WAYLAND_DISPLAY", ""}};
    }

    // Points the DOS device (lpt1, com2 ...) at a path of the machine, or
    // takes it away when the target is empty.
    void mapDevice(const std::string& device, const std::string& target) const {
        const auto link = path() / "dosdevices" / device;
        std::error_code ignored;
        std::filesystem::remove(link, ignored);
        if (!target.empty()) std::filesystem::create_symlink(target, link);
    }

    // Stops the prefix's wineserver and every program in it: the next program
    // starts a fresh one, which reads the printers of the print server afresh.
    void stopServer() const { runToEnd({TALLYVOX_WINESERVER, "-k"}, {}, std::chrono::seconds(20)); }

    struct Run {
        std::optional<int> status;  // nothing when it did not end in time
        std::string output;
        std::chrono::milliseconds took{0};
    };
    // Runs a Windows program of the prefix to its end, the timeout at most.
    Run run(const std::vector<std::string>& command, const EnvironmentChanges& alsoSet,
            std::chrono::milliseconds timeout) const {
        ChildOptions options;
        options.command = {TALLYVOX_WINE};
        options.command.insert(options.command.end(), command.begin(), command.end());
        options.environment = environment();
        options.environment.insert(options.environment.end(), alsoSet.begin(), alsoSet.end());
        options.outputPath = (folder_.path() / "output").string();
        options.errorsPath = (folder_.path() / "errors").string();
        const auto started = std::chrono::steady_clock::now();
        Run run;
        {
            ChildProcess program(options);
            run.status = program.waitExit(timeout);
        }
        run.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        std::ifstream in(options.outputPath, std::ios::binary);
        run.output.assign(std::istreambuf_iterator<char>(in), {});
        // Wine ends its console output with CR LF.
        std::erase(run.output, '\r');
        return run;
    }

private:
    bool runToEnd(const std::vector<std::string>& command, const EnvironmentChanges& alsoSet,
                  std::chrono::milliseconds timeout) const {
        ChildOptions options;
        options.command = command;
        options.environment = environment();
        options.environment.insert(options.environment.end(), alsoSet.begin(), alsoSet.end());
        ChildProcess child(options);
        const std::optional<int> status = child.waitExit(timeout);
        return status && describeStatus(*status) == "exit 0";
    }

    TempDirectory folder_;
    bool ready_ = false;
};

}  // namespace tallyvox::testing
