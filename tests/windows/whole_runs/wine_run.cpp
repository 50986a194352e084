/*
 * Compares a terminal's screen with an expected frame by handing differencesFromFrame a predicate
 * that weighs glyph, background and foreground cell by cell.
 */
#include "wine_run.hpp"

#include "platform/code_page_437.hpp"
#include "screen_match.hpp"
#include "vterm_frame.hpp"

namespace tallyvox::testing {
namespace {

int pcColourOrDefault(const VTermColor& colour, int whenDefault) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return whenDefault;
    return pcColourOf(colour);
}

bool windowsCellShows(const VTermScreenCell& shown, platform::Cell wanted) {
    // Code 0 and an empty terminal cell both count as a space, so unwritten and blanked cells
    // agree.
    const char32_t wantedGlyph = wanted.code == 0 ? U' ' : platform::kCodePage437[wanted.code];
    const char32_t shownGlyph = shown.chars[0] == 0 ? U' ' : char32_t(shown.chars[0]);
    const auto isDigit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    const bool glyphsAgree = wantedGlyph == shownGlyph || (isDigit(wantedGlyph) && isDigit(shownGlyph));
    // A blank shows no foreground.
    const bool foregroundShows = wantedGlyph != U' ';
    // For colour 0x9F the background is (0x9F >> 4) & 7 = 1 and the foreground 15; masking with 7
    // drops the blink bit.
    return glyphsAgree && pcColourOrDefault(shown.bg, 0) == ((wanted.colour >> 4) & 7) &&
           (!foregroundShows || pcColourOrDefault(shown.fg, 7) == (wanted.colour & 15));
}

}  // namespace

std::string differencesFromWindowsFrame(const PtySession& terminal, const platform::Frame& frame) {
    return differencesFromFrame(terminal, frame, windowsCellShows);
}

}  // namespace tallyvox::testing
