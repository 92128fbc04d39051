/*
 * Ties a native window to a C++ object and routes its messages there. Create passes the object
 * through CreateWindowExW; WindowProc stores it in the window's user data at WM_NCCREATE, finds it
 * there for later messages and calls HandleMessage. The destructor or WM_NCDESTROY, whichever
 * comes first, cuts that link. What a handler throws ends in ReportCallbackException, which reads
 * the one sink shared by the process.
 */
#include "platform/win32/window.h"

#include <exception>
#include <string>

#include "platform/errors.h"
#include "platform/win32/wide.h"

namespace velmora::win32 {

namespace {
ErrorSink* errorSink = nullptr;
}  // namespace

Window::~Window() {
    if (hwnd_) {
        // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns. The derived part of
        // the object is already gone, so the link is cut first and they go to DefWindowProcW.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

bool HasClass(HWND hwnd, const wchar_t* name) {
    wchar_t className[257] = {};  // a class name has at most 256 characters
    return GetClassNameW(hwnd, className, 257) > 0 && lstrcmpiW(className, name) == 0;
}

void RegisterWindowClass(const wchar_t* className, WNDPROC procedure, HICON icon, HBRUSH background, UINT style) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // A class already registered keeps its first procedure, icon, background and style; different
    // arguments in a later call have no effect.
    if (GetClassInfoExW(instance, className, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hIconSm = icon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
}

void Window::RegisterClassOnce(const wchar_t* className, HICON icon, HBRUSH background, UINT style) {
    RegisterWindowClass(className, WindowProc, icon, background, style);
}

void Window::Create(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId) {
    CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menuOrId,
                    GetModuleHandleW(nullptr), this);
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultHandling(message, wParam, lParam);
}

LRESULT Window::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // Set before HandleMessage runs, since DefaultHandling needs the handle while
        // CreateWindowExW has not yet returned.
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when no object is
    // stored.
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        // The handle is about to become invalid; with it cleared, the destructor does not destroy
        // it again. HandleMessage is not given this message.
        self->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return CallbackBoundary<LRESULT>(0, [&] { return self->HandleMessage(message, wParam, lParam); });
}

void RegisterErrorSink(ErrorSink* sink) noexcept { errorSink = sink; }

void ReportCallbackException(std::exception_ptr error) noexcept {
    if (errorSink) {
        errorSink->ReportException(error);
        return;
    }
    try {
        std::wstring text = L"Unknown error";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text = WideFromUtf8(MessageOf(e));
        } catch (...) {
        }
        MessageBoxW(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    } catch (...) {
        // Building the text can itself throw, so this fallback uses only literals: an exception
        // leaving this noexcept function would end the program.
        MessageBoxW(nullptr, L"Out of memory.", L"Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    }
}

}  // namespace velmora::win32
