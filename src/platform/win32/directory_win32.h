#pragma once
// Folder listing and file removal on FindFirstFileW/FindNextFileW, SetFileAttributesW and
// DeleteFileW; names and paths cross through the Windows-1251 conversion of wide.h.
#include <windows.h>

#include <memory>

#include "platform/directory.h"

namespace velmora::win32 {

// Owns a directory search handle; empty means INVALID_HANDLE_VALUE, which FindFirstFileW gives
// on failure. Move-only, so the search is closed exactly once.
class UniqueFindHandle {
public:
    UniqueFindHandle() noexcept = default;
    explicit UniqueFindHandle(HANDLE handle) noexcept : handle_(handle) {}
    UniqueFindHandle(UniqueFindHandle&& other) noexcept : handle_(other.release()) {}
    UniqueFindHandle& operator=(UniqueFindHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFindHandle(const UniqueFindHandle&) = delete;
    UniqueFindHandle& operator=(const UniqueFindHandle&) = delete;
    ~UniqueFindHandle() { reset(); }

    HANDLE get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE) noexcept;
    HANDLE release() noexcept {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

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
