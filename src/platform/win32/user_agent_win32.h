#pragma once
// The User-Agent that the system's own web stack (urlmon, what Internet Explorer and the
// programs built on it send) builds now, from the registry values as they are stored.
#include <windows.h>

#include "platform/text.h"

namespace velmora::win32 {

// urlmon's ObtainUserAgentString, after URLMON_OPTION_USERAGENT_REFRESH so that values changed
// since this process first asked are read again. Its bytes are in the system's ANSI code page.
// Throws IoError with the failing HRESULT when urlmon gives no string.
Text SystemUserAgent();

// The system DLL `name` (a bare file name such as L"urlmon.dll") loaded from the system folder,
// the DLLs it imports looked for there first and never beside the program: with
// LOAD_LIBRARY_SEARCH_SYSTEM32, and where the system does not know that flag (Windows 7 without
// KB2533623 refuses it as an invalid parameter) by its full name in the system folder with the
// search that starts in the DLL's own folder (LOAD_WITH_ALTERED_SEARCH_PATH). Null, the
// system's error left in GetLastError, when it cannot be loaded.
HMODULE LoadFromSystemFolder(const wchar_t* name);

// The call LoadFromSystemFolder loads through (LoadLibraryExW). Tests make it answer as an
// older Windows does; returns the one it replaces.
using LibraryLoader = HMODULE(WINAPI*)(LPCWSTR, HANDLE, DWORD);
LibraryLoader ReplaceLibraryLoader(LibraryLoader loader);

}  // namespace velmora::win32
