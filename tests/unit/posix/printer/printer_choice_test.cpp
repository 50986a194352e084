/*
 * Runs choosePrinter over a table of settings and devices and compares the whole choice, kind and
 * target together. No real device is looked at: a set of paths in each case answers whether a path
 * is a character device.
 */
#include "platform/posix/printer/printer_choice.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tallyvox::platform::posix {
namespace {

using Kind = PrinterChoice::Kind;

TEST(PrinterChoice, FromTheVariableAndTheDevicesThere) {
    struct Case {
        const char* name;
        std::optional<std::string_view> variable;
        std::set<std::string> characterDevices;
        PrinterChoice choice;
    };
    // An unset variable and an empty one differ: nullopt searches the devices, while "" means no
    // printer even with /dev/lp0 there. The slashes inside the URI do not make it a path, and
    // "dev/lp0" stays a destination although the set lists it as a device.
    const Case cases[] = {
        {"unset: the parallel port first", std::nullopt, {"/dev/lp0", "/dev/usb/lp0"}, {Kind::Device, "/dev/lp0"}},
        {"unset: the USB printer without a parallel port", std::nullopt, {"/dev/usb/lp0"},
         {Kind::Device, "/dev/usb/lp0"}},
        {"unset, neither device: the print server's default", std::nullopt, {}, {Kind::CupsDefault, ""}},
        {"a path: that device", "/dev/pts/7", {"/dev/lp0"}, {Kind::Device, "/dev/pts/7"}},
        {"a path that is no device is still the choice; opening it fails", "/tmp/report.txt", {},
         {Kind::Device, "/tmp/report.txt"}},
        {"a name: a print server destination", "office_laser", {"/dev/lp0"},
         {Kind::CupsDestination, "office_laser"}},
        {"a printer URI", "ipp://127.0.0.1:8631/printers/lab", {}, {Kind::CupsDestination,
                                                                    "ipp://127.0.0.1:8631/printers/lab"}},
        {"a relative path is a name, not a device", "dev/lp0", {"dev/lp0"}, {Kind::CupsDestination, "dev/lp0"}},
        {"empty: no printer", "", {"/dev/lp0"}, {Kind::None, ""}},
    };
    for (const Case& c : cases) {
        const auto isCharacterDevice = [&](const std::string& path) { return c.characterDevices.contains(path); };
        EXPECT_EQ(choosePrinter(c.variable, isCharacterDevice), c.choice) << c.name;
    }
}

}  // namespace
}  // namespace tallyvox::platform::posix
