/*
 * Converts text between UTF-8 or code page 437 and UTF-16; the two UTF-8 conversions ask Windows
 * for the length first, then fill a string of that size.
 */
#include "platform/windows/printer/wide_text.hpp"

#include <windows.h>

#include "platform/code_page_437.hpp"

namespace tallyvox::platform::windows {

std::wstring wideOfUtf8(std::string_view text) {
    // Windows treats a source length of 0 as an error, so empty text never reaches the call.
    if (text.empty()) return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string utf8Of(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(std::size_t(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring wideOfCodePage437(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    // Without the cast, a byte from 0x80 up would be a negative index where char is signed.
    for (const char byte : text) wide.push_back(wchar_t(kCodePage437[static_cast<unsigned char>(byte)]));
    return wide;
}

}  // namespace tallyvox::platform::windows
