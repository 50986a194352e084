// Reads a regular file front to back on threads of its own, a few pieces
// ahead of the caller, so that the system's copying of the bytes overlaps the
// caller's work on the ones before. Two threads copy two pieces at once: one
// copies more slowly than the caller takes the pieces, since the caller's
// core has just read the buffers it copies into.
#pragma once

#include <sys/types.h>

#include <array>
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

    // Pre: fd stays open until this is destroyed; at least kReaders + 2
    // buffers, kept until then too. Nothing is read before startAfterFirstBuffer().
    ReadAheadThread(int fd, std::span<ReadAheadBuffer> buffers);
    // Stops the threads and waits for them: at once when they wait for a free
    // buffer, after the read under way when they are in one.
    ~ReadAheadThread();
    ReadAheadThread(const ReadAheadThread&) = delete;
    ReadAheadThread& operator=(const ReadAheadThread&) = delete;

    // Starts the threads, every signal blocked on them, to read what follows
    // the piece the caller read into the first buffer itself and takes its
    // blocks out of, from the descriptor's offset on: the threads fill the
    // other buffers, and the first once it is given back. False: the system
    // had no thread to give, and nothing was read.
    bool startAfterFirstBuffer();
    // The piece after the one last taken, waited for; the buffer of the one
    // last taken goes back to the threads. A piece that came short is the last
    // they read: after it, and after the end or a failure, a further call gives
    // the end.
    // Pre: startAfterFirstBuffer() returned true.
    Piece next();
    // Once next() gave the end or a failure: the offset of the file where the
    // reading goes on (the threads read at offsets of their own and leave the
    // descriptor's where they found it): after the last byte taken, or where
    // the read failed, so that reading there again fails again.
    off_t offsetToGoOnFrom() const { return goOnFrom_; }

    static constexpr std::size_t kReaders = 2;

private:
    void readPieces();
    // Whether a thread may read piece `piece` now: its buffer is free, and no
    // piece before it came short. Pre: mutex_ held.
    bool mayRead(std::size_t piece) const;
    // How many pieces the threads may start on now. Pre: mutex_ held.
    std::size_t piecesToStart() const;
    off_t offsetOf(std::size_t piece) const { return start_ + off_t((piece - 1) * kReadAheadBytes); }

    int fd_;
    std::span<ReadAheadBuffer> buffers_;
    off_t start_ = 0;  // where piece 1 begins; piece 0 is the caller's own, in the first buffer
    // Piece n lies in buffer n % size. Written by a thread before the piece is
    // counted as ready, read by the caller after it saw it ready: the mutex
    // orders the two.
    struct Filled {
        std::size_t piece = 0;  // the piece the buffer holds; 0: none yet
        std::size_t size = 0;
        int error = 0;
    };
    std::unique_ptr<Filled[]> filled_;
    off_t goOnFrom_ = 0;  // the caller's alone

    std::mutex mutex_;
    std::condition_variable piecesReady_;  // the caller waits on it
    std::condition_variable buffersFree_;  // the threads wait on it
    std::size_t nextToTake_ = 1;           // the piece the caller takes next
    std::size_t nextToRead_ = 1;           // the piece a thread starts on next
    std::size_t lastPiece_ = SIZE_MAX;     // the first piece that came short, empty or failed
    bool holding_ = true;                  // the caller still reads out of the piece last taken
    bool stopping_ = false;
    bool callerWaits_ = false;
    std::size_t threadsWaiting_ = 0;
    // Set when a piece is ready, cleared when the caller found none: read
    // without the mutex by a caller that waits a moment for the next piece
    // before it sleeps.
    std::atomic<bool> pieceReady_ = false;
    std::array<std::thread, kReaders> threads_;
};

}  // namespace tallyvox::platform::posix
