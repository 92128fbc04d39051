#pragma once
// What the operations need of a folder: listing its entries and removing files from it. The
// Win32 implementation is platform/win32/directory_win32.h.
#include <memory>

#include "platform/text.h"

namespace velmora {

// One pass over the entries a search pattern matches. Releasing the search ends it.
class DirectorySearch {
public:
    virtual ~DirectorySearch() = default;

    // Sets `name` to the next entry's name (no folder part) and answers true; answers false, with
    // `name` unchanged, once the search yields no further entry, and after that on every call.
    // Every entry comes back, whatever its attributes: files, folders, and a folder's own "."
    // and ".." as the system reports them, in the system's order. A failure of any kind ends the
    // search; nothing throws.
    virtual bool Next(Text& name) = 0;
};

class Directory {
public:
    virtual ~Directory() = default;

    // Starts a search over `pattern`: a folder path, a backslash and a wildcard name ("C:\x\*").
    // A folder that does not exist or cannot be listed gives a search that yields nothing.
    virtual std::unique_ptr<DirectorySearch> Search(const Text& pattern) = 0;

    // Clears every attribute of the file or folder at `path` (read-only, hidden, system,
    // archive). True when that succeeded; never throws.
    virtual bool ClearAttributes(const Text& path) = 0;

    // Deletes the file at `path`. False, with the file left as it was, when it cannot be deleted:
    // it is a folder, missing, read-only, in use without delete sharing, or access is denied.
    // Never throws.
    virtual bool RemoveFile(const Text& path) = 0;
};

}  // namespace velmora
