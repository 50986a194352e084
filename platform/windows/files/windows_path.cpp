/*
 * Turns the program's code page 437 paths into UTF-16 paths for Windows, and Windows paths back
 * into the program's form. windowsPathOf looks at the last component first: a device name there
 * replaces the whole path, otherwise the bytes are converted one by one. programPathOf goes the
 * other way through codePage437Of, then changes the separators and the drive's form.
 */
#include "platform/windows/files/windows_path.hpp"

#include <array>

#include "platform/ascii_text.hpp"
#include "platform/code_page_437.hpp"

namespace tallyvox::platform::windows {
namespace {

constexpr std::string_view kSeparators = "/\\";

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "X:" at the start of text.
bool beginsWithDrive(std::string_view text) { return text.size() >= 2 && isDriveLetter(text[0]) && text[1] == ':'; }

constexpr std::array<std::string_view, 4> kPlainDevices = {"CON", "PRN", "AUX", "NUL"};
constexpr std::array<std::string_view, 2> kNumberedDevices = {"COM", "LPT"};

// wchar_t has 16 bits on Windows, so larger characters become a surrogate pair: 0x1F600 less
// 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
void appendUtf16(std::wstring& out, char32_t character) {
    if (character < 0x10000) {
        out.push_back(wchar_t(character));
    } else {
        character -= 0x10000;
        out.push_back(wchar_t(0xD800 + (character >> 10)));
        out.push_back(wchar_t(0xDC00 + (character & 0x3FF)));
    }
}

}  // namespace

std::optional<std::string> reservedDeviceOf(std::string_view component) {
    // The name part alone counts, less trailing blanks: "NUL .TXT" is NUL too.
    std::string_view base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    const std::string name = upperCased(base);
    for (const std::string_view device : kPlainDevices)
        if (name == device) return name;
    // COM1 matches; COM and COM10 fail on the length and COM0 on the digit, so they stay ordinary
    // names.
    for (const std::string_view device : kNumberedDevices)
        if (name.size() == 4 && name.starts_with(device) && name[3] >= '1' && name[3] <= '9') return name;
    return std::nullopt;
}

std::wstring windowsPathOf(std::string_view path) {
    // "/C:/X" is the completion's form of "C:\X".
    if (path.size() >= 3 && kSeparators.find(path[0]) != std::string_view::npos && beginsWithDrive(path.substr(1)) &&
        (path.size() == 3 || kSeparators.find(path[3]) != std::string_view::npos))
        path.remove_prefix(1);

    const std::size_t lastSeparator = path.find_last_of(kSeparators);
    // Without a separator the whole path is the last component. After a closing separator it is
    // empty and names no device.
    const std::string_view last = path.substr(lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1);
    if (const auto device = reservedDeviceOf(beginsWithDrive(last) ? last.substr(2) : last)) {
        // Console input is the one side of CON that can be read.
        const std::string target = *device == "CON" ? "CONIN$" : *device;
        // Folder and extension are dropped: "C:/DATA/nul.txt" becomes "\\.\NUL".
        return L"\\\\.\\" + std::wstring(target.begin(), target.end());
    }

    std::wstring out;
    // The index goes through unsigned char because a char above 0x7F may be negative and would
    // point before the table.
    for (const char byte : path) {
        if (byte == '/') out.push_back(L'\\');
        else appendUtf16(out, kCodePage437[static_cast<unsigned char>(byte)]);
    }
    // Windows takes a bare "C:" as the current directory of that drive, so the root needs its
    // separator. "/C:" gets here too, its slash already removed.
    if (out.size() == 2 && beginsWithDrive(path)) out.push_back(L'\\');  // "C:" alone is the drive's root
    return out;
}

std::optional<std::string> codePage437Of(std::wstring_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t character = text[i];
        if (character >= 0xD800 && character < 0xDC00 && i + 1 < text.size()) {
            character = 0x10000 + ((character - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
        }
        if (character < 0x80) {
            out.push_back(char(character));
            continue;
        }
        const auto code = codeOfCharacter(character);
        // One character without a code fails the whole text, so no caller receives a name with a
        // substitute in it.
        if (!code) return std::nullopt;
        out.push_back(char(*code));
    }
    return out;
}

std::optional<std::string> programPathOf(std::wstring_view windowsPath) {
    auto text = codePage437Of(windowsPath);
    if (!text) return std::nullopt;
    // "C:\" becomes "C:/", then "C:", and at last "/C:", which windowsPathOf turns into "C:\"
    // again. A lone "/" is kept by the size test.
    for (char& c : *text)
        if (c == '\\') c = '/';
    while (text->size() > 1 && text->back() == '/') text->pop_back();
    if (beginsWithDrive(*text)) text->insert(0, 1, '/');
    return text;
}

}  // namespace tallyvox::platform::windows
