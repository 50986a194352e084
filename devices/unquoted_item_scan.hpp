// The unquoted item's rule over the bytes a window holds, for the item handed
// out where it lies: it answers where the value starts and ends and where the
// next item begins, or that it needs more bytes to tell, or that the item is
// one for the rules that gather it byte by byte (a quoted one, or one with a
// line feed, a byte 0 or the end mark on the way).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "devices/line_stops.hpp"

namespace tallyvox::devices {

class UnquotedItemScan {
public:
    enum class Answer { Item, NeedMoreBytes, NotInPlace };

    // The item begins at window index from.
    explicit UnquotedItemScan(std::size_t from) : first_(from) {}

    // Looks at window[0, fill), with nextStop(from, limit) giving the first
    // line stop at or after from and below limit, or limit; ended: the data
    // holds no more bytes than these. After NeedMoreBytes, call again once the
    // window holds more (or ended is set).
    template <class NextStop>
    [[gnu::always_inline]] Answer scanWith(NextStop nextStop, const std::uint8_t* window, std::size_t fill,
                                           bool ended) {
        switch (step_) {
            case Step::Start:
                // Blanks, then blanks and tabs before the value; a quote makes it a quoted item.
                if (window[first_] <= kBlankByte || window[first_] == kQuoteByte) [[unlikely]] {
                    while (window[first_] == kBlankByte)
                        if (++first_ == fill) return Answer::NotInPlace;
                    if (window[first_] == kQuoteByte) return Answer::NotInPlace;
                    while (window[first_] == kBlankByte || window[first_] == kTabByte)
                        if (++first_ == fill) return Answer::NotInPlace;
                    if (window[first_] == kQuoteByte) return Answer::NotInPlace;  // the value takes the quoted text
                }
                stop_ = nextStop(first_, fill);
                break;
            case Step::RunsOn: stop_ = nextStop(stop_, fill); break;
            case Step::AfterCarriageReturn: return endAfterCarriageReturn(window, fill);
        }
        if (stop_ == fill) {  // the item runs on into the next block
            if (ended) return endAt(window, stop_);
            step_ = Step::RunsOn;
            return Answer::NeedMoreBytes;
        }
        switch (lineStopOf(window[stop_])) {
            case LineStop::EndsItem: return endAt(window, stop_ + 1);
            case LineStop::EndsLine:
                if (stop_ + 1 == fill) {  // the line feed that may follow is in the next block
                    step_ = Step::AfterCarriageReturn;
                    return Answer::NeedMoreBytes;
                }
                return endAfterCarriageReturn(window, fill);
            default: return Answer::NotInPlace;
        }
    }

    // The window started over, or moved to other bytes: every index moves by that many.
    void moveBy(std::ptrdiff_t by) {
        first_ = std::size_t(std::ptrdiff_t(first_) + by);
        stop_ = std::size_t(std::ptrdiff_t(stop_) + by);
    }

    // After Item: the value is window[first, last); the next item begins at next.
    std::size_t first() const { return first_; }
    std::size_t last() const { return last_; }
    std::size_t next() const { return next_; }

private:
    enum class Step { Start, RunsOn, AfterCarriageReturn };

    // The line end step: a line feed directly after the carriage return is consumed.
    Answer endAfterCarriageReturn(const std::uint8_t* window, std::size_t fill) {
        std::size_t next = stop_ + 1;
        if (next < fill && window[next] == kLineFeedByte) ++next;
        return endAt(window, next);
    }
    // Trailing blanks (not tabs) are not part of the value.
    Answer endAt(const std::uint8_t* window, std::size_t next) {
        next_ = next;
        last_ = stop_;
        while (last_ > first_ && window[last_ - 1] == kBlankByte) --last_;
        return Answer::Item;
    }

    std::size_t first_;
    std::size_t stop_ = 0;
    std::size_t last_ = 0;
    std::size_t next_ = 0;
    Step step_ = Step::Start;
};

}  // namespace tallyvox::devices
