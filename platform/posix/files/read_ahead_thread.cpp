#include "platform/posix/files/read_ahead_thread.hpp"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/posix/process/monotonic_clock.hpp"
#include "platform/posix/process/signal_free_thread.hpp"

namespace tallyvox::platform::posix {
namespace {

// How long a caller that finds no piece ready waits for one before it
// sleeps: about the time the system takes to copy a piece. A caller that
// keeps up with the threads would otherwise sleep and be woken for most
// pieces, and waking it costs the threads more than the wait costs the caller.
constexpr std::int64_t kWaitBeforeSleepingNs = 50'000;

// How many buffers are let free before the threads that found none are woken.
constexpr std::size_t kFreeBeforeWaking = 3;

void pauseAMoment() {
#if defined(__x86_64__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

ReadAheadThread::ReadAheadThread(int fd, std::span<ReadAheadBuffer> buffers)
    : fd_(fd), buffers_(buffers), filled_(std::make_unique<Filled[]>(buffers.size())) {}

ReadAheadThread::~ReadAheadThread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    buffersFree_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

bool ReadAheadThread::mayRead(std::size_t piece) const {
    return piece <= lastPiece_ && piece + (holding_ ? 1 : 0) < nextToTake_ + buffers_.size();
}

std::size_t ReadAheadThread::piecesToStart() const {
    const std::size_t upTo = nextToTake_ + buffers_.size() - (holding_ ? 1 : 0);  // the first whose buffer is not free
    return upTo > nextToRead_ ? upTo - nextToRead_ : 0;
}

bool ReadAheadThread::startAfterFirstBuffer() {
    start_ = ::lseek(fd_, 0, SEEK_CUR);
    if (start_ < 0) return false;
    for (std::thread& thread : threads_) {
        try {
            thread = startSignalFreeThread([this] { readPieces(); });
        } catch (const std::system_error&) {
            if (&thread == &threads_.front()) return false;
            break;  // one thread reads them all
        }
        ::pthread_setname_np(thread.native_handle(), "read ahead");  // as ps and a debugger show it
    }
    return true;
}

ReadAheadThread::Piece ReadAheadThread::next() {
    std::unique_lock lock(mutex_);
    if (holding_) {
        holding_ = false;
        // Sleeping threads are woken once several buffers are free, not for each.
        if (threadsWaiting_ > 0 && piecesToStart() >= kFreeBeforeWaking) buffersFree_.notify_all();
    }
    const std::size_t piece = nextToTake_;
    const Filled& filled = filled_[piece % buffers_.size()];
    const auto ready = [&] { return filled.piece == piece || piece > lastPiece_; };
    if (!ready()) {
        pieceReady_.store(false, std::memory_order_relaxed);
        lock.unlock();
        const std::int64_t untilNs = monotonicNowNs() + kWaitBeforeSleepingNs;
        while (!pieceReady_.load(std::memory_order_acquire) && monotonicNowNs() < untilNs)
            for (int i = 0; i < 16; ++i) pauseAMoment();
        lock.lock();
    }
    while (!ready()) {
        callerWaits_ = true;
        piecesReady_.wait(lock);
        callerWaits_ = false;
    }
    if (piece > lastPiece_) {  // taken to the end already: after the bytes of the short piece
        const Filled& last = filled_[lastPiece_ % buffers_.size()];
        goOnFrom_ = offsetOf(lastPiece_) + off_t(last.size);
        return {};
    }
    ++nextToTake_;
    holding_ = true;
    const Filled taken = filled;
    lock.unlock();
    if (taken.error != 0 || taken.size == 0) goOnFrom_ = offsetOf(piece);
    return {buffers_[piece % buffers_.size()].bytes.data(), taken.size, taken.error};
}

// The buffers go round in order: the one the caller reads out of, then those
// filled for it or being filled, then the free ones. Each thread starts on
// the next piece whose buffer is free, reads it at its own offset, and sleeps
// only when there is none; the caller wakes the threads when each can start
// on one, so that the two sides wake each other seldom and not once a piece.
// A piece that comes short (the end, or a failure) is the last: the threads
// read none after it, and what they read after it is never handed out.
void ReadAheadThread::readPieces() {
    for (;;) {
        std::size_t piece;
        {
            std::unique_lock lock(mutex_);
            while (!stopping_ && !mayRead(nextToRead_)) {
                ++threadsWaiting_;
                buffersFree_.wait(lock);
                --threadsWaiting_;
            }
            if (stopping_) return;
            piece = nextToRead_++;
        }
        const std::size_t index = piece % buffers_.size();
        ssize_t got;
        do {
            got = ::pread(fd_, buffers_[index].bytes.data(), kReadAheadBytes, offsetOf(piece));
        } while (got < 0 && errno == EINTR);
        const bool last = got < 0 || std::size_t(got) < kReadAheadBytes;
        {
            const std::lock_guard lock(mutex_);
            if (piece <= lastPiece_) {
                filled_[index] = got < 0 ? Filled{piece, 0, errno} : Filled{piece, std::size_t(got), 0};
                if (last) lastPiece_ = piece;
            }
            pieceReady_.store(true, std::memory_order_release);
            if (callerWaits_) piecesReady_.notify_one();
        }
        if (last) return;
    }
}

}  // namespace tallyvox::platform::posix
