/*
 * Checks the table that turns the 256 codes of code page 437 into characters, in both directions.
 * Every code must give a printable glyph, typed characters must find their code again, and the
 * upper half is compared with what iconv answers. The tests share no state, so each can run alone.
 */
#include "platform/code_page_437.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>

namespace tallyvox::platform::posix {
namespace {

TEST(CodePage437, SendsEveryCodeAsAGlyphWithoutControlBytes) {
    for (int code = 0; code < 256; ++code) {
        const char32_t character = kCodePage437[std::size_t(code)];
        // The ranges shut out C0 controls, DEL and the C1 controls from 0x80 to 0x9F, which some
        // terminals obey like escape sequences.
        EXPECT_TRUE(character >= 0x20 && character != 0x7F && !(character >= 0x80 && character < 0xA0)) << code;
        for (const char byte : glyphUtf8(std::uint8_t(code)))
            EXPECT_TRUE(std::uint8_t(byte) >= 0x20 && std::uint8_t(byte) != 0x7F) << code;
    }
}

TEST(CodePage437, GivesEachCodeItsOwnGlyphAndZeroABlank) {
    std::set<char32_t> seen;
    // Starts at 1 because code 0 shows as a blank, just as 32 does, and would count as a
    // duplicate.
    for (int code = 1; code < 256; ++code) EXPECT_TRUE(seen.insert(kCodePage437[std::size_t(code)]).second) << code;
    EXPECT_EQ(glyphUtf8(0), " ");
    struct Case {
        std::uint8_t code;
        std::string_view utf8;
    };
    const Case cases[] = {{1, "\u263A"}, {8, "\u25D8"}, {27, "\u2190"}, {127, "\u2302"}, {176, "\u2591"},
                          {177, "\u2592"}, {219, "\u2588"}, {201, "\u2554"}, {205, "\u2550"}, {255, "\u00A0"}};
    for (const Case& c : cases) EXPECT_EQ(glyphUtf8(c.code), c.utf8) << int(c.code);
}

TEST(CodePage437, MapsTypedCharactersBackButNotTheControlGlyphs) {
    // Starts at 32: the codes below have glyphs too, but these must not map back.
    for (int code = 32; code < 256; ++code)
        EXPECT_EQ(codeOfCharacter(kCodePage437[std::size_t(code)]), std::uint8_t(code)) << code;
    EXPECT_EQ(codeOfCharacter(U'\u263A'), std::nullopt);  // the glyph of 1 is no key
    EXPECT_EQ(codeOfCharacter(U'\u20AC'), std::nullopt);  // the euro sign has no code
}

// The upper half agrees with the C library's own table, where it has one.
TEST(CodePage437, AgreesWithTheSystemsConverterOnTheUpperHalf) {
    iconv_t converter = iconv_open("UTF-32LE", "CP437");
    if (converter == iconv_t(-1)) GTEST_SKIP() << "no CP437 converter on this system";
    for (int code = 128; code < 256; ++code) {
        char in = char(code);
        char32_t out = 0;
        char* inPointer = &in;
        char* outPointer = reinterpret_cast<char*>(&out);
        // iconv moves both pointers and counts both sizes down, so all of them are set afresh for
        // each code.
        std::size_t inLeft = 1, outLeft = sizeof out;
        ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft), std::size_t(-1)) << code;
        EXPECT_EQ(std::uint32_t(out), std::uint32_t(kCodePage437[std::size_t(code)])) << code;
    }
    iconv_close(converter);
}

}  // namespace
}  // namespace tallyvox::platform::posix
