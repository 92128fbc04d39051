#include "platform/win32/known_folders_win32.h"

#include <knownfolders.h>

#include <memory>

#include "platform/win32/wide.h"

namespace velmora::win32 {

namespace {

struct TaskMemoryFree {
    void operator()(wchar_t* memory) const noexcept { ::CoTaskMemFree(memory); }
};

}  // namespace

std::optional<Text> Win32KnownFolders::CookieFolder() {
    PWSTR path = nullptr;
    // No flags: the folder must exist (without KF_FLAG_DONT_VERIFY the call fails for one that
    // does not), and it is not created.
    const HRESULT result = query_(FOLDERID_Cookies, 0, nullptr, &path);
    const std::unique_ptr<wchar_t, TaskMemoryFree> owned(path);
    if (FAILED(result) || !path || !*path) return std::nullopt;
    return Utf8FromWide(path);
}

}  // namespace velmora::win32
