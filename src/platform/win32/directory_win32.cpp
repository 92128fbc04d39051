#include "platform/win32/directory_win32.h"

#include <cwchar>

#include "platform/win32/wide.h"

namespace velmora::win32 {

Win32DirectorySearch::Win32DirectorySearch(const Text& pattern) {
    handle_.reset(FindFirstFileW(WideFromUtf8(pattern).c_str(), &found_));
    pending_ = static_cast<bool>(handle_);
}

bool Win32DirectorySearch::Next(Text& name) {
    if (!pending_) {
        // The first failure ends the search, whatever its cause; the handle goes at once.
        if (!handle_ || !FindNextFileW(handle_.get(), &found_)) {
            handle_.reset();
            return false;
        }
    }
    pending_ = false;
    name = Utf8FromWide(std::wstring_view(found_.cFileName, wcsnlen(found_.cFileName, MAX_PATH)));
    return true;
}

std::unique_ptr<DirectorySearch> Win32Directory::Search(const Text& pattern) {
    return std::make_unique<Win32DirectorySearch>(pattern);
}

bool Win32Directory::ClearAttributes(const Text& path) {
    return SetFileAttributesW(WideFromUtf8(path).c_str(), 0) != FALSE;
}

bool Win32Directory::RemoveFile(const Text& path) { return DeleteFileW(WideFromUtf8(path).c_str()) != FALSE; }

}  // namespace velmora::win32
