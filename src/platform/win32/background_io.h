#pragma once
// Reads and writes of files made on a thread of the process's own, so that a program that
// copies a file block by block works on one block while the system reads the next and takes
// the last: the processor's work on the content and the system's copying then overlap instead
// of adding up. The thread makes the reads and writes one after another, in the order given,
// as a plain copy would.
//
// One thread serves the whole process. It is started by the first FileQueue and kept until
// the process ends, idle in a condition variable in between: under Wine a thread takes about a
// millisecond to start, more than the overlap saves on a file of a few blocks. Until it runs,
// and on a machine with one processor, where nothing would overlap, every read and write is
// made at once by its caller.
#include <windows.h>

#include <atomic>
#include <cstddef>

namespace velmora::win32 {

// WriteFile of all `size` bytes: ERROR_SUCCESS, the system's code, or 101 ("Disk full") when
// the system took fewer bytes than given.
DWORD WriteWhole(HANDLE file, const char* data, std::size_t size);

// The reads or writes of one file handle, made in the order given, at the handle's file
// position. Used by one thread at a time, as that position is.
class FileQueue {
public:
    // The process has a thread for reads and one for writes, so that the system can take a
    // block while it reads the next.
    enum class Use { kReads, kWrites };

    FileQueue(HANDLE file, Use use);
    // Waits for what is still to be made: nothing is left to a handle that may close after.
    ~FileQueue();
    FileQueue(const FileQueue&) = delete;
    FileQueue& operator=(const FileQueue&) = delete;

    // Has the `size` bytes at `data` written after everything given before; they must stay as
    // they are until Wait covers them. Throws IoError with the code of an earlier write that
    // failed, queueing nothing, or of this one when it is written at once. Once a write has
    // failed, no later one is made.
    void Write(const char* data, std::size_t size);

    // Waits until at most the last `pending` writes or reads given are still to be made; throws
    // IoError with the code of the first write that failed.
    void Wait(std::size_t pending);

    // Waits for everything given; the code of the first write that failed, ERROR_SUCCESS for none.
    DWORD Finish();

    // Has up to `capacity` bytes read into `buffer` after everything given before, and returns
    // at once; FinishRead gives the result. False, with nothing given, when the reads are made
    // by their callers (the thread not running): the caller reads at once.
    bool StartRead(char* buffer, std::size_t capacity);

    // Waits for the read that StartRead gave, and returns the number of bytes read, 0 at the
    // end of the file. Throws IoError with the system's code when the read failed.
    std::size_t FinishRead();

private:
    friend class BackgroundIo;

    HANDLE file_;
    Use use_;
    std::size_t given_ = 0;             // reads and writes given, by the owner only
    std::atomic<std::size_t> made_{0};  // of them made (or skipped after a failed write)
    std::atomic<DWORD> error_{ERROR_SUCCESS};  // of the first write that failed
    DWORD read_ = 0;                    // bytes of the last read; set before made_ counts it
    DWORD readError_ = ERROR_SUCCESS;   // of the last read; likewise
};

}  // namespace velmora::win32
