#include "platform/win32/known_folders_win32.h"

#include <knownfolders.h>

#include <memory>

#include "platform/win32/user_agent_win32.h"
#include "platform/win32/wide.h"

namespace velmora::win32 {

namespace {

template <class Function>
Function SystemExport(const wchar_t* library, const char* name) {
    const HMODULE module = LoadFromSystemFolder(library);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
}

// CoTaskMemFree of the system folder's ole32, which shell32 allocates the path with.
struct TaskMemoryFree {
    void operator()(wchar_t* memory) const noexcept {
        using Free = void(WINAPI*)(LPVOID);
        static const Free release = SystemExport<Free>(L"ole32.dll", "CoTaskMemFree");
        if (release && memory) release(memory);
    }
};

}  // namespace

HRESULT WINAPI Win32KnownFolders::SystemQuery(REFKNOWNFOLDERID folder, DWORD flags, HANDLE token, PWSTR* path) {
    *path = nullptr;
    static const Query query = SystemExport<Query>(L"shell32.dll", "SHGetKnownFolderPath");
    if (!query) {
        const DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
    }
    return query(folder, flags, token, path);
}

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
