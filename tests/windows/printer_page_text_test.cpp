// The report's bytes laid out as lines on pages for a printer drawn on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/printer/page_text.hpp"

namespace tallyvox::platform::windows {
namespace {

// Notes what the pages were given, one event a string: "start", "end", "3:text".
class RecordingSink : public PageSink {
public:
    bool startPage() override { return note("start"); }
    bool drawLine(int row, std::u16string_view cells) override {
        std::string text;
        // Anything outside ASCII is noted as '#', which keeps events plain text. Control bytes 1,
        // 26 and 127 therefore appear as "###", since their glyphs lie beyond 127.
        for (const char16_t cell : cells) text += cell < 128 ? char(cell) : '#';
        return note(std::to_string(row) + ":" + text);
    }
    bool endPage() override { return note("end"); }

    std::vector<std::string> events;
    int refuseAfter = -1;  // refuses every call from this one on

private:
    bool note(std::string event) {
        // A refused call is not recorded, so the count stays at the limit and every later call is
        // refused too. With refuseAfter at 2, two events are kept and the third call fails.
        if (refuseAfter >= 0 && int(events.size()) >= refuseAfter) return false;
        events.push_back(std::move(event));
        return true;
    }
};

// A page starts only when there is something to draw, so empty input gives no events and a closing
// form feed adds no blank page. An empty line draws nothing but still uses its row, which is why
// "B" is drawn at row 2.
TEST(PrinterPageText, LaysTheBytesOutAsLinesAndPages) {
    struct Case {
        const char* name;
        std::string bytes;
        int rowsPerPage;
        std::vector<std::string> events;  // after finish
    };
    const Case cases[] = {
        {"report lines", "AB\r\nCD\r\n", 10, {"start", "0:AB", "1:CD", "end"}},
        {"an empty line keeps its row", "A\r\n\r\nB\r\n", 10, {"start", "0:A", "2:B", "end"}},
        {"a line without its end is drawn at the finish", "A\r\nB", 10, {"start", "0:A", "1:B", "end"}},
        {"a carriage return alone writes over the line", "ABC\rx\r\n", 10, {"start", "0:xBC", "end"}},
        {"a backspace steps back a cell", "AB\bC\r\n", 10, {"start", "0:AC", "end"}},
        {"a backspace at the first cell stays there", "\bA\r\n", 10, {"start", "0:A", "end"}},
        {"a tab goes on to the next multiple of 8", "A\tB\r\n", 10, {"start", "0:A       B", "end"}},
        {"a form feed ends the page", "A\r\n\fB\r\n", 10, {"start", "0:A", "end", "start", "0:B", "end"}},
        {"a form feed at the end leaves no empty page", "A\r\n\f", 10, {"start", "0:A", "end"}},
        {"a form feed mid line ends the line with the page", "AB\fC", 10, {"start", "0:AB", "end", "start", "0:C", "end"}},
        {"a full page goes on on the next", "A\r\nB\r\nC\r\n", 2, {"start", "0:A", "1:B", "end", "start", "0:C", "end"}},
        {"a control byte shows as its character", std::string("\x01\x1A\x7F", 3) + "\r\n", 10, {"start", "0:###", "end"}},
        {"nothing printed is no page", "", 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        PageText text(sink, c.rowsPerPage);
        // The cast keeps bytes from 128 up in range where char is signed. A false result would
        // mean a refusal, which this sink never gives.
        for (const char byte : c.bytes) ASSERT_TRUE(text.put(static_cast<std::uint8_t>(byte)));
        ASSERT_TRUE(text.finish());
        EXPECT_EQ(sink.events, c.events);
    }
}

// Each byte is put without a line end, so it is finish() that draws the line. The full UTF-16 text
// is kept here, because RecordingSink would reduce these glyphs to '#'.
TEST(PrinterPageText, ShowsEveryByteAsItsCodePage437Character) {
    struct Glyph {
        std::uint8_t byte;
        char16_t character;
    };
    const Glyph glyphs[] = {{1, u'\u263A'}, {176, u'\u2591'}, {219, u'\u2588'}, {127, u'\u2302'}, {'A', u'A'}};
    for (const Glyph& glyph : glyphs) {
        SCOPED_TRACE(int(glyph.byte));
        struct LineSink : PageSink {
            bool startPage() override { return true; }
            bool drawLine(int, std::u16string_view cells) override {
                // Copies the cells, since the view need not stay valid once the call returns.
                line = cells;
                return true;
            }
            bool endPage() override { return true; }
            std::u16string line;
        } sink;
        PageText text(sink, 10);
        text.put(glyph.byte);
        text.finish();
        EXPECT_EQ(sink.line, std::u16string(1, glyph.character));
    }
}

// With two rows a page, the first four calls are start, line A, line B and end, so the limits 0 to
// 3 refuse each kind of call once.
TEST(PrinterPageText, APrinterThatRefusesIsToldAtTheByteThatMetTheRefusal) {
    for (int refuseAfter = 0; refuseAfter < 4; ++refuseAfter) {
        SCOPED_TRACE(refuseAfter);
        RecordingSink sink;
        sink.refuseAfter = refuseAfter;
        PageText text(sink, 2);
        bool refused = false;
        for (const char byte : std::string("A\r\nB\r\nC\r\n"))
            if (!text.put(static_cast<std::uint8_t>(byte))) refused = true;
        // A refusal may surface in put() or in finish(), and either counts. The event count then
        // confirms that nothing was accepted after it.
        if (!text.finish()) refused = true;
        EXPECT_TRUE(refused);
        EXPECT_EQ(int(sink.events.size()), refuseAfter);
    }
}

}  // namespace
}  // namespace tallyvox::platform::windows
