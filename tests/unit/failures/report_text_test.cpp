/*
 * Checks the text of a fatal error report and the numbers that name the place a failing call was
 * made from. The first test compares whole reports for chosen ids and sites. The rest guard the
 * numbering: two read the program's own sources under TALLYVOX_SOURCE_DIR, so they depend on the
 * source tree being there when they run, and the last works out numbers from a file's place in
 * callSiteFiles() and a line.
 */
#include "failures/report_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "failures/call_site.hpp"

namespace tallyvox::failures {
namespace {

TEST(ReportText, TheLocationPartFollowsTheIdsLimits) {
    struct Case {
        MessageId id;
        std::uint16_t site;
        const char* report;
    };
    // The site is printed as four upper-case hex digits with leading zeros, so 0x0A0B gives 0A0B.
    // Ids without a text of their own, such as 1 and 100, still get a location, while 0x9800 and
    // 0x9803 end after their message.
    const Case cases[] = {
        {53, 0x4442, "\r\nFile not found in module TALLYVX3 at address 5456:4442\r\n"},
        {1, 0x0A0B, "\r\nUnprintable error in module TALLYVX3 at address 5456:0A0B\r\n"},
        {100, 0xFFFF, "\r\nUnprintable error in module TALLYVX3 at address 5456:FFFF\r\n"},
        {0x9000, 0x0001, "\r\nString space corrupt in module TALLYVX3 at address 5456:0001\r\n"},
        {0x9400, 0x0001, "\r\nNo line number in module TALLYVX3 at address 5456:0001\r\n"},  // no " in "
        {0x9803, 0x0001, "\r\nDOS memory-arena error\r\n"},                                  // no location
        {0x9800, 0x0001, "\r\nRequires DOS 2.10 or later\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(fatalReportText(c.id, c.site).view(), c.report) << std::hex << c.id;
    EXPECT_EQ(fatalReportText(7, std::nullopt).view(), "\r\nOut of memory\r\n") << "a start-up failure has no call site";
}

// The call-site numbers are told apart by file and line: every source of the
// program is among the listed files, each listed once and short enough for its
// lines to fit the number.
TEST(CallSite, EveryProgramSourceHasAPlaceAndLinesThatFit) {
    const std::filesystem::path root = TALLYVOX_SOURCE_DIR;
    const auto files = callSiteFiles();
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
    // Equal neighbours are the only form a duplicate can take in a sorted list, so this check
    // leans on the one before it.
    EXPECT_EQ(std::adjacent_find(files.begin(), files.end()), files.end());
    for (const char* folder : {"app", "failures", "scan", "screen", "devices", "run"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".hpp") continue;
            // The listed paths are relative to the root with forward slashes, as in
            // scan/scan_driver.cpp, so the path found is put in the same form before the search.
            const std::string path = std::filesystem::relative(entry.path(), root).generic_string();
            EXPECT_NE(std::find(files.begin(), files.end(), path), files.end()) << path << " has no place";
        }
    // This is the other direction: a listed file that has been removed or renamed cannot be opened
    // and stops the test.
    for (const std::string_view file : files) {
        std::ifstream source(root / std::string(file));
        ASSERT_TRUE(source) << file;
        // The stream-buffer iterator passes on every character. One that reads with >> would skip
        // white space, and the line ends with it.
        const auto lines = std::count(std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>(), '\n');
        EXPECT_LT(lines, kSiteLineLimit) << file << ": a call on a later line would share its number";
    }
}

// Two calls that can fail on one line would share their number: none is written so.
TEST(CallSite, NoLineHoldsTwoCallsThatCanFail) {
    // A name counts only at the start of the line or after a character that cannot belong to an
    // identifier, and only with its bracket right behind it. So readItemInto( is not taken for
    // readItem. A new call that can fail has to be added here by hand to be checked.
    const std::regex call(
        "(^|[^A-Za-z0-9_])(moveCursor|setColors|writeNumber|charText|blankText|playTone|readEntry|openAnswerFile|"
        "atEnd|readItem|readItemInto|closeFile|closeAllFiles|printItem|printLineEnd|closePrinter|askUntilNotEmpty|setColours|"
        "writeCode|writeCodes|writeBlanks|writeCodeLine)\\(");
    for (const std::string_view file : callSiteFiles()) {
        std::ifstream source(std::filesystem::path(TALLYVOX_SOURCE_DIR) / std::string(file));
        int number = 0;
        for (std::string line; std::getline(source, line);) {
            // Counted before comment lines are skipped, so the number in a failure message is the
            // real line.
            ++number;
            // The test for npos comes first because substr throws when it is given npos on a blank
            // line.
            if (line.find_first_not_of(' ') != std::string::npos && line.substr(line.find_first_not_of(' ')).starts_with("//"))
                continue;
            const auto calls = std::distance(std::sregex_iterator(line.begin(), line.end(), call), std::sregex_iterator());
            EXPECT_LE(calls, 1) << file << ":" << number << ": " << line;
        }
    }
}

TEST(CallSite, TheNumberHoldsTheFilesPlaceAndTheLine) {
    const auto files = callSiteFiles();
    // Places start at 1, since 0 stands for a file that is not listed. The first file in the list
    // therefore has place 1, not 0.
    const auto place = std::size_t(std::find(files.begin(), files.end(), "scan/scan_driver.cpp") - files.begin()) + 1;
    const std::source_location here = std::source_location::current();
    EXPECT_EQ(callSiteNumber(here), here.line()) << "a test's own file is no program source: file 0";
    // A site as the compiler names it: the absolute path of the source.
    const std::string absolute = std::string(TALLYVOX_SOURCE_DIR) + "/scan/scan_driver.cpp";
    // The place sits above the low kSiteLineBits bits and the line fills those bits. This is why a
    // file's line count must stay under the limit: a longer line number would run into the place.
    EXPECT_EQ(callSiteNumberOf(absolute.c_str(), 57), (place << kSiteLineBits) | 57);
    EXPECT_EQ(callSiteNumberOf("scan/scan_driver.cpp", 58), (place << kSiteLineBits) | 58);
    // The path ends in the same letters as a listed one, but the x before scan makes it another
    // folder, so the place is 0 and only the line remains.
    EXPECT_EQ(callSiteNumberOf("/elsewhere/xscan/scan_driver.cpp", 58), 58) << "only a whole path component counts";
}

}  // namespace
}  // namespace tallyvox::failures
