#include "scan/date_key.hpp"

#include <algorithm>

namespace tallyvox::scan {
namespace {

// Two characters from position (counted from 0), cut short at the end of the text.
std::string_view piece(std::string_view text, std::size_t position) {
    if (position >= text.size()) return {};
    return text.substr(position, 2);
}

// A key's year piece is whole only when the date text reached character 8, and
// then only such a key is six characters long.
int centuryOfKey(std::string_view key) { return key.size() == 6 ? centuryOfYear(key[0], key[1]) : 0; }

// A key gathered in place: made for every entry of the file, it costs no text.
class KeyCharacters {
public:
    explicit KeyCharacters(std::string_view dateText) {
        take(dateText, 6);
        take(dateText, 0);
        take(dateText, 3);
    }
    std::string_view view() const { return {characters_, length_}; }

private:
    void take(std::string_view dateText, std::size_t position) {
        const std::string_view two = piece(dateText, position);
        for (std::size_t i = 0; i < two.size(); ++i) characters_[length_++] = two[i];
    }

    char characters_[6];
    std::size_t length_ = 0;
};

}  // namespace

DateKey makeDateKey(std::string_view dateText) { return DateKey(KeyCharacters(dateText).view()); }

bool keyIsOnOrAfter(std::string_view key, std::string_view scanKey) {
    // Boards still running write 12-24-26: the century in front of each year
    // keeps an entry of 2000 and later after one of the 1990s.
    const int century = centuryOfKey(key);
    const int scanCentury = centuryOfKey(scanKey);
    if (centuriesDecide(century, scanCentury)) return century > scanCentury;
    // By unsigned code, and a prefix is the lesser. Keys are at most six
    // characters, so the loop costs less than a call of the library's compare.
    const std::size_t common = std::min(key.size(), scanKey.size());
    for (std::size_t i = 0; i < common; ++i)
        if (key[i] != scanKey[i]) return static_cast<unsigned char>(key[i]) > static_cast<unsigned char>(scanKey[i]);
    return key.size() >= scanKey.size();
}

ScanFromKey::ScanFromKey(std::string_view scanKey) : packed_(packedKey(scanKey)) {}

ScanFromKey::Packed ScanFromKey::packedKey(std::string_view key) {
    Packed packed;
    for (std::size_t i = 0; i < key.size(); ++i)
        packed.order |= std::uint64_t(static_cast<unsigned char>(key[i])) << (56 - 8 * i);
    packed.order |= key.size();
    packed.century = centuryOfKey(key);
    return packed;
}

bool ScanFromKey::admitsShortText(std::string_view dateText) const {
    return admitsKey(packedKey(KeyCharacters(dateText).view()));
}

OutputMode outputModeOf(std::string_view modeText) {
    if (modeText == "P") return OutputMode::Print;
    if (modeText == "B") return OutputMode::Both;
    return OutputMode::View;
}

}  // namespace tallyvox::scan
