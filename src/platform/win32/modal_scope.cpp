#include "platform/win32/modal_scope.h"

#include "platform/win32/dpi.h"
#include "platform/win32/window.h"

namespace velmora::win32 {

namespace {

// The program has one thread with windows; scopes open and close on it in nested order.
int openScopes = 0;
ModalScope* innermost = nullptr;
// The two hooks that see the box come and go, on this thread only, while any scope is open.
HHOOK windowEvents = nullptr;
HHOOK sentMessages = nullptr;

bool BelongsToThisProcess(HWND hwnd) {
    DWORD process = 0;
    return hwnd && IsWindow(hwnd) && GetWindowThreadProcessId(hwnd, &process) && process == GetCurrentProcessId();
}

// A dialog window (class #32770) that is no child: what MessageBoxW and DialogBox make.
bool IsBoxWindow(HWND hwnd, const CREATESTRUCTW& create) {
    return !(create.style & WS_CHILD) && HasClass(hwnd, L"#32770");
}

}  // namespace

ModalScope::ModalScope() noexcept {
    focus_ = GetFocus();
    if (!focus_) focus_ = GetActiveWindow();
    if (BelongsToThisProcess(focus_)) {
        const HWND root = GetAncestor(focus_, GA_ROOT);
        if (root && IsWindowVisible(root)) anchor_ = root;
    }
    ++openScopes;
    outer_ = innermost;
    innermost = this;
    if (openScopes == 1) {
        const DWORD thread = GetCurrentThreadId();
        windowEvents = SetWindowsHookExW(WH_CBT, &OnWindowEvent, nullptr, thread);
        sentMessages = SetWindowsHookExW(WH_CALLWNDPROC, &OnSentMessage, nullptr, thread);
    }
    EnumThreadWindows(GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(this));
    for (HWND hwnd : disabled_) EnableWindow(hwnd, FALSE);
}

BOOL CALLBACK ModalScope::Collect(HWND hwnd, LPARAM scope) {
    // Called on the way to showing a box, perhaps the error box for running out of memory: a
    // failure here cannot be shown itself, so the listing stops with what it has.
    try {
        if (IsWindowEnabled(hwnd)) reinterpret_cast<ModalScope*>(scope)->disabled_.push_back(hwnd);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

LRESULT CALLBACK ModalScope::OnWindowEvent(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && innermost) {
        ModalScope& scope = *innermost;
        const auto hwnd = reinterpret_cast<HWND>(wParam);
        if (code == HCBT_CREATEWND && !scope.box_) {
            CREATESTRUCTW& create = *reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
            if (IsBoxWindow(hwnd, create)) {
                scope.box_ = hwnd;
                // Made on the monitor it belongs to, so that it takes that monitor's DPI from the
                // start; its size is not known yet.
                if (scope.anchor_) {
                    const POINT centre = CentredOnMonitorOf(scope.anchor_, SIZE{0, 0});
                    create.x = centre.x;
                    create.y = centre.y;
                }
            }
        } else if (code == HCBT_ACTIVATE && hwnd == scope.box_ && !scope.boxCentred_) {
            scope.boxCentred_ = true;
            RECT frame{};
            if (scope.anchor_ && GetWindowRect(hwnd, &frame)) {
                const POINT at =
                    CentredOnMonitorOf(scope.anchor_, SIZE{frame.right - frame.left, frame.bottom - frame.top});
                SetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        } else if (code == HCBT_DESTROYWND && hwnd == scope.box_) {
            scope.EnableAgain();
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK ModalScope::OnSentMessage(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && innermost && innermost->box_) {
        const CWPSTRUCT& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        // The box about to hide: its end (EndDialog), before the system picks the window that
        // is activated in its place.
        if (sent.hwnd == innermost->box_ && sent.message == WM_WINDOWPOSCHANGING &&
            (reinterpret_cast<const WINDOWPOS*>(sent.lParam)->flags & SWP_HIDEWINDOW))
            innermost->EnableAgain();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void ModalScope::EnableAgain() noexcept {
    if (enabledAgain_) return;
    enabledAgain_ = true;
    for (HWND hwnd : disabled_)
        if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
}

ModalScope::~ModalScope() {
    // Enabled before the focus moves: the system activates only an enabled window.
    EnableAgain();
    innermost = outer_;
    if (--openScopes == 0) {
        if (windowEvents) UnhookWindowsHookEx(windowEvents);
        if (sentMessages) UnhookWindowsHookEx(sentMessages);
        windowEvents = sentMessages = nullptr;
    }
    // Left to itself, the system would activate whatever window comes next once the box is
    // gone, perhaps another program's.
    if (!BelongsToThisProcess(focus_)) return;
    const HWND top = GetAncestor(focus_, GA_ROOT);
    if (!IsWindowVisible(top) || !IsWindowEnabled(top)) return;
    SetActiveWindow(top);
    if (focus_ != top && IsWindowVisible(focus_) && IsWindowEnabled(focus_)) SetFocus(focus_);
}

bool ModalScope::IsOpen() noexcept { return openScopes > 0; }

}  // namespace velmora::win32
