#pragma once
// The application object: a zero-size top-level window that carries the application title and
// the taskbar entry and owns the main window, the question boxes and the error box; the
// message loop; the error box for whatever escapes an event handler; and the halt.
#include <windows.h>

#include <exception>

#include "platform/text.h"
#include "platform/win32/window.h"

namespace velmora::win32 {

class Form;

class Application : public Window, private ErrorSink {
public:
    // The one instance of the process.
    static Application& Instance();

    // Makes the application window and registers the error box as the toolkit's error sink.
    void Initialize(HICON icon);

    // The program's name towards the system: taskbar text, caption of messages and errors.
    void SetTitle(const Text& title);
    Text Title() const;

    // The first form created becomes the main form; close requests to the application window
    // are handed on to it.
    void SetMainForm(Form* form);
    Form* MainForm() const noexcept { return mainForm_; }

    // Shows the main form centred and runs the message loop until WM_QUIT.
    void Run();

    // Each box below is shown inside a ModalScope (platform/win32/modal_scope.h): every other
    // window of the program is disabled while it is open, and the focus goes back where it was
    // once it closes. Handlers show boxes through these and nothing else.

    // The error box: system message box owned by the application window, caption the title,
    // MB_OK | MB_ICONERROR. Running out of memory reads "Out of memory."; neither ever throws.
    void ShowException(const std::exception& error) noexcept;
    void ShowErrorBox(const Text& message) noexcept;

    // The question box: MB_YESNO | MB_ICONQUESTION (0x24), owned by the application window.
    // True only for IDYES.
    bool Ask(const Text& text, const Text& caption);

    // The message dialog, captioned with the title, owned by the active window of the program.
    void ShowMessage(const Text& text);

    // Ends the program: the main form is destroyed without running any of its handlers, the
    // application window after it, and the process exits with code 0.
    [[noreturn]] void Halt();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Application() = default;
    // An exception that reached a callback's boundary: the error box, "Unknown error" for one
    // that is not a std::exception.
    void ReportException(std::exception_ptr error) noexcept override;
    HWND ModalOwner() const;
    void ShowOutOfMemoryBox() noexcept;

    Form* mainForm_ = nullptr;
    bool halting_ = false;
};

}  // namespace velmora::win32
