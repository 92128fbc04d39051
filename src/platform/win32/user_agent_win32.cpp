#include "platform/win32/user_agent_win32.h"

#include <windows.h>
#include <urlmon.h>

#include <string>

#include "platform/errors.h"
#include "platform/win32/wide.h"

namespace velmora::win32 {

namespace {

using ObtainUserAgentStringFunction = HRESULT(WINAPI*)(DWORD, LPSTR, DWORD*);
using UrlMkSetSessionOptionFunction = HRESULT(WINAPI*)(DWORD, LPVOID, DWORD, DWORD);

// urlmon is loaded only when it is asked, from the system folder and with the DLLs it imports
// searched for there only (never beside the program, where anything may have been unpacked with
// it): loading it sets up the system's web stack, and under Wine that rewrites the user's shell
// folder values, the cookie folder's among them, at every start. A system that does not know
// the search flag (Windows 7 without KB2533623) refuses it as an invalid parameter: there it is
// loaded by its full name, and the program's start has taken the current folder out of the
// search.
HMODULE Urlmon() {
    static const HMODULE module = [] {
        if (const HMODULE loaded = LoadLibraryExW(L"urlmon.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return loaded;
        if (GetLastError() != ERROR_INVALID_PARAMETER) return HMODULE{};
        wchar_t folder[MAX_PATH] = {};
        const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return HMODULE{};
        return LoadLibraryW((std::wstring(folder, length) + L"\\urlmon.dll").c_str());
    }();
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
    if (bytes.empty()) return {};
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), units);
    return Utf8FromWide(wide);
}

}  // namespace velmora::win32
