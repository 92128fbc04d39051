/*
 * Reads and drives windows of another process through their handles. State comes either from Win32
 * calls that take the handle directly or from messages passed through Send, which bounds the wait
 * and turns a missing answer into DriverError. Messages of the tab control that carry a pointer go
 * through a buffer placed in the program's memory. Actions run in a fixed order: focus,
 * foreground, real input, then Settle, so a caller sees the state after the program has reacted. A
 * Window holds nothing but the handle, so each answer is fresh and the window may vanish between
 * two calls.
 */
#include "window.h"

#include <commctrl.h>

#include <sstream>

#include "handles.h"
#include "platform/win32/wide.h"

namespace velmora::e2e {

namespace {

// EnumThreadWindows calls this before it returns, so `param` can point at a vector on the caller's
// stack. TRUE keeps the enumeration going.
BOOL CALLBACK CollectShown(HWND window, LPARAM param) {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

// The right and bottom edges of a RECT lie just outside it, so plain differences give the size:
// edges 10, 20, 110, 70 become {10, 20, 100 x 50}.
Rect FromRECT(const RECT& r) { return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// The pair carries the wanted process id in and the matching windows out. Hidden windows are
// collected too, since only the process is compared.
BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<std::pair<DWORD, std::vector<Window>>*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == found->first) found->second.emplace_back(window);
    return TRUE;
}

// Key strokes from SendInput go to the foreground window's focus, whatever thread's focus a
// control holds: a control of a window that is not in front (one that lost the foreground to a box
// or to the desktop) would never get them. So its top-level window is brought to the front first.
void BringRootToFront(HWND hwnd, const std::string& what) {
    const HWND root = GetAncestor(hwnd, GA_ROOT);
    if (!root || GetForegroundWindow() == root) return;
    // Windows may refuse this request, so the result is not consulted: the wait below decides, and
    // raises DriverError if the foreground never arrives.
    SetForegroundWindow(root);
    WaitUntil([&] { return GetForegroundWindow() == root; }, "the window of " + what + " to come to the front");
}

// FALSE ends the enumeration at the first match, so with duplicate ids the first one met wins.
// Without a match the handle in the pair stays null, which Child turns into an error.
BOOL CALLBACK FindById(HWND child, LPARAM param) {
    auto* wanted = reinterpret_cast<std::pair<int, HWND>*>(param);
    if (GetDlgCtrlID(child) != wanted->first) return TRUE;
    wanted->second = child;
    return FALSE;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    return out << "{" << rect.left << ", " << rect.top << ", " << rect.width << " x " << rect.height << "}";
}

void Window::Require(const char* what) const {
    if (!Exists()) throw DriverError(std::string(what) + " on a window that does not exist");
}

LRESULT Window::Send(UINT message, WPARAM wParam, LPARAM lParam, Duration timeout) const {
    Require("SendMessage");
    DWORD_PTR result = 0;
    // The call's return value tells whether an answer came, and `result` holds the answer itself.
    // They must stay apart, because 0 is a valid answer to many messages.
    if (!SendMessageTimeoutW(handle_, message, wParam, lParam, SMTO_NORMAL, static_cast<UINT>(timeout.count()),
                             &result)) {
        // The stream is there for the hexadecimal form, which std::to_string cannot give:
        // CB_GETCOUNT appears as 0x146, not 326.
        throw DriverError("the program did not answer message 0x" + [&] {
            std::ostringstream hex;
            hex << std::hex << message;
            return hex.str();
        }() + " to " + Describe() + " within " + std::to_string(timeout.count()) + " ms");
    }
    return static_cast<LRESULT>(result);
}

// Returns as soon as the message is queued; a caller that needs its effect has to wait for it, for
// example with Settle.
void Window::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
    Require("PostMessage");
    if (!PostMessageW(handle_, message, wParam, lParam)) RaiseLastError("PostMessageW");
}

void Window::Settle() const {
    // The action just sent may have closed this window, which is no error here; there is then no
    // thread to ask through it.
    if (!Exists()) return;
    // A thread takes its messages in a fixed order: sent, posted, input, and only then paints.
    // So once it has painted what was marked for painting after everything else was sent, it has
    // handled all of that, and whatever it posted to itself in response. Nothing changes on the
    // screen: a window painted again draws what it showed, with no erasing asked for.
    std::vector<HWND> marked;
    EnumThreadWindows(ThreadId(), CollectShown, reinterpret_cast<LPARAM>(&marked));
    for (HWND window : marked) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE);
    WaitUntil(
        [&] {
            for (HWND window : marked) {
                // A window that was destroyed or hidden meanwhile is skipped, as it may never be
                // painted and would hold the wait until its timeout.
                if (IsWindow(window) && IsWindowVisible(window) && GetUpdateRect(window, nullptr, FALSE)) return false;
            }
            return true;
        },
        "the program to handle what was sent to it");
}

int Window::Id() const { return GetDlgCtrlID(handle_); }

std::wstring Window::ClassName() const {
    wchar_t name[256] = {};
    const int length = GetClassNameW(handle_, name, 256);
    return std::wstring(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// Asks for the length, then for the text with one place more for the terminating null. The text
// can change between the two messages, so the smaller count wins: for "Open" the length is 4, the
// buffer 5 and the result 4 characters, but 2 if the text has shrunk to "OK" by then.
std::wstring Window::WideText() const {
    const auto length = static_cast<std::size_t>(Send(WM_GETTEXTLENGTH));
    std::wstring text(length + 1, L'\0');
    const auto copied = static_cast<std::size_t>(Send(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    text.resize(copied < length ? copied : length);
    return text;
}

velmora::Text Window::Text() const { return win32::Utf8FromWide(WideText()); }

Rect Window::ScreenRect() const {
    RECT r{};
    if (!GetWindowRect(handle_, &r)) RaiseLastError("GetWindowRect");
    return FromRECT(r);
}

Rect Window::Geometry() const {
    RECT r{};
    if (!GetWindowRect(handle_, &r)) RaiseLastError("GetWindowRect");
    if (const Window parent = Parent()) {
        // Treats the RECT as two points, its corners, and maps both from the screen to the
        // parent's client area. With that area's origin at 100, 200, corners 110, 220 and 160, 240
        // become 10, 20 and 60, 40, so the result is {10, 20, 50 x 20}.
        MapWindowPoints(HWND_DESKTOP, parent.Handle(), reinterpret_cast<POINT*>(&r), 2);
    }
    return FromRECT(r);
}

Rect Window::ClientRect() const {
    RECT r{};
    if (!GetClientRect(handle_, &r)) RaiseLastError("GetClientRect");
    return FromRECT(r);
}

DWORD Window::Style() const { return static_cast<DWORD>(GetWindowLongW(handle_, GWL_STYLE)); }
DWORD Window::ExStyle() const { return static_cast<DWORD>(GetWindowLongW(handle_, GWL_EXSTYLE)); }
bool Window::Visible() const { return IsWindowVisible(handle_) != FALSE; }
bool Window::Enabled() const { return IsWindowEnabled(handle_) != FALSE; }

Window Window::Parent() const {
    // GetAncestor would answer with the desktop window for a top-level window, so the style is
    // checked first to give a null Window instead.
    if ((Style() & WS_CHILD) == 0) return Window{};
    return Window(GetAncestor(handle_, GA_PARENT));
}

Window Window::Owner() const { return Window(GetWindow(handle_, GW_OWNER)); }

std::vector<Window> Window::Children() const {
    std::vector<Window> children;
    for (HWND child = GetWindow(handle_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        children.emplace_back(child);
    }
    return children;
}

Window Window::Child(int id) const {
    Require("Child");
    std::pair<int, HWND> search{id, nullptr};
    // EnumChildWindows also descends into children of children, so a control on a nested page is
    // found from the main window; ChildOfClass looks at direct children only.
    EnumChildWindows(handle_, FindById, reinterpret_cast<LPARAM>(&search));
    if (search.second == nullptr) {
        throw DriverError("no control with id " + std::to_string(id) + " inside " + Describe());
    }
    return Window(search.second);
}

Window Window::ChildOfClass(const std::wstring& className) const {
    for (const Window& child : Children()) {
        // Windows treats class names without regard to case, so "EDIT" and "Edit" must match.
        if (_wcsicmp(child.ClassName().c_str(), className.c_str()) == 0) return child;
    }
    throw DriverError("no child window of class " + Utf8From(className) + " inside " + Describe());
}

DWORD Window::ThreadId() const { return GetWindowThreadProcessId(handle_, nullptr); }

DWORD Window::ProcessId() const {
    DWORD pid = 0;
    GetWindowThreadProcessId(handle_, &pid);
    return pid;
}

int Window::ItemCount() const { return static_cast<int>(Send(CB_GETCOUNT)); }

velmora::Text Window::Item(int index) const {
    // The system carries the text of this standard combo box message between processes, so a local
    // buffer will do, unlike for the tab control. An index out of range answers CB_ERR.
    const LRESULT length = Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (length == CB_ERR) throw DriverError("no item " + std::to_string(index) + " in " + Describe());
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = Send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
    return win32::Utf8FromWide(text);
}

std::vector<velmora::Text> Window::Items() const {
    std::vector<velmora::Text> items;
    // The count is read once; if the list shrinks during the loop, Item raises DriverError for the
    // missing index.
    const int count = ItemCount();
    for (int i = 0; i < count; ++i) items.push_back(Item(i));
    return items;
}

int Window::Selection() const { return static_cast<int>(Send(CB_GETCURSEL)); }

std::pair<int, int> Window::EditSelection() const {
    // The answer packs the start in the low word and the end in the high word: 0x00050002 gives
    // {2, 5}.
    const auto packed = static_cast<DWORD>(Send(CB_GETEDITSEL));
    return {LOWORD(packed), HIWORD(packed)};
}

bool Window::DroppedDown() const { return Send(CB_GETDROPPEDSTATE) != FALSE; }

int Window::TabCount() const { return static_cast<int>(Send(TCM_GETITEMCOUNT)); }
int Window::ActiveTab() const { return static_cast<int>(Send(TCM_GETCURSEL)); }

velmora::Text Window::TabText(int index) const {
    constexpr std::size_t kCapacity = 256;
    // The system does not translate pointers in tab control messages, so the structure must lie in
    // the program's own memory. One buffer holds the TCITEMW and, right behind it, room for 256
    // characters; pszText is therefore an address in the program, not in the driver.
    RemoteBuffer remote(handle_, sizeof(TCITEMW) + kCapacity * sizeof(wchar_t));
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote.address()) + sizeof(TCITEMW));
    item.cchTextMax = kCapacity;
    remote.Write(&item, sizeof item);
    if (!Send(TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote.address()))) {
        throw DriverError("no tab " + std::to_string(index) + " in " + Describe());
    }
    std::wstring text(kCapacity, L'\0');
    remote.Read(text.data(), kCapacity * sizeof(wchar_t), sizeof(TCITEMW));
    text.resize(wcsnlen(text.c_str(), kCapacity));
    return win32::Utf8FromWide(text);
}

Rect Window::TabRect(int index) const {
    RemoteBuffer remote(handle_, sizeof(RECT));
    if (!Send(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote.address()))) {
        throw DriverError("no tab " + std::to_string(index) + " in " + Describe());
    }
    RECT r{};
    remote.Read(&r, sizeof r);
    return FromRECT(r);
}

Rect Window::TabDisplayArea() const {
    RemoteBuffer remote(handle_, sizeof(RECT));
    RECT r{};
    GetClientRect(handle_, &r);
    // TCM_ADJUSTRECT changes the rectangle in place, so it is written before the message and read
    // back after it. FALSE asks for the display area that belongs to a given window rectangle.
    remote.Write(&r, sizeof r);
    Send(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(remote.address()));
    remote.Read(&r, sizeof r);
    return FromRECT(r);
}

void Window::ClickAt(int x, int y) const {
    Require("Click");
    POINT point{x, y};
    ClientToScreen(handle_, &point);
    ClickAtScreen(point);
    Settle();
}

void Window::Click() const {
    const Rect r = ClientRect();
    ClickAt(r.width / 2, r.height / 2);
}

bool Window::HasFocus() const {
    const Window focused = FocusedWindowOf(*this);
    // In a combo box with an edit field, the focus lies on that field, a direct child, so a
    // focused direct child counts as well.
    return focused && (focused == *this || GetAncestor(focused.Handle(), GA_PARENT) == handle_);
}

void Window::Focus() const {
    Require("Focus");
    // SetFocus works only inside the thread's own input state, so share the program's for a moment.
    const DWORD self = GetCurrentThreadId();
    const DWORD target = ThreadId();
    if (!AttachThreadInput(self, target, TRUE)) RaiseLastError("AttachThreadInput");
    SetFocus(handle_);
    // Detached before any waiting, so the two threads share their input state only for the
    // SetFocus call. Whether the focus really moved is decided by the wait below.
    AttachThreadInput(self, target, FALSE);
    Settle();
    WaitUntil([&] { return HasFocus(); }, "the keyboard focus on " + Describe());
}

void Window::TypeKeys(const velmora::Text& text, Duration gap) const {
    if (!HasFocus()) Focus();
    BringRootToFront(handle_, Describe());
    // The root and the description are taken before the keys go out, since the keys may close the
    // window, and afterwards neither could be obtained from its handle.
    const Window root(GetAncestor(handle_, GA_ROOT));
    const std::string what = "the keys typed into " + Describe();
    TypeCharacters(text, gap);
    Settle();
    RequireForegroundStaysWith(root, what);
}

void Window::PressKey(WORD virtualKey, Modifiers modifiers) const {
    if (!HasFocus()) Focus();
    BringRootToFront(handle_, Describe());
    const Window root(GetAncestor(handle_, GA_ROOT));
    const std::string what = "the key pressed on " + Describe();
    // The qualifier is needed: inside the class the plain name finds this method, which would call
    // itself without end.
    e2e::PressKey(virtualKey, modifiers);
    Settle();
    RequireForegroundStaysWith(root, what);
}

// Sends its messages directly rather than through Send, whose failure message calls Describe: a
// program that hangs would lead back here again and again. Each of the two waits is limited to 500
// ms, and the text stays "?" when the length is not answered.
std::string Window::Describe() const {
    if (!Exists()) return "a window that no longer exists";
    std::wstring text = L"?";
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(handle_, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 500, &length)) {
        text.assign(length + 1, L'\0');
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(handle_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                            500, &copied);
        text.resize(copied < length ? copied : length);
    }
    return Utf8From(ClassName()) + " id " + std::to_string(Id()) + " \"" + Utf8From(text) + "\"";
}

std::string Utf8From(const std::wstring& wide) {
    // WideCharToMultiByte rejects a length of 0, so empty text is answered here. Otherwise the
    // first call measures and the second converts: one "é" needs 2 bytes.
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

Window FocusedWindowOf(const Window& anyWindow) {
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless the structure's size is filled in first. It can look into
    // another thread, where GetFocus sees only the caller's own.
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(anyWindow.ThreadId(), &info)) return Window{};
    return Window(info.hwndFocus);
}

std::vector<Window> TopLevelWindowsOf(DWORD processId) {
    std::pair<DWORD, std::vector<Window>> found{processId, {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&found));
    return found.second;
}

void RequireForegroundStaysWith(const Window& root, const std::string& what) {
    const Window foreground(GetForegroundWindow());
    // Processes are compared, not windows, so a dialog of the program that the keys opened passes.
    if (foreground.Exists() && foreground.ProcessId() == root.ProcessId()) return;
    // Read after the foreground: a program that closes its window hides it before the
    // foreground leaves it.
    if (!root.Exists() || !IsWindowVisible(root.Handle())) return;
    const std::string where = !foreground                                 ? "no window"
                              : foreground.Handle() == GetDesktopWindow() ? "the desktop"
                                                                          : foreground.Describe() + " of another process";
    throw DriverError("the foreground went to " + where + " during " + what + ", so the program did not get every key");
}

}  // namespace velmora::e2e
