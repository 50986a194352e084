/*
 * Runs the simulated devices on one virtual clock that moves only when the program sleeps, waits
 * for a scripted key or waits on the tone timer. Moving the clock fires the timer ticks that fall
 * due on the way, so tones and key arrivals keep their order in time. Keys wait in a script until
 * their time comes and then pass to the buffer the program reads. A wait that nothing can end
 * throws SimStuck.
 */
#include "platform/sim/sim_platform.hpp"

#include <cmath>

#include "platform/pc_scan_codes.hpp"

namespace tallyvox::platform::sim {

// ------------------------------------------------------------ virtual time

std::int64_t VirtualTime::nextTickNs() const {
    // Counted from the start rather than added to the last tick, so rounding to whole nanoseconds
    // does not build up: the third tick falls at about 5.149 ms, three periods after the start.
    return timerStartNs_ + std::llround(double(ticksSinceStart_ + 1) * kTonePeriodNs);
}

void VirtualTime::startTimer(TimerClient& client) {
    // A start while the timer runs changes nothing: the first client and its tick times stay.
    if (client_ != nullptr) return;
    client_ = &client;
    timerStartNs_ = nowNs_;
    ticksSinceStart_ = 0;
}

void VirtualTime::tick() {
    // Time moves before the client is called, so whatever the client records carries the time of
    // the tick.
    nowNs_ = nextTickNs();
    ++ticksSinceStart_;
    TimerClient* client = client_;
    // The client may stop the timer or start another client during its own tick. Its false answer
    // therefore ends the timer only if it is still the one installed.
    if (!client->onTimerTick() && client_ == client) client_ = nullptr;
}

void VirtualTime::advanceTo(std::int64_t tNs) {
    while (client_ != nullptr && nextTickNs() <= tNs) tick();
    // Time never runs backwards: a deadline already past leaves the clock where it is.
    if (tNs > nowNs_) nowNs_ = tNs;
}

bool VirtualTime::advanceOneTick() {
    if (client_ == nullptr) return false;
    tick();
    return true;
}

void SimToneTimer::waitUntil(const std::function<bool()>& ready) {
    // The condition is tested before each tick, so a wait already satisfied takes no virtual time.
    while (!ready())
        if (!time_.advanceOneTick()) throw SimStuck("waiting on the tone engine with the tone timer stopped");
}

void SimClock::sleepUntilNs(std::int64_t deadlineNs) { time_.advanceTo(deadlineNs); }

// ------------------------------------------------------------------ display

const Frame& SimDisplay::lastFrame() const {
    if (frames.empty()) throw SimStuck("no frame was presented");
    return frames.back();
}

// ----------------------------------------------------------------- keyboard

void SimKeyboard::press(PcKey key, std::int64_t atNs) {
    const std::int64_t at = atNs < 0 ? time_.nowNs() : atNs;
    // Searching from the back keeps the script sorted by time, with keys of equal time in the
    // order pressed. With keys at 10 and 30, another at 10 goes between them.
    auto place = pending_.end();
    while (place != pending_.begin() && std::prev(place)->atNs > at) --place;
    pending_.insert(place, Pending{at, key});
}

void SimKeyboard::type(std::string_view text, std::int64_t atNs) {
    for (const char character : text) press(PcKey{std::uint8_t(character), 0, false}, atNs);
}

void SimKeyboard::gatherArrived() {
    // The script is sorted, so the first key still in the future ends the search.
    while (!pending_.empty() && pending_.front().atNs <= time_.nowNs()) {
        buffer_.push_back(pending_.front().key);
        pending_.pop_front();
    }
}

std::optional<PcKey> SimKeyboard::takeKey() {
    ++takeCount;
    gatherArrived();
    if (buffer_.empty()) {
        ++emptyTakeCount;
        lost();  // a lost keyboard's keys not yet pressed never come
        // A loop that polls for a key that never comes (the pause with no key
        // left in the script) would run for ever on virtual time.
        if (pending_.empty() && ++emptyPollsWithNothingLeft_ > kEmptyPollsBeforeStuck)
            throw SimStuck("the program polls for a key and the script has none left");
        return std::nullopt;
    }
    emptyPollsWithNothingLeft_ = 0;
    const PcKey key = buffer_.front();
    buffer_.pop_front();
    return key;
}

bool SimKeyboard::lost() {
    // A negative time means no hang-up was set.
    if (lostAtNs_ < 0 || time_.nowNs() < lostAtNs_) return false;
    pending_.clear();
    return true;
}

PcKey SimKeyboard::waitKey() {
    ++waitCount;
    gatherArrived();
    // Keys that arrived before the hang-up are still handed out; Ctrl-C comes only once the buffer
    // is empty.
    if (buffer_.empty() && lost()) return PcKey{3, pc_scan::kC, false};  // Ctrl-C, as a lost terminal gives
    if (buffer_.empty()) {
        if (pending_.empty()) throw SimStuck("the program waits for a key and the script has none left");
        // Jumps straight to the next key's arrival, making the timer ticks due before it.
        time_.advanceTo(pending_.front().atNs);
        gatherArrived();
    }
    const PcKey key = buffer_.front();
    buffer_.pop_front();
    return key;
}

bool SimKeyboard::keyWaiting() {
    gatherArrived();
    return !buffer_.empty();
}

void SimKeyboard::flush() {
    // Gathering first drops the keys that have arrived by now, while those scripted for later
    // stay.
    gatherArrived();
    buffer_.clear();
    flushTimesNs.push_back(time_.nowNs());
}

// ------------------------------------------------------------------ streams

void SimStreams::redirectInput(std::string_view bytes) {
    inputIsConsole_ = false;
    input_.assign(bytes.begin(), bytes.end());
}

InputByte SimStreams::readInputByte(bool) {
    if (input_.empty()) return {InputStatus::End, 0};
    const std::uint8_t byte = input_.front();
    input_.pop_front();
    return {InputStatus::Byte, byte};
}

// ------------------------------------------------------------------ printer

PrinterStatus SimPrinter::open(std::string_view title) {
    ++opens;
    jobTitle = title;
    return openStatus;
}

PrinterStatus SimPrinter::writeByte(std::uint8_t byte) {
    // The size is the number of the next byte. A refused byte is not added, so with failAtByte at
    // 3 three bytes print and each later write fails as well.
    if (printed.size() == failAtByte) return writeFault;
    printed += char(byte);
    return PrinterStatus::Ok;
}

// ------------------------------------------------------------------ speaker

long ToneRecord::lengthPeriods() const { return std::lround(double(endNs - startNs) / kTonePeriodNs); }

void SimSpeaker::sound(std::uint16_t divisor) {
    // Ends the running tone first, so a change of divisor leaves two records that meet at the same
    // instant.
    silence();
    current_ = ToneRecord{divisor, time_.nowNs(), time_.nowNs()};
    sounding_ = true;
}

void SimSpeaker::silence() {
    if (!sounding_) return;
    current_.endNs = time_.nowNs();
    done_.push_back(current_);
    sounding_ = false;
}

std::vector<ToneRecord> SimSpeaker::tones() const {
    std::vector<ToneRecord> all = done_;
    if (sounding_) {
        // Closes a copy, so looking at the tones does not end the one still sounding.
        ToneRecord open = current_;
        open.endNs = time_.nowNs();
        all.push_back(open);
    }
    return all;
}

SimPlatform::SimPlatform() = default;

}  // namespace tallyvox::platform::sim
