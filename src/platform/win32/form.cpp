#include "platform/win32/form.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "platform/win32/application.h"
#include "platform/win32/modal_scope.h"
#include "platform/win32/wide.h"

namespace velmora::win32 {

namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// WM_GETDPISCALEDSIZE, which Windows 10 1703 and later send to per-monitor (v2) windows only; the
// headers declare it only for programs that require that Windows.
constexpr UINT kGetDpiScaledSize = 0x02E4;

bool IsTabStop(HWND hwnd) {
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    return (style & WS_TABSTOP) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

bool IsContainer(HWND hwnd) {
    return (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

// Tab stops in tab order: children in z-order (their creation order), and inside every
// visible control parent, after the parent itself when it is a tab stop too (the page control
// is one, and holds the visible page).
void CollectTabStops(HWND parent, std::vector<HWND>& stops) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsTabStop(child)) stops.push_back(child);
        if (IsContainer(child)) CollectTabStops(child, stops);
    }
}

// The command a WM_SYSCOMMAND names: the system uses the low four bits itself, and a posted
// message may set any bit above the sixteen a command id has.
UINT WindowMenuCommandOf(WPARAM wParam) { return static_cast<UINT>(wParam & 0xFFF0); }

bool IsPushButton(HWND hwnd) {
    if (!HasClass(hwnd, WC_BUTTONW)) return false;
    const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

}  // namespace

void Form::CreateForm(const wchar_t* className, const Text& caption, int clientWidth, int clientHeight, HICON icon) {
    RegisterClassOnce(className, icon, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    // The screen's DPI is the primary monitor's, where the form opens: made at its size there,
    // since under Wine every move of a top-level window is a round trip to the X server.
    dpi_ = ScreenDpi();
    const auto centred = [this](RECT frame) {
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
        const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
        return RECT{left, top, left + width, top + height};
    };
    RECT place = centred(FrameAt(dpi_));
    Application& application = Application::Instance();
    Create(className, WideFromUtf8(caption).c_str(), kFormStyle, kFormExStyle, place.left, place.top,
           place.right - place.left, place.bottom - place.top, application.Handle(), nullptr);
    // A monitor whose scale changed since logon has a DPI of its own.
    if (const UINT dpi = DpiOfWindow(Handle()); dpi != dpi_) {
        dpi_ = dpi;
        place = centred(FrameAt(dpi_));
        SetWindowPos(Handle(), nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The window menu of a fixed dialog frame: no size, minimise, maximise or restore.
    if (HMENU menu = GetSystemMenu(Handle(), FALSE)) {
        for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) DeleteMenu(menu, command, MF_BYCOMMAND);
    }
    application.SetMainForm(this);
}

const FormLayout& Form::BuildLayout(std::span<const ControlSpec> table) {
    layout_.Build(Handle(), table, dpi_);
    return layout_;
}

RECT Form::FrameAt(UINT dpi) const {
    const RECT client{0, 0, ScaleToDpi(clientWidth_, dpi), ScaleToDpi(clientHeight_, dpi)};
    const RECT frame = FrameAround(client, kFormStyle, kFormExStyle, dpi);
    return RECT{0, 0, frame.right - frame.left, frame.bottom - frame.top};
}

void Form::OnDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    layout_.Rescale(dpi);
}

void Form::Show() {
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    UpdateWindow(Handle());
}

void Form::SelectNext(bool forward) {
    std::vector<HWND> stops;
    CollectTabStops(Handle(), stops);
    if (stops.empty()) return;
    const HWND focus = GetFocus();
    // The innermost stop that holds the focus: the page control is a stop and also the ancestor
    // of every control on its pages, which come after it.
    const auto current = std::find_if(stops.rbegin(), stops.rend(),
                                      [focus](HWND stop) { return stop == focus || IsChild(stop, focus); });
    std::size_t next = 0;
    if (current == stops.rend()) {
        next = forward ? 0 : stops.size() - 1;
    } else {
        const std::size_t index = static_cast<std::size_t>(stops.rend() - current) - 1;
        next = forward ? (index + 1) % stops.size() : (index + stops.size() - 1) % stops.size();
    }
    SetFocus(stops[next]);
    // Tabbing into an edit field selects its text, as in any dialog (a combo box does so itself).
    if (HasClass(stops[next], WC_EDITW)) SendMessageW(stops[next], EM_SETSEL, 0, -1);
}

bool Form::PreTranslateMessage(MSG& msg) {
    if (!Handle() || (msg.hwnd != Handle() && !IsChild(Handle(), msg.hwnd))) return false;
    if (msg.message == WM_KEYDOWN && !(GetKeyState(VK_MENU) & 0x8000)) {
        const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        // Tab and Shift+Tab go through the tab stops; Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and
        // Ctrl+PgUp go to the next or previous page, as in Windows' own tabbed windows.
        const bool tab = msg.wParam == VK_TAB;
        const bool page = control && (tab || ((msg.wParam == VK_NEXT || msg.wParam == VK_PRIOR) && !shift));
        if (tab || page) {
            // An open drop-down list keeps its keys.
            for (HWND hwnd = msg.hwnd; hwnd && hwnd != Handle(); hwnd = GetParent(hwnd))
                if (HasClass(hwnd, WC_COMBOBOXW) && SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0)) return false;
            if (page) {
                const bool forward = tab ? !shift : msg.wParam == VK_NEXT;
                return SelectNextPage(msg.hwnd, forward);
            }
            SelectNext(!shift);
            return true;
        }
    }
    return IsDialogMessageW(Handle(), &msg) != FALSE;
}

bool Form::SelectNextPage(HWND from, bool forward) {
    // The innermost page control that holds the keyboard focus, else the form's first visible one.
    HWND tabs = nullptr;
    for (HWND hwnd = from; hwnd && hwnd != Handle() && !tabs; hwnd = GetParent(hwnd))
        if (HasClass(hwnd, WC_TABCONTROLW)) tabs = hwnd;
    if (!tabs) {
        for (HWND child = GetWindow(Handle(), GW_CHILD); child && !tabs; child = GetWindow(child, GW_HWNDNEXT))
            if (HasClass(child, WC_TABCONTROLW) && IsWindowVisible(child) && IsWindowEnabled(child)) tabs = child;
    }
    if (!tabs) return false;
    const auto count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    if (count < 2) return true;
    const auto current = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    const int next = current < 0 ? (forward ? 0 : count - 1) : (current + (forward ? 1 : count - 1)) % count;
    // What a click on the tab does: the page control takes the focus, its parent is asked first
    // (TCN_SELCHANGING, which may refuse), and told once the tab is chosen (TCN_SELCHANGE).
    SetFocus(tabs);
    const HWND parent = GetParent(tabs);
    NMHDR header{tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)), static_cast<UINT>(TCN_SELCHANGING)};
    if (SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header))) return true;
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(next), 0);
    header.code = static_cast<UINT>(TCN_SELCHANGE);
    SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    return true;
}

void Form::DestroyWithoutHandlers() {
    handlersEnabled_ = false;
    if (Handle()) DestroyWindow(Handle());
}

void Form::OnCommand(int, int, HWND) {}
void Form::OnNotify(const NMHDR&) {}
void Form::OnWindowMenuCommand(UINT) {}

void Form::AddWindowMenuEntries(const std::vector<std::pair<UINT, Text>>& entries) {
    const HMENU menu = GetSystemMenu(Handle(), FALSE);
    if (!menu) return;
    // After the separator that stands above Close, and one more separator before Close.
    const int items = std::max(GetMenuItemCount(menu), 0);
    int close = items;
    for (int i = 0; i < items; ++i)
        if (GetMenuItemID(menu, i) == SC_CLOSE) close = i;
    auto at = static_cast<UINT>(close);
    if (close == 0 || !(GetMenuState(menu, at - 1, MF_BYPOSITION) & MF_SEPARATOR))
        InsertMenuW(menu, at++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    for (const auto& [command, text] : entries) {
        InsertMenuW(menu, at++, MF_BYPOSITION | MF_STRING, command, WideFromUtf8(text).c_str());
        windowMenuCommands_.push_back(command);
    }
    if (close < items) InsertMenuW(menu, at, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

bool Form::IsOwnWindowMenuCommand(UINT command) const {
    return std::find(windowMenuCommands_.begin(), windowMenuCommands_.end(), command) != windowMenuCommands_.end();
}

void Form::ClickFocusedButton() {
    const HWND focus = GetFocus();
    if (focus && IsChild(Handle(), focus) && IsPushButton(focus)) SendMessageW(focus, BM_CLICK, 0, 0);
}

void Form::RestoreFocus() {
    if (lastFocus_ && IsWindow(lastFocus_) && IsChild(Handle(), lastFocus_) && IsWindowVisible(lastFocus_) &&
        IsWindowEnabled(lastFocus_)) {
        SetFocus(lastFocus_);
        return;
    }
    SelectNext(true);
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!handlersEnabled_) return DefaultHandling(message, wParam, lParam);
    if (ModalScope::IsOpen()) {
        // A box is open: the disabled window takes no input, and what still arrives (a click
        // queued before it opened, a message another program posts, a close request from the
        // taskbar or the end of the logon) runs nothing, so no second box opens beside it. The
        // program's own window-menu entries (ids below 0xF000) are commands like the buttons;
        // told apart by the same bits that pick the command below, whatever else is set.
        switch (message) {
            case WM_COMMAND: return 0;
            case WM_CLOSE: return 0;
            case WM_QUERYENDSESSION: return FALSE;
            case WM_SYSCOMMAND:
                if (WindowMenuCommandOf(wParam) < 0xF000) return 0;
                break;
            default: break;
        }
    }
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            const HWND control = reinterpret_cast<HWND>(lParam);
            // The dialog manager's Enter and Escape arrive as IDOK and IDCANCEL: Enter presses the
            // focused button, if a button has the focus; Escape presses nothing.
            if (!control && (id == IDOK || id == IDCANCEL)) {
                if (id == IDOK) ClickFocusedButton();
                return 0;
            }
            OnCommand(id, HIWORD(wParam), control);
            return 0;
        }
        case WM_NCCREATE: ScaleNonClientArea(Handle()); break;
        case WM_NOTIFY: OnNotify(*reinterpret_cast<const NMHDR*>(lParam)); return 0;
        case WM_SYSCOMMAND:
            if (IsOwnWindowMenuCommand(WindowMenuCommandOf(wParam))) {
                OnWindowMenuCommand(WindowMenuCommandOf(wParam));
                return 0;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
            } else if (!HIWORD(wParam)) {
                RestoreFocus();
            }
            return 0;
        case WM_SETFOCUS: RestoreFocus(); return 0;
        case kGetDpiScaledSize: {
            // The suggested rectangle of the DPI change that follows is the exact frame at the
            // new DPI, not the old one stretched: the client area is the layout's, scaled.
            const RECT frame = FrameAt(static_cast<UINT>(wParam));
            *reinterpret_cast<SIZE*>(lParam) = SIZE{frame.right, frame.bottom};
            return TRUE;
        }
        case WM_DPICHANGED: OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = POINT{130, 50};
            return 0;
        }
        case WM_CLOSE:
            if (CloseQuery()) DestroyWindow(Handle());
            return 0;
        case WM_QUERYENDSESSION: return CloseQuery() ? TRUE : FALSE;
        case WM_DESTROY:
            if (Application::Instance().MainForm() == this) PostQuitMessage(0);
            return 0;
        default: break;
    }
    return DefaultHandling(message, wParam, lParam);
}

}  // namespace velmora::win32
