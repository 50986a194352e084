// The one table that turns a hardware fault, reported by the platform in the
// middle of a file or printer operation, into the error number that ends the run.
#pragma once

#include <span>

#include "failures/fatal_error.hpp"
#include "platform/platform.hpp"

namespace tallyvox::devices {

class HardwareFaultTable {
public:
    struct Row {
        platform::HardwareFault fault;
        failures::MessageId number;
    };

    // The rows from the top; the first row that matches decides.
    static std::span<const Row> rows();
    // The number of the first matching row; a fault no row names gives the last row's number.
    static failures::MessageId numberFor(platform::HardwareFault fault);
    // No abort-retry-ignore question, no retry: the fault ends the run here.
    [[noreturn]] static void raise(platform::HardwareFault fault);
};

}  // namespace tallyvox::devices
