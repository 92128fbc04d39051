#include "platform/win32/modal_scope.h"

namespace velmora::win32 {

namespace {

// The program has one thread with windows; scopes open and close on it in nested order.
int openScopes = 0;

bool BelongsToThisProcess(HWND hwnd) {
    DWORD process = 0;
    return hwnd && IsWindow(hwnd) && GetWindowThreadProcessId(hwnd, &process) && process == GetCurrentProcessId();
}

}  // namespace

ModalScope::ModalScope() noexcept {
    focus_ = GetFocus();
    if (!focus_) focus_ = GetActiveWindow();
    ++openScopes;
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

ModalScope::~ModalScope() {
    // Enabled before the focus moves: the system activates only an enabled window.
    for (HWND hwnd : disabled_)
        if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
    --openScopes;
    // Left to itself, the system would activate whatever window comes next once the box is
    // gone, perhaps another program's: the box's owner was disabled when it closed.
    if (!BelongsToThisProcess(focus_)) return;
    const HWND top = GetAncestor(focus_, GA_ROOT);
    if (!IsWindowVisible(top) || !IsWindowEnabled(top)) return;
    SetActiveWindow(top);
    if (focus_ != top && IsWindowVisible(focus_) && IsWindowEnabled(focus_)) SetFocus(focus_);
}

bool ModalScope::IsOpen() noexcept { return openScopes > 0; }

}  // namespace velmora::win32
