// Reads a regular file front to back on a thread of its own, a few pieces
// ahead of the caller, so that the system's copying of the bytes overlaps the
// caller's work on the ones before.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "platform/posix/files/read_ahead_buffer.hpp"

namespace tallyvox::platform::posix {

class ReadAheadThread {
public:
    // One piece of the file as the system's read gave it: its bytes, none at
    // the end of the file, or the errno of a read that failed.
    struct Piece {
        const std::uint8_t* bytes = nullptr;
        std::size_t size = 0;
        int error = 0;
        bool endsTheReading() const { return error != 0 || size == 0; }
    };

    // Pre: fd stays open until this is destroyed; at least two buffers, kept
    // until then too. Nothing is read before startAfterFirstBuffer().
    ReadAheadThread(int fd, std::span<ReadAheadBuffer> buffers);
    // Stops the thread and waits for it: at once when it waits for a free
    // buffer, after the read under way when it is in one.
    ~ReadAheadThread();
    ReadAheadThread(const ReadAheadThread&) = delete;
    ReadAheadThread& operator=(const ReadAheadThread&) = delete;

    // Starts the thread, every signal blocked on it, to read what follows the
    // piece the caller read into the first buffer itself and takes its blocks
    // out of: the thread fills the other buffers, and the first once it is
    // given back. False: the system had no thread to give, and nothing was read.
    bool startAfterFirstBuffer();
    // The piece after the one last taken, waited for; the buffer of the one
    // last taken goes back to the thread. After the end or a failure the thread
    // reads no more, and a further call gives the end.
    // Pre: startAfterFirstBuffer() returned true.
    Piece next();

private:
    void readPieces();
    std::size_t freeBuffers() const;  // Pre: mutex_ held
    // How many buffers are let free before a thread that found them all full goes on.
    std::size_t refillBatch() const { return buffers_.size() / 2; }

    int fd_;
    std::span<ReadAheadBuffer> buffers_;
    struct Filled {
        std::size_t size = 0;
        int error = 0;
    };
    // Written by the thread before the piece is counted as ready, read by the
    // caller after it saw it ready: the mutex orders the two.
    std::unique_ptr<Filled[]> filled_;
    std::size_t nextToTake_ = 1;  // the caller's alone

    std::mutex mutex_;
    std::condition_variable piecesReady_;  // the caller waits on it
    std::condition_variable buffersFree_;  // the thread waits on it
    std::size_t ready_ = 0;      // pieces filled and not yet taken
    bool holding_ = true;        // the caller still reads out of the piece last taken
    bool finished_ = false;      // the end or a failure was read: nothing more comes
    bool stopping_ = false;
    bool callerWaits_ = false;
    // Set with ready_ or finished_, cleared when the caller took the last
    // piece: read without the mutex by a caller that waits a moment for the
    // next piece before it sleeps.
    std::atomic<bool> pieceOrEnd_ = false;
    bool threadWaits_ = false;
    std::thread thread_;
};

}  // namespace tallyvox::platform::posix
