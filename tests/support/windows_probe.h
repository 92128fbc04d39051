#pragma once
// What the Windows programs that examine velmora.exe from outside (tests, benchmarks) all need:
// whether they run under Wine, where they themselves lie, a process's shown window, and a file's
// version strings, the way the shell reads them. Header-only, so that any test or benchmark program can take it without a
// library of its own.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace velmora::probe {

// Whether the program runs under Wine, whose kernel32 has exports that Windows' has not.
inline bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name") != nullptr;
}

// The folder of the running program, with a trailing backslash.
inline std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// A visible top-level window of class `windowClass` that belongs to process `pid`, or null.
inline HWND FindShownWindow(DWORD pid, const wchar_t* windowClass) {
    struct Search {
        DWORD pid;
        const wchar_t* windowClass;
        HWND found;
    } search{pid, windowClass, nullptr};
    EnumWindows(
        [](HWND window, LPARAM out) WINAPI -> BOOL {
            auto* s = reinterpret_cast<Search*>(out);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t className[256] = {};
            GetClassNameW(window, className, 256);
            if (owner != s->pid || !IsWindowVisible(window) || wcscmp(className, s->windowClass) != 0) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The version information block of a file; empty when it has none.
inline std::vector<unsigned char> VersionBlock(const std::wstring& file) {
    DWORD ignored = 0;
    std::vector<unsigned char> block(GetFileVersionInfoSizeW(file.c_str(), &ignored));
    if (block.empty() || !GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(block.size()), block.data())) {
        return {};
    }
    return block;
}

// One string of a version block, looked up under the first translation it lists, as the file's
// property sheet does: a string table named after another language reads as "<missing>".
inline std::wstring VersionString(const std::vector<unsigned char>& block, const wchar_t* name) {
    WORD* translation = nullptr;
    UINT length = 0;
    if (block.empty() ||
        !VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < 2 * sizeof(WORD)) {
        return L"<no translation>";
    }
    wchar_t table[16];
    swprintf(table, 16, L"%04x%04x", translation[0], translation[1]);
    const std::wstring path = std::wstring(L"\\StringFileInfo\\") + table + L"\\" + name;
    wchar_t* value = nullptr;
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr) {
        return L"<missing>";
    }
    return std::wstring(value, wcsnlen(value, length));
}

}  // namespace velmora::probe
