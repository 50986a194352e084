// The Windows entry point: the same command line and runs as on Linux, on the
// Windows platform.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "app/command_line.hpp"
#include "platform/windows/files/windows_path.hpp"
#include "platform/windows/windows_platform.hpp"
#include "run/run_program.hpp"
#include "run/script_report.hpp"

namespace {

int reportNoMemoryAtStart() {
    return tallyvox::run::reportNoMemoryForThePlatform([](std::string_view report) {
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), report.data(), DWORD(report.size()), &written, nullptr);
    });
}

bool isLackOfResources(const std::system_error& error) {
    return error.code() == std::errc::resource_unavailable_try_again || error.code() == std::errc::not_enough_memory;
}

// The arguments as the program's text: each character as its code page 437
// code (a file name is turned back to UTF-16 when it is opened), "?" for one
// that has none.
std::vector<std::string> codePage437Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    for (int i = 1; i < count; ++i) {
        std::string argument;
        for (const wchar_t* c = wide[i]; *c != 0; ++c) {
            const auto code = tallyvox::platform::windows::codePage437Of(std::wstring_view(c, 1));
            argument += code ? *code : std::string("?");
        }
        arguments.push_back(std::move(argument));
    }
    ::LocalFree(wide);
    return arguments;
}

}  // namespace

int main() {
    // The program's bytes pass as they are: LF stays LF, as on Linux.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    const std::vector<std::string> texts = codePage437Arguments();
    std::vector<const char*> pointers;
    for (const std::string& text : texts) pointers.push_back(text.c_str());
    const std::span<const char* const> arguments(pointers.data(), pointers.size());

    // Answered before the platform is built: --help, --version and a usage
    // error touch no console and start no sound, and neither does the report.
    const tallyvox::app::CommandLine commandLine = tallyvox::app::parseCommandLine(arguments);
    if (const auto exitCode = tallyvox::app::answerCommandLine(commandLine, std::cout, std::cerr)) return *exitCode;
    if (commandLine.action == tallyvox::app::CommandLineAction::Report) {
        tallyvox::platform::windows::WindowsReportPlatform platform;
        return tallyvox::run::runReport(commandLine.report, platform);
    }

    std::optional<tallyvox::platform::windows::WindowsPlatform> platform;
    try {
        platform.emplace();
    } catch (const std::bad_alloc&) {
        return reportNoMemoryAtStart();
    } catch (const std::system_error& error) {
        if (!isLackOfResources(error)) throw;
        return reportNoMemoryAtStart();
    }
    return tallyvox::run::runProgram(*platform);
}
