#include "platform/posix/files/read_ahead_thread.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/posix/process/signal_free_thread.hpp"

namespace tallyvox::platform::posix {

ReadAheadThread::ReadAheadThread(int fd, std::span<ReadAheadBuffer> buffers)
    : fd_(fd), buffers_(buffers), filled_(std::make_unique<Filled[]>(buffers.size())) {}

ReadAheadThread::~ReadAheadThread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    buffersFree_.notify_one();
    if (thread_.joinable()) thread_.join();
}

std::size_t ReadAheadThread::freeBuffers() const { return buffers_.size() - ready_ - (holding_ ? 1 : 0); }

bool ReadAheadThread::startAfterFirstBuffer() {
    try {
        thread_ = startSignalFreeThread([this] { readPieces(); });
    } catch (const std::system_error&) {
        return false;
    }
    ::pthread_setname_np(thread_.native_handle(), "read ahead");  // as ps and a debugger show it
    return true;
}

namespace {

// How long a caller that finds no piece ready waits for one before it
// sleeps: about the time the system takes to copy a piece. A caller that
// keeps up with the thread would otherwise sleep and be woken for most
// pieces, and waking it costs the thread more than the wait costs the caller.
constexpr auto kWaitBeforeSleeping = std::chrono::microseconds(50);

void pauseAMoment() {
#if defined(__x86_64__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

ReadAheadThread::Piece ReadAheadThread::next() {
    std::unique_lock lock(mutex_);
    if (holding_) {
        holding_ = false;
        if (threadWaits_ && freeBuffers() >= refillBatch()) buffersFree_.notify_one();
    }
    if (ready_ == 0 && !finished_) {
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + kWaitBeforeSleeping;
        while (!pieceOrEnd_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
            for (int i = 0; i < 16; ++i) pauseAMoment();
        lock.lock();
    }
    while (ready_ == 0 && !finished_) {
        callerWaits_ = true;
        piecesReady_.wait(lock);
        callerWaits_ = false;
    }
    if (ready_ == 0) return {};  // taken to the end already
    --ready_;
    holding_ = true;
    if (ready_ == 0 && !finished_) pieceOrEnd_.store(false, std::memory_order_relaxed);
    lock.unlock();
    const std::size_t index = nextToTake_;
    nextToTake_ = (nextToTake_ + 1) % buffers_.size();
    return {buffers_[index].bytes.data(), filled_[index].size, filled_[index].error};
}

// The buffers go round in order: the one the caller reads out of, then those
// filled for it, then the free ones, the first of which is filled next. Each
// side sleeps only when it must and is woken only when the other has left it
// work: the thread, once all buffers are full, until several are free again,
// so that the two wake each other seldom and not once a piece.
void ReadAheadThread::readPieces() {
    for (std::size_t index = 1;; index = (index + 1) % buffers_.size()) {
        {
            std::unique_lock lock(mutex_);
            if (freeBuffers() == 0) {
                threadWaits_ = true;
                buffersFree_.wait(lock, [this] { return stopping_ || freeBuffers() >= refillBatch(); });
                threadWaits_ = false;
            }
            if (stopping_) return;
        }
        ssize_t got;
        do {
            got = ::read(fd_, buffers_[index].bytes.data(), kReadAheadBytes);
        } while (got < 0 && errno == EINTR);
        filled_[index] = got < 0 ? Filled{0, errno} : Filled{std::size_t(got), 0};
        {
            const std::lock_guard lock(mutex_);
            ++ready_;
            finished_ = got <= 0;
            pieceOrEnd_.store(true, std::memory_order_release);
            if (callerWaits_) piecesReady_.notify_one();
        }
        if (got <= 0) return;
    }
}

}  // namespace tallyvox::platform::posix
