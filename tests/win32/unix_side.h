#pragma once
// The Linux side of a test under Wine, for what no Win32 call makes there: a Unix symbolic link
// (Wine's CreateSymbolicLinkW answers TRUE and makes nothing), or a name holding a backslash or
// bytes that are no UTF-8. Wine starts a Linux program through CreateProcessW but gives no handle
// to wait for, so every script ends by making a marker file, which the test waits for.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../support/windows_probe.h"
#include "platform/win32/wide.h"

namespace velmora::testing {

// One of the functions Wine's kernel32 adds; null elsewhere.
template <typename Function>
Function WineExport(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), name)));
}

using probe::UnderWine;

// The Unix path of a Windows path under Wine; nullopt elsewhere.
inline std::optional<std::string> UnixPathOf(const std::wstring& path) {
    using Convert = char*(CDECL*)(LPCWSTR);
    const auto convert = WineExport<Convert>("wine_get_unix_file_name");
    char* unixPath = convert ? convert(path.c_str()) : nullptr;
    if (!unixPath) return std::nullopt;
    std::string result(unixPath);
    ::HeapFree(::GetProcessHeap(), 0, unixPath);
    return result;
}

inline std::optional<std::wstring> DosPathOf(const std::string& unixPath) {
    using Convert = WCHAR*(CDECL*)(LPCSTR);
    const auto convert = WineExport<Convert>("wine_get_dos_file_name");
    WCHAR* dosPath = convert ? convert(unixPath.c_str()) : nullptr;
    if (!dosPath) return std::nullopt;
    std::wstring result(dosPath);
    ::HeapFree(::GetProcessHeap(), 0, dosPath);
    return result;
}

// One argument of a command line as CommandLineToArgvW (and Wine, for a Linux program) reads it.
inline std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// Runs `script` with /bin/sh, its arguments as $1, $2..., and waits until it has ended (a minute
// at most, for a busy machine). True when it ran to its end.
inline bool RunShell(const std::string& script, const std::vector<std::string>& arguments) {
    static int counter = 0;
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring marker = std::wstring(temp) + L"velmora-shell-" + std::to_wstring(::GetCurrentProcessId()) +
                                L"-" + std::to_wstring(++counter) + L".done";
    const auto shell = DosPathOf("/bin/sh");
    const auto unixMarker = UnixPathOf(marker);
    if (!shell || !unixMarker) return false;
    // The marker is $0, so that the script's own arguments start at $1.
    std::wstring command = Quoted(L"/bin/sh") + L" -c " + Quoted(win32::WideFromUtf8("(" + script + "); : > \"$0\"")) +
                           L" " + Quoted(win32::WideFromUtf8(*unixMarker));
    for (const auto& argument : arguments) command += L" " + Quoted(win32::WideFromUtf8(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(shell->c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &process))
        return false;
    if (process.hThread) ::CloseHandle(process.hThread);
    if (process.hProcess) ::CloseHandle(process.hProcess);
    for (int waited = 0; waited < 6000; ++waited) {
        if (::GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) {
            ::DeleteFileW(marker.c_str());
            return true;
        }
        ::Sleep(10);
    }
    return false;
}

// An entry made on the Unix side, and removed there (rm, which never follows a link) when it is
// released: Win32 calls would remove a link's target, or another file than a name holding '\'.
class UnixEntry {
public:
    UnixEntry() = default;
    UnixEntry(UnixEntry&& other) noexcept : folder_(std::exchange(other.folder_, {})), format_(other.format_) {}
    UnixEntry& operator=(UnixEntry&& other) noexcept {
        std::swap(folder_, other.folder_);
        std::swap(format_, other.format_);
        return *this;
    }
    ~UnixEntry() {
        if (!folder_.empty() && !RunShell("rm -f -- \"$1/$(printf \"$2\")\"", {folder_, format_}))
            ADD_FAILURE() << "cannot remove " << format_;
    }

    // A symbolic link in `folder` leading to `target`, named by printf's `format`.
    static UnixEntry Symlink(const std::wstring& folder, const std::string& format, const std::wstring& target) {
        const auto unixTarget = UnixPathOf(target);
        if (!unixTarget) return Failed(format);
        return Made(folder, format, "ln -s -- \"$3\" \"$1/$(printf \"$2\")\"", *unixTarget);
    }

    // A hard link in `folder`, named by printf's `format`, to the file `existing`.
    static UnixEntry HardLink(const std::wstring& folder, const std::string& format, const std::wstring& existing) {
        const auto unixExisting = UnixPathOf(existing);
        if (!unixExisting) return Failed(format);
        return Made(folder, format, "ln -- \"$3\" \"$1/$(printf \"$2\")\"", *unixExisting);
    }

    // A file in `folder` holding "cookie", named by printf's `format` ("\\377.txt" for a byte 0xFF,
    // "..\\\\victim.txt" for a backslash).
    static UnixEntry File(const std::wstring& folder, const std::string& format) {
        return Made(folder, format, "printf cookie > \"$1/$(printf \"$2\")\"", "");
    }

private:
    static UnixEntry Made(const std::wstring& folder, const std::string& format, const std::string& script,
                          const std::string& third) {
        const auto unixFolder = UnixPathOf(folder);
        if (!unixFolder || !RunShell(script, {*unixFolder, format, third})) return Failed(format);
        UnixEntry entry;
        entry.folder_ = *unixFolder;
        entry.format_ = format;
        return entry;
    }
    static UnixEntry Failed(const std::string& format) {
        ADD_FAILURE() << "cannot make " << format << " on the Unix side";
        return {};
    }

    std::string folder_;  // empty: nothing to remove
    std::string format_;
};

}  // namespace velmora::testing
