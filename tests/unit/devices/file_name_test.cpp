/*
 * Runs tables of names through the completion functions and checks that each ends in the expected
 * path or the expected failure number. A thrown fatal error is turned into a plain value first, so
 * rows that succeed and rows that fail go through the same two comparisons. The first table joins
 * names to a current directory, the second takes names with a drive and that drive's own
 * directory, and a last sweep puts forbidden characters one at a time into otherwise good names.
 * Each row supplies its own directory, so no result depends on where the tests are run.
 */
#include "devices/file_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "failures/fatal_error.hpp"

namespace tallyvox::devices {
namespace {

// Either the path or the failure counts: a failure of 0 means the name completed, and any other
// value comes with an empty path.
struct Completion {
    std::string path;
    failures::MessageId failure = 0;
};

// Only a FatalError becomes a value here; another exception passes through and fails the test. The
// path is left empty on failure, which is what the failing rows expect.
Completion complete(std::string_view name, const platform::CurrentDirectory& directory, const NameLimits& limits) {
    try {
        return {completeFileName(name, directory, limits), 0};
    } catch (const failures::FatalError& error) {
        return {{}, error.id()};
    }
}

TEST(FileName, CompletionTable) {
    using platform::DirectoryUnknown;
    // Lower case on purpose: the expected paths show that the name is put in capitals while the
    // directory in front of it keeps its case.
    const platform::CurrentDirectory home = std::string("/home/sysop");
    const NameLimits standard;
    // The first number limits one component, the second the whole path. A slash and 19 letters
    // make 20 and pass; one letter more makes 21 and fails.
    const NameLimits short20{255, 20};
    // Room for a whole component below the directory, whatever the build's PATH_MAX.
    const NameLimits longPaths{255, 4095};
    // Both path and failure are compared for every row, so a row that fails must give an empty
    // path as well as its number.
    struct Case {
        std::string name;
        platform::CurrentDirectory directory;
        NameLimits limits;
        std::string path;       // when it completes
        failures::MessageId failure = 0;  // when it fails
    };
    // With the 12 characters of "/home/sysop/" in front, the path is 267 long, so it needs the
    // longPaths limits for the component limit alone to decide between 255 and 256.
    const std::string component255(255, 'N');
    // One character before a colon gives kDeviceUnavailable, even a digit, while two give
    // kBadFileName. The drive is judged before the directory: "C:X" in a removed directory reports
    // the device, not the path. A name that starts at the root completes even when the directory
    // is unknown, because nothing of it is needed.
    const Case cases[] = {
        {"ANSWERS.TXT", home, standard, "/home/sysop/ANSWERS.TXT"},
        {"answers.txt", home, standard, "/home/sysop/ANSWERS.TXT"},
        {"sub\\answers.txt", home, standard, "/home/sysop/SUB/ANSWERS.TXT"},
        {"sub/deeper\\x", home, standard, "/home/sysop/SUB/DEEPER/X"},
        {"/var/bbs/answers", home, standard, "/VAR/BBS/ANSWERS"},
        {"\\var\\bbs", home, standard, "/VAR/BBS"},
        {"/", home, standard, "/"},
        {"X", "/", standard, "/X"},
        {"sub//x", home, standard, "/home/sysop/SUB/X"},
        {"sub/", home, standard, "/home/sysop/SUB"},
        {"X", "/srv/a+b,c", standard, "/srv/a+b,c/X"},  // the current directory is taken as it is
        {"./x", home, standard, "/home/sysop/X"},
        {"x/.", home, standard, "/home/sysop/X"},
        {"../x", home, standard, "/home/X"},
        {"x/..", home, standard, "/home/sysop"},
        {"../..", home, standard, "/"},
        {"../../..", home, standard, {}, failures::message::kBadFileName},
        {"/..", home, standard, {}, failures::message::kBadFileName},
        {"...", home, standard, {}, failures::message::kBadFileName},
        {".profile", home, standard, {}, failures::message::kBadFileName},
        {"..x", home, standard, {}, failures::message::kBadFileName},
        {"sub/.x/y", home, standard, {}, failures::message::kBadFileName},
        {"QUESTIONNAIRE", home, standard, "/home/sysop/QUESTIONNAIRE"},
        {"QUESTIONNAIRE.TXT", home, standard, "/home/sysop/QUESTIONNAIRE.TXT"},
        {"ANSWERS.TEXT", home, standard, "/home/sysop/ANSWERS.TEXT"},
        {"ANSWERS.1990.TXT", home, standard, "/home/sysop/ANSWERS.1990.TXT"},
        {"A:ANSWERS.TXT", home, standard, {}, failures::message::kDeviceUnavailable},
        {"c:\\answers.txt", home, standard, {}, failures::message::kDeviceUnavailable},
        {"1:X", home, standard, {}, failures::message::kDeviceUnavailable},
        {"AB:C", home, standard, {}, failures::message::kBadFileName},
        {"X:", home, standard, {}, failures::message::kDeviceUnavailable},
        {"*.TXT", home, standard, {}, failures::message::kBadFileName},
        {"ANSWERS.?XT", home, standard, {}, failures::message::kBadFileName},
        {"sub/A*", home, standard, {}, failures::message::kBadFileName},
        {"A*/x", home, standard, "/home/sysop/A*/X"},  // only the last component is looked at
        {"X", DirectoryUnknown::NoSuchDrive, standard, {}, failures::message::kDeviceUnavailable},
        {"/X", DirectoryUnknown::NoSuchDrive, standard, "/X"},
        {"X", DirectoryUnknown::Removed, standard, {}, failures::message::kPathNotFound},  // the folder is gone
        {"./X", DirectoryUnknown::Removed, standard, {}, failures::message::kPathNotFound},
        {"/X", DirectoryUnknown::Removed, standard, "/X"},
        {"C:X", DirectoryUnknown::Removed, standard, {}, failures::message::kDeviceUnavailable},
        {component255, home, longPaths, "/home/sysop/" + component255},
        {component255 + "N", home, longPaths, {}, failures::message::kBadFileName},
        {"/ABCDEFGHIJKLMNOPQRS", home, short20, "/ABCDEFGHIJKLMNOPQRS"},
        {"/ABCDEFGHIJKLMNOPQRST", home, short20, {}, failures::message::kBadFileName},
        // The path may not grow beyond the limit on the way, even where ".." takes it back
        // later; the two dots stand in the path until they are resolved.
        {"/ABCDEFGHIJKLMNOPQRST/../X", home, short20, {}, failures::message::kBadFileName},
        {"/ABCDEFGHIJKLMNOPQR/..", home, short20, {}, failures::message::kBadFileName},  // 22 with the dots
        {"/ABCDEFGHIJKLMNOP/../X", home, short20, "/X"},                       // 20 at most
        {"A\xE9", home, standard, "/home/sysop/A\xE9"},  // bytes above 127 stay
        {"A\x7F", home, standard, "/home/sysop/A\x7F"},
    };
    for (const auto& c : cases) {
        const Completion got = complete(c.name, c.directory, c.limits);
        // Null when the row holds a DirectoryUnknown reason instead of a string; the message then
        // says so, where std::get would throw.
        const auto* known = std::get_if<std::string>(&c.directory);
        const std::string in = known ? *known : "(unknown)";
        EXPECT_EQ(got.failure, c.failure) << "[" << c.name << "] in " << in;
        EXPECT_EQ(got.path, c.path) << "[" << c.name << "] in " << in;
    }
}

// A name with its drive, on a system that keeps a current directory per drive.
TEST(FileName, CompletionOnADriveTable) {
    using platform::DirectoryUnknown;
    // The drive is the first component of the path and acts as its root. From here "C:..\\..\\X"
    // drops PCB and BBS and gives "/C:/X"; a third ".." has nothing left to drop and fails.
    const platform::CurrentDirectory onC = std::string("/C:/BBS/PCB");
    struct Case {
        std::string name;
        platform::CurrentDirectory driveDirectory;
        std::string path;
        failures::MessageId failure = 0;
    };
    // A name from the drive's root gets by without the directory when it was removed, but not when
    // the drive doesn't exist: "C:\\X" completes and "Q:\\X" fails. In the table above, "/X"
    // completes in both cases, as it names no drive.
    const Case cases[] = {
        {"C:ANSWERS.TXT", onC, "/C:/BBS/PCB/ANSWERS.TXT"},
        {"c:answers.txt", onC, "/C:/BBS/PCB/ANSWERS.TXT"},
        {"C:\\ANSWERS.TXT", onC, "/C:/ANSWERS.TXT"},
        {"C:/DATA/ANSWERS.TXT", onC, "/C:/DATA/ANSWERS.TXT"},
        {"C:\\", onC, "/C:"},
        {"C:", onC, "/C:/BBS/PCB"},
        {"C:..\\X", onC, "/C:/BBS/X"},
        {"C:..\\..\\X", onC, "/C:/X"},
        {"C:..\\..\\..\\X", onC, {}, failures::message::kBadFileName},  // nothing above the drive
        {"C:\\..", onC, {}, failures::message::kBadFileName},
        {"C:\\*.TXT", onC, {}, failures::message::kBadFileName},
        {"C:\\A:B", onC, {}, failures::message::kBadFileName},
        {"D:X", std::string("/D:"), "/D:/X"},
        {"Q:X", DirectoryUnknown::NoSuchDrive, {}, failures::message::kDeviceUnavailable},
        {"Q:\\X", DirectoryUnknown::NoSuchDrive, {}, failures::message::kDeviceUnavailable},
        {"C:X", DirectoryUnknown::Removed, {}, failures::message::kPathNotFound},
        {"C:\\X", DirectoryUnknown::Removed, "/C:/X"},
    };
    for (const Case& c : cases) {
        Completion got;
        // The same conversion as in complete(), written out because the function called is another
        // one; the limits stay at their defaults.
        try {
            got = {completeFileNameOnDrive(c.name, c.driveDirectory), 0};
        } catch (const failures::FatalError& error) {
            got = {{}, error.id()};
        }
        EXPECT_EQ(got.failure, c.failure) << "[" << c.name << "]";
        EXPECT_EQ(got.path, c.path) << "[" << c.name << "]";
    }
    // Only a single letter, in either case, counts as a drive here, although "1:X" still fails as
    // an unavailable device in the first table.
    EXPECT_TRUE(beginsWithDrive("c:x") && beginsWithDrive("Z:") && !beginsWithDrive("1:X") && !beginsWithDrive("AB:C"));
}

TEST(FileName, EveryBadCharacterFails) {
    // The asterisk and question mark are not in this list, since they are refused only in the last
    // component and these characters must fail in any.
    std::string bad = "\"+,:;<=>[]|";
    // Adds the control characters 1 to 31 to the 11 punctuation marks, 42 characters in all.
    for (int code = 1; code < 32; ++code) bad += char(code);
    for (const char c : bad) {
        // Two letters stand before the character so that the colon gives "AB:D", a bad name; after
        // one letter it would be taken for a drive and fail with the other number.
        const std::string name = std::string("AB") + c + "D";
        EXPECT_EQ(complete(name, "/home", {}).failure, failures::message::kBadFileName) << "character " << int(c);
        // The same name as a directory in the middle of a path, to show that the check isn't
        // limited to the last component.
        EXPECT_EQ(complete("/x/" + name + "/y", "/home", {}).failure, failures::message::kBadFileName) << "character " << int(c);
    }
}

}  // namespace
}  // namespace tallyvox::devices
