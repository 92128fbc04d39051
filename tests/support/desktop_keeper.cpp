// Keeps Wine's desktop up for a whole test session: started by scripts/gui-session.sh before the
// first test, ended with the session's wineserver.
//
// Wine runs the desktop in a process of its own (explorer.exe), started by the first program that
// needs the desktop window and closed about a second after the last program using the desktop has
// ended. Started by a test, it inherits that test's output pipe, and the test runner, which waits
// for the pipe to close, waits that second after every test, then the next test starts the
// desktop again. Started here instead, with no output of ours to inherit, it stays up while this
// program uses the desktop, which it does until it is killed.
//
//     desktop_keeper.exe <file>   creates <file> once the desktop is up, then waits for ever
#include <windows.h>

#include <shellapi.h>

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 2) return 2;
    // Under Wine this returns once the desktop's process has started and made the window.
    if (GetDesktopWindow() == nullptr) return 1;
    const HANDLE ready =
        CreateFileW(arguments[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(ready);
    Sleep(INFINITE);
    return 0;
}
