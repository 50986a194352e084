// The simulated platform the tests drive: every part of the seam in memory on
// a virtual clock, recorded for the tests to look at.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "platform/sim/sim_files.hpp"

namespace tallyvox::platform::sim {

inline constexpr double kTonePeriodNs = 1e9 / kTonePeriodsPerSecond;  // 1.7164 ms

// A test that waits for something that can never come (a key when the script
// has none left, a tone that is never queued) fails with this instead of hanging.
class SimStuck : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Virtual time: it moves only when the program waits or sleeps, and the tone
// timer ticks on it.
class VirtualTime {
public:
    std::int64_t nowNs() const { return nowNs_; }
    // Moves time to t, ticking the tone timer on the way.
    void advanceTo(std::int64_t tNs);
    // Moves time to the next tone-timer tick and makes it; false when the timer does not run.
    bool advanceOneTick();

    void startTimer(TimerClient& client);
    void stopTimer() { client_ = nullptr; }
    bool timerRunning() const { return client_ != nullptr; }

private:
    std::int64_t nextTickNs() const;
    void tick();

    std::int64_t nowNs_ = 0;
    TimerClient* client_ = nullptr;
    std::int64_t timerStartNs_ = 0;
    std::int64_t ticksSinceStart_ = 0;
};

class SimDisplay : public Display {
public:
    explicit SimDisplay(VirtualTime& time) : time_(time) {}
    void present(const Frame& frame) override { frames.push_back(frame); }
    void ringBell() override { bellTimesNs.push_back(time_.nowNs()); }
    const Frame& lastFrame() const;

    std::vector<Frame> frames;
    std::vector<std::int64_t> bellTimesNs;

private:
    VirtualTime& time_;
};

class SimKeyboard : public Keyboard {
public:
    explicit SimKeyboard(VirtualTime& time) : time_(time) {}
    // Puts keys in the buffer when virtual time reaches atNs (now, by default).
    void press(PcKey key, std::int64_t atNs = -1);
    // Each character of text as a key with that character code.
    void type(std::string_view text, std::int64_t atNs = -1);
    // The keyboard goes away for good (its terminal hangs up) once virtual
    // time reaches atNs: keys not yet pressed never come, and every wait gets Ctrl-C.
    void hangUp(std::int64_t atNs) { lostAtNs_ = atNs; }

    std::optional<PcKey> takeKey() override;
    PcKey waitKey() override;
    bool keyWaiting() override;
    void flush() override;
    bool lost() override;

    std::size_t waitCount = 0;  // how often the program waited for a key
    std::size_t takeCount = 0;  // how often it took a key without waiting (a poll)
    std::size_t emptyTakeCount = 0;  // how many of those found no key (a poll of an empty buffer)
    std::vector<std::int64_t> flushTimesNs;  // when the program emptied the buffer

private:
    struct Pending {
        std::int64_t atNs;
        PcKey key;
    };
    void gatherArrived();

    static constexpr std::size_t kEmptyPollsBeforeStuck = 1000;

    VirtualTime& time_;
    std::deque<Pending> pending_;
    std::deque<PcKey> buffer_;
    std::size_t emptyPollsWithNothingLeft_ = 0;
    std::int64_t lostAtNs_ = -1;
};

class SimStreams : public StandardStreams {
public:
    bool inputIsConsole() override { return inputIsConsole_; }
    bool outputIsConsole() override { return outputIsConsole_; }
    InputByte readInputByte(bool wait) override;
    void writeOutput(std::span<const std::uint8_t> bytes) override {
        output.append(bytes.begin(), bytes.end());
        ++writes;
    }
    void flushOutput() override { ++flushes; }
    std::optional<std::string> outputRefusal() override { return refusal; }
    bool outputReaderGone() override { return readerGone; }
    void writeError(std::string_view line) override { errors.append(line); }

    // A redirected standard input holding these bytes, then its end.
    void redirectInput(std::string_view bytes);
    void redirectOutput() { outputIsConsole_ = false; }

    std::string output;
    std::size_t writes = 0;  // calls of writeOutput: a line sent in one piece is one
    std::size_t flushes = 0;
    std::string errors;                  // every line written to standard error
    std::optional<std::string> refusal;  // set by a test: the standard output refused a write
    bool readerGone = false;             // set by a test with refusal: that write met a pipe with no reader

private:
    bool inputIsConsole_ = true;
    bool outputIsConsole_ = true;
    std::deque<std::uint8_t> input_;
};

class SimClock : public Clock {
public:
    explicit SimClock(VirtualTime& time) : time_(time) {}
    LocalTime localTime() override { return now; }
    std::int64_t monotonicNs() override { return time_.nowNs(); }
    void sleepUntilNs(std::int64_t deadlineNs) override;

    LocalTime now{1990, 8, 15, 9, 5, 30, 0};

private:
    VirtualTime& time_;
};

class SimPrinter : public Printer {
public:
    PrinterStatus open(std::string_view jobTitle) override;
    PrinterStatus writeByte(std::uint8_t byte) override;
    PrinterStatus close() override {
        ++closes;
        return closeStatus;
    }

    // Faults on demand: the open fails with this status, or the write of byte
    // number failAtByte (counted from 0) fails with it.
    PrinterStatus openStatus = PrinterStatus::Ok;
    std::size_t failAtByte = SIZE_MAX;
    PrinterStatus writeFault = PrinterStatus::OutOfPaper;
    PrinterStatus closeStatus = PrinterStatus::Ok;  // what the close answers

    std::string printed;
    std::string jobTitle;  // as given to the last open
    int opens = 0;
    int closes = 0;
};

// One stretch of the speaker: a divisor (0: silent) from start to end.
struct ToneRecord {
    std::uint16_t divisor = 0;
    std::int64_t startNs = 0;
    std::int64_t endNs = 0;
    double startPeriodsFrom(std::int64_t originNs) const { return double(startNs - originNs) / kTonePeriodNs; }
    long lengthPeriods() const;
};

class SimSpeaker : public Speaker {
public:
    explicit SimSpeaker(VirtualTime& time) : time_(time) {}
    void sound(std::uint16_t divisor) override;
    void silence() override;
    // Every sounding stretch, the one still sounding closed at the current time.
    std::vector<ToneRecord> tones() const;
    bool sounding() const { return sounding_; }

private:
    VirtualTime& time_;
    std::vector<ToneRecord> done_;
    ToneRecord current_;
    bool sounding_ = false;
};

class SimToneTimer : public ToneTimer {
public:
    explicit SimToneTimer(VirtualTime& time) : time_(time) {}
    void lock() override {}
    void unlock() override {}
    void start(TimerClient& client) override { time_.startTimer(client); }
    void stop() override { time_.stopTimer(); }
    void waitUntil(const std::function<bool()>& ready) override;

private:
    VirtualTime& time_;
};

class SimPlatform : public Platform, public ReportPlatform {
public:
    SimPlatform();

    Display& display() override { return display_; }
    Keyboard& keyboard() override { return keyboard_; }
    StandardStreams& streams() override { return streams_; }
    Clock& clock() override { return clock_; }
    Files& files() override { return files_; }
    Printer& printer() override { return printer_; }
    Speaker& speaker() override { return speaker_; }
    ToneTimer& toneTimer() override { return timer_; }


    VirtualTime time;
    SimDisplay display_{time};
    SimKeyboard keyboard_{time};
    SimStreams streams_;
    SimClock clock_{time};
    SimPrinter printer_;
    SimSpeaker speaker_{time};
    SimToneTimer timer_{time};
    SimFiles files_;  // the real files on disk, with faults on demand
};

}  // namespace tallyvox::platform::sim
