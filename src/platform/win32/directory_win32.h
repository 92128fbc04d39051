#pragma once
// Folder listing and file removal on FindFirstFileW/FindNextFileW, SetFileAttributesW and
// DeleteFileW; names and paths cross through the UTF-8 conversion of wide.h.
#include <windows.h>

#include <memory>

#include "platform/directory.h"
#include "platform/win32/unique_handle.h"

namespace velmora::win32 {

class Win32DirectorySearch final : public DirectorySearch {
public:
    explicit Win32DirectorySearch(const Text& pattern);
    bool Next(Text& name) override;

private:
    UniqueFindHandle handle_;
    WIN32_FIND_DATAW found_{};
    bool pending_ = false;  // found_ holds an entry not yet handed out
};

class Win32Directory final : public Directory {
public:
    std::unique_ptr<DirectorySearch> Search(const Text& pattern) override;
    bool ClearAttributes(const Text& path) override;
    bool RemoveFile(const Text& path) override;
};

}  // namespace velmora::win32
