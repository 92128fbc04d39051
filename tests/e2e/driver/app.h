#pragma once
// Velmora under test: starts velmora.exe from the test program's own folder, finds its windows,
// drives it with real input, and always ends it: the destructor kills a process still running,
// so no scenario leaves a window behind for the next one.
//
//     auto app = Velmora::Start();
//     app.Control(ids::cb3).TypeKeys("w");
//     EXPECT_EQ(app.Control(ids::cb3).Text(), "windows 3.11 For workgroups");
//     app.Control(ids::Button3).Click();
//     auto dialog = app.WaitForDialog();
//     EXPECT_EQ(dialog.Caption(), "Velmora");
//     dialog.Press("OK");
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "dialog.h"
#include "handles.h"
#include "window.h"

namespace velmora::e2e {

struct StartOptions {
    // Start() returns once the main window is shown, or a dialog of the program is (an error
    // box raised during start-up comes before the main window).
    Duration timeout = 30000ms;
    // The program to start; none: the velmora.exe built beside the test program.
    std::filesystem::path program;
};

class Velmora {
public:
    static Velmora Start(const StartOptions& options = {});

    Velmora(Velmora&&) = default;
    Velmora& operator=(Velmora&&) = delete;
    Velmora(const Velmora&) = delete;
    Velmora& operator=(const Velmora&) = delete;
    ~Velmora();

    // ---- windows ----
    Window MainWindow() const;         // class TForm1; raises DriverError while it is not there
    Window ApplicationWindow() const;  // class TApplication: the hidden window with the title
    Window Control(int id) const;      // a control of the main window by its id
    Window Focused() const;            // the window holding the keyboard focus, null if none
    // The control id that holds the focus: a combo box's own id when its edit field has it;
    // 0 when no window of the program has the focus.
    int FocusedControlId() const;
    // Waits until the control `id` holds the focus. The desktop holding the foreground while the
    // main window is shown ends the wait at once: Wine's X11 driver gave it the foreground when the
    // X focus left the program, and nothing gives it back.
    void WaitForFocusOn(int id, const std::string& what) const;
    std::vector<Window> TopLevelWindows() const;
    std::string DescribeWindows() const;  // for failure messages: each top-level window, or the exit code
    // For failure messages: the menu mode, active, focus and capture windows of its thread.
    std::string DescribeInputState() const;

    // ---- dialogs ----
    std::optional<Dialog> OpenDialog() const;  // the topmost visible dialog of the program
    Dialog WaitForDialog(Duration timeout = kReactionTimeout) const;
    // True if no dialog of the program is open once it has handled the input sent so far, nor
    // opens within `period` after.
    bool NoDialogWithin(Duration period) const;

    // ---- input to the main window ----
    // Makes the main window the foreground window, so that keys reach its focused control.
    void BringToFront() const;
    // Real key strokes to whatever control has the focus, then waits until they are handled.
    void PressKey(WORD virtualKey, Modifiers modifiers = Modifiers::None) const;
    void TypeKeys(const velmora::Text& text, Duration gap = 0ms) const;
    // Shows the page control's page `index` by clicking its tab, as a user does.
    void SelectPage(int index) const;
    // A real click on the main window's close box in its caption bar.
    void ClickCloseBox() const;
    // Alt+Space opens the window menu, then the Close entry's underlined letter chooses it.
    void CloseFromWindowMenu() const;
    // Alt+Space opens the window menu, then `letter` is typed, as a user chooses an entry by its
    // underlined letter. Returns once the menu has closed.
    void ChooseFromWindowMenuByLetter(const velmora::Text& letter) const;
    // Alt+Space opens the window menu on its first entry (Move), the arrow key down goes
    // `belowMove` entries further, past separators, and Enter chooses that one. Returns once the
    // menu has closed. (Wine's menu has one more entry after Close, so Close is not counted from
    // the end.)
    void ChooseFromWindowMenu(int belowMove) const;
    // What the taskbar entry's Close does: WM_SYSCOMMAND SC_CLOSE posted to the window that
    // carries the entry, the application window.
    void CloseFromTaskbar() const;
    // Sends without waiting for the answer (for messages whose handler opens a modal box).
    std::future<LRESULT> SendAsync(const Window& window, UINT message, WPARAM wParam, LPARAM lParam,
                                   Duration timeout = 60000ms) const;
    void Settle() const;

    // ---- the process ----
    DWORD ProcessId() const { return processId_; }
    bool Running() const;
    // The exit code once the process has ended; raises DriverError if it still runs after `timeout`.
    DWORD WaitForExit(Duration timeout = kReactionTimeout) const;
    void Kill();

    // ---- pictures ----
    // Writes a PNG of the window as it shows on screen into the screenshot folder; returns its path.
    // The folder is build/win32/screenshots, or the one VELMORA_SCREENSHOT_FOLDER names, so that
    // test sessions running side by side never write the same file.
    std::filesystem::path Screenshot(const Window& window, const std::string& name) const;

    // The folder of the test program, where velmora.exe is built too.
    static std::filesystem::path ProgramFolder();

private:
    Velmora(UniqueHandle process, DWORD processId) : process_(std::move(process)), processId_(processId) {}
    Window FindTopLevel(const wchar_t* className) const;
    Window OpenMenu() const;        // the program's shown popup menu, null if none
    Window OpenWindowMenu() const;  // Alt+Space, and the menu once it is open and takes keys
    void PressMenuKey(WORD virtualKey) const;

    UniqueHandle job_;  // declared first: the process handle closes before the job that ends it
    UniqueHandle process_;
    DWORD processId_ = 0;
};

}  // namespace velmora::e2e
