#include "platform/windows/files/windows_files.hpp"

#include <windows.h>

#include <vector>

#include "platform/windows/files/file_errors.hpp"
#include "platform/windows/files/windows_path.hpp"

namespace tallyvox::platform::windows {

struct WindowsFiles::OpenFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool ownsHandle = true;  // false for standard input, which stays open
    DWORD type = FILE_TYPE_UNKNOWN;
    std::optional<DWORD> consoleModeFound;  // set while a console is in raw transfer
};

namespace {

template <typename Result, typename Refusal>
Result asResult(const Refusal& refusal) {
    return std::visit([](const auto& value) -> Result { return value; }, refusal);
}

}  // namespace

WindowsFiles::WindowsFiles() = default;

WindowsFiles::~WindowsFiles() {
    std::vector<FileHandle> handles;
    for (const auto& [handle, file] : open_) handles.push_back(handle);
    for (const FileHandle handle : handles) close(handle);
}

OpenResult WindowsFiles::openForReading(const std::string& path) {
    const std::wstring name = windowsPathOf(path);
    // Reading only, never creating; every other opener may read, write or
    // delete meanwhile. A folder is refused (it needs backup semantics).
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return asResult<OpenResult>(openRefusalOf(::GetLastError()));
    return enter(handle, true);
}

OpenResult WindowsFiles::openStandardInput() {
    const HANDLE handle = ::GetStdHandle(STD_INPUT_HANDLE);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return OpenRefused{OpenRefusal::Other};
    return enter(handle, false);
}

OpenResult WindowsFiles::enter(void* systemHandle, bool ownsHandle) {
    auto file = std::make_unique<OpenFile>();
    file->handle = systemHandle;
    file->ownsHandle = ownsHandle;
    file->type = ::GetFileType(systemHandle) & ~FILE_TYPE_REMOTE;
    const FileHandle handle = nextHandle_++;
    open_.emplace(handle, std::move(file));
    return handle;
}

WindowsFiles::OpenFile* WindowsFiles::find(FileHandle handle) {
    const auto found = open_.find(handle);
    return found == open_.end() ? nullptr : found->second.get();
}

ReadResult WindowsFiles::read(FileHandle handle, std::span<std::uint8_t> buffer) {
    OpenFile* file = find(handle);
    if (!file) return TransferRefused{TransferRefusal::Other};
    DWORD delivered = 0;
    const DWORD asked = DWORD(std::min<std::size_t>(buffer.size(), 1u << 30));
    if (::ReadFile(file->handle, buffer.data(), asked, &delivered, nullptr)) return std::size_t(delivered);
    const DWORD error = ::GetLastError();
    // The writer of a pipe has gone: the end of the data.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return std::size_t(0);
    return asResult<ReadResult>(transferRefusalOf(error));
}

bool WindowsFiles::isCharacterDevice(FileHandle handle) {
    const OpenFile* file = find(handle);
    return file && file->type == FILE_TYPE_CHAR;
}

bool WindowsFiles::readsMayWait(FileHandle handle) {
    const OpenFile* file = find(handle);
    return file && (file->type == FILE_TYPE_CHAR || file->type == FILE_TYPE_PIPE);
}

bool WindowsFiles::setRawTransfer(FileHandle handle) {
    OpenFile* file = find(handle);
    if (!file) return false;
    DWORD mode = 0;
    if (!::GetConsoleMode(file->handle, &mode)) return true;  // a device with no editing of its own (NUL, a port)
    if (!file->consoleModeFound) file->consoleModeFound = mode;
    // No line editing, no echo, Ctrl-C as a byte like any other.
    return ::SetConsoleMode(file->handle, mode & ~DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT));
}

CloseResult WindowsFiles::close(FileHandle handle) {
    const auto found = open_.find(handle);
    if (found == open_.end()) return TransferRefused{TransferRefusal::Other};
    const std::unique_ptr<OpenFile> file = std::move(found->second);
    open_.erase(found);
    if (file->consoleModeFound) ::SetConsoleMode(file->handle, *file->consoleModeFound);
    if (!file->ownsHandle || ::CloseHandle(file->handle)) return std::monostate{};
    return asResult<CloseResult>(transferRefusalOf(::GetLastError()));
}

CurrentDirectory WindowsFiles::currentDirectory() {
    std::wstring directory(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetCurrentDirectoryW(DWORD(directory.size()), directory.data());
        if (length == 0) return DirectoryUnknown::NoSuchDrive;
        if (length < directory.size()) {
            directory.resize(length);
            break;
        }
        directory.resize(length);
    }
    // The folder may have been removed while the program stood in it.
    if (::GetFileAttributesW(directory.c_str()) == INVALID_FILE_ATTRIBUTES) return DirectoryUnknown::Removed;
    const auto path = programPathOf(directory);
    // A folder whose name has no code page 437 form cannot be named from here.
    if (!path) return DirectoryUnknown::NoSuchDrive;
    return *path;
}

CurrentDirectory WindowsFiles::currentDirectoryOfDrive(char drive) {
    if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return DirectoryUnknown::NoSuchDrive;
    const wchar_t letter = wchar_t(drive & ~0x20);
    const std::wstring root = {letter, L':', L'\\'};
    if (::GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) return DirectoryUnknown::NoSuchDrive;
    // "X:" alone is that drive's current directory (its root when it has none of its own).
    const std::wstring relative = {letter, L':'};
    std::wstring directory(MAX_PATH, L'\0');
    DWORD length = ::GetFullPathNameW(relative.c_str(), DWORD(directory.size()), directory.data(), nullptr);
    if (length >= directory.size()) {
        directory.resize(length);
        length = ::GetFullPathNameW(relative.c_str(), DWORD(directory.size()), directory.data(), nullptr);
    }
    if (length == 0 || length >= directory.size()) return DirectoryUnknown::NoSuchDrive;
    directory.resize(length);
    if (::GetFileAttributesW(directory.c_str()) == INVALID_FILE_ATTRIBUTES) return DirectoryUnknown::Removed;
    const auto path = programPathOf(directory);
    if (!path) return DirectoryUnknown::NoSuchDrive;
    return *path;
}

}  // namespace tallyvox::platform::windows
