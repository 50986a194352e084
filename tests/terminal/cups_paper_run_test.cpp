// The real program printing through the real filter chain of a private print
// server: a PDF printer's queue (the Generic PDF Printer driver of
// cups-filters) on A4 and on Letter, the PDF its printer would get read back
// from its page content. The report breaks its own lines at 80 columns; the
// page must hold each of them whole, the longest too, on either paper.
// (The text filter embeds its font without a table back to Unicode, so text
// extractors such as pdftotext give glyph numbers, some of them read as
// spaces or line ends: the glyphs and their places are what can be relied on.)
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <string_view>
#include <string>
#include <vector>

#include "printing_run.hpp"
#include "pty_session.hpp"
#include "support/private_cups_server.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {
namespace {

constexpr std::string_view kLongRun = "LONG.TXT\r08-01-90\rP\r";

// Callers whose names fill the report's line to its last column, and shorter ones.
void writeLongAnswers(const TempDirectory& folder) {
    std::string file;
    file += "From: " + std::string(74, 'B') + "\r\n09-11-90 10:10\r\nQ: Modem?\r\nA: 2400\r\n\r\n";
    file += "From: ADA QUILLFEATHER\r\n09-12-90 11:11\r\nQ: Where from?\r\nA: " + std::string(70, 'x') + "\r\n\r\n";
    file += "From: CORA VANTASSEL\r\n12-24-90 23:59\r\n\r\n";
    folder.write("LONG.TXT", file);
}

// A line of the report as it should stand on paper: its first and last
// columns with ink, counted from 0.
struct Span {
    int first;
    int last;
};

// The report's lines that put ink on paper, in order, across its pages.
std::vector<Span> inkedLinesOf(const std::string& report) {
    std::vector<Span> lines;
    std::size_t start = 0;
    while (start < report.size()) {
        std::size_t end = report.find("\r\n", start);
        if (end == std::string::npos) end = report.size();
        std::string line = report.substr(start, end - start);
        line.erase(0, line.find_first_not_of('\f'));  // a form feed starts the page; it puts no ink down
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) {
            lines.push_back({static_cast<int>(first), static_cast<int>(line.find_last_not_of(' '))});
        }
        start = end + 2;
    }
    return lines;
}

// A run of glyphs the PDF shows, where it puts it: page (content stream),
// height on the page and start, in points, and the number of glyphs.
struct PdfRun {
    int page;
    double height;
    double start;
    int glyphs;
};

std::string inflated(std::string_view compressed) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    char buffer[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

// The text the PDF shows, from its page content streams: the text filter
// writes each run as "x y Td ... <glyph ids> Tj" inside BT and ET, two bytes
// of hexadecimal pairs a glyph. Its font has no table back to Unicode, so
// the glyphs are counted, not read.
std::vector<PdfRun> pdfRunsOf(const std::string& pdf) {
    std::vector<PdfRun> runs;
    static const std::regex kRun(R"re(([0-9.]+) ([0-9.]+) Td[^<]*<([0-9a-fA-F]*)> Tj)re");
    int page = -1;
    for (std::size_t at = pdf.find("stream"); at != std::string::npos; at = pdf.find("stream", at + 1)) {
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
        std::size_t begin = at + 6;
        if (pdf.compare(begin, 2, "\r\n") == 0) begin += 2;
        else if (pdf.compare(begin, 1, "\n") == 0) begin += 1;
        else continue;
        const std::size_t end = pdf.find("endstream", begin);
        if (end == std::string::npos) break;
        const std::string content = inflated(std::string_view(pdf).substr(begin, end - begin));
        if (content.find(" Tj") == std::string::npos) continue;
        ++page;
        for (std::sregex_iterator run(content.begin(), content.end(), kRun), last; run != last; ++run) {
            const int glyphs = static_cast<int>((*run)[3].length() / 4);
            runs.push_back({page, std::stod((*run)[2]), std::stod((*run)[1]), glyphs});
        }
    }
    return runs;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class CupsPaperRun : public ::testing::TestWithParam<const char*> {};

TEST_P(CupsPaperRun, EveryLineOfTheReportStandsWholeOnOneLineOfThePage) {
    const std::string paper = GetParam();
    PrivateCupsServer server;
    ASSERT_TRUE(server.ready()) << server.problem();
    ASSERT_TRUE(server.addPdfQueue("laser", paper)) << server.problem();
    TempDirectory folder;
    writeLongAnswers(folder);

    PtyOptions options;
    options.directory = folder.path().string();
    options.environment = {{"CUPS_SERVER", server.address()}, {"TALLYVOX_PRINTER", "laser"}};
    PtySession terminal(options);
    ASSERT_TRUE(terminal.waitUntil([&] { return waitsForTheFileName(terminal); }));
    terminal.send(kLongRun);
    const auto status = terminal.waitExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    const auto ended = server.waitForJobEnd(server.newestJobId());
    ASSERT_TRUE(ended) << server.problem();
    ASSERT_EQ(ended->state, IPP_JSTATE_COMPLETED) << server.problem();

    const std::vector<PdfRun> runs = pdfRunsOf(readFile(server.capturePath("laser")));
    ASSERT_FALSE(runs.empty()) << "the printer got a PDF with text";
    const std::vector<Span> report = inkedLinesOf(simulatedPrint(kLongRun, folder.path()));
    const auto widest = std::max_element(report.begin(), report.end(),
                                         [](const Span& a, const Span& b) { return a.last < b.last; });
    ASSERT_EQ(widest->last, 79) << "the report has a line of 80 columns";

    // The character cell and the left margin, from the runs that start
    // furthest apart; every line must then agree with them.
    const auto [leftmost, rightmost] = std::minmax_element(
        runs.begin(), runs.end(), [](const PdfRun& a, const PdfRun& b) { return a.start < b.start; });
    const auto indented = std::max_element(report.begin(), report.end(),
                                           [](const Span& a, const Span& b) { return a.first < b.first; });
    ASSERT_GT(indented->first, 0);
    const double margin = leftmost->start;
    const double cell = (rightmost->start - margin) / indented->first;
    ASSERT_GT(cell, 0);

    // The runs of one height on one page are one line of the page.
    std::vector<Span> onPaper;
    std::vector<std::pair<int, double>> heights;
    for (const PdfRun& run : runs) {
        const int first = static_cast<int>(std::lround((run.start - margin) / cell));
        const int last = first + run.glyphs - 1;
        const auto same = std::find_if(heights.begin(), heights.end(), [&](const auto& height) {
            return height.first == run.page && std::abs(height.second - run.height) < 1.0;
        });
        if (same == heights.end()) {
            heights.emplace_back(run.page, run.height);
            onPaper.push_back({first, last});
        } else {
            Span& line = onPaper[static_cast<std::size_t>(same - heights.begin())];
            line = {std::min(line.first, first), std::max(line.last, last)};
        }
    }
    ASSERT_EQ(onPaper.size(), report.size()) << "a line broken in two stands on two lines of the page";
    for (std::size_t i = 0; i < report.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(onPaper[i].first, report[i].first);
        EXPECT_EQ(onPaper[i].last, report[i].last);
    }
    // As large as fits: 80 columns take nearly the whole width between the
    // printer's quarter-inch margins, and no more.
    const double paperWidth = paper == "A4" ? 595 : 612;
    EXPECT_LE(margin + 80 * cell, paperWidth - 18 + 0.01);
    EXPECT_GE(80 * cell, 0.97 * (paperWidth - 36));
    EXPECT_LE(cell, 72.0 / 10 + 0.001) << "never larger than 10 characters per inch";
}

INSTANTIATE_TEST_SUITE_P(Papers, CupsPaperRun, ::testing::Values("A4", "Letter"));

}  // namespace
}  // namespace tallyvox::testing
