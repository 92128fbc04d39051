#pragma once
// A window of the program under test, seen from outside its process: what a user can see of it
// (texts, list items, selection, geometry, styles, focus) and what a user can do to it (click it,
// give it the focus, type into it). Every query goes through messages the system carries between
// processes; nothing reads the program's memory except the tab control's, through RemoteBuffer.
#include <windows.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "input.h"
#include "platform/text.h"
#include "wait.h"

namespace velmora::e2e {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rect& rect);

class Window {
public:
    Window() = default;
    explicit Window(HWND handle) : handle_(handle) {}

    HWND Handle() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    bool operator==(const Window& other) const { return handle_ == other.handle_; }
    bool Exists() const { return handle_ != nullptr && IsWindow(handle_); }

    // ---- what a user sees ----
    int Id() const;
    std::wstring ClassName() const;
    velmora::Text Text() const;           // WM_GETTEXT, as UTF-8
    std::wstring WideText() const;        // WM_GETTEXT as the window holds it
    Rect Geometry() const;                // relative to the parent's client area; screen for a top-level window
    Rect ScreenRect() const;              // the whole window, frame included
    Rect ClientRect() const;              // the client area, origin 0, 0
    DWORD Style() const;
    DWORD ExStyle() const;
    bool HasStyle(DWORD bits) const { return (Style() & bits) == bits; }
    bool Visible() const;                 // the window and all its ancestors are shown
    bool Enabled() const;
    Window Parent() const;                // null for a top-level window
    Window Owner() const;
    std::vector<Window> Children() const; // direct children, in Z order
    // The descendant with this control id / the first direct child of this class; raise DriverError if none.
    Window Child(int id) const;
    Window ChildOfClass(const std::wstring& className) const;
    DWORD ThreadId() const;
    DWORD ProcessId() const;

    // ---- combo boxes ----
    int ItemCount() const;                // CB_GETCOUNT
    velmora::Text Item(int index) const;  // CB_GETLBTEXT
    std::vector<velmora::Text> Items() const;
    int Selection() const;                // CB_GETCURSEL: -1 when no item is chosen
    std::pair<int, int> EditSelection() const;  // CB_GETEDITSEL: start and end of the selected text
    bool DroppedDown() const;

    // ---- tab control ----
    int TabCount() const;
    int ActiveTab() const;                // -1 when none
    velmora::Text TabText(int index) const;
    Rect TabRect(int index) const;        // relative to the tab control's client area
    Rect TabDisplayArea() const;          // TCM_ADJUSTRECT: where the pages belong, in client coordinates

    // ---- what a user does (each waits until the program has handled it) ----
    void Click() const;                   // real left click at the centre of the window
    void ClickAt(int x, int y) const;     // real left click at a point of the client area
    void Focus() const;                   // the keyboard focus, as a click would give it, without clicking
    bool HasFocus() const;                // this window, or the edit field inside this combo box
    // Focus(), its top-level window brought to the front (where the system's key strokes go),
    // then real key strokes.
    void TypeKeys(const velmora::Text& text, Duration gap = 0ms) const;
    void PressKey(WORD virtualKey, Modifiers modifiers = Modifiers::None) const;

    // SendMessageTimeout; raises DriverError when the program does not answer within `timeout`.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, Duration timeout = kReactionTimeout) const;
    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // Returns once the program's thread has handled the input already queued and what it posted
    // in response (WaitUntilIdle); raises DriverError if it stays busy.
    void Settle() const;

    std::string Describe() const;  // class, id and text (UTF-8), for failure messages

private:
    void Require(const char* what) const;
    HWND handle_ = nullptr;
};

// The window that holds the keyboard focus in the thread of `anyWindow` (GetGUIThreadInfo).
Window FocusedWindowOf(const Window& anyWindow);

// For failure messages, which the test runner prints as they are.
std::string Utf8From(const std::wstring& wide);

// Top-level windows of a process, in Z order.
std::vector<Window> TopLevelWindowsOf(DWORD processId);

// After key strokes sent to the program that shows the top-level window `root`: raises DriverError
// if the foreground window now belongs to another process while `root` is still shown, since from
// then on key strokes reach that process instead. Wine's X11 driver hands the foreground to the
// desktop, and cancels an open menu, when the X focus leaves the program; this names where the
// foreground went, for the keys were lost there. A window the keys closed asks nothing more.
void RequireForegroundStaysWith(const Window& root, const std::string& what);

}  // namespace velmora::e2e
