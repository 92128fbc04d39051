// Program entry: the application object, the one main window, the message loop, the halt.
#include <windows.h>
#include <commctrl.h>

#include "app/Unit1.h"
#include "app/resource.h"
#include "platform/win32/application.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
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
