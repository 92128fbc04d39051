#pragma once
// The shell's known folders: SHGetKnownFolderPath, which Windows Vista and later answer from the
// folder's definition and the user's "User Shell Folders" key (a REG_EXPAND_SZ value, expanded
// for the user). Windows 7 names %APPDATA%\Microsoft\Windows\Cookies for FOLDERID_Cookies, and
// Windows 8.1 to 11 %LOCALAPPDATA%\Microsoft\Windows\INetCookies. Wine 8 answers from the same
// "User Shell Folders" value, and from its own default where that is missing.
//
// shell32 is loaded from the system folder when the folder is first asked for (LoadFromSystemFolder,
// platform/win32/user_agent_win32.h), never imported by the image: an imported shell32 and the
// DLLs it imports would be looked for beside velmora.exe first, before the program can narrow the
// search. The call goes through a function that a test may replace, so that it can answer as a
// Windows whose known folder fails (a redirected folder that is gone, a profile that is not
// loaded) does.
#include <windows.h>
#include <shlobj.h>

#include "platform/known_folders.h"

namespace velmora::win32 {

class Win32KnownFolders final : public KnownFolders {
public:
    // SHGetKnownFolderPath's shape: the folder, KF_FLAG_* flags, a token (null: the current user),
    // and the path the callee allocates with CoTaskMemAlloc, which the caller frees even when the
    // call fails.
    using Query = HRESULT(WINAPI*)(REFKNOWNFOLDERID folder, DWORD flags, HANDLE token, PWSTR* path);

    // SHGetKnownFolderPath of the system folder's shell32; a failure (the loader's error) with no
    // path when shell32 or the function cannot be loaded.
    static HRESULT WINAPI SystemQuery(REFKNOWNFOLDERID folder, DWORD flags, HANDLE token, PWSTR* path);

    explicit Win32KnownFolders(Query query = &SystemQuery) : query_(query) {}

    std::optional<Text> CookieFolder() override;

private:
    Query query_;
};

}  // namespace velmora::win32
