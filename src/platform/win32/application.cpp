#include "platform/win32/application.h"

#include <cstdlib>

#include "platform/errors.h"
#include "platform/win32/class_names.h"
#include "platform/win32/controls.h"
#include "platform/win32/form.h"
#include "platform/win32/message_dialog.h"
#include "platform/win32/modal_scope.h"
#include "platform/win32/wide.h"

namespace velmora::win32 {

Application& Application::Instance() {
    static Application application;
    return application;
}

void Application::Initialize(HICON icon) {
    RegisterClassOnce(kApplicationClassName, icon, nullptr);
    // Zero-sized but visible: that is what gives the program its taskbar entry while the main
    // window, owned by this one, has none of its own.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
    Create(kApplicationClassName, L"", WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, x, y, 0, 0,
           nullptr, nullptr);
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    RegisterErrorSink(this);
}

void Application::ReportException(std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowErrorBox("Unknown error");
    }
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
    try {
        const std::wstring text = WideFromUtf8(ErrorBoxText(message));
        const std::wstring caption = WideFromUtf8(Title());
        const ModalScope scope;
        MessageBoxW(Handle(), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    } catch (...) {
        ShowOutOfMemoryBox();
    }
}

void Application::ShowOutOfMemoryBox() noexcept {
    // Too little memory even for the texts: the box says so with what needs none. Task-modal,
    // so the system disables every window of the thread even where the scope could not list them.
    const ModalScope scope;
    MessageBoxW(Handle(), L"Out of memory.", L"Velmora", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

bool Application::Ask(const Text& text, const Text& caption) {
    const std::wstring wideText = WideFromUtf8(text);
    const std::wstring wideCaption = WideFromUtf8(caption);
    const ModalScope scope;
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
