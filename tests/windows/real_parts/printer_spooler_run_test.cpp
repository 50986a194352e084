// The Windows printer's spooler path under Wine, as a PC user with a printer
// in Windows' list meets it: Wine's spooler lists the queues of a private
// print server (CUPS_SERVER) as Windows printers, and hands it each job the
// Windows program draws; the pages are read back with Ghostscript.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "printed_pages.hpp"
#include "support/private_cups_server.hpp"
#include "wine_prefix.hpp"

namespace tallyvox::testing {
namespace {

constexpr std::chrono::seconds kRunBound{90};
constexpr std::string_view kTitle = "TALLYVOX callers since 08-01-90";

// A report of three pages: lines filled to their 80th column with code page
// 437's shades and blocks at both ends, and shorter ones.
struct Report {
    std::string bytes;
    std::vector<std::string> lines;  // as they must stand on paper, in UTF-8
};

// The line as it shows: its shade and block as the characters they are.
std::string shownAs(const std::string& bytes) {
    std::string shown;
    for (const char byte : bytes) {
        if (byte == '\xB0') {
            shown += "\u2591";  // light shade
        } else if (byte == '\xDB') {
            shown += "\u2588";  // full block
        } else {
            shown += byte;
        }
    }
    return shown;
}

Report longReport() {
    Report report;
    for (int line = 1; line <= 150; ++line) {
        std::string text = "From: CALLER " + std::to_string(line) + " " + std::string(std::size_t(line % 50), 'x');
        if (line % 3 == 0) {
            text = "\xB0" + text;
            text.resize(79, '.');
            text += "\xDB";
        }
        report.bytes += text + "\r\n";
        report.lines.push_back(shownAs(text));
    }
    return report;
}

class PrinterSpoolerRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(prefix_.ready()) << "the Wine prefix was not made (scripts/install-deps --windows)";
        ASSERT_TRUE(server_.ready()) << server_.problem();
    }

    // Wine reads the print server's queues when its server starts.
    void queuesChanged() const { prefix_.stopServer(); }

    WinePrefix::Run print(const std::string& bytes, const std::string& printer) {
        const std::string file = prefix_.folder().write("report.bin", bytes);
        return prefix_.run({TALLYVOX_PRINTER_PROBE, std::string(kTitle), "5000", file},
                           {{"CUPS_SERVER", server_.address()}, {"TALLYVOX_PRINTER", printer}}, kRunBound);
    }

    WinePrefix prefix_;
    PrivateCupsServer server_;
};

std::string wroteAll(const std::string& bytes) {
    return "open Ok\nwrote " + std::to_string(bytes.size()) + "\nclose Ok\n";
}

// One job, named after the report, whose pages show every line whole at its
// place, on the printer named and on the default one.
TEST_F(PrinterSpoolerRun, TheReportIsOneJobOfItsLinesWholeOnTheNamedOrTheDefaultPrinter) {
    ASSERT_TRUE(server_.addCaptureQueue("report")) << server_.problem();
    ASSERT_TRUE(server_.command("lpadmin -d report")) << server_.problem();
    queuesChanged();
    const Report report = longReport();
    int jobsBefore = 0;
    for (const std::string printer : {"report", "default"}) {
        SCOPED_TRACE("TALLYVOX_PRINTER=" + printer);
        std::filesystem::remove(server_.capturePath("report"));
        const WinePrefix::Run printed = print(report.bytes, printer);
        ASSERT_TRUE(printed.status) << "the program did not end";
        EXPECT_EQ(printed.output, wroteAll(report.bytes));
        ASSERT_EQ(server_.jobCount(), jobsBefore + 1) << "one job per run";
        jobsBefore = server_.jobCount();
        const auto job = server_.waitForJobEnd(server_.newestJobId());
        ASSERT_TRUE(job) << "the job did not end";
        EXPECT_EQ(job->state, IPP_JSTATE_COMPLETED);
        EXPECT_EQ(job->title, kTitle);
        EXPECT_EQ(textOfPages(prefix_.folder(), server_.capturePath("report")), report.lines);
    }
}

// The paper the printer has, A4 or Letter, holds every line whole between
// margins of a quarter inch at least, the longest too, on every page.
TEST_F(PrinterSpoolerRun, EightyColumnsStandWholeOnA4AndOnLetter) {
    struct Paper {
        const char* name;
        int widthPoints, heightPoints;
    };
    const Paper papers[] = {{"A4", 595, 842}, {"Letter", 612, 792}};
    for (const Paper& paper : papers) {
        ASSERT_TRUE(server_.addPdfQueue(paper.name, paper.name)) << server_.problem();
    }
    queuesChanged();
    const Report report = longReport();
    constexpr double kQuarterInchPoints = 18;
    for (const Paper& paper : papers) {
        SCOPED_TRACE(paper.name);
        const WinePrefix::Run printed = print(report.bytes, paper.name);
        ASSERT_TRUE(printed.status) << "the program did not end";
        EXPECT_EQ(printed.output, wroteAll(report.bytes));
        const auto job = server_.waitForJobEnd(server_.newestJobId());
        ASSERT_TRUE(job) << "the job did not end";
        ASSERT_EQ(job->state, IPP_JSTATE_COMPLETED);
        const std::string pdf = server_.capturePath(paper.name);
        EXPECT_EQ(paperOf(prefix_.folder(), pdf), std::make_pair(paper.widthPoints, paper.heightPoints));
        const std::vector<PageBox> pages = inkOfPages(prefix_.folder(), pdf);
        EXPECT_GE(pages.size(), 2u) << "150 lines take more than a page";
        for (std::size_t page = 0; page < pages.size(); ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            EXPECT_GE(pages[page].left, kQuarterInchPoints - 1);
            EXPECT_LE(pages[page].right, paper.widthPoints - kQuarterInchPoints + 1);
            EXPECT_GE(pages[page].bottom, kQuarterInchPoints - 1);
            EXPECT_LE(pages[page].top, paper.heightPoints - kQuarterInchPoints + 1);
        }
        const std::vector<std::string> shown = textOfPages(prefix_.folder(), pdf);
        EXPECT_TRUE(sameLettersAtTheirPlaces(shown, report.lines)) << ::testing::PrintToString(shown);
    }
}

// A printer Windows does not have is no printer; a job the print server
// refuses is a fault at the close, never a report taken for printed.
TEST_F(PrinterSpoolerRun, AnUnknownPrinterIsNoneAndARefusedJobIsAFault) {
    ASSERT_TRUE(server_.addCaptureQueue("report")) << server_.problem();
    ASSERT_TRUE(server_.command("cupsreject report")) << server_.problem();
    queuesChanged();
    const std::string bytes = "From: JOHN SMITH 08-15-90\r\n";

    const WinePrefix::Run unknown = print(bytes, "NoSuchPrinter");
    ASSERT_TRUE(unknown.status) << "the program did not end";
    EXPECT_EQ(unknown.output, "open NoDevice\n");

    const WinePrefix::Run refused = print(bytes, "report");
    ASSERT_TRUE(refused.status) << "the program did not end";
    EXPECT_EQ(refused.output, "open Ok\nwrote " + std::to_string(bytes.size()) + "\nclose Other\n");
    EXPECT_EQ(server_.captured("report"), "") << "nothing reached the printer";
}

}  // namespace
}  // namespace tallyvox::testing
