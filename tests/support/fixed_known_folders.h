#pragma once
// KnownFolders that answers what a test sets: a folder's path, or no answer at all, as when the
// system's call fails.
#include <optional>

#include "platform/known_folders.h"

namespace velmora::testing {

class FixedKnownFolders : public KnownFolders {
public:
    std::optional<Text> cookies;  // nullopt: the system gives no answer
    int asked = 0;

    std::optional<Text> CookieFolder() override {
        ++asked;
        return cookies;
    }
};

}  // namespace velmora::testing
