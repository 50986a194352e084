// Arbitrary terminal bytes through the key decoder. What holds for any input:
// - the same bytes give the same keys however they are split between reads
//   (the waits that end a lone Esc staying where they were);
// - every key is one that its tables can make, and no byte gives more than one;
// - after the last wait nothing is left pending;
// - bytes without an Esc are the keys a plain decoder makes of them: one per
//   byte below 128, one or none per well-formed UTF-8 character, none for the
//   bytes of a malformed one.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/code_page_437.hpp"
#include "platform/posix/keys/key_decoder.hpp"
#include "platform/posix/keys/pc_key_codes.hpp"

namespace {

using tallyvox::fuzzing::FuzzInput;
using tallyvox::fuzzing::fail;
using tallyvox::platform::PcKey;
namespace posix = tallyvox::platform::posix;

using KeyTuple = std::tuple<int, int, bool>;
KeyTuple asTuple(PcKey key) { return {key.charCode, key.scanCode, key.isBreak}; }

// Every key the decoder's tables can make.
const std::set<KeyTuple>& everyKey() {
    static const std::set<KeyTuple> keys = [] {
        std::set<KeyTuple> all;
        for (int code = 0; code < 256; ++code) {
            all.insert(asTuple(posix::characterPcKey(std::uint8_t(code))));
            if (const auto alt = posix::altPcKey(std::uint8_t(code))) all.insert(asTuple(*alt));
        }
        for (int key = int(posix::NamedKey::Up); key <= int(posix::NamedKey::F12); ++key)
            for (int bits = 0; bits < 8; ++bits)
                all.insert(asTuple(posix::namedPcKey(posix::NamedKey(key),
                                                     posix::Modifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0})));
        all.insert(asTuple(posix::kEscKey));
        all.insert(asTuple(posix::kBackspaceKey));
        all.insert(asTuple(posix::kShiftTabKey));
        return all;
    }();
    return keys;
}

// The length of the well-formed UTF-8 character at the start of bytes, its
// value in character; or the length of its maximal malformed beginning (at
// least 1) with no value.
std::size_t utf8Character(std::string_view bytes, char32_t& character, bool& wellFormed) {
    const auto lead = std::uint8_t(bytes[0]);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the allowed second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead >= 0xE1 && lead <= 0xEC) length = 3;
    else if (lead == 0xED) length = 3, high = 0x9F;
    else if (lead >= 0xEE && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else if (lead == 0xF4) length = 4, high = 0x8F;
    wellFormed = false;
    if (length == 0) return 1;
    character = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return i;
        const auto next = std::uint8_t(bytes[i]);
        const bool fits = i == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
        if (!fits) return i;
        character = character << 6 | (next & 0x3F);
    }
    wellFormed = true;
    return length;
}

std::vector<KeyTuple> plainModel(std::string_view bytes, std::uint8_t eraseCharacter) {
    std::vector<KeyTuple> keys;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = std::uint8_t(bytes[at]);
        if (byte < 0x80) {
            keys.push_back(asTuple(byte == eraseCharacter || byte == 127 ? posix::kBackspaceKey
                                                                         : posix::characterPcKey(byte)));
            ++at;
            continue;
        }
        char32_t character = 0;
        bool wellFormed = false;
        at += utf8Character(bytes.substr(at), character, wellFormed);
        if (!wellFormed) continue;
        if (const auto code = tallyvox::platform::codeOfCharacter(character)) keys.push_back(asTuple(posix::characterPcKey(*code)));
    }
    return keys;
}

struct Burst {
    std::string bytes;
    std::vector<std::size_t> cuts;  // where this burst is split between reads
};

std::vector<KeyTuple> decode(const std::vector<Burst>& bursts, posix::KeyFamily family, std::uint8_t erase,
                             int splitting) {
    posix::KeyDecoder decoder(family, erase);
    std::deque<PcKey> keys;
    for (const Burst& burst : bursts) {
        if (splitting == 0) {
            decoder.feed(std::string_view(burst.bytes), keys);
        } else if (splitting == 1) {
            for (const char byte : burst.bytes) decoder.feed(std::string_view(&byte, 1), keys);
        } else {
            std::size_t from = 0;
            for (const std::size_t cut : burst.cuts) {
                decoder.feed(std::string_view(burst.bytes).substr(from, cut - from), keys);
                from = cut;
            }
            decoder.feed(std::string_view(burst.bytes).substr(from), keys);
        }
        decoder.timeOut(keys);  // the short wait after each burst
        if (decoder.waiting()) fail("bytes still pending after the wait");
    }
    std::vector<KeyTuple> tuples;
    for (const PcKey key : keys) tuples.push_back(asTuple(key));
    return tuples;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t options = input.byte();
    const auto family = options & 1   ? posix::KeyFamily::Rxvt
                        : options & 4 ? posix::KeyFamily::Putty
                                      : posix::KeyFamily::Xterm;
    const std::uint8_t erase = options & 2 ? 8 : 127;
    // The bursts: a length byte and its bytes, then a cut list for the third splitting.
    std::vector<Burst> bursts;
    std::size_t total = 0;
    while (!input.empty()) {
        Burst burst;
        burst.bytes = input.piece(1 + input.below(64));
        const unsigned cuts = input.below(4);
        for (unsigned i = 0; i < cuts; ++i) burst.cuts.push_back(input.below(unsigned(burst.bytes.size()) + 1));
        std::sort(burst.cuts.begin(), burst.cuts.end());
        total += burst.bytes.size();
        bursts.push_back(std::move(burst));
    }

    const auto whole = decode(bursts, family, erase, 0);
    if (decode(bursts, family, erase, 1) != whole) fail("byte by byte gives other keys than the whole reads");
    if (decode(bursts, family, erase, 2) != whole) fail("split reads give other keys than the whole reads");
    if (whole.size() > total) fail("more keys than bytes");
    for (const KeyTuple& key : whole)
        if (!everyKey().contains(key)) fail("a key that no table makes");

    // The wait after a burst ends a character broken off there: the model reads burst by burst.
    std::vector<KeyTuple> modelled;
    bool escape = false;
    for (const Burst& burst : bursts) {
        escape = escape || burst.bytes.find('\x1b') != std::string::npos;
        const auto keys = plainModel(burst.bytes, erase);
        modelled.insert(modelled.end(), keys.begin(), keys.end());
    }
    if (!escape && whole != modelled) fail("bytes without an Esc give other keys than the plain decoder");
    return 0;
}
