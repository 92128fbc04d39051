/*
 * Polls a condition against a deadline on the steady clock, which changes of the system time do
 * not move, and turns timeouts and Win32 failures into DriverError.
 */
#include "wait.h"

#include <windows.h>

#include <thread>

namespace velmora::e2e {

namespace {
constexpr Duration kPollInterval = 10ms;
}

bool BecomesTrue(const std::function<bool()>& condition, Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        // Checked after the condition, so even a timeout of 0 tests it once.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

void WaitUntil(const std::function<bool()>& condition, const std::string& what, Duration timeout) {
    if (!BecomesTrue(condition, timeout)) {
        throw DriverError("timed out after " + std::to_string(timeout.count()) + " ms waiting for " + what);
    }
}

void RaiseLastError(const std::string& call) {
    const DWORD code = GetLastError();
    throw DriverError(call + " failed, system error " + std::to_string(code));
}

}  // namespace velmora::e2e
