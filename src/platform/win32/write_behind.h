#pragma once
// Writes to files on a thread of the process's own, so that a program making a file block by
// block goes on with the next block while the system takes the last one: the processor's work
// on the content and the system's copying of it then overlap instead of adding up. (Reads are
// left to their callers: read on another thread, a block reached the line model no sooner, and
// the copy from one processor's cache to the other's cost more than it saved.)
//
// One thread serves the whole process. It is started by the first WriteQueue and kept until
// the process ends, idle in a condition variable in between: under Wine a thread takes about a
// millisecond to start, more than the overlap saves on a file of a few blocks. A queue made
// wakes it, so that it runs by the time the first block comes. Until it runs, and on a machine
// with one processor, where nothing would overlap, writes are made at once by their caller.
#include <windows.h>

#include <atomic>
#include <cstddef>

namespace velmora::win32 {

// WriteFile of all `size` bytes: ERROR_SUCCESS, the system's code, or 101 ("Disk full") when
// the system took fewer bytes than given.
DWORD WriteWhole(HANDLE file, const char* data, std::size_t size);

// The writes to one file handle, made in the order given, at the handle's file position. Used
// by one thread at a time, as that position is.
class WriteQueue {
public:
    explicit WriteQueue(HANDLE file);
    // Waits for the writes still to be made: none is left to a handle that may close after.
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // Has the `size` bytes at `data` written after those given before; they must stay as they
    // are until Wait covers them. Throws IoError with the code of an earlier write that failed,
    // queueing nothing, or of this one when it is written at once. Once a write has failed, no
    // later one is made.
    void Write(const char* data, std::size_t size);

    // Waits until at most the last `pending` writes given are still to be made; throws IoError
    // with the code of the first write that failed.
    void Wait(std::size_t pending);

    // Waits for every write; the code of the first that failed, ERROR_SUCCESS for none.
    DWORD Finish();

    // Finish, then the file flushed to the disk (FlushFileBuffers) by the thread that made the
    // writes, when they went to the writing thread: the system then finds what it flushes in that
    // processor's cache, where the writes left it. The code of the first write that failed, or
    // of the flush.
    DWORD FinishFlushed();

private:
    friend class WritingThread;

    // Whether the writes go to the writing thread: begun with it, once it runs, until Finish.
    bool UsesThread();

    HANDLE file_;
    std::size_t given_ = 0;                    // writes given, by the owner only
    std::atomic<std::size_t> made_{0};         // of them made (or skipped after a failure)
    std::atomic<DWORD> error_{ERROR_SUCCESS};  // of the first that failed
    bool writing_ = false;                     // begun with the thread, when made or at a write, until Finish
};

}  // namespace velmora::win32
