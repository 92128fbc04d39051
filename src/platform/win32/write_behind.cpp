#include "platform/win32/write_behind.h"

#include "platform/errors.h"

namespace velmora::win32 {

namespace {

constexpr DWORD kDiskFull = 101;

DWORD Flush(HANDLE file) { return ::FlushFileBuffers(file) ? ERROR_SUCCESS : ::GetLastError(); }

// How long a thread that waits for the other polls before it sleeps instead. A block is made or
// written in tens of microseconds, and waking a sleeping thread costs as much again (under Wine
// a round trip through the kernel's futex): for the length of a rewrite, the two threads
// mostly poll.
constexpr LONGLONG kPollMicroseconds = 200;

// How long the writing thread, woken as a file to be written is opened, polls for its first
// block: the opening of what the block is made from and its first reads come in between. A
// thread woken only by the first block takes a tenth of a millisecond to run (on a virtual
// machine, more), which on a file of a few blocks is all that the overlap saves.
constexpr LONGLONG kFirstBlockPollMicroseconds = 2000;

// True once `done()` is; false when it still is not after `microseconds`.
template <typename Done>
bool PollUntil(Done done, LONGLONG microseconds = kPollMicroseconds) {
    static const LONGLONG ticksPerSecond = [] {
        LARGE_INTEGER frequency;
        ::QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    const LONGLONG end = now.QuadPart + ticksPerSecond * microseconds / 1'000'000;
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

// The process's writing thread and the writes given to it, in one ring for every queue, made in
// the order given.
class WritingThread {
public:
    static WritingThread& Instance() {
        // Never destroyed: the thread waits in it until the process ends.
        static WritingThread* const thread = new WritingThread;
        return *thread;
    }

    void Start() { ::InitOnceExecuteOnce(&started_, StartThread, this, nullptr); }

    // A queue begins or ends its writes. The first queue to begin wakes the thread, so that it
    // is running by the time the first block comes.
    void Begin() {
        if (writers_.fetch_add(1, std::memory_order_release) != 0) return;
        ::AcquireSRWLockExclusive(&lock_);
        called_ = true;  // also when the thread is only about to sleep
        const bool wake = idle_;
        ::ReleaseSRWLockExclusive(&lock_);
        if (wake) ::WakeConditionVariable(&work_);
    }
    void End() { writers_.fetch_sub(1, std::memory_order_release); }
    bool Running() const { return running_.load(std::memory_order_acquire); }

    // A write of `size` bytes at `data`; with no `data`, a flush of the queue's file.
    void Push(WriteQueue& queue, const char* data, std::size_t size) {
        ::AcquireSRWLockExclusive(&lock_);
        while (pushed_.load(std::memory_order_relaxed) - taken_ == kJobs)
            ::SleepConditionVariableSRW(&done_, &lock_, INFINITE, 0);
        const unsigned at = pushed_.load(std::memory_order_relaxed);
        jobs_[at % kJobs] = {&queue, data, size};
        pushed_.store(at + 1, std::memory_order_release);
        const bool wake = idle_;
        ::ReleaseSRWLockExclusive(&lock_);
        if (wake) ::WakeConditionVariable(&work_);
    }

    // Until `queue` has `made` writes made.
    void WaitFor(const WriteQueue& queue, std::size_t made) {
        if (PollUntil([&] { return queue.made_.load(std::memory_order_acquire) >= made; })) return;
        ::AcquireSRWLockExclusive(&lock_);
        while (queue.made_.load(std::memory_order_acquire) < made)
            ::SleepConditionVariableSRW(&done_, &lock_, INFINITE, 0);
        ::ReleaseSRWLockExclusive(&lock_);
    }

private:
    struct Job {
        WriteQueue* queue;
        const char* data;  // none: a flush
        std::size_t size;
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
        static_cast<WritingThread*>(self)->Serve();
        return 0;
    }

    [[noreturn]] void Serve() {
        running_.store(true, std::memory_order_release);
        for (unsigned next = 0;; ++next) {
            // Polls only while some file is being written; once the last writer has finished,
            // the thread sleeps at once, and takes no processor from what follows (the flush).
            const auto ready = [&] { return pushed_.load(std::memory_order_acquire) != next; };
            const auto readyOrUnused = [&] { return ready() || writers_.load(std::memory_order_acquire) == 0; };
            while (!PollUntil(readyOrUnused) || !ready()) {
                ::AcquireSRWLockExclusive(&lock_);
                idle_ = true;
                while (pushed_.load(std::memory_order_relaxed) == next && !called_)
                    ::SleepConditionVariableSRW(&work_, &lock_, INFINITE, 0);
                idle_ = called_ = false;
                ::ReleaseSRWLockExclusive(&lock_);
                // Woken by a queue that begins: its first block is on its way.
                if (PollUntil(readyOrUnused, kFirstBlockPollMicroseconds) && ready()) break;
            }
            const Job job = jobs_[next % kJobs];
            WriteQueue& queue = *job.queue;
            if (queue.error_.load() == ERROR_SUCCESS) {
                const DWORD error = job.data ? WriteWhole(queue.file_, job.data, job.size) : Flush(queue.file_);
                if (error != ERROR_SUCCESS) queue.error_.store(error);
            }
            ::AcquireSRWLockExclusive(&lock_);
            // The queue's owner may go on, and end it, from here: nothing of it is used after.
            queue.made_.fetch_add(1, std::memory_order_release);
            taken_ = next + 1;
            ::ReleaseSRWLockExclusive(&lock_);
            ::WakeAllConditionVariable(&done_);
        }
    }

    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE work_ = CONDITION_VARIABLE_INIT;  // a job was pushed while the thread slept
    CONDITION_VARIABLE done_ = CONDITION_VARIABLE_INIT;  // a job was finished
    Job jobs_[kJobs] = {};
    std::atomic<unsigned> pushed_{0};  // jobs given; changed under lock_
    unsigned taken_ = 0;               // jobs finished; under lock_
    bool idle_ = false;                // the thread sleeps on work_; under lock_
    bool called_ = false;              // a queue began since the thread last slept; under lock_
    std::atomic<bool> running_{false};
    std::atomic<int> writers_{0};  // queues given writes and not yet finished
    INIT_ONCE started_ = INIT_ONCE_STATIC_INIT;
};

WriteQueue::WriteQueue(HANDLE file) : file_(file) {
    WritingThread::Instance().Start();
    UsesThread();
}

bool WriteQueue::UsesThread() {
    WritingThread& thread = WritingThread::Instance();
    if (!writing_ && thread.Running()) {
        thread.Begin();
        writing_ = true;
    }
    return writing_;
}

WriteQueue::~WriteQueue() { Finish(); }

void WriteQueue::Write(const char* data, std::size_t size) {
    if (const DWORD error = error_.load()) throw IoError(error);
    ++given_;
    if (UsesThread()) return WritingThread::Instance().Push(*this, data, size);
    // Not yet started, or never to be: written at once, so that nothing is queued before a
    // write that was not.
    const DWORD error = WriteWhole(file_, data, size);
    if (error != ERROR_SUCCESS) error_.store(error);
    made_.fetch_add(1, std::memory_order_release);
    if (error != ERROR_SUCCESS) throw IoError(error);
}

void WriteQueue::Wait(std::size_t pending) {
    if (given_ > pending) WritingThread::Instance().WaitFor(*this, given_ - pending);
    if (const DWORD error = error_.load()) throw IoError(error);
}

DWORD WriteQueue::FinishFlushed() {
    const bool behind = writing_ && error_.load() == ERROR_SUCCESS;
    if (behind) {
        ++given_;
        WritingThread::Instance().Push(*this, nullptr, 0);
    }
    const DWORD error = Finish();
    return behind || error != ERROR_SUCCESS ? error : Flush(file_);
}

DWORD WriteQueue::Finish() {
    WritingThread& thread = WritingThread::Instance();
    thread.WaitFor(*this, given_);
    if (writing_) thread.End();
    writing_ = false;
    return error_.load();
}

}  // namespace velmora::win32
