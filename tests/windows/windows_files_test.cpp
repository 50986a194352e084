// The Windows files on Wine's real disk: names turned to the system's own,
// reserved device names reaching the device, files shared with a writer, and
// each refusal with its reason.
#include "platform/windows/files/windows_files.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <variant>

#include "platform/windows/files/windows_path.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::platform::windows {
namespace {

// A reserved name in the last part takes over the whole path, whatever its case, folder or
// extension: /Z:/COM3.LOG loses both Z: and .LOG. The match is exact otherwise, so COM0 and
// CONSOLE stay ordinary files. A bare drive gains a backslash, because C: alone would mean that
// drive's current folder.
TEST(WindowsPath, ProgramPathsBecomeTheSystemsOwn) {
    struct Case {
        std::string path;
        std::wstring windows;
    } const cases[] = {
        {"/C:/BBS/ANSWERS.TXT", L"C:\\BBS\\ANSWERS.TXT"},
        {"C:\\BBS\\ANSWERS.TXT", L"C:\\BBS\\ANSWERS.TXT"},
        {"/C:", L"C:\\"},
        {"/BBS/ANSWERS.TXT", L"\\BBS\\ANSWERS.TXT"},
        {"ANSWERS.TXT", L"ANSWERS.TXT"},
        {"/C:/BBS/\x99" "BER.TXT", L"C:\\BBS\\\u00D6BER.TXT"},  // code page 437's 153 is O-umlaut
        {"/C:/BBS/NUL", L"\\\\.\\NUL"},
        {"/C:/BBS/nul.txt", L"\\\\.\\NUL"},
        {"/C:/BBS/CON", L"\\\\.\\CONIN$"},
        {"LPT1", L"\\\\.\\LPT1"},
        {"/Z:/COM3.LOG", L"\\\\.\\COM3"},
        {"/C:/BBS/COM0", L"C:\\BBS\\COM0"},
        {"/C:/BBS/CONSOLE", L"C:\\BBS\\CONSOLE"},
    };
    // Compared inside EXPECT_TRUE, so a failure names the case by its narrow path instead of
    // printing wide strings.
    for (const Case& c : cases) EXPECT_TRUE(windowsPathOf(c.path) == c.windows) << c.path;
}

TEST(WindowsPath, TheCurrentFolderAsTheProgramNamesIt) {
    EXPECT_EQ(programPathOf(L"C:\\Users\\Ann"), "/C:/Users/Ann");
    EXPECT_EQ(programPathOf(L"C:\\"), "/C:");
    EXPECT_EQ(programPathOf(L"D:\\\u00C4RGER"), "/D:/\x8E" "RGER");
    // A character outside the code page makes the whole path fail; no substitute character is put
    // in its place.
    EXPECT_EQ(programPathOf(L"C:\\\u4E2D"), std::nullopt) << "no code page 437 form";
}

// Each test gets its own folder and its own WindowsFiles. Members are destroyed in reverse order,
// so files goes before the folder it worked in.
class WindowsFilesTest : public ::testing::Test {
protected:
    testing::TempDirectory directory;
    WindowsFiles files;
    OpenResult open(const std::string& relative) { return files.openForReading((directory.path() / relative).string()); }
};

TEST_F(WindowsFilesTest, ReadsAFileThatAWriterHoldsOpen) {
    directory.write("ANSWERS.TXT", "From: A\r\n");
    const std::wstring name = (directory.path() / "ANSWERS.TXT").wstring();
    // Sharing is checked both ways: this handle must admit later openers, and the reader's own
    // open must admit writing, since a writer is already there. A reader that shared only reading
    // would be refused.
    const HANDLE writer = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const OpenResult opened = open("ANSWERS.TXT");
    // ASSERT leaves the test on a refusal; going on would make std::get throw.
    ASSERT_TRUE(std::holds_alternative<FileHandle>(opened));
    std::array<std::uint8_t, 64> buffer{};
    const ReadResult read = files.read(std::get<FileHandle>(opened), buffer);
    ASSERT_TRUE(std::holds_alternative<std::size_t>(read));
    // Seven characters and CR LF make 9, so a read into the larger buffer reports the short count
    // and keeps both line-end bytes.
    EXPECT_EQ(std::get<std::size_t>(read), 9u);
    EXPECT_FALSE(files.isCharacterDevice(std::get<FileHandle>(opened)));
    EXPECT_FALSE(files.readsMayWait(std::get<FileHandle>(opened)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(files.close(std::get<FileHandle>(opened))));
    ::CloseHandle(writer);
    // Opened for reading only: the file is as it was.
    EXPECT_EQ(std::filesystem::file_size(directory.path() / "ANSWERS.TXT"), 9u);
}

// A missing file and a missing folder on the way to it are told apart. FOLDER does exist, but
// Windows denies a plain open of a directory.
TEST_F(WindowsFilesTest, RefusalsCarryTheirReasons) {
    std::filesystem::create_directory(directory.path() / "FOLDER");
    struct Case {
        const char* name;
        OpenRefusal reason;
    } const cases[] = {
        {"NOSUCH.TXT", OpenRefusal::FileNotFound},
        {"NOWHERE/ANSWERS.TXT", OpenRefusal::PathNotFound},
        {"FOLDER", OpenRefusal::AccessDenied},
    };
    for (const Case& c : cases) {
        const OpenResult result = open(c.name);
        ASSERT_TRUE(std::holds_alternative<OpenRefused>(result)) << c.name;
        // Compared as int so that a failure prints readable numbers.
        EXPECT_EQ(int(std::get<OpenRefused>(result).reason), int(c.reason)) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "NOSUCH.TXT")) << "never created";
}

TEST_F(WindowsFilesTest, AReservedNameInAnyFolderIsTheDevice) {
    // Both names are joined to the temporary folder first, so the device must be recognised behind
    // a full path.
    for (const char* name : {"NUL", "nul.txt"}) {
        const OpenResult opened = open(name);
        ASSERT_TRUE(std::holds_alternative<FileHandle>(opened)) << name;
        const FileHandle handle = std::get<FileHandle>(opened);
        EXPECT_TRUE(files.isCharacterDevice(handle)) << name;
        EXPECT_TRUE(files.setRawTransfer(handle)) << name;
        std::array<std::uint8_t, 8> buffer{};
        const ReadResult read = files.read(handle, buffer);
        ASSERT_TRUE(std::holds_alternative<std::size_t>(read)) << name;
        // The end of input is a successful read of 0 bytes, not a refusal.
        EXPECT_EQ(std::get<std::size_t>(read), 0u) << "NUL is empty";
        files.close(handle);
    }
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "nul.txt"));
}

TEST_F(WindowsFilesTest, ACodePage437NameOpensItsUnicodeFile) {
    // Created through the wide name, so no narrow code page has a say in it. The temporary stream
    // closes at the end of the statement, before the file is opened for reading.
    std::ofstream(directory.path() / std::filesystem::path(L"\u00D6BER.TXT"), std::ios::binary) << "X";
    // The literal is split after \x99 because B and E are hex digits and would be read as part of
    // the escape.
    const OpenResult opened = files.openForReading(directory.path().string() + "/\x99" "BER.TXT");
    ASSERT_TRUE(std::holds_alternative<FileHandle>(opened));
    files.close(std::get<FileHandle>(opened));
}

TEST_F(WindowsFilesTest, TheCurrentFolderHasItsDrive) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(directory.path());
    const CurrentDirectory current = files.currentDirectory();
    // The current folder belongs to the whole process, so it is put back before any ASSERT can
    // leave the test.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(std::holds_alternative<std::string>(current));
    const std::string& path = std::get<std::string>(current);
    // The length is tested first to keep the indexes in range; a bare root such as /C: has just 3
    // characters and fails.
    EXPECT_TRUE(path.size() > 3 && path[0] == '/' && path[2] == ':' && path[3] == '/') << path;
    EXPECT_TRUE(path.ends_with(directory.path().filename().string())) << path;
}

TEST_F(WindowsFilesTest, EachDriveHasItsCurrentFolder) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(directory.path());
    const CurrentDirectory current = files.currentDirectory();
    ASSERT_TRUE(std::holds_alternative<std::string>(current));
    // The path has the form /C:/..., so index 1 is the drive letter.
    const char drive = std::get<std::string>(current)[1];
    // The current drive's directory is the current directory; a drive Wine does not have has none.
    const CurrentDirectory ofDrive = files.currentDirectoryOfDrive(char(drive | 0x20));
    // Changed back only after the drive was asked, since both answers must describe the same
    // current folder.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(std::holds_alternative<std::string>(ofDrive));
    // Setting bit 0x20 made the letter lower case, C (0x43) to c (0x63), yet the answer must equal
    // the first one, its drive letter included.
    EXPECT_EQ(std::get<std::string>(ofDrive), std::get<std::string>(current));
    const CurrentDirectory missing = files.currentDirectoryOfDrive('Q');
    ASSERT_TRUE(std::holds_alternative<DirectoryUnknown>(missing));
    EXPECT_EQ(std::get<DirectoryUnknown>(missing), DirectoryUnknown::NoSuchDrive);
    // A character that is no drive letter is refused too; which reason it gives is left open here.
    EXPECT_TRUE(std::holds_alternative<DirectoryUnknown>(files.currentDirectoryOfDrive('1')));
}

}  // namespace
}  // namespace tallyvox::platform::windows
