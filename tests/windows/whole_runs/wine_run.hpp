// tallyvox.exe under Wine, started from the Linux side: in a pseudo-terminal
// read back with libvterm (the terminal tests' session), or with its streams
// on files. Every run uses the Wine prefix of the Windows build folder.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.hpp"
#include "pty_session.hpp"

namespace tallyvox::testing {

// Wine's first start in a prefix takes seconds, more on a busy machine.
inline constexpr std::chrono::milliseconds kWineStartTimeout{90'000};
inline constexpr std::chrono::milliseconds kWineTimeout{30'000};

inline std::filesystem::path windowsBinary() { return TALLYVOX_WINDOWS_BINARY; }

inline std::vector<std::pair<std::string, std::string>> wineEnvironment() {
    return {{"WINEPREFIX", (windowsBinary().parent_path() / "wine-prefix").string()},
            {"WINEDEBUG", "-all"},
            {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
}

inline std::vector<std::string> wineCommand(std::vector<std::string> arguments = {}) {
    std::vector<std::string> command = {TALLYVOX_WINE, windowsBinary().string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

inline PtyOptions underWine(const std::string& directory, int rows = 25, int columns = 80) {
    PtyOptions options;
    options.command = wineCommand();
    options.directory = directory;
    options.rows = rows;
    options.columns = columns;
    options.environment = wineEnvironment();
    return options;
}

// The differences between what the terminal shows at its top left and the
// frame, as the Windows console hands its cells on: each character as its
// glyph (a full block as the block), the foreground and background as the
// PC's colours (the terminal's defaults as light grey on black) and no blink,
// which the Windows console does not have. "" when they agree. Digits may
// differ where both show a digit: the clock stamp.
std::string differencesFromWindowsFrame(const PtySession& terminal, const platform::Frame& frame);

}  // namespace tallyvox::testing
