#pragma once
#include <cstdint>
#include <optional>

#include "platform/errors.h"

namespace velmora::testing {

// The code of the IoError that `action` raises; nullopt when it raises none.
template <typename Action>
std::optional<std::uint32_t> IoErrorCodeOf(Action&& action) {
    try {
        action();
    } catch (const IoError& error) {
        return error.Code();
    }
    return std::nullopt;
}

}  // namespace velmora::testing
