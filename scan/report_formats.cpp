#include "scan/report_formats.hpp"

#include <algorithm>
#include <cstdint>

#include "scan/entry_selection.hpp"
#include "platform/code_page_437.hpp"

namespace tallyvox::scan {
namespace {

constexpr char kLineEnd = '\n';

void appendShown(std::string& out, std::string_view text) {
    for (const char byte : text) out += platform::glyphUtf8(static_cast<std::uint8_t>(byte));
}

// A field that holds a comma or a double quote is quoted, its quotes doubled.
// Line ends cannot occur: they are shown as their glyphs.
void appendCsvField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"") == std::string_view::npos) {
        appendShown(out, text);
        return;
    }
    out += '"';
    for (const char byte : text) {
        if (byte == '"') out += '"';
        out += platform::glyphUtf8(static_cast<std::uint8_t>(byte));
    }
    out += '"';
}

// A JSON string. Control codes come out as their glyphs, so only the quote and
// the backslash need an escape; a code below 32 would get one all the same.
void appendJsonString(std::string& out, std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char byte : text) {
        const std::string_view shown = platform::glyphUtf8(static_cast<std::uint8_t>(byte));
        if (shown == "\"" || shown == "\\") {
            out += '\\';
            out += shown;
        } else if (shown.size() == 1 && static_cast<unsigned char>(shown[0]) < 0x20) {
            out += "\\u00";
            out += kHex[static_cast<unsigned char>(shown[0]) >> 4];
            out += kHex[static_cast<unsigned char>(shown[0]) & 0xF];
        } else {
            out += shown;
        }
    }
    out += '"';
}

}  // namespace

std::string_view reportHeaderLine(ReportFormat format) { return format == ReportFormat::Csv ? "from,date\n" : ""; }

std::string_view callerName(std::string_view fromLine) {
    std::string_view name = fromLine.substr(std::min(kFromPrefix.size(), fromLine.size()));
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    return name;
}

void appendReportLine(std::string& out, ReportFormat format, std::string_view fromLine, std::string_view dateLine) {
    switch (format) {
        case ReportFormat::Text:
            appendShown(out, fromLine);
            out += ' ';
            appendShown(out, dateLine);
            break;
        case ReportFormat::Csv:
            appendCsvField(out, callerName(fromLine));
            out += ',';
            appendCsvField(out, dateLine);
            break;
        case ReportFormat::Json:
            out += "{\"from\": ";
            appendJsonString(out, callerName(fromLine));
            out += ", \"date\": ";
            appendJsonString(out, dateLine);
            out += '}';
            break;
    }
    out += kLineEnd;
}

}  // namespace tallyvox::scan
