/*
 * Turns a change of pen into one SGR sequence. appendSgrChange compares the pen in force with the
 * wanted one and picks the attributes to write, and appendColour puts a PC colour into parameters
 * for the colour depth. One flag, passed by reference down to appendParameter, sets the semicolons
 * right whichever attributes come first. Nothing is remembered between calls, so the caller keeps
 * track of the pen in force.
 */
#include "platform/posix/terminal/sgr.hpp"

namespace tallyvox::platform::posix {
namespace {

constexpr int kSgrReset = 0;
constexpr int kSgrBlink = 5;
constexpr int kSgrNoBlink = 25;
constexpr int kSgrForegroundBase = 30;        // 30-37, bright 90-97
constexpr int kSgrBackgroundBase = 40;        // 40-47, bright 100-107
constexpr int kSgrBrightOffset = 60;          // from 30 to 90, from 40 to 100
constexpr int kSgrExtendedForeground = 38;    // 38;5;n (256 colours) or 38;2;r;g;b (24-bit)
constexpr int kSgrExtendedBackground = 48;    // 48;5;n or 48;2;r;g;b
constexpr int kSgrExtended256 = 5;
constexpr int kSgrExtendedRgb = 2;

void appendParameter(std::string& out, int parameter, bool& first) {
    if (!first) out += ';';
    out += std::to_string(parameter);
    first = false;
}

// One colour, foreground or background, in the parameters of the depth.
void appendColour(std::string& out, int colour, bool background, ColourDepth depth, bool& first) {
    switch (depth) {
    case ColourDepth::Sixteen: {
        const int base = background ? kSgrBackgroundBase : kSgrForegroundBase;
        // Foreground 12 gives 30 + 1 + 60 = 91, since 12 & 7 is 4 and the table turns 4 into 1.
        appendParameter(out, base + kAnsiOfPcColour[colour & 7] + (colour >= 8 ? kSgrBrightOffset : 0), first);
        return;
    }
    case ColourDepth::Palette256:
        appendParameter(out, background ? kSgrExtendedBackground : kSgrExtendedForeground, first);
        appendParameter(out, kSgrExtended256, first);
        // Not masked as in the sixteen-colour case: the colour must already be 0 to 15.
        appendParameter(out, kPalette256OfPcColour[std::size_t(colour)], first);
        return;
    case ColourDepth::TrueColour: {
        const Rgb rgb = kVgaPalette[std::size_t(colour)];
        appendParameter(out, background ? kSgrExtendedBackground : kSgrExtendedForeground, first);
        appendParameter(out, kSgrExtendedRgb, first);
        appendParameter(out, rgb.red, first);
        appendParameter(out, rgb.green, first);
        appendParameter(out, rgb.blue, first);
        return;
    }
    }
}

}  // namespace

void appendSgrChange(std::string& out, std::optional<Pen> inForce, Pen wanted, ColourDepth depth) {
    // Going on with equal pens would send CSI m without parameters, which a terminal takes as a
    // full reset.
    if (inForce == wanted) return;
    bool first = true;
    out += "\x1b[";  // CSI ... m: select graphic rendition
    if (!inForce) {
        // Unknown attributes (bold, underline, reverse from before the run) are all cleared.
        appendParameter(out, kSgrReset, first);
        // The reset leaves the terminal's own default colours, so both colours follow even for pen
        // 7 on 0: 0;37;40 at sixteen colours. Blink is off by then and needs a parameter only when
        // wanted.
        appendColour(out, wanted.foreground, false, depth, first);
        appendColour(out, wanted.background, true, depth, first);
        if (wanted.blink) appendParameter(out, kSgrBlink, first);
    } else {
        // From 7 on 0 to 15 on 1 at sixteen colours this sends 97;44.
        if (inForce->foreground != wanted.foreground) appendColour(out, wanted.foreground, false, depth, first);
        if (inForce->background != wanted.background) appendColour(out, wanted.background, true, depth, first);
        if (inForce->blink != wanted.blink) appendParameter(out, wanted.blink ? kSgrBlink : kSgrNoBlink, first);
    }
    out += 'm';
}

}  // namespace tallyvox::platform::posix
