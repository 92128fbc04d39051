#pragma once
// Where the system keeps a per-user folder, as the system itself answers. The Win32
// implementation is platform/win32/known_folders_win32.h.
#include <optional>

#include "platform/text.h"

namespace velmora {

class KnownFolders {
public:
    virtual ~KnownFolders() = default;

    // The current user's Internet Explorer cookie folder as the shell names it, or nullopt when
    // the system gives no answer (the call fails, or the folder it would name does not exist).
    // Never throws.
    virtual std::optional<Text> CookieFolder() = 0;
};

}  // namespace velmora
