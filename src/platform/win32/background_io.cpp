#include "platform/win32/background_io.h"

#include "platform/errors.h"

namespace velmora::win32 {

namespace {

constexpr DWORD kDiskFull = 101;

// How long a thread that waits for the other polls before it sleeps instead. A block is made or
// written in tens of microseconds, and waking a sleeping thread costs as much again (under Wine
// a round trip through the kernel's futex): for the length of a rewrite, the two threads
// mostly poll.
constexpr LONGLONG kPollMicroseconds = 200;

// True once `done()` is; false when it still is not after kPollMicroseconds.
template <typename Done>
bool PollUntil(Done done) {
    static const LONGLONG ticksPerSecond = [] {
        LARGE_INTEGER frequency;
        ::QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    const LONGLONG end = now.QuadPart + ticksPerSecond * kPollMicroseconds / 1'000'000;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (done()) return true;
            YieldProcessor();
        }
        ::QueryPerformanceCounter(&now);
        if (now.QuadPart > end) return done();
    }
}

}  // namespace

DWORD WriteWhole(HANDLE file, const char* data, std::size_t size) {
    DWORD written = 0;
    if (!::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr)) return ::GetLastError();
    return written == size ? ERROR_SUCCESS : kDiskFull;
}

// The process's thread for reads and writes, and the jobs given to it, in one ring for every
// queue, made in the order given.
class BackgroundIo {
public:
    // The thread for reads or the one for writes. Never destroyed: each waits in its own until
    // the process ends.
    static BackgroundIo& For(FileQueue::Use use) {
        static BackgroundIo* const reads = new BackgroundIo;
        static BackgroundIo* const writes = new BackgroundIo;
        return use == FileQueue::Use::kReads ? *reads : *writes;
    }

    void Start() { ::InitOnceExecuteOnce(&started_, StartThread, this, nullptr); }
    bool Running() const { return running_.load(std::memory_order_acquire); }

    // A write of `size` bytes from `data`, or with `read`, a read of up to `size` into it.
    void Push(FileQueue& queue, char* data, std::size_t size, bool read) {
        ::AcquireSRWLockExclusive(&lock_);
        while (pushed_.load(std::memory_order_relaxed) - taken_.load(std::memory_order_relaxed) == kJobs)
            ::SleepConditionVariableSRW(&done_, &lock_, INFINITE, 0);
        const unsigned at = pushed_.load(std::memory_order_relaxed);
        jobs_[at % kJobs] = {&queue, data, size, read};
        pushed_.store(at + 1, std::memory_order_release);
        const bool wake = idle_;
        ::ReleaseSRWLockExclusive(&lock_);
        if (wake) ::WakeConditionVariable(&work_);
    }

    // Until `queue` has `made` jobs finished.
    void WaitFor(const FileQueue& queue, std::size_t made) {
        if (PollUntil([&] { return queue.made_.load(std::memory_order_acquire) >= made; })) return;
        ::AcquireSRWLockExclusive(&lock_);
        while (queue.made_.load(std::memory_order_acquire) < made)
            ::SleepConditionVariableSRW(&done_, &lock_, INFINITE, 0);
        ::ReleaseSRWLockExclusive(&lock_);
    }

private:
    struct Job {
        FileQueue* queue;
        char* data;
        std::size_t size;
        bool read;
    };
    static constexpr unsigned kJobs = 16;

    static BOOL CALLBACK StartThread(PINIT_ONCE, void* self, void**) {
        SYSTEM_INFO system;
        ::GetSystemInfo(&system);
        if (system.dwNumberOfProcessors < 2) return TRUE;  // nothing would overlap
        // A thread that fails to start leaves every write to its caller.
        const HANDLE thread =
            ::CreateThread(nullptr, 64 * 1024, Run, self, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (thread) ::CloseHandle(thread);
        return TRUE;
    }

    static DWORD WINAPI Run(void* self) {
        static_cast<BackgroundIo*>(self)->Serve();
        return 0;
    }

    [[noreturn]] void Serve() {
        running_.store(true, std::memory_order_release);
        for (unsigned next = 0;; ++next) {
            if (!PollUntil([&] { return pushed_.load(std::memory_order_acquire) != next; })) {
                ::AcquireSRWLockExclusive(&lock_);
                idle_ = true;
                while (pushed_.load(std::memory_order_relaxed) == next)
                    ::SleepConditionVariableSRW(&work_, &lock_, INFINITE, 0);
                idle_ = false;
                ::ReleaseSRWLockExclusive(&lock_);
            }
            const Job job = jobs_[next % kJobs];
            FileQueue& queue = *job.queue;
            if (job.read) {
                DWORD read = 0;
                queue.readError_ = ::ReadFile(queue.file_, job.data, static_cast<DWORD>(job.size), &read, nullptr)
                                       ? ERROR_SUCCESS
                                       : ::GetLastError();
                queue.read_ = read;
            } else if (queue.error_.load() == ERROR_SUCCESS) {
                const DWORD error = WriteWhole(queue.file_, job.data, job.size);
                if (error != ERROR_SUCCESS) queue.error_.store(error);
            }
            ::AcquireSRWLockExclusive(&lock_);
            // The queue's owner may go on, and end it, from here: nothing of it is used after.
            queue.made_.fetch_add(1, std::memory_order_release);
            taken_.store(next + 1, std::memory_order_relaxed);
            ::ReleaseSRWLockExclusive(&lock_);
            ::WakeAllConditionVariable(&done_);
        }
    }

    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE work_ = CONDITION_VARIABLE_INIT;  // a job was pushed while the thread slept
    CONDITION_VARIABLE done_ = CONDITION_VARIABLE_INIT;  // a job was finished
    Job jobs_[kJobs] = {};
    std::atomic<unsigned> pushed_{0};  // jobs given; changed under lock_
    std::atomic<unsigned> taken_{0};   // jobs finished; changed under lock_
    bool idle_ = false;                // the thread sleeps on work_; under lock_
    std::atomic<bool> running_{false};
    INIT_ONCE started_ = INIT_ONCE_STATIC_INIT;
};

FileQueue::FileQueue(HANDLE file, Use use) : file_(file), use_(use) { BackgroundIo::For(use_).Start(); }

FileQueue::~FileQueue() { Finish(); }

void FileQueue::Write(const char* data, std::size_t size) {
    if (const DWORD error = error_.load()) throw IoError(error);
    BackgroundIo& io = BackgroundIo::For(use_);
    ++given_;
    // The thread only reads the bytes of a write.
    if (io.Running()) return io.Push(*this, const_cast<char*>(data), size, false);
    // Not yet started, or never to be: written at once, so that nothing is queued before a
    // write that was not.
    const DWORD error = WriteWhole(file_, data, size);
    if (error != ERROR_SUCCESS) error_.store(error);
    made_.fetch_add(1, std::memory_order_release);
    if (error != ERROR_SUCCESS) throw IoError(error);
}

bool FileQueue::StartRead(char* buffer, std::size_t capacity) {
    BackgroundIo& io = BackgroundIo::For(use_);
    if (!io.Running()) return false;
    ++given_;
    io.Push(*this, buffer, capacity, true);
    return true;
}

std::size_t FileQueue::FinishRead() {
    BackgroundIo::For(use_).WaitFor(*this, given_);
    if (readError_ != ERROR_SUCCESS) throw IoError(readError_);
    return read_;
}

void FileQueue::Wait(std::size_t pending) {
    if (given_ > pending) BackgroundIo::For(use_).WaitFor(*this, given_ - pending);
    if (const DWORD error = error_.load()) throw IoError(error);
}

DWORD FileQueue::Finish() {
    BackgroundIo::For(use_).WaitFor(*this, given_);
    return error_.load();
}

}  // namespace velmora::win32
