// Whole runs of the real program on an answer file whose entries cross the
// century (1989, 1990, 1999, 2000, 2026), scanned from dates on both sides of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_process.hpp"
#include "run_outcome.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {
namespace {

const std::string kCentury = std::string(TALLYVOX_FIXTURES_DIR) + "/CENTURY.TXT";

// The entries of the file, as a run lists them.
const std::vector<std::string> kEntries = {
    "From: ADAMS 12-31-89 23:59", "From: BAKER 08-01-90 10:15", "From: CLARK 12-31-99 23:59",
    "From: DAVIS 01-01-00 00:01", "From: EVANS 12-24-26 18:30",
};

TEST(CenturyRun, EntriesOf2000AndLaterComeAfterThoseOfThe1990s) {
    TempDirectory folder;
    std::filesystem::copy_file(kCentury, folder.path() / "CENTURY.TXT");
    struct Case {
        std::string scanFrom;
        std::vector<bool> selected;  // ADAMS, BAKER, CLARK, DAVIS, EVANS
    };
    const Case cases[] = {
        {"08-01-90", {false, true, true, true, true}},
        {"01-01-00", {false, false, false, true, true}},
        {"12-31-99", {false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        ProgramOptions options;
        options.directory = folder.path().string();
        options.environment = {{"SDL_AUDIODRIVER", "dummy"}};
        options.inputBytes = "century.txt\r" + c.scanFrom + "\rV\r";
        const ProgramResult run = runWholeProgram(options);
        EXPECT_TRUE(run.exitedWith(kExitNormal)) << c.scanFrom << ": status " << run.status;
        int count = 0;
        for (std::size_t i = 0; i < kEntries.size(); ++i) {
            EXPECT_EQ(run.says(kEntries[i]), c.selected[i]) << kEntries[i] << " from " << c.scanFrom;
            count += c.selected[i] ? 1 : 0;
        }
        EXPECT_TRUE(run.says(countLine(count, c.scanFrom))) << c.scanFrom << "\n" << run.output;
        EXPECT_TRUE(run.says(kClosingMessage)) << c.scanFrom;
    }
}

}  // namespace
}  // namespace tallyvox::testing
