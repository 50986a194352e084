// Text between the forms the Windows calls take (UTF-16) and ours: UTF-8 for
// names, code page 437 for what the report prints.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallyvox::platform::windows {

std::wstring wideOfUtf8(std::string_view text);
std::string utf8Of(std::wstring_view text);
// Every byte as its code page 437 character (all of them lie in UTF-16's first plane).
std::wstring wideOfCodePage437(std::string_view text);

}  // namespace tallyvox::platform::windows
