#include "failures/call_site.hpp"

#include <array>

namespace tallyvox::failures {
namespace {

// Written by the build from the source tree (CMakeLists.txt): one quoted path a line.
constexpr std::string_view kProgramSources[] = {
#include "call_site_files.inc"
};
static_assert(std::size(kProgramSources) <= kSiteFileLimit, "more source files than the address can tell apart");

// The path of a site as the compiler named it may be absolute: the source's
// own path is the end of it, from a folder separator on.
bool namesSource(std::string_view compiledPath, std::string_view source) {
    if (!compiledPath.ends_with(source)) return false;
    return compiledPath.size() == source.size() || compiledPath[compiledPath.size() - source.size() - 1] == '/';
}

}  // namespace

std::uint16_t callSiteNumberOf(std::string_view compiledPath, std::uint_least32_t line) {
    std::uint32_t fileNumber = 0;
    for (std::size_t index = 0; index < std::size(kProgramSources); ++index)
        if (namesSource(compiledPath, kProgramSources[index])) fileNumber = std::uint32_t(index + 1);
    return std::uint16_t((fileNumber << kSiteLineBits) | (line & (kSiteLineLimit - 1)));
}

std::uint16_t callSiteNumber(const std::source_location& site) { return callSiteNumberOf(site.file_name(), site.line()); }

std::span<const std::string_view> callSiteFiles() { return kProgramSources; }

}  // namespace tallyvox::failures
