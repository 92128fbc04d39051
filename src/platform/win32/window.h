#pragma once
// Base of the toolkit's own window classes: `this` is stored at WM_NCCREATE and every message
// goes to one virtual HandleMessage. Nothing thrown by a handler crosses into Windows: the
// window procedure hands it to the registered error sink (the application's error box) and the
// message loop goes on.
#include <windows.h>

#include <exception>

namespace velmora::win32 {

// Where an exception that reached a callback's boundary is reported: the application registers
// its error box as the sink once it has a window to own it.
class ErrorSink {
public:
    virtual void ReportException(std::exception_ptr error) noexcept = 0;

protected:
    ~ErrorSink() = default;
};

// Makes `sink` the one that every later report goes to; nullptr takes it away again.
void RegisterErrorSink(ErrorSink* sink) noexcept;

// Hands an exception that reached a callback's boundary to the registered sink. With none
// registered, a task-modal error box of its own shows the message, so no failure goes unseen.
void ReportCallbackException(std::exception_ptr error) noexcept;

// The boundary of every callback Windows calls (window, subclass and dialog procedures):
// nothing thrown may unwind into Windows' own frames, so an exception is shown in the error box
// and the callback answers `fallback`.
template <class Result, class Body>
Result CallbackBoundary(Result fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        ReportCallbackException(std::current_exception());
    }
    return fallback;
}

// True when `hwnd` is of the window class `name` (compared as Windows compares class names,
// ignoring case).
bool HasClass(HWND hwnd, const wchar_t* name);

// Registers a window class of this program once per process; a second call does nothing.
void RegisterWindowClass(const wchar_t* className, WNDPROC procedure, HICON icon, HBRUSH background, UINT style = 0);

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND Handle() const noexcept { return hwnd_; }

protected:
    // Registers `className` once per process with the shared window procedure.
    static void RegisterClassOnce(const wchar_t* className, HICON icon, HBRUSH background, UINT style = 0);

    // Creates the window; HandleMessage sees every message from WM_NCCREATE on.
    void Create(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle, int x, int y,
                int width, int height, HWND parent, HMENU menuOrId);

    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
};

}  // namespace velmora::win32
