#include "run/run_program.hpp"

#include <memory>
#include <new>
#include <optional>

#include "run/run_ending.hpp"
#include "run/run_parts.hpp"
#include "run/start_up.hpp"
#include "failures/report_text.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::run {

int runProgram(platform::Platform& platform, scan::ItemPassing passing) {
    const RunState routing = startRun(platform);
    RunEnding ending(platform, routing);

    std::optional<screen::TextConsole> console;
    if (const auto refusal = obtainAtStartUp(
            [&] { console.emplace(platform, screen::ConsoleRouting{routing.inputIsConsole, routing.outputIsConsole}); }))
        return ending.reportStartUpRefusal(*refusal);
    ending.attachConsole(*console);

    std::unique_ptr<RunParts> parts;
    if (const auto refusal = obtainAtStartUp([&] { parts = std::make_unique<RunParts>(platform, *console, passing); }))
        return ending.reportStartUpRefusal(*refusal);
    ending.attachChannels(parts->channel, parts->printer);

    try {
        parts->driver.run();
    } catch (const failures::FatalError& error) {
        if (error.id() == failures::message::kBreak) return ending.reportBreak();
        return ending.reportFatalError(error);
    } catch (const std::bad_alloc&) {
        // Text memory that ran out where no operation made it its own failure
        // still ends the run with its report, and the ending closes what is open
        // (a print job is finished, not left to die with the process).
        return ending.reportFatalError(failures::FatalError(failures::message::kOutOfStringSpace));
    } catch (const failures::InputEnded&) {
        // The end of a redirected standard input at the pause prompt ends the run as at its normal end.
    }
    return ending.endRun();
}

int exitCodeOfARefusedStart() { return kExitFailed; }

int reportNoMemoryForThePlatform(const std::function<void(std::string_view)>& write) {
    write(failures::fatalReportText(failures::message::kOutOfMemory, std::nullopt).view());
    return kExitFailed;
}

}  // namespace tallyvox::run
