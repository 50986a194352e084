#include "scan/report_formats.hpp"

#include <algorithm>
#include <cstdint>

#include "scan/entry_selection.hpp"
#include "platform/byte_scan.hpp"
#include "platform/code_page_437.hpp"

namespace tallyvox::scan {
namespace {

constexpr char kLineEnd = '\n';

// The end of the run from `from` on of bytes that show as themselves (printable
// ASCII is its own code page 437 character and its own UTF-8) and are none of
// the extra bytes a format treats apart: many bytes at a time.
template <char... Apart>
std::size_t endOfPlainRun(std::string_view text, std::size_t from) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data()) + from;
    return from + platform::bytes::findFirstOutside<' ', '~'>(platform::bytes::StopSet<std::uint8_t(Apart)...>{}, bytes,
                                                              text.size() - from);
}

// Appends text as it shows: the runs of plain bytes whole, each other byte by
// its glyph, or by what `special` appends for it.
template <char... Apart, class Special>
void appendInRuns(std::string& out, std::string_view text, Special special) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = endOfPlainRun<Apart...>(text, at);
        out.append(text.data() + at, end - at);
        if (end == text.size()) return;
        special(text[end]);
        at = end + 1;
    }
}

void appendShown(std::string& out, std::string_view text) {
    appendInRuns(out, text, [&](char byte) { out += platform::glyphUtf8(static_cast<std::uint8_t>(byte)); });
}

// A field a spreadsheet would take for a formula: it begins with one of these.
bool looksLikeFormula(std::string_view text) {
    if (text.empty()) return false;
    const char first = text.front();
    return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

// A field that holds a comma or a double quote is quoted, its quotes doubled.
// One that a spreadsheet would take for a formula is quoted with a ' before
// its text, so it is read as text. Line ends cannot occur: they are shown as
// their glyphs.
void appendCsvField(std::string& out, std::string_view text) {
    const bool formula = looksLikeFormula(text);
    const std::size_t plainEnd = endOfPlainRun<',', '"'>(text, 0);
    if (plainEnd == text.size() && !formula) {  // almost every field: printable, no comma or quote
        out.append(text);
        return;
    }
    const bool quoted =
        formula || std::any_of(text.begin() + std::ptrdiff_t(plainEnd), text.end(), [](char byte) { return byte == ',' || byte == '"'; });
    if (!quoted) {
        appendShown(out, text);
        return;
    }
    out += '"';
    if (formula) out += '\'';
    appendInRuns<'"'>(out, text, [&](char byte) {
        if (byte == '"') out += '"';
        out += platform::glyphUtf8(static_cast<std::uint8_t>(byte));
    });
    out += '"';
}

// A JSON string. Control codes come out as their glyphs, so only the quote and
// the backslash need an escape; a code below 32 would get one all the same.
void appendJsonString(std::string& out, std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    appendInRuns<'"', '\\'>(out, text, [&](char byte) {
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
    });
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
