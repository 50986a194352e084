#include "failures/report_text.hpp"

#include "failures/call_site.hpp"
#include "failures/message_table.hpp"

namespace tallyvox::failures {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string hexGroup(std::uint16_t value) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string group(4, '0');
    for (int place = 3; place >= 0; --place, value = std::uint16_t(value >> 4)) group[std::size_t(place)] = kDigits[value & 0xF];
    return group;
}

}  // namespace

std::string locationPart(MessageId id, std::uint16_t callSiteNumber) {
    if (id >= kFirstWithoutLocation) return {};
    std::string part;
    if (id < kFirstWithoutInWord) part += messageText(message::kInWord);
    part += messageText(message::kModuleWord);
    part += kModuleName;
    part += messageText(message::kAtAddressWord);
    part += hexGroup(kCodeUnitNumber);
    part += ':';
    part += hexGroup(callSiteNumber);
    return part;
}

std::string fatalReportText(MessageId id, std::optional<std::uint16_t> callSiteNumber) {
    std::string report(kLineEnd);
    report += messageText(id);
    if (callSiteNumber) report += locationPart(id, *callSiteNumber);
    report += kLineEnd;
    return report;
}

std::string systemFaultReportText(MessageId id) {
    std::string report(messageText(message::kRunTimeErrorHeading));
    report += messageText(id);
    return report;
}

}  // namespace tallyvox::failures
