#include "platform/posix/terminal/sgr.hpp"

namespace tallyvox::platform::posix {
namespace {

constexpr int kSgrReset = 0;
constexpr int kSgrBlink = 5;
constexpr int kSgrNoBlink = 25;

void appendParameter(std::string& out, int parameter, bool& first) {
    if (!first) out += ';';
    out += std::to_string(parameter);
    first = false;
}

}  // namespace

void appendSgrChange(std::string& out, std::optional<std::uint8_t> inForce, std::uint8_t wanted) {
    if (inForce == wanted) return;
    bool first = true;
    out += "\x1b[";  // CSI ... m: select graphic rendition
    if (!inForce) {
        // Unknown attributes (bold, underline, reverse from before the run) are all cleared.
        appendParameter(out, kSgrReset, first);
        appendParameter(out, sgrForeground(wanted), first);
        appendParameter(out, sgrBackground(wanted), first);
        if (blinks(wanted)) appendParameter(out, kSgrBlink, first);
    } else {
        if (sgrForeground(*inForce) != sgrForeground(wanted)) appendParameter(out, sgrForeground(wanted), first);
        if (sgrBackground(*inForce) != sgrBackground(wanted)) appendParameter(out, sgrBackground(wanted), first);
        if (blinks(*inForce) != blinks(wanted)) appendParameter(out, blinks(wanted) ? kSgrBlink : kSgrNoBlink, first);
    }
    out += 'm';
}

}  // namespace tallyvox::platform::posix
