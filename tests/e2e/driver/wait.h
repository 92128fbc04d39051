#pragma once
// Every wait of the driver ends: a condition that does not come true in time raises DriverError
// with what was awaited, so a scenario fails with a message instead of hanging.
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

namespace velmora::e2e {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// How long a scenario waits by default for the program to react to one action. Only a program
// that never reacts waits it out, so it is generous: a busy machine may take seconds.
inline constexpr Duration kReactionTimeout = 30000ms;

class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Polls `condition` until it holds; raises DriverError("timed out after N ms waiting for <what>").
void WaitUntil(const std::function<bool()>& condition, const std::string& what, Duration timeout = kReactionTimeout);

// True if `condition` holds at some poll within `timeout`; false otherwise (no error).
bool BecomesTrue(const std::function<bool()>& condition, Duration timeout);

// Raises DriverError naming the Win32 call and the system's error code.
[[noreturn]] void RaiseLastError(const std::string& call);

}  // namespace velmora::e2e
