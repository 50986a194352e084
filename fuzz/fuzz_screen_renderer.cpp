// Arbitrary frames, cursor moves, resizes and foreign writes through the diff
// renderer into libvterm. What holds after every render: a terminal that can
// hold the picture shows the frame cell for cell in its top-left 80x25, its
// cursor stands where the frame says (and where the renderer thinks) when it
// is shown, is hidden when the frame hides it and has the frame's shape; the
// bytes hold no control byte but Esc, CR and LF; a frame rendered twice sends
// nothing the second time.
#include <vterm.h>

#include <cstdint>
#include <string>

#include "fuzz_input.hpp"
#include "platform/posix/terminal/screen_renderer.hpp"
#include "terminal/vterm_frame.hpp"

namespace {

using tallyvox::fuzzing::FuzzInput;
using tallyvox::fuzzing::fail;
using namespace tallyvox::platform;
using namespace tallyvox::platform::posix;

// The cursor as the terminal last reported it. The values here stand until a report changes them.
struct CursorProps {
    bool visible = true;
    int shape = VTERM_PROP_CURSORSHAPE_BLOCK;
};

// libvterm keeps a changed property only when this callback returns non-zero, so it returns 1 for
// the properties it ignores too.
int onTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto& props = *static_cast<CursorProps*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) props.visible = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) props.shape = value->number;
    return 1;
}

// A libvterm terminal and the cursor properties it reports. libvterm holds pointers to callbacks_
// and props_ inside this object, so it must stay where it was built; a copy would also free vterm_
// twice.
class Terminal {
public:
    explicit Terminal(TerminalSize size) : vterm_(vterm_new(size.rows, size.columns)) {
        vterm_set_utf8(vterm_, 1);
        screen_ = vterm_obtain_screen(vterm_);
        callbacks_.settermprop = onTermProp;
        vterm_screen_set_callbacks(screen_, &callbacks_, &props_);
        // Reset comes after the callbacks are set, so that the properties it establishes reach
        // props_.
        vterm_screen_reset(screen_, 1);
    }
    ~Terminal() { vterm_free(vterm_); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void write(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }
    void resize(TerminalSize size) { vterm_set_size(vterm_, size.rows, size.columns); }
    VTermScreen* screen() const { return screen_; }
    // Row and column count from 0 here, while the frame counts from 1.
    VTermPos cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
        return position;
    }
    const CursorProps& props() const { return props_; }

private:
    VTerm* vterm_;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    CursorProps props_;
};

void checkBytes(const std::string& bytes) {
    for (const char c : bytes) {
        // Unsigned, because where char is signed the byte 0xC4 is -60 and would pass for a control
        // code below 0x20.
        const auto byte = std::uint8_t(c);
        if ((byte < 0x20 && byte != 0x1B && byte != '\r' && byte != '\n') || byte == 0x7F)
            fail("a control byte sent to the terminal");
    }
}

// Cells and visibility are compared for every frame; position and shape only when the cursor is
// shown.
void checkShown(const Terminal& terminal, const Frame& frame, const ScreenRenderer& renderer, esc::CursorStyles styles) {
    if (tallyvox::testing::firstDifference(terminal.screen(), frame) != "") fail("a cell differs from the frame");
    const bool hidden = frame.cursorShape == CursorShape::Hidden;
    // Equal flags mean disagreement: visible and hidden must be opposites.
    if (terminal.props().visible == hidden) fail("the cursor's visibility differs from the frame's");
    if (hidden) return;
    const VTermPos cursor = terminal.cursor();
    if (cursor.row + 1 != frame.cursorRow || cursor.col + 1 != frame.cursorColumn)
        fail("the cursor stands elsewhere than the frame says");
    if (renderer.cursorRow() != frame.cursorRow || renderer.cursorColumn() != frame.cursorColumn)
        fail("the renderer lost track of the cursor");
    // The shape is compared only for the Decscusr style; any shown shape but Underline must appear
    // as a block.
    if (styles == esc::CursorStyles::Decscusr) {
        const int wanted = frame.cursorShape == CursorShape::Underline ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                                                       : VTERM_PROP_CURSORSHAPE_BLOCK;
        if (terminal.props().shape != wanted) fail("the cursor has another shape than the frame's");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t options = input.byte();
    const auto styles = options & 1 ? esc::CursorStyles::LinuxConsole : esc::CursorStyles::Decscusr;
    const ColourDepth depths[] = {ColourDepth::Sixteen, ColourDepth::Palette256, ColourDepth::TrueColour};
    TerminalSize terminalSize;
    Terminal terminal(terminalSize);
    // Bit 0 chose the cursor style; bits 1 and 2 choose the depth, where 3 wraps round to Sixteen.
    // Options 6 gives 3, then 3 % 3 = 0.
    ScreenRenderer renderer(styles, depths[((options >> 1) & 3) % 3]);
    renderer.setSynchronizedOutput((options & 8) == 0);
    Frame frame;
    std::string out;
    for (int step = 0; !input.empty() && step < 256; ++step) {
        // Three values in eight write cells and two (6 and 7) render, so several changes can pile
        // up before one render has to send them all.
        switch (input.byte() % 8) {
            case 0: case 1: case 2: {  // a run of cells, rows ending in column 80 among them
                const unsigned row = input.below(kScreenRows);
                const unsigned first = input.below(kScreenColumns);
                const unsigned length = 1 + input.below(kScreenColumns);
                const std::uint8_t colour = input.byte();
                // The run is cut at the right edge and does not wrap: first 70 with length 20
                // fills indexes 70 to 79.
                for (unsigned column = first; column < std::min<unsigned>(first + length, kScreenColumns); ++column)
                    frame.cells[row][column] = Cell{input.byte(), colour};
                break;
            }
            case 3:
                frame.cursorRow = 1 + int(input.below(kScreenRows));
                frame.cursorColumn = 1 + int(input.below(kScreenColumns));
                frame.cursorShape = CursorShape(input.below(3));  // Hidden, Underline, HalfBlock
                break;
            case 4: {  // resized: now and then too small for the picture
                const bool small = input.byte() & 1;
                // Small sizes reach 40 by 120, so some still hold the picture; the render step
                // therefore asks holdsPicture. Braces evaluate left to right, which keeps the
                // order of input reads fixed.
                terminalSize = small ? TerminalSize{1 + int(input.below(40)), 1 + int(input.below(120))}
                                     : TerminalSize{kScreenRows + int(input.below(16)), kScreenColumns + int(input.below(48))};
                terminal.resize(terminalSize);
                // The renderer sends only differences from what it believes is shown. After a
                // change it did not make, that belief must go, or altered cells would be left out.
                renderer.forget();
                break;
            }
            case 5: {  // something else wrote plain text on the terminal
                std::string text = input.piece(input.below(200));
                // Without Esc the text cannot change modes, colours or the cursor's shape, and
                // without bytes from 0x7F up it leaves no unfinished UTF-8 sequence to spoil the
                // next render. CR and LF stay, so it can still move the cursor and scroll.
                for (char& c : text)
                    if (std::uint8_t(c) < 0x20 && c != '\r' && c != '\n') c = '.';
                    else if (std::uint8_t(c) >= 0x7F) c = '#';
                terminal.write(text);
                renderer.forget();
                break;
            }
            default: {
                out.clear();
                renderer.render(frame, terminalSize, out);
                checkBytes(out);
                terminal.write(out);
                // A terminal too small still receives the bytes, and they are still checked; only
                // the comparison with the frame is left out.
                if (holdsPicture(terminalSize)) {
                    checkShown(terminal, frame, renderer, styles);
                    out.clear();
                    // Nothing changed since the last render, so this output must be empty; it is
                    // not written to the terminal.
                    renderer.render(frame, terminalSize, out);
                    if (!out.empty()) fail("the same frame sent again");
                }
                break;
            }
        }
    }
    return 0;
}
