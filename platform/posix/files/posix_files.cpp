#include "platform/posix/files/posix_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/posix/files/case_insensitive_path.hpp"
#include "platform/posix/files/file_errors.hpp"
#include "platform/posix/files/read_ahead_thread.hpp"
#include "platform/posix/process/outside_signals.hpp"
#include "platform/code_page_437.hpp"

namespace tallyvox::platform::posix {
namespace {

// Buffers a file read on threads of its own goes round: one the caller takes
// its blocks out of and five for the threads to fill meanwhile, so that both
// threads find a free one while the caller works on the one before. A thread
// that found none free waits until each can have one, so that the caller
// wakes them seldom (waking costs as much as a piece's copy); a megabyte and
// a half in all, whatever the file's size.
constexpr std::size_t kThreadedBuffers = 6;
static_assert(kThreadedBuffers >= ReadAheadThread::kReaders + 4, "the threads are woken once three buffers are free");

// Opened without waiting: a FIFO that no one writes to (or a serial line
// without carrier) would hold open() up for good, and with the terminal's
// signal keys off nothing could end the run. Reads wait again as usual, and a
// FIFO without a writer reads as empty.
int openRetrying(const std::string& path) {
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0 && errno == EINTR) continue;
        if (fd >= 0) {
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
                const int error = errno;
                ::close(fd);
                errno = error;
                return -1;
            }
        }
        return fd;
    }
}

ssize_t readRetrying(int fd, std::uint8_t* into, std::size_t bytes) {
    for (;;) {
        const ssize_t got = ::read(fd, into, bytes);
        if (got >= 0 || errno != EINTR) return got;
    }
}

bool isMissing(const OpenResult& result) {
    const auto* refused = std::get_if<OpenRefused>(&result);
    return refused != nullptr &&
           (refused->reason == OpenRefusal::FileNotFound || refused->reason == OpenRefusal::PathNotFound);
}

bool holdsBytesAbove127(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
}

// A name typed at the keyboard holds code page 437 codes; the file system
// spells the same letters in UTF-8. Bytes below 128 are the same in both.
std::string utf8NameOf(const std::string& codePage437Name) {
    std::string name;
    name.reserve(codePage437Name.size() * 3);
    for (const char c : codePage437Name) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < 128) {
            name += c;
        } else {
            name += glyphUtf8(code);
        }
    }
    return name;
}

}  // namespace

struct PosixFiles::OpenFile {
    // None: reads go straight to the system. One: it is filled on the caller's
    // thread. More: the threads reading ahead fill them, but for the first
    // piece and whatever follows their end, read into the first buffer here.
    std::unique_ptr<ReadAheadBuffer[]> buffers;
    std::unique_ptr<ReadAheadThread> reader;  // none: not read ahead, or no longer
    bool firstPieceRead = false;  // the first piece was read
    const std::uint8_t* ahead = nullptr;  // the piece blocks are handed out of
    std::size_t aheadFill = 0;
    std::size_t aheadPosition = 0;
    bool terminalSaved = false;
    termios savedTerminal{};

    // The first piece is read here; the thread starts only when it came
    // whole, so a file that fits in one piece costs no thread, and neither
    // does one opened and never read.
    ReadResult refill(int fd) {
        if (firstPieceRead) return reader ? refillFromThread(fd) : refillHere(fd);
        firstPieceRead = true;
        const ReadResult first = refillHere(fd);
        if (reader && !(aheadFill == kReadAheadBytes && reader->startAfterFirstBuffer())) reader.reset();
        return first;
    }

    ReadResult refillFromThread(int fd) {
        const ReadAheadThread::Piece piece = reader->next();
        if (piece.endsTheReading()) {
            // The threads have stopped reading. Their end may be old: the file
            // can have grown since they met it. So the end is asked of the
            // system again now, where the caller meets it, and what follows is
            // read here, as when the file was never read ahead, from where the
            // threads' reading ended.
            const off_t goOnFrom = reader->offsetToGoOnFrom();
            reader.reset();
            aheadFill = aheadPosition = 0;
            if (::lseek(fd, goOnFrom, SEEK_SET) < 0) return readFailureOf(errno);
            if (piece.error != 0) return readFailureOf(piece.error);
            return refillHere(fd);
        }
        ahead = piece.bytes;
        aheadFill = piece.size;
        aheadPosition = 0;
        return piece.size;
    }

    // Into the first buffer, the one the thread leaves alone until it is started.
    ReadResult refillHere(int fd) {
        const ssize_t got = readRetrying(fd, buffers[0].bytes.data(), kReadAheadBytes);
        if (got < 0) return readFailureOf(errno);
        ahead = buffers[0].bytes.data();
        aheadFill = std::size_t(got);
        aheadPosition = 0;
        return aheadFill;
    }

    // Before the descriptor is closed: the thread reads it no more.
    void stopReading() { reader.reset(); }

    void restoreTerminal(int fd, const TerminalModesWatch& watch) {
        if (!terminalSaved) return;
        if (watch.restored != nullptr) watch.restored(fd);
        ::tcsetattr(fd, TCSANOW, &savedTerminal);
        terminalSaved = false;
    }
};

PosixFiles::PosixFiles(TerminalModesWatch watch, ReadAhead readAhead, SignalKeys signalKeys)
    : watch_(watch), readAhead_(readAhead), signalKeys_(signalKeys) {}

PosixFiles::~PosixFiles() {
    for (auto& [fd, file] : open_) {
        file->stopReading();
        file->restoreTerminal(fd, watch_);
        ::close(fd);
    }
}

OpenResult PosixFiles::openForReading(const std::string& path) {
    const OpenResult asGiven = openExisting(path);
    // A name given in UTF-8 (from a script) is found as it stands; one typed at
    // the keyboard is found under its UTF-8 spelling, whose outcome then stands.
    if (!isMissing(asGiven) || !holdsBytesAbove127(path)) return asGiven;
    return openExisting(utf8NameOf(path));
}

OpenResult PosixFiles::openExisting(const std::string& path) {
    int fd = openRetrying(path);
    if (fd < 0 && errno == ENOENT) {
        const PathMatch match = matchIgnoringCase(path);
        if (match.status == PathMatch::Status::MissingDirectory) return OpenRefused{OpenRefusal::PathNotFound};
        if (match.status == PathMatch::Status::MissingFile) return OpenRefused{OpenRefusal::FileNotFound};
        if (match.status == PathMatch::Status::OutOfHandles) return OpenRefused{OpenRefusal::NoFreeHandle};
        fd = openRetrying(match.path);
    }
    if (fd < 0) return openFailureOf(errno);
    return enter(fd);
}

OpenResult PosixFiles::openStandardInput() {
    // A descriptor of its own, so closing the answer file leaves standard input as it was.
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (fd < 0) return openFailureOf(errno);
    return enter(fd);
}

OpenResult PosixFiles::enter(int fd) {
    lastRead_ = {};
    struct stat status{};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(fd);  // a directory opens on POSIX, but it is no file to read
        return OpenRefused{OpenRefusal::AccessDenied};
    }
    try {
        auto file = std::make_unique<OpenFile>();
        if (S_ISREG(status.st_mode)) {
            const std::size_t bufferCount = readAhead_ == ReadAhead::OnAThreadOfItsOwn ? kThreadedBuffers : 1;
            file->buffers = std::make_unique_for_overwrite<ReadAheadBuffer[]>(bufferCount);
            if (bufferCount > 1)
                file->reader = std::make_unique<ReadAheadThread>(
                    fd, std::span<ReadAheadBuffer>(file->buffers.get(), bufferCount));
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // read once, front to back: read ahead further
        }
        open_[fd] = std::move(file);
    } catch (...) {
        ::close(fd);  // out of memory: nothing stays open
        throw;
    }
    return FileHandle{fd};
}

PosixFiles::OpenFile* PosixFiles::openFileOf(FileHandle handle) {
    // The same file is read block after block: the last one read is looked up first.
    if (handle == lastRead_.handle) return lastRead_.file;
    const auto found = open_.find(handle);
    OpenFile* file = found == open_.end() ? nullptr : found->second.get();
    lastRead_ = {handle, file};
    return file;
}

ReadResult PosixFiles::read(FileHandle handle, std::span<std::uint8_t> buffer) {
    OpenFile* file = openFileOf(handle);
    if (file == nullptr || !file->buffers) {
        const ssize_t got = readRetrying(handle, buffer.data(), buffer.size());
        if (got < 0) return readFailureOf(errno);
        return std::size_t(got);
    }
    if (file->aheadPosition == file->aheadFill) {
        const ReadResult refilled = file->refill(handle);
        const auto* got = std::get_if<std::size_t>(&refilled);
        if (got == nullptr || *got == 0) return refilled;
    }
    const std::size_t bytes = std::min(buffer.size(), file->aheadFill - file->aheadPosition);
    std::memcpy(buffer.data(), file->ahead + file->aheadPosition, bytes);
    file->aheadPosition += bytes;
    return bytes;
}

// A regular file's piece is lent whole, or what is left of it after the
// blocks read out of it: the same bytes, the end and a failed read met at
// the same point of the file as when they are read.
LendResult PosixFiles::lendNextBytes(FileHandle handle, std::span<std::uint8_t> room) {
    OpenFile* file = openFileOf(handle);
    if (file == nullptr || !file->buffers) return Files::lendNextBytes(handle, room);
    if (file->aheadPosition == file->aheadFill) {
        const ReadResult refilled = file->refill(handle);
        if (const auto* refused = std::get_if<TransferRefused>(&refilled)) return *refused;
        if (const auto* fault = std::get_if<HardwareFault>(&refilled)) return *fault;
        if (std::get<std::size_t>(refilled) == 0) return std::span<const std::uint8_t>{};
    }
    const std::span<const std::uint8_t> lent(file->ahead + file->aheadPosition, file->aheadFill - file->aheadPosition);
    file->aheadPosition = file->aheadFill;
    return lent;
}

bool PosixFiles::isCharacterDevice(FileHandle handle) {
    struct stat status{};
    return ::fstat(handle, &status) == 0 && S_ISCHR(status.st_mode);
}

bool PosixFiles::readsMayWait(FileHandle handle) {
    struct stat status{};
    return ::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode);
}

// A terminal's input side is made raw: no line editing, no echo, no signals
// (unless they are kept), no translation of carriage returns, no end-of-file
// character. Other character devices pass their bytes unchanged already.
bool PosixFiles::setRawTransfer(FileHandle handle) {
    if (!::isatty(handle)) return true;
    termios settings{};
    if (::tcgetattr(handle, &settings) != 0) return false;
    // Saved, and known to the signal path, before they change; no signal
    // comes between the two.
    const signals::OutsideSignalsHeld held;
    const auto found = open_.find(handle);
    if (found != open_.end() && !found->second->terminalSaved) {
        found->second->savedTerminal = settings;
        found->second->terminalSaved = true;
        if (watch_.changing != nullptr) watch_.changing(handle, settings);
    }
    settings.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    settings.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | IEXTEN);
    if (signalKeys_ == SignalKeys::AsBytes) settings.c_lflag &= ~tcflag_t(ISIG);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return ::tcsetattr(handle, TCSANOW, &settings) == 0;
}

CloseResult PosixFiles::close(FileHandle handle) {
    lastRead_ = {};
    const auto found = open_.find(handle);
    if (found != open_.end()) {
        found->second->stopReading();
        found->second->restoreTerminal(handle, watch_);
        open_.erase(found);
    }
    // Linux frees the descriptor even when close is interrupted: it is closed.
    if (::close(handle) == 0 || errno == EINTR) return std::monostate{};
    return closeFailureOf(errno);
}

CurrentDirectory PosixFiles::currentDirectory() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) != nullptr) return std::string(buffer);
    // ENOENT: the folder was deleted under the program. Anything else (a path
    // beyond PATH_MAX, a folder above that cannot be read) leaves no path to tell.
    return errno == ENOENT ? DirectoryUnknown::Removed : DirectoryUnknown::NoSuchDrive;
}

}  // namespace tallyvox::platform::posix
