// Which printer TALLYVOX_PRINTER chooses on Windows, and what a device's refusals mean.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "platform/windows/printer/device_faults.hpp"
#include "platform/windows/printer/windows_printer_choice.hpp"

namespace tallyvox::platform::windows {
namespace {

using Kind = WindowsPrinterChoice::Kind;

// An unset variable and an empty one differ: unset takes LPT1 if the machine has it and the
// default printer otherwise, while empty chooses no printer at all.
TEST(PrinterChoice, TheVariableChoosesTheDeviceOrTheWindowsPrinter) {
    struct Case {
        std::optional<std::string_view> variable;
        bool hasLpt1;
        WindowsPrinterChoice choice;
    };
    // Port names match in either case and with a closing colon, so "lpt2:" becomes the LPT2 device
    // path, and PRN stands for LPT1. Only whole names count: "LPT10", "LPT0" and "defaults" are
    // passed on as spooler printer names. A port that is named outright is chosen even when
    // hasLpt1 is false.
    const Case cases[] = {
        {std::nullopt, true, {Kind::Device, "\\\\.\\LPT1"}},
        {std::nullopt, false, {Kind::DefaultPrinter, ""}},
        {"", true, {Kind::None, ""}},
        {"\\\\.\\LPT2", true, {Kind::Device, "\\\\.\\LPT2"}},
        {"\\\\.\\COM1", false, {Kind::Device, "\\\\.\\COM1"}},
        {"default", true, {Kind::DefaultPrinter, ""}},
        {"DEFAULT", false, {Kind::DefaultPrinter, ""}},
        {"HP LaserJet 4", true, {Kind::SpoolerPrinter, "HP LaserJet 4"}},
        {"\\\\server\\laser", true, {Kind::SpoolerPrinter, "\\\\server\\laser"}},
        {"defaults", true, {Kind::SpoolerPrinter, "defaults"}},
        {"LPT1", false, {Kind::Device, "\\\\.\\LPT1"}},
        {"lpt2:", true, {Kind::Device, "\\\\.\\LPT2"}},
        {"PRN", false, {Kind::Device, "\\\\.\\LPT1"}},
        {"com3", true, {Kind::Device, "\\\\.\\COM3"}},
        {"LPT0", true, {Kind::SpoolerPrinter, "LPT0"}},
        {"LPT10", true, {Kind::SpoolerPrinter, "LPT10"}},
        {"LPT1 on the desk", true, {Kind::SpoolerPrinter, "LPT1 on the desk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable ? std::string(*c.variable) : std::string("(unset)"));
        EXPECT_EQ(choosePrinter(c.variable, c.hasLpt1), c.choice);
    }
}

// Several Windows errors share one status: a timeout counts as NotReady, just as ERROR_NOT_READY
// does, and a bad network name as NoDevice.
TEST(PrinterChoice, EveryRefusalOfADeviceHasItsFaultKind) {
    struct Case {
        DWORD error;
        PrinterStatus status;
    };
    const Case cases[] = {
        {ERROR_OUT_OF_PAPER, PrinterStatus::OutOfPaper},   {ERROR_NOT_READY, PrinterStatus::NotReady},
        {ERROR_SEM_TIMEOUT, PrinterStatus::NotReady},      {ERROR_WRITE_FAULT, PrinterStatus::WriteFault},
        {ERROR_GEN_FAILURE, PrinterStatus::WriteFault},    {ERROR_FILE_NOT_FOUND, PrinterStatus::NoDevice},
        {ERROR_BAD_NET_NAME, PrinterStatus::NoDevice},     {ERROR_ACCESS_DENIED, PrinterStatus::Other},
        {ERROR_INVALID_PARAMETER, PrinterStatus::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(deviceFaultOf(c.error), c.status);
    }
    // Walks the entire table, including rows not listed above, because a row giving Ok would make
    // a failed operation pass for a success.
    for (const DeviceFaultRow& row : deviceFaultRows()) EXPECT_NE(row.status, PrinterStatus::Ok) << row.error;
}

}  // namespace
}  // namespace tallyvox::platform::windows
