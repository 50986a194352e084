// The pages a printer was sent, read back with Ghostscript: their text, where
// they put ink, the paper they ask for. A print server's capture is
// PostScript (a raw queue takes what Wine's spooler made) or PDF (a PDF
// printer's queue).
#pragma once

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::testing {

// What a program wrote on its standard output and error.
inline std::string toolOutput(const TempDirectory& folder, const std::vector<std::string>& command) {
    ChildOptions options;
    options.command = command;
    options.outputPath = (folder.path() / "tool.out").string();
    options.errorsPath = options.outputPath;
    {
        ChildProcess tool(options);
        tool.waitExit(std::chrono::seconds(60));
    }
    std::ifstream in(options.outputPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text of the pages, a line each, with the margin every line shares taken off.
inline std::vector<std::string> textOfPages(const TempDirectory& folder, const std::string& document) {
    const std::string textPath = (folder.path() / "pages.txt").string();
    toolOutput(folder, {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
                        "-sOutputFile=" + textPath, document});
    std::ifstream text(textPath, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        std::erase(line, '\r');
        if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
    }
    std::size_t margin = std::string::npos;
    for (const std::string& line : lines) margin = std::min(margin, line.find_first_not_of(' '));
    for (std::string& line : lines) line.erase(0, margin);
    return lines;
}

// The characters of a UTF-8 line, each as its bytes.
inline std::vector<std::string> charactersOf(const std::string& line) {
    std::vector<std::string> characters;
    for (const char byte : line) {
        if ((static_cast<unsigned char>(byte) & 0xC0) == 0x80 && !characters.empty()) {
            characters.back() += byte;
        } else {
            characters.emplace_back(1, byte);
        }
    }
    return characters;
}

// Whether the lines hold the same letters at the same places. A print
// server's PDF filter embeds the font without the way back to Unicode for
// the characters beyond ASCII: there any character stands for one of them.
inline bool sameLettersAtTheirPlaces(const std::vector<std::string>& shown, const std::vector<std::string>& expected) {
    if (shown.size() != expected.size()) return false;
    for (std::size_t line = 0; line < shown.size(); ++line) {
        const std::vector<std::string> got = charactersOf(shown[line]);
        const std::vector<std::string> wanted = charactersOf(expected[line]);
        if (got.size() != wanted.size()) return false;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (wanted[i].size() == 1 && got[i] != wanted[i]) return false;
        }
    }
    return true;
}

struct PageBox {
    double left, bottom, right, top;
};
// Where each page puts ink, in points.
inline std::vector<PageBox> inkOfPages(const TempDirectory& folder, const std::string& document) {
    const std::string boxes =
        toolOutput(folder, {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", document});
    std::vector<PageBox> pages;
    static const std::regex kBox(R"(%%HiResBoundingBox: ([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+))");
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), kBox); it != std::sregex_iterator(); ++it) {
        pages.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    }
    return pages;
}

// The page size the document asks for, in points.
inline std::pair<int, int> paperOf(const TempDirectory& folder, const std::string& document) {
    const std::string info = toolOutput(folder, {"gs", "-q", "-dNODISPLAY", "-dNOSAFER", "-dNOPAUSE", "-dBATCH",
                                                 "-c", "(" + document + ") (r) file runpdfbegin 1 pdfgetpage "
                                                 "/MediaBox pget pop == quit"});
    static const std::regex kBox(R"(\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])");
    std::smatch match;
    if (!std::regex_search(info, match, kBox)) return {0, 0};
    return {int(std::lround(std::stod(match[1]))), int(std::lround(std::stod(match[2])))};
}

}  // namespace tallyvox::testing
