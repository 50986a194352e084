// The seam between the program's logic and the machine it runs on.
// Nothing but interfaces and plain types: the POSIX platform (platform/posix)
// and the simulated platform of the tests (platform/sim) stand behind it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tallyvox::platform {

// ---------------------------------------------------------------- display

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// One character cell: a code page 437 character code and a colour byte
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
    std::uint8_t code = 32;
    std::uint8_t colour = 7;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// AsFound: shown again in the shape the terminal had before the run (at its end).
enum class CursorShape { Hidden, Underline, HalfBlock, AsFound };

// What the display shows: the cells, and the hardware cursor.
struct Frame {
    std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells{};
    int cursorRow = 1;     // 1 to 25
    int cursorColumn = 1;  // 1 to 80 (a cursor past the end of a row is shown in column 80)
    CursorShape cursorShape = CursorShape::Hidden;
};

class Display {
public:
    virtual ~Display() = default;
    // Shows the frame now. The console decides when (before every wait for a
    // key, paced while the program works, at the end of the run).
    virtual void present(const Frame& frame) = 0;
    // The console's warning beep (the terminal's bell). The console calls it
    // only once every tone has ended.
    virtual void ringBell() = 0;
};

// --------------------------------------------------------------- keyboard

// One key of the PC keyboard as the BIOS reports it.
struct PcKey {
    std::uint8_t charCode = 0;  // 0 (or 224 for a grey key) when the key has no character
    std::uint8_t scanCode = 0;
    bool isBreak = false;  // Ctrl-Break, reported apart from every other key
    friend bool operator==(const PcKey&, const PcKey&) = default;
};

// The type-ahead buffer of the keyboard.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Takes the oldest waiting key, without waiting.
    virtual std::optional<PcKey> takeKey() = 0;
    // Takes the oldest key, waiting for one if none waits.
    virtual PcKey waitKey() = 0;
    // True when a key waits; consumes nothing.
    virtual bool keyWaiting() = 0;
    // Drops every waiting key.
    virtual void flush() = 0;
    // True once the keyboard is gone for good (its terminal hung up): no key
    // comes any more, and every wait for one gets Ctrl-C.
    virtual bool lost() { return false; }
};

// ------------------------------------------------------- standard streams

// Failed: the system refused the read (an I/O error, no memory): no end of
// the input, and no byte.
enum class InputStatus { Byte, NoneYet, End, Failed };

struct InputByte {
    InputStatus status = InputStatus::End;
    std::uint8_t byte = 0;
};

class StandardStreams {
public:
    virtual ~StandardStreams() = default;
    // Whether each stream is the console (the terminal the screen is shown on).
    virtual bool inputIsConsole() = 0;
    virtual bool outputIsConsole() = 0;
    // One byte of a redirected standard input.
    virtual InputByte readInputByte(bool wait) = 0;
    // Bytes for a redirected standard output. A write the stream does not take is lost.
    virtual void writeOutput(std::span<const std::uint8_t> bytes) = 0;
    // Hands buffered output on; called before every wait and at the end of the run.
    virtual void flushOutput() = 0;
    // Why the standard output refused a write (a full disk, a closed pipe), once
    // it has; every byte after the refusal was dropped. Nothing while all went out.
    virtual std::optional<std::string> outputRefusal() = 0;
    // Whether that refusal was a pipe whose reader has gone (| head -1): a
    // filter ends there quietly.
    virtual bool outputReaderGone() { return false; }
    // One line for standard error, its line end included, written at once.
    virtual void writeError(std::string_view line) = 0;
};

// ------------------------------------------------------------------ clock

struct LocalTime {
    int year = 1990;  // four digits
    int month = 1;    // 1 to 12
    int day = 1;      // 1 to 31
    int hour = 0;     // 0 to 23
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime localTime() = 0;
    // A steady clock for pacing, in nanoseconds from an arbitrary origin.
    virtual std::int64_t monotonicNs() = 0;
    // Sleeps until the steady clock reads at least deadlineNs.
    virtual void sleepUntilNs(std::int64_t deadlineNs) = 0;
};

// ------------------------------------------------------- hardware faults

// A fault that a device or disk reports in the middle of a call.
enum class HardwareFault {
    SharingOrLockViolation,
    WriteProtected,
    NoSuchUnit,
    OutOfPaper,
    WriteFault,
    DriveNotReady,
    UnreadableMedium,
    DeviceNotReady,
    Other,
};

// ------------------------------------------------------------------ files

using FileHandle = int;

// Why an open was refused.
enum class OpenRefusal {
    PathNotFound,      // a directory on the way does not exist
    FileNotFound,
    AccessDenied,
    SharingViolation,
    LockViolation,
    NoFreeHandle,
    BadName,           // the name cannot be a path on this file system
    Other,
};

struct OpenRefused {
    OpenRefusal reason = OpenRefusal::Other;
};

// Why a read or a close was refused.
enum class TransferRefusal { SharingViolation, LockViolation, Other };

struct TransferRefused {
    TransferRefusal reason = TransferRefusal::Other;
};

// Why the current directory cannot be told.
enum class DirectoryUnknown {
    NoSuchDrive,  // there is nothing to have one
    Removed,      // it was removed while the program stood in it
};
using CurrentDirectory = std::variant<std::string, DirectoryUnknown>;

using OpenResult = std::variant<FileHandle, OpenRefused, HardwareFault>;
using ReadResult = std::variant<std::size_t, TransferRefused, HardwareFault>;  // bytes delivered
using CloseResult = std::variant<std::monostate, TransferRefused, HardwareFault>;
// Bytes lent where they lie; none is the end of the data.
using LendResult = std::variant<std::span<const std::uint8_t>, TransferRefused, HardwareFault>;

class Files {
public:
    virtual ~Files() = default;
    // Opens an existing file or device for reading only; never creates one.
    virtual OpenResult openForReading(const std::string& path) = 0;
    // Standard input as a file to read, left as it stands (a terminal keeps its modes).
    virtual OpenResult openStandardInput() = 0;
    // Reads up to buffer.size() bytes; 0 bytes delivered is the end of the data.
    virtual ReadResult read(FileHandle handle, std::span<std::uint8_t> buffer) = 0;
    // The next bytes of the file, lent where the platform holds them instead of
    // copied: valid until the next call on the handle, and only the bytes of
    // the span may be read. A platform (or a handle) that holds none reads up to
    // room.size() bytes into room and lends those, as read() would deliver them.
    virtual LendResult lendNextBytes(FileHandle handle, std::span<std::uint8_t> room) {
        const ReadResult result = read(handle, room);
        if (const auto* delivered = std::get_if<std::size_t>(&result))
            return std::span<const std::uint8_t>(room.data(), std::min(*delivered, room.size()));
        if (const auto* refused = std::get_if<TransferRefused>(&result)) return *refused;
        return std::get<HardwareFault>(result);
    }
    virtual bool isCharacterDevice(FileHandle handle) = 0;
    // True when a read may wait for something outside the machine's own files:
    // the writer of a pipe or FIFO, a device. A regular file's reads never do.
    virtual bool readsMayWait(FileHandle) { return false; }
    // Bytes pass unchanged, with no editing and no end-of-file processing. False when refused.
    virtual bool setRawTransfer(FileHandle handle) = 0;
    virtual CloseResult close(FileHandle handle) = 0;
    // The current directory's absolute path, or why it cannot be told.
    virtual CurrentDirectory currentDirectory() = 0;
    // The current directory of a drive (its letter, A to Z in either case), as
    // an absolute path whose first component is the drive ("/C:/BBS"); a
    // system without drive letters has no such drive.
    virtual CurrentDirectory currentDirectoryOfDrive(char) { return DirectoryUnknown::NoSuchDrive; }
};

// ---------------------------------------------------------------- printer

enum class PrinterStatus { Ok, NoDevice, OutOfPaper, WriteFault, NotReady, Other };

// The first parallel printer.
class Printer {
public:
    virtual ~Printer() = default;
    // A printer that keeps jobs (a print server) names the report's job after
    // jobTitle; a device has no use for it.
    virtual PrinterStatus open(std::string_view jobTitle) = 0;
    // One byte; when the call returns the byte has left the program.
    virtual PrinterStatus writeByte(std::uint8_t byte) = 0;
    // Ends the printing: Ok when what was written is with the printer, else
    // the fault that kept it (a print server that did not take the job's end).
    virtual PrinterStatus close() = 0;
    // The line for standard error of the failure this printer's last call
    // met, naming the printer before the message ("printer /dev/usb/lp0: Out
    // of paper"); nothing when its calls have not failed, or it has no name.
    virtual std::optional<std::string> failureLine(std::string_view message) {
        static_cast<void>(message);
        return std::nullopt;
    }
};

// ---------------------------------------------------- tone timer, speaker

inline constexpr int kTimerClockHz = 1193182;
inline constexpr int kTimerPeriodDivisor = 2048;
inline constexpr double kTonePeriodsPerSecond = double(kTimerClockHz) / kTimerPeriodDivisor;

class Speaker {
public:
    virtual ~Speaker() = default;
    // A square wave of kTimerClockHz / divisor hertz, from now until the next call.
    virtual void sound(std::uint16_t divisor) = 0;
    virtual void silence() = 0;
};

// What the tone timer drives: the console's tone engine.
class TimerClient {
public:
    virtual ~TimerClient() = default;
    // One timer period has passed. Runs on the timer's side with the engine lock held.
    // Returns false when the timer may stop (nothing left to sound).
    virtual bool onTimerTick() = 0;
};

// The periodic timer of kTonePeriodsPerSecond that runs while tones are queued.
// It owns the one lock that guards the tone engine's state between the
// program thread and the timer.
class ToneTimer {
public:
    virtual ~ToneTimer() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // Pre: the lock is held. Starts ticking for client unless it ticks already;
    // the first tick comes one period after the call.
    virtual void start(TimerClient& client) = 0;
    // Pre: the lock is held. Stops ticking at once.
    virtual void stop() = 0;
    // Pre: the lock is held. Blocks the program thread until ready() holds,
    // letting the timer tick meanwhile; ready() is evaluated with the lock held.
    virtual void waitUntil(const std::function<bool()>& ready) = 0;
};

// ------------------------------------------------------------- the whole

// The machine as the program sees it: one of each part.
class Platform {
public:
    virtual ~Platform() = default;
    virtual Display& display() = 0;
    virtual Keyboard& keyboard() = 0;
    virtual StandardStreams& streams() = 0;
    virtual Clock& clock() = 0;
    virtual Files& files() = 0;
    virtual Printer& printer() = 0;
    virtual Speaker& speaker() = 0;
    virtual ToneTimer& toneTimer() = 0;
};

// What the report for scripts uses of the machine: the standard streams, the
// files and the printer. No display, keyboard, clock or sound: nothing of
// them is set up for it.
class ReportPlatform {
public:
    virtual ~ReportPlatform() = default;
    virtual StandardStreams& streams() = 0;
    virtual Files& files() = 0;
    virtual Printer& printer() = 0;
};

}  // namespace tallyvox::platform
