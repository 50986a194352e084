/*
 * Builds the closing report of a run piece by piece in fixed buffers, taking each wording from the
 * message table and the address from the call site numbering.
 */
#include "failures/report_text.hpp"

#include <algorithm>

#include "failures/call_site.hpp"

namespace tallyvox::failures {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Takes the digits from the high end and keeps leading zeros: 0x020A gives "020A".
void appendHexGroup(ReportText& text, std::uint16_t value) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) text.append(kDigits.substr((value >> shift) & 0xF, 1));
}

}  // namespace

// What does not fit is dropped; the longest report fits (the capacity holds the longest text).
void ReportText::append(std::string_view text) {
    // length_ never passes kCapacity, so the subtraction cannot wrap.
    const std::size_t taken = std::min(text.size(), kCapacity - length_);
    std::copy_n(text.data(), taken, bytes_.data() + length_);
    length_ += taken;
}

ReportText locationPart(MessageId id, std::uint16_t callSiteNumber) {
    ReportText part;
    if (id >= kFirstWithoutLocation) return part;
    // The text of 0x9400 already ends in " in ", so a second one would double it.
    if (id < kFirstWithoutInWord) part.append(messageText(message::kInWord));
    part.append(messageText(message::kModuleWord));
    part.append(kModuleName);
    part.append(messageText(message::kAtAddressWord));
    appendHexGroup(part, kCodeUnitNumber);
    part.append(":");
    appendHexGroup(part, callSiteNumber);
    return part;
}

ReportText fatalReportText(MessageId id, std::optional<std::uint16_t> callSiteNumber) {
    ReportText report;
    report.append(kLineEnd);
    report.append(messageText(id));
    // append copies the bytes before the temporary part is destroyed at the end of the statement.
    if (callSiteNumber) report.append(locationPart(id, *callSiteNumber).view());
    report.append(kLineEnd);
    return report;
}

}  // namespace tallyvox::failures
