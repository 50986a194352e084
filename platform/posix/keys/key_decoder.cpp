#include "platform/posix/keys/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "platform/code_page_437.hpp"
#include "platform/posix/keys/pc_key_codes.hpp"

namespace tallyvox::platform::posix {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::size_t kLongestSequence = 32;  // longer is no key: dropped
constexpr std::size_t kLongestReport = 64;    // a DCS answer (an SGR read back can be long)
constexpr int kSynchronizedOutputMode = 2026;
constexpr int kCursorVisibleMode = 25;

// CSI n ~ (and rxvt's CSI n $, n ^, n @): the key of each number.
struct TildeKey {
    int number;
    NamedKey key;
    bool shifted = false;  // the number itself means Shift with the key
};

constexpr TildeKey kTildeKeys[] = {
    {1, NamedKey::Home},  {2, NamedKey::Ins},  {3, NamedKey::Del},  {4, NamedKey::End},  // Linux, tmux
    {5, NamedKey::PgUp},  {6, NamedKey::PgDn}, {7, NamedKey::Home}, {8, NamedKey::End},  // 7, 8: rxvt
    {11, NamedKey::F1},   {12, NamedKey::F2},  {13, NamedKey::F3},  {14, NamedKey::F4},  // rxvt, old xterm
    {15, NamedKey::F5},   {17, NamedKey::F6},  {18, NamedKey::F7},  {19, NamedKey::F8},
    {20, NamedKey::F9},   {21, NamedKey::F10}, {23, NamedKey::F11}, {24, NamedKey::F12},
};

// F13 and on as xterm numbers them: Shift-F1 to Shift-F8.
constexpr TildeKey kXtermShiftedFunctionKeys[] = {
    {25, NamedKey::F1, true}, {26, NamedKey::F2, true}, {28, NamedKey::F3, true}, {29, NamedKey::F4, true},
    {31, NamedKey::F5, true}, {32, NamedKey::F6, true}, {33, NamedKey::F7, true}, {34, NamedKey::F8, true},
};
// Shift-F3 to Shift-F10 of rxvt and the Linux console (their Shift-F1 and Shift-F2 are the same bytes as F11 and F12).
constexpr TildeKey kRxvtShiftedFunctionKeys[] = {
    {25, NamedKey::F3, true}, {26, NamedKey::F4, true}, {28, NamedKey::F5, true},  {29, NamedKey::F6, true},
    {31, NamedKey::F7, true}, {32, NamedKey::F8, true}, {33, NamedKey::F9, true}, {34, NamedKey::F10, true},
};

// The final letter of CSI [1;m] X and SS3 [m] X.
struct LetterKey {
    char letter;
    NamedKey key;
};
constexpr LetterKey kLetterKeys[] = {
    {'A', NamedKey::Up},   {'B', NamedKey::Down}, {'C', NamedKey::Right}, {'D', NamedKey::Left},
    {'H', NamedKey::Home}, {'F', NamedKey::End},  {'P', NamedKey::F1},    {'Q', NamedKey::F2},
    {'R', NamedKey::F3},   {'S', NamedKey::F4},
};
// rxvt: CSI a to d are Shift with the arrows, SS3 a to d Ctrl with them.
constexpr LetterKey kRxvtArrowKeys[] = {
    {'a', NamedKey::Up}, {'b', NamedKey::Down}, {'c', NamedKey::Right}, {'d', NamedKey::Left},
};
// The Linux console: CSI [ A to E are F1 to F5.
constexpr LetterKey kLinuxFunctionKeys[] = {
    {'A', NamedKey::F1}, {'B', NamedKey::F2}, {'C', NamedKey::F3}, {'D', NamedKey::F4}, {'E', NamedKey::F5},
};
// st outside keypad-transmit mode: the editing keys as the screen commands
// of the same name (CSI 4 h is insert mode on, CSI P delete a character...).
struct CommandKey {
    std::string_view parametersAndFinal;
    NamedKey key;
    Modifiers modifiers;
};
constexpr CommandKey kStCommandKeys[] = {
    {"4h", NamedKey::Ins, {}},  {"4l", NamedKey::Ins, {true, false, false}}, {"L", NamedKey::Ins, {false, false, true}},
    {"P", NamedKey::Del, {}},   {"2K", NamedKey::Del, {true, false, false}}, {"M", NamedKey::Del, {false, false, true}},
    {"J", NamedKey::End, {false, false, true}}, {"K", NamedKey::End, {true, false, false}},
    {"2J", NamedKey::Home, {true, false, false}},
};

// The keypad in application mode (SS3 p to y and the rest), as the characters it types.
constexpr std::string_view kKeypadFinals = "pqrstuvwxyjklmnoXM";
constexpr std::string_view kKeypadCharacters = "0123456789*+,-./=\r";
static_assert(kKeypadFinals.size() == kKeypadCharacters.size());

template <std::size_t N>
std::optional<NamedKey> findLetter(const LetterKey (&table)[N], char letter) {
    for (const LetterKey& entry : table)
        if (entry.letter == letter) return entry.key;
    return std::nullopt;
}

template <std::size_t N>
const TildeKey* findNumber(const TildeKey (&table)[N], int number) {
    for (const TildeKey& entry : table)
        if (entry.number == number) return &entry;
    return nullptr;
}

// The numbers of a parameter string "1;5"; nothing when it holds anything else (a private marker).
std::optional<std::vector<int>> numbersOf(std::string_view parameters) {
    std::vector<int> numbers;
    if (parameters.empty()) return numbers;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(parameters.find(';', start), parameters.size());
        int value = 0;
        const std::string_view part = parameters.substr(start, end - start);
        if (!part.empty()) {
            const auto [last, error] = std::from_chars(part.data(), part.data() + part.size(), value);
            if (error != std::errc() || last != part.data() + part.size()) return std::nullopt;
        }
        numbers.push_back(part.empty() ? 1 : value);
        if (end == parameters.size()) return numbers;
        start = end + 1;
    }
}

constexpr bool isParameterByte(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
constexpr bool isIntermediateByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
constexpr bool isFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

constexpr bool isArrow(NamedKey key) {
    return key == NamedKey::Up || key == NamedKey::Down || key == NamedKey::Left || key == NamedKey::Right;
}

Modifiers withAlt(Modifiers modifiers, bool alt) {
    modifiers.alt = modifiers.alt || alt;
    return modifiers;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::deque<PcKey>& keys) {
    pending_.append(bytes);
    drain(keys, false);
}

void KeyDecoder::feed(std::span<const std::uint8_t> bytes, std::deque<PcKey>& keys) {
    feed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), keys);
}

void KeyDecoder::timeOut(std::deque<PcKey>& keys) {
    drain(keys, true);
    skippingLongSequence_ = false;  // the wait ends a sequence as it ends an unfinished one
}

void KeyDecoder::drain(std::deque<PcKey>& keys, bool finalBytes) {
    std::size_t done = 0;
    while (done < pending_.size()) {
        if (skippingLongSequence_) {
            // The rest of a sequence too long for any key, up to and with its final byte,
            // however the reads split it.
            const auto byte = std::uint8_t(pending_[done]);
            const bool ends = byte == '$' || isFinalByte(byte);  // '$' ends rxvt's shifted keys
            if (!ends && (isParameterByte(byte) || isIntermediateByte(byte))) {
                ++done;
                continue;
            }
            skippingLongSequence_ = false;
            if (ends) {
                ++done;
                continue;
            }
        }
        const Parsed parsed = parse(std::string_view(pending_).substr(done), finalBytes);
        if (parsed.length == 0) break;
        if (parsed.key) keys.push_back(*parsed.key);
        if (parsed.answer == Answer::CursorStyle) answers_.cursorStyle = parsed.answerValue;
        switch (parsed.answer) {
        case Answer::None: break;
        case Answer::CursorStyle: answers_.cursorStyle = parsed.answerValue; break;
        case Answer::SgrReadBack:
            if (parsed.answerValue != 0) answers_.sgrReadBack = ColourDepth(parsed.answerValue - 1);
            break;
        case Answer::SynchronizedOutput: answers_.synchronizedOutput = parsed.answerValue; break;
        case Answer::CursorVisible: answers_.cursorVisible = parsed.answerValue; break;
        case Answer::Secondary: answers_.secondary = SecondaryAttributes{parsed.answerValue, parsed.secondValue}; break;
        case Answer::StatusReport: ++answers_.statusReports; break;
        }
        skippingLongSequence_ = parsed.tooLong;
        done += parsed.length;
    }
    pending_.erase(0, done);
}

KeyDecoder::Parsed KeyDecoder::parse(std::string_view bytes, bool finalBytes) const {
    const auto first = std::uint8_t(bytes[0]);
    if (first == std::uint8_t(kEsc)) return parseEscape(bytes, finalBytes);
    if (first >= 0x80) return parseUtf8(bytes, finalBytes);
    return Parsed{1, plainByte(first)};
}

std::optional<PcKey> KeyDecoder::plainByte(std::uint8_t byte) const {
    // The terminal's erase character, whatever it is set to, is the Backspace key.
    if (byte == eraseCharacter_ || byte == 127) return kBackspaceKey;
    return characterPcKey(byte);
}

KeyDecoder::Parsed KeyDecoder::parseEscape(std::string_view bytes, bool finalBytes) const {
    if (bytes.size() == 1) return finalBytes ? Parsed{1, kEscKey} : Parsed{};
    const char second = bytes[1];
    if (second == '[') return parseCsi(bytes, 2, false, finalBytes);
    if (second == 'P') {
        if (const auto report = parseStatusReport(bytes, finalBytes)) return *report;
    }
    if (second == 'O') {
        if (bytes.size() == 2 && finalBytes) return Parsed{2, altPcKey('O')};  // Alt-O typed, not SS3
        return parseSs3(bytes, 2, false, finalBytes);
    }
    if (second == kEsc) {
        // Esc Esc [ ... and Esc Esc O ...: Alt with a key that sends a sequence (rxvt, and others with meta as Esc).
        if (bytes.size() == 2) return finalBytes ? Parsed{1, kEscKey} : Parsed{};
        if (bytes[2] == '[') return parseCsi(bytes, 3, true, finalBytes);
        if (bytes[2] == 'O') return parseSs3(bytes, 3, true, finalBytes);
        return Parsed{1, kEscKey};  // the Esc key typed twice
    }
    const auto byte = std::uint8_t(second);
    if (byte >= 0x80) {
        // Alt with a character that has no Alt code on the PC: the whole character is dropped.
        const Parsed character = parseUtf8(bytes.substr(1), finalBytes);
        return character.length == 0 ? Parsed{} : Parsed{1 + character.length, std::nullopt};
    }
    return Parsed{2, altPcKey(byte)};
}

// The answer to DECRQSS: DCS 1 $ r body ST (0 $ r from some terminals, and
// "0 $ r" with no body from those that know no such setting). Nothing when the
// bytes are Alt-P and what was typed after it.
std::optional<KeyDecoder::Parsed> KeyDecoder::parseStatusReport(std::string_view bytes, bool finalBytes) {
    constexpr std::string_view kValid = "1$r", kOtherValid = "0$r";
    constexpr std::string_view kEnd = "\x1b\\";  // ST
    const std::string_view after = bytes.substr(2);
    const std::string_view head = after.substr(0, kValid.size());
    if (!kValid.starts_with(head) && !kOtherValid.starts_with(head)) return std::nullopt;
    if (head.size() < kValid.size()) {
        if (finalBytes) return std::nullopt;
        return Parsed{};
    }
    // Only the first kLongestReport bytes are looked at, so that it reads alike however it is split.
    const std::size_t end = bytes.substr(0, kLongestReport).find(kEnd, 2 + kValid.size());
    if (end == std::string_view::npos) {
        if (bytes.size() >= kLongestReport) return Parsed{kLongestReport, std::nullopt, true};
        return finalBytes ? Parsed{bytes.size(), std::nullopt} : Parsed{};
    }
    Parsed parsed{end + kEnd.size(), std::nullopt};
    // The body of a DECSCUSR answer: Ps SP q.
    const std::string_view body = bytes.substr(2 + kValid.size(), end - 2 - kValid.size());
    if (body.size() >= 3 && body.ends_with(" q")) {
        int style = 0;
        const std::string_view number = body.substr(0, body.size() - 2);
        const auto [last, error] = std::from_chars(number.data(), number.data() + number.size(), style);
        if (error == std::errc() && last == number.data() + number.size() && style >= 0 && style <= 6) {
            parsed.answer = Answer::CursorStyle;
            parsed.answerValue = style;
        }
    }
    // The body of an SGR answer: parameters, then m.
    if (body.ends_with("m")) {
        parsed.answer = Answer::SgrReadBack;
        const auto depth = depthOfSgrReadBack(body);
        parsed.answerValue = depth ? int(*depth) + 1 : 0;
    }
    return parsed;
}

KeyDecoder::Parsed KeyDecoder::parseCsi(std::string_view bytes, std::size_t start, bool alt, bool finalBytes) const {
    std::size_t at = start;
    if (at < bytes.size() && bytes[at] == '[') {
        // The Linux console's F1 to F5: CSI [ A to E.
        if (at + 1 >= bytes.size()) return finalBytes ? Parsed{bytes.size(), std::nullopt} : Parsed{};
        const auto key = findLetter(kLinuxFunctionKeys, bytes[at + 1]);
        if (!key) return Parsed{at + 2, std::nullopt};
        return Parsed{at + 2, namedPcKey(*key, withAlt({}, alt))};
    }
    // Only the first kLongestSequence bytes are looked at, so that a long
    // sequence is read alike however it is split.
    const std::size_t limit = std::min(bytes.size(), kLongestSequence);
    while (at < limit && isParameterByte(std::uint8_t(bytes[at]))) ++at;
    const std::size_t parametersEnd = at;
    if (bytes.substr(start, 1) == "?" && at < limit && bytes[at] == '$') {
        // The answer to DECRQM: CSI ? mode ; Ps $ y (no key has a private marker).
        if (at + 1 >= bytes.size()) return finalBytes ? Parsed{bytes.size(), std::nullopt} : Parsed{};
        Parsed report{at + 2, std::nullopt};
        const std::string_view parameters = bytes.substr(start + 1, parametersEnd - start - 1);
        const auto numbers = numbersOf(parameters);
        if (bytes[at + 1] == 'y' && numbers && numbers->size() == 2) {
            if ((*numbers)[0] == kSynchronizedOutputMode) report.answer = Answer::SynchronizedOutput;
            if ((*numbers)[0] == kCursorVisibleMode) report.answer = Answer::CursorVisible;
            report.answerValue = (*numbers)[1];
        }
        return report;
    }
    if (bytes.substr(start, 1) == ">" && at < limit && bytes[at] == 'c') {
        // The answer to DA2: CSI > Pp ; Pv ; Pc c (no key has a private marker).
        Parsed report{at + 1, std::nullopt};
        const auto numbers = numbersOf(bytes.substr(start + 1, parametersEnd - start - 1));
        if (numbers && numbers->size() >= 2) {
            report.answer = Answer::Secondary;
            report.answerValue = (*numbers)[0];
            report.secondValue = (*numbers)[1];
        }
        return report;
    }
    // '$' ends rxvt's shifted keys (CSI n $); other intermediates are kept for the final byte.
    while (at < limit && bytes[at] != '$' && isIntermediateByte(std::uint8_t(bytes[at]))) ++at;
    if (at >= limit) return unfinished(bytes, finalBytes);
    const auto finalByte = std::uint8_t(bytes[at]);
    if (finalByte != '$' && !isFinalByte(finalByte)) return Parsed{at, std::nullopt};  // broken off: dropped up to here
    const Parsed dropped{at + 1, std::nullopt};
    if (at != parametersEnd) return dropped;  // no key uses intermediates
    const std::string_view parametersAndFinal = bytes.substr(start, at + 1 - start);
    if (parametersAndFinal == "0n") {
        Parsed answer = dropped;  // the answer to DSR 5: the terminal is well
        answer.answer = Answer::StatusReport;
        return answer;
    }
    for (const CommandKey& command : kStCommandKeys)
        if (command.parametersAndFinal == parametersAndFinal)
            return Parsed{at + 1, namedPcKey(command.key, withAlt(command.modifiers, alt))};
    const auto numbers = numbersOf(bytes.substr(start, parametersEnd - start));
    if (!numbers || numbers->size() > 2) return dropped;
    const int first = numbers->empty() ? 1 : (*numbers)[0];
    const Modifiers modifiers = withAlt(modifiersOfParameter(numbers->size() == 2 ? (*numbers)[1] : 1), alt);

    if (finalByte == 'Z' && numbers->size() <= 1) return Parsed{at + 1, kShiftTabKey};
    if (const auto key = findLetter(kLetterKeys, char(finalByte)); key && first == 1) {
        if (family_ == KeyFamily::Putty && numbers->empty() && isArrow(*key))
            return Parsed{at + 1, namedPcKey(*key, withAlt({false, false, true}, alt))};
        return Parsed{at + 1, namedPcKey(*key, modifiers)};
    }
    if (const auto key = findLetter(kRxvtArrowKeys, char(finalByte)); key && numbers->empty())
        return Parsed{at + 1, namedPcKey(*key, withAlt({true, false, false}, alt))};
    if (finalByte == '~' || finalByte == '$' || finalByte == '^' || finalByte == '@') {
        const TildeKey* entry = findNumber(kTildeKeys, first);
        if (!entry) entry = family_ == KeyFamily::Rxvt ? findNumber(kRxvtShiftedFunctionKeys, first)
                                                       : findNumber(kXtermShiftedFunctionKeys, first);
        if (!entry || (finalByte != '~' && numbers->size() != 1)) return dropped;
        Modifiers all = modifiers;
        all.shift = all.shift || entry->shifted || finalByte == '$' || finalByte == '@';
        all.ctrl = all.ctrl || finalByte == '^' || finalByte == '@';
        return Parsed{at + 1, namedPcKey(entry->key, all)};
    }
    return dropped;
}

KeyDecoder::Parsed KeyDecoder::parseSs3(std::string_view bytes, std::size_t start, bool alt, bool finalBytes) const {
    std::size_t at = start;
    const std::size_t limit = std::min(bytes.size(), kLongestSequence);
    while (at < limit && isParameterByte(std::uint8_t(bytes[at]))) ++at;
    if (at >= limit) return unfinished(bytes, finalBytes);
    const auto finalByte = std::uint8_t(bytes[at]);
    if (!isFinalByte(finalByte)) return Parsed{at, std::nullopt};
    const Parsed dropped{at + 1, std::nullopt};
    // SS3 takes an optional modifier digit before its letter (SS3 2 P: Shift-F1 on some terminals).
    const auto numbers = numbersOf(bytes.substr(start, at - start));
    if (!numbers || numbers->size() > 1) return dropped;
    const Modifiers modifiers = withAlt(modifiersOfParameter(numbers->empty() ? 1 : (*numbers)[0]), alt);
    if (const auto key = findLetter(kLetterKeys, char(finalByte))) return Parsed{at + 1, namedPcKey(*key, modifiers)};
    if (const auto key = findLetter(kRxvtArrowKeys, char(finalByte)))
        return Parsed{at + 1, namedPcKey(*key, withAlt({false, false, true}, alt))};
    if (const std::size_t keypad = kKeypadFinals.find(char(finalByte)); keypad != std::string_view::npos && !alt)
        return Parsed{at + 1, characterPcKey(std::uint8_t(kKeypadCharacters[keypad]))};
    return dropped;
}

KeyDecoder::Parsed KeyDecoder::unfinished(std::string_view bytes, bool finalBytes) {
    if (bytes.size() >= kLongestSequence) return Parsed{kLongestSequence, std::nullopt, true};  // no key is this long
    if (finalBytes) return Parsed{bytes.size(), std::nullopt};  // the wait is over: dropped
    return Parsed{};                                             // more bytes are needed
}

KeyDecoder::Parsed KeyDecoder::parseUtf8(std::string_view bytes, bool finalBytes) const {
    const auto lead = std::uint8_t(bytes[0]);
    std::size_t length = 0;
    char32_t character = 0;
    // Well-formed UTF-8 only: the second byte's range shuts out overlong forms
    // (an Esc or a "/" in disguise), surrogates and anything above U+10FFFF.
    std::uint8_t secondLow = 0x80, secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0F;
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return Parsed{1, std::nullopt};  // not the start of a character
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return finalBytes ? Parsed{bytes.size(), std::nullopt} : Parsed{};
        const auto next = std::uint8_t(bytes[i]);
        const bool continues = i == 1 ? next >= secondLow && next <= secondHigh : (next & 0xC0) == 0x80;
        if (!continues) return Parsed{i, std::nullopt};  // broken off: dropped
        character = (character << 6) | (next & 0x3F);
    }
    const auto code = codeOfCharacter(character);
    if (!code) return Parsed{length, std::nullopt};  // no code page 437 form
    return Parsed{length, characterPcKey(*code)};
}

}  // namespace tallyvox::platform::posix
