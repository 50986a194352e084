#include "platform/posix/printer/cups_queue_state.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace tallyvox::platform::posix {
namespace {

// The reasons that keep a job from printing, most specific first: a printer
// out of paper is often off line and stopped as well, and the paper is what
// the operator must see to.
constexpr std::array<std::pair<std::string_view, PrinterStatus>, 3> kReasonFaults{{
    {"media-empty", PrinterStatus::OutOfPaper},
    {"media-needed", PrinterStatus::OutOfPaper},
    {"offline", PrinterStatus::NotReady},
}};

constexpr std::array<std::string_view, 3> kSeveritySuffixes{"-report", "-warning", "-error"};

std::string_view withoutSeverity(std::string_view reason) {
    for (const std::string_view suffix : kSeveritySuffixes) {
        if (reason.ends_with(suffix)) return reason.substr(0, reason.size() - suffix.size());
    }
    return reason;
}

}  // namespace

PrinterStatus statusOfQueueState(const CupsQueueState& state) {
    for (const auto& [keyword, fault] : kReasonFaults) {
        const auto named = [&](const std::string& reason) { return withoutSeverity(reason) == keyword; };
        if (std::any_of(state.reasons.begin(), state.reasons.end(), named)) return fault;
    }
    if (state.stopped || !state.acceptingJobs) return PrinterStatus::NotReady;
    return PrinterStatus::Ok;
}

PrinterStatus statusOfRefusal(ipp_status_t status) {
    switch (status) {
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED: return PrinterStatus::NotReady;
        case IPP_STATUS_ERROR_NOT_FOUND: return PrinterStatus::NoDevice;
        default: return PrinterStatus::Other;
    }
}

}  // namespace tallyvox::platform::posix
