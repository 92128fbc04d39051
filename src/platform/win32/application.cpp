#include "platform/win32/application.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/errors.h"
#include "platform/win32/controls.h"
#include "platform/win32/form.h"
#include "platform/win32/message_dialog.h"
#include "platform/win32/wide.h"

namespace velmora::win32 {

namespace {
constexpr wchar_t kClassName[] = L"TApplication";

// Disables every enabled top-level window of this thread for as long as it lives, the way a
// modal box must when its owner is not the window the user is working in.
class ThreadWindowsDisabled {
public:
    ThreadWindowsDisabled() {
        EnumThreadWindows(GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(&disabled_));
        for (HWND hwnd : disabled_) EnableWindow(hwnd, FALSE);
    }
    ~ThreadWindowsDisabled() {
        for (HWND hwnd : disabled_)
            if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
    }
    ThreadWindowsDisabled(const ThreadWindowsDisabled&) = delete;
    ThreadWindowsDisabled& operator=(const ThreadWindowsDisabled&) = delete;

private:
    static BOOL CALLBACK Collect(HWND hwnd, LPARAM list) {
        // Called on the way to showing an error, so a failure here cannot be shown itself: the
        // enumeration stops, and the windows collected so far are disabled.
        try {
            if (IsWindowEnabled(hwnd)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        } catch (...) {
            return FALSE;
        }
    }
    std::vector<HWND> disabled_;
};
}  // namespace

Application& Application::Instance() {
    static Application application;
    return application;
}

void Application::Initialize(HICON icon) {
    RegisterClassOnce(kClassName, icon, nullptr);
    // Zero-sized but visible: that is what gives the program its taskbar entry while the main
    // window, owned by this one, has none of its own.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
    Create(kClassName, L"", WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, x, y, 0, 0,
           nullptr, nullptr);
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
}

void Application::SetTitle(const Text& title) { Control(Handle()).WriteText(title); }

Text Application::Title() const { return Control(Handle()).ReadText(); }

void Application::SetMainForm(Form* form) {
    if (!mainForm_) mainForm_ = form;
}

void Application::Run() {
    if (mainForm_) mainForm_->Show();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (mainForm_ && mainForm_->PreTranslateMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Application::ShowException(const std::exception& error) noexcept {
    try {
        ShowErrorBox(MessageOf(error));
    } catch (...) {
        ShowOutOfMemoryBox();  // not even the message could be copied
    }
}

void Application::ShowErrorBox(const Text& message) noexcept {
    // The focus goes back where it was once the box is closed: left to itself, Windows would
    // activate whatever window comes next, perhaps another program's.
    const HWND focus = GetFocus();
    try {
        const std::wstring text = WideFromUtf8(ErrorBoxText(message));
        const std::wstring caption = WideFromUtf8(Title());
        ThreadWindowsDisabled disabled;
        MessageBoxW(Handle(), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    } catch (...) {
        ShowOutOfMemoryBox();
    }
    RestoreFocus(focus);
}

void Application::ShowOutOfMemoryBox() noexcept {
    // Too little memory even for the texts: the box says so with what needs none.
    MessageBoxW(Handle(), L"Out of memory.", L"Velmora", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void Application::RestoreFocus(HWND focus) const {
    if (!focus || !IsWindow(focus)) return;
    DWORD process = 0;
    if (!GetWindowThreadProcessId(focus, &process) || process != GetCurrentProcessId()) return;
    const HWND top = GetAncestor(focus, GA_ROOT);
    if (!IsWindowVisible(top) || !IsWindowEnabled(top)) return;
    SetActiveWindow(top);
    SetFocus(focus);
}

bool Application::Ask(const Text& text, const Text& caption) {
    const std::wstring wideText = WideFromUtf8(text);
    const std::wstring wideCaption = WideFromUtf8(caption);
    return MessageBoxW(Handle(), wideText.c_str(), wideCaption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Application::ShowMessage(const Text& text) { ShowMessageDialog(ModalOwner(), Title(), text); }

HWND Application::ModalOwner() const {
    const HWND active = GetActiveWindow();
    DWORD process = 0;
    if (active && GetWindowThreadProcessId(active, &process) && process == GetCurrentProcessId() &&
        IsWindowVisible(active))
        return active;
    if (mainForm_ && IsWindowVisible(mainForm_->Handle())) return mainForm_->Handle();
    return Handle();
}

void Application::Halt() {
    halting_ = true;
    if (mainForm_) mainForm_->DestroyWithoutHandlers();
    if (Handle()) DestroyWindow(Handle());
    std::exit(0);
}

LRESULT Application::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            // The taskbar entry's Close: a close request for the main form.
            if ((wParam & 0xFFF0) == SC_CLOSE && mainForm_) {
                PostMessageW(mainForm_->Handle(), WM_CLOSE, 0, 0);
                return 0;
            }
            break;
        case WM_CLOSE:
            if (mainForm_) SendMessageW(mainForm_->Handle(), WM_CLOSE, 0, 0);
            return 0;
        case WM_QUERYENDSESSION:
            // Answered by the main form's close confirmation; Yes ends the program right there.
            return mainForm_ ? SendMessageW(mainForm_->Handle(), WM_QUERYENDSESSION, wParam, lParam) : TRUE;
        case WM_ENDSESSION:
            if (wParam && !halting_) Halt();
            return 0;
        case WM_ACTIVATE:
            // The application window is never the place to type: activation goes on to the form.
            if (LOWORD(wParam) != WA_INACTIVE && mainForm_ && IsWindowEnabled(mainForm_->Handle()) &&
                IsWindowVisible(mainForm_->Handle()))
                SetActiveWindow(mainForm_->Handle());
            return 0;
        default:
            break;
    }
    return DefaultHandling(message, wParam, lParam);
}

}  // namespace velmora::win32
