// Program entry: the application object, the one main window, the message loop, the halt.
#include <windows.h>
#include <commctrl.h>

#include "app/Unit1.h"
#include "app/resource.h"
#include "platform/win32/application.h"

namespace {

// Every DLL the program loads from here on, and every DLL those import, is looked for in the
// system folder only, never beside velmora.exe nor in the current folder: a portable copy is
// unpacked anywhere, beside whatever else is there, and it runs with an administrator's rights.
// SetDefaultDllDirectories comes with Windows 8 and KB2533623 for Windows 7; without it only the
// current folder leaves the search (SetDllDirectoryW with an empty name), and the program's own
// folder stays first in it. The DLLs the image imports are loaded before this runs: kernel32,
// user32, gdi32, advapi32, msvcrt and ntdll are known DLLs, mapped from the system folder
// whatever the search, and comctl32 is the side-by-side copy the manifest names.
void SearchTheSystemFolderOnly() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    const auto setDefault = kernel32 ? reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(
                                           GetProcAddress(kernel32, "SetDefaultDllDirectories")))
                                     : nullptr;
    if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    SearchTheSystemFolderOnly();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    const HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VELMORA));

    auto& application = velmora::win32::Application::Instance();
    application.Initialize(icon);
    velmora::TForm1 Form1(icon);
    application.Run();
    // The loop ends only when the thread is told to quit or the logon ends.
    application.Halt();
}
