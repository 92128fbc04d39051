#pragma once
// The one modal scope of the program. Every box it shows (the question box, the message dialog,
// the error box) is shown inside a ModalScope, and nothing else is: Application::Ask,
// Application::ShowMessage (and ShowMessageDialog), Application::ShowErrorBox and
// ShowException open it themselves, so a handler asks and tells through those (or through the
// Dialogs it is given) and never calls MessageBoxW or DialogBox itself.
#include <windows.h>

#include <vector>

namespace velmora::win32 {

class ModalScope {
public:
    // Remembers the window that has the keyboard focus (or, with none, the active one) and
    // disables every enabled top-level window of this thread, the application window and the
    // main form included, whoever owns the box that follows: a box owned by the hidden
    // application window would otherwise leave the main window working beside it. Scopes nest
    // (an error box over a message dialog): the inner one disables the outer box too. Never
    // throws; short of memory it disables the windows it could list.
    //
    // The box is the first dialog window made while this scope is the innermost one. It is made
    // on the monitor of the window that had the focus (the one it belongs to) and centred on
    // that monitor's work area when it is first activated. The moment it begins to hide (the
    // system hides a box as it ends it, before destroying it), or is destroyed unhidden, the
    // windows this scope disabled are enabled again: the system hands activation to an enabled
    // window of this program then, not to another program's.
    ModalScope() noexcept;

    // Enables again exactly the windows this scope disabled that still exist (unless the box's
    // end did so already), then gives the keyboard focus back to the window that had it, when
    // that is still a visible window of this program in an enabled top-level window; otherwise
    // leaves activation to the system.
    ~ModalScope();

    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    // True while any scope is open. The form runs no command, close request or window-menu
    // entry while it is: a box must be answered before anything else of the program happens.
    static bool IsOpen() noexcept;

private:
    static BOOL CALLBACK Collect(HWND hwnd, LPARAM scope);
    static LRESULT CALLBACK OnWindowEvent(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK OnSentMessage(int code, WPARAM wParam, LPARAM lParam);
    void EnableAgain() noexcept;

    std::vector<HWND> disabled_;
    HWND focus_ = nullptr;
    HWND anchor_ = nullptr;  // the top-level window the box belongs to, if any is visible
    HWND box_ = nullptr;
    bool boxCentred_ = false;
    bool enabledAgain_ = false;
    ModalScope* outer_ = nullptr;
};

}  // namespace velmora::win32
