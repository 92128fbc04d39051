#include "platform/win32/user_agent_win32.h"

#include <windows.h>
#include <urlmon.h>

#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/win32/wide.h"

namespace velmora::win32 {

namespace {

using ObtainUserAgentStringFunction = HRESULT(WINAPI*)(DWORD, LPSTR, DWORD*);
using UrlMkSetSessionOptionFunction = HRESULT(WINAPI*)(DWORD, LPVOID, DWORD, DWORD);

LibraryLoader libraryLoader = &LoadLibraryExW;

// urlmon is loaded only when it is asked, from the system folder with the DLLs it imports (never
// from beside the program, where anything may have been unpacked with it): loading it sets up
// the system's web stack, and under Wine that rewrites the user's shell folder values, the
// cookie folder's among them, at every start.
HMODULE Urlmon() {
    static const HMODULE module = LoadFromSystemFolder(L"urlmon.dll");
    return module;
}

template <class Function>
Function Export(const char* name) {
    const HMODULE module = Urlmon();
    if (!module) throw IoError(GetLastError());
    const FARPROC address = GetProcAddress(module, name);
    if (!address) throw IoError(GetLastError());
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

}  // namespace

HMODULE LoadFromSystemFolder(const wchar_t* name) {
    if (const HMODULE loaded = libraryLoader(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return loaded;
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    return libraryLoader(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

LibraryLoader ReplaceLibraryLoader(LibraryLoader loader) { return std::exchange(libraryLoader, loader); }

Text SystemUserAgent() {
    const auto setSessionOption = Export<UrlMkSetSessionOptionFunction>("UrlMkSetSessionOption");
    const auto obtainUserAgent = Export<ObtainUserAgentStringFunction>("ObtainUserAgentString");
    // Without the refresh urlmon answers what it built the first time in this process.
    setSessionOption(URLMON_OPTION_USERAGENT_REFRESH, nullptr, 0, 0);
    std::string bytes(256, '\0');
    for (;;) {
        auto size = static_cast<DWORD>(bytes.size());
        const HRESULT result = obtainUserAgent(0, bytes.data(), &size);
        if (result == E_OUTOFMEMORY && size > bytes.size()) {
            bytes.assign(size, '\0');  // the size it needs, its NUL included
            continue;
        }
        if (FAILED(result)) throw IoError(static_cast<std::uint32_t>(result));
        break;
    }
    bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
    // urlmon answers in the ANSI code page.
    return Utf8FromAnsi(bytes);
}

}  // namespace velmora::win32
