// The bytes the item rules look at, and the sets of them the channel marks
// when a block is read: apart from the rest of the rules, so that the file
// built for the wide lane sees these and nothing else.
#pragma once

#include <cstdint>

#include "platform/byte_marks.hpp"

namespace tallyvox::devices {

inline constexpr std::uint8_t kCarriageReturnByte = 13;
inline constexpr std::uint8_t kCommaByte = ',';
inline constexpr std::uint8_t kLineFeedByte = 10;
inline constexpr std::uint8_t kNulByte = 0;
inline constexpr std::uint8_t kEndMark = 26;  // Ctrl-Z ends the data of a disk file
using LineStops = platform::bytes::StopSet<kCarriageReturnByte, kCommaByte, kLineFeedByte, kNulByte, kEndMark>;

// The other bytes the item rules look at: the blanks and tabs around a value, and the quote.
inline constexpr std::uint8_t kTabByte = 9;
inline constexpr std::uint8_t kBlankByte = 32;
inline constexpr std::uint8_t kQuoteByte = '"';

using PassStops = platform::bytes::StopSet<kQuoteByte, kNulByte, kEndMark>;
using ItemEnds = platform::bytes::StopSet<kCommaByte, kCarriageReturnByte, kLineFeedByte>;
// The pass stops as one set: a line feed counts where it is not the second
// byte of a carriage return and line feed.
using PassStopSet = platform::bytes::AnyOf<PassStops, platform::bytes::OneByte,
                                           platform::bytes::NotAfter<kLineFeedByte, kCarriageReturnByte>>;
inline PassStopSet passStopSet(std::uint8_t watched) { return PassStopSet{{PassStops{}, platform::bytes::OneByte{watched}, {}}}; }
// The same where the watched byte fits in one table with the quote, byte 0
// and the end mark (platform::bytes::ByLowBits), as 'F' does.
using TabledPassStopSet =
    platform::bytes::AnyOf<platform::bytes::ByLowBits, platform::bytes::NotAfter<kLineFeedByte, kCarriageReturnByte>>;

// Marks chunks [firstChunk, endChunk) of bytes, as the markers of line_stops.hpp do.
using LineStopMarker = void (*)(const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk,
                                std::uint64_t* marks);
using PassStopMarker = void (*)(const std::uint8_t* bytes, std::size_t firstChunk, std::size_t endChunk,
                                std::uint8_t watched, std::uint64_t* marks);

// The markers of the wide lane, or nullptr where the build has none. The pass
// stops' one asks firstChunk > 0: the byte before every byte may be read.
struct WideLaneMarkers {
    LineStopMarker lineStops;
    PassStopMarker passStops;
};
WideLaneMarkers wideLaneMarkers();

}  // namespace tallyvox::devices
