// The report's formats copy runs of plain bytes whole: they must write what
// the character-by-character rules write, for every byte in every place. And
// a CSV field a spreadsheet would take for a formula is written as text.
#include "scan/report_formats.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "platform/code_page_437.hpp"

namespace tallyvox::scan {
namespace {

// The rules one character at a time, as they read.
std::string shownByteByByte(std::string_view text) {
    std::string out;
    for (const char byte : text) out += platform::glyphUtf8(static_cast<std::uint8_t>(byte));
    return out;
}

std::string csvFieldByteByByte(std::string_view text) {
    const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
    if (!formula && text.find_first_of(",\"") == std::string_view::npos) return shownByteByByte(text);
    std::string out = formula ? "\"'" : "\"";
    for (const char byte : text) {
        if (byte == '"') out += '"';
        out += platform::glyphUtf8(static_cast<std::uint8_t>(byte));
    }
    return out + '"';
}

std::string jsonStringByteByByte(std::string_view text) {
    std::string out = "\"";
    for (const char byte : text) {
        const std::string_view shown = platform::glyphUtf8(static_cast<std::uint8_t>(byte));
        if (shown == "\"" || shown == "\\") out += '\\';
        out += shown;
    }
    return out + '"';
}

std::string lineOf(ReportFormat format, std::string_view from, std::string_view date) {
    std::string out = "kept before";  // a line is appended to what the text holds
    appendReportLine(out, format, from, date);
    return out;
}

TEST(ReportFormats, WriteWhatTheCharacterByCharacterRulesWrite) {
    std::mt19937 random(1994);
    const std::string common = std::string("aZ09 ,\"\\'=+-@\t\r\n~\x7f", 19) + std::string("\0\x1b\x80\xff", 4);
    const auto text = [&] {
        std::string made(random() % 40, ' ');
        for (char& c : made) c = random() % 3 ? common[random() % common.size()] : char(random());
        return made;
    };
    for (int round = 0; round < 5000; ++round) {
        const std::string name = text(), date = text();
        const std::string fromLine = "From: " + name;
        const std::string_view caller = callerName(fromLine);
        EXPECT_EQ(lineOf(ReportFormat::Text, fromLine, date),
                  "kept before" + shownByteByByte(fromLine) + " " + shownByteByByte(date) + "\n");
        EXPECT_EQ(lineOf(ReportFormat::Csv, fromLine, date),
                  "kept before" + csvFieldByteByByte(caller) + "," + csvFieldByteByByte(date) + "\n");
        EXPECT_EQ(lineOf(ReportFormat::Json, fromLine, date), "kept before{\"from\": " + jsonStringByteByByte(caller) +
                                                                  ", \"date\": " + jsonStringByteByByte(date) + "}\n");
    }
}

TEST(ReportFormats, ACsvFieldThatWouldBeAFormulaIsWrittenAsText) {
    struct Case {
        std::string_view name;
        std::string_view date;
        std::string_view line;
    };
    const Case cases[] = {
        {"JOHN SMITH", "08-15-90", "JOHN SMITH,08-15-90\n"},
        {"=HYPERLINK(\"x\")", "08-15-90", "\"'=HYPERLINK(\"\"x\"\")\",08-15-90\n"},
        {"+1 555", "08-15-90", "\"'+1 555\",08-15-90\n"},
        {"-2", "-08-15-90", "\"'-2\",\"'-08-15-90\"\n"},
        {"@SUM(A1)", "08-15-90", "\"'@SUM(A1)\",08-15-90\n"},
        {"\t=1", "08-15-90", "\"'\u25cb=1\",08-15-90\n"},     // a tab shows as its glyph, guarded all the same
        {"\r=1", "08-15-90", "\"'\u266a=1\",08-15-90\n"},     // so does a carriage return
        {"A=B", "08-15-90", "A=B,08-15-90\n"},                 // only the first character counts
        {"SMITH, JOHN", "=1", "\"SMITH, JOHN\",\"'=1\"\n"},
        {"", "", ",\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineOf(ReportFormat::Csv, "From: " + std::string(c.name), c.date), "kept before" + std::string(c.line))
            << c.name << " / " << c.date;
    // JSON and text stay as they are.
    EXPECT_EQ(lineOf(ReportFormat::Json, "From: =1", "+2"), "kept before{\"from\": \"=1\", \"date\": \"+2\"}\n");
    EXPECT_EQ(lineOf(ReportFormat::Text, "From: =1", "+2"), "kept beforeFrom: =1 +2\n");
}

}  // namespace
}  // namespace tallyvox::scan
