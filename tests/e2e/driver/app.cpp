/*
 * Starts velmora.exe, finds its windows and drives them with real key strokes and clicks, the way
 * a user would. Windows are looked up afresh by process id and class name at each call, so the
 * state shared by the methods is little more than the process handle, its id and the job that ends
 * the process. Input follows one pattern: bring the main window to the front, send the strokes,
 * let the window settle, then check that the foreground was not lost. The window menu is driven in
 * steps, each needing the menu opened by the step before. Waits poll a condition, and the
 * conditions raise DriverError themselves once waiting longer is pointless.
 */
#include "app.h"

#include "app/control_ids.h"
#include "../../support/windows_probe.h"
#include "platform/win32/class_names.h"
#include "platform/win32/wide.h"
#include "screenshot.h"

namespace velmora::e2e {

namespace {

constexpr const wchar_t* kDialogClass = L"#32770";

// Window class names are case-insensitive in Windows, so the comparison is too.
bool IsClass(const Window& window, const wchar_t* name) { return _wcsicmp(window.ClassName().c_str(), name) == 0; }

// The point of a window's caption bar where the close box answers hit-testing, in screen coordinates.
std::optional<POINT> FindCloseBox(const Window& window) {
    // The scan goes row by row from the top and from the right edge leftwards, so the first hit is
    // the box's upper right part. For a window with left 100, top 50 and width 400, x runs from
    // 498 down to 421 and y from 51 to 89 at most; a hit at (495, 56) gives the point (490, 61).
    const Rect r = window.ScreenRect();
    for (int y = r.top + 1; y < r.top + 40 && y < r.top + r.height; ++y) {
        for (int x = r.left + r.width - 2; x > r.left + r.width - 80 && x > r.left; --x) {
            if (window.Send(WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
                // Aim a little inside the box rather than at its outer edge.
                return POINT{x - 5, y + 5};
            }
        }
    }
    return std::nullopt;
}

// The underlined letter of the window menu's Close entry in this system's language, read from
// a window menu of our own (the system builds every window menu from the same resource).
wchar_t WindowMenuCloseMnemonic() {
    // The probe has WS_SYSMENU, without which it would have no window menu, and lacks WS_VISIBLE,
    // so it does not show on screen.
    const HWND probe = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 10, 10, nullptr,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
    if (probe == nullptr) RaiseLastError("CreateWindowExW");
    wchar_t entry[128] = {};
    GetMenuStringW(GetSystemMenu(probe, FALSE), SC_CLOSE, entry, 128, MF_BYCOMMAND);
    // The text has been copied by now, so the probe can go before the search, which may raise.
    DestroyWindow(probe);
    // The mnemonic is the character after the '&' marker: an entry reading "&Close" gives 'C'.
    for (const wchar_t* c = entry; c[0] != L'\0' && c[1] != L'\0'; ++c) {
        if (c[0] == L'&' && c[1] != L'&') return c[1];
    }
    throw DriverError("the window menu's Close entry has no mnemonic");
}

}  // namespace

std::filesystem::path Velmora::ProgramFolder() {
    // Without its trailing backslash, so that parent_path() is the folder above.
    return std::filesystem::path(probe::ProgramFolder()).parent_path();
}

Velmora Velmora::Start(const StartOptions& options) {
    const std::filesystem::path exe = options.program.empty() ? ProgramFolder() / L"velmora.exe" : options.program;
    if (!std::filesystem::exists(exe))
        throw DriverError(options.program.empty() ? "velmora.exe is not built beside the test program"
                                                  : "the program to start is not there");
    // The quotes keep a path with spaces together as the first argument. The string is a local,
    // non-const one because CreateProcessW may write into the command line it is given.
    std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
    // The working folder is the test program's own, even when options.program lies elsewhere.
    const std::wstring folder = ProgramFolder().wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Created suspended, the program runs none of its code until it is in the job, so a process it
    // starts itself falls under the job as well.
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        folder.c_str(), &startup, &info)) {
        RaiseLastError("CreateProcessW velmora.exe");
    }
    UniqueHandle thread(info.hThread);
    // The object owns the process from here on: if setting up the job raises, its destructor ends
    // the still suspended process.
    Velmora app(UniqueHandle(info.hProcess), info.dwProcessId);
    // Should the test program itself die mid-scenario, closing the job ends the program too, so
    // no window is left behind to take the next scenario's keys.
    app.job_.reset(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!app.job_ ||
        !SetInformationJobObject(app.job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
        !AssignProcessToJobObject(app.job_.get(), app.process_.get())) {
        RaiseLastError("AssignProcessToJobObject");
    }
    ResumeThread(thread.get());

    WaitUntil(
        [&] {
            // Checked first, so that a crash during start-up is reported at once with its exit
            // code instead of as a timeout.
            if (!app.Running()) {
                throw DriverError("velmora.exe ended during start-up with exit code " +
                                  std::to_string(app.WaitForExit(0ms)));
            }
            const Window main = app.FindTopLevel(VELMORA_FORM_CLASS);
            return (main && main.Visible()) || app.OpenDialog().has_value();
        },
        "the main window of velmora.exe to be shown", options.timeout);
    // A window can be shown while start-up work is still going on; this waits until the program is
    // first idle for input.
    WaitForInputIdle(app.process_.get(), static_cast<DWORD>(options.timeout.count()));
    app.Settle();
    return app;
}

Velmora::~Velmora() {
    // An object whose handle was moved out has no process to end.
    if (process_) Kill();
}

void Velmora::Kill() {
    // A process that has already ended is left alone, and its own exit code stays readable.
    if (!Running()) return;
    TerminateProcess(process_.get(), 1);
    // TerminateProcess only begins the ending. The wait, at most 10 seconds, lets the windows go
    // before the next scenario looks at the screen.
    WaitForSingleObject(process_.get(), 10000);
}

// A process handle is signalled once the process has ended, so a wait of 0 ms that times out means
// it still runs. Any other result, a failed wait included, counts as not running.
bool Velmora::Running() const { return WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

DWORD Velmora::WaitForExit(Duration timeout) const {
    // The wait must come before the exit code is read: for a running process GetExitCodeProcess
    // succeeds too and gives STILL_ACTIVE (259), which would look like a real code.
    if (WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        throw DriverError("velmora.exe still runs " + std::to_string(timeout.count()) + " ms later");
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.get(), &code)) RaiseLastError("GetExitCodeProcess");
    return code;
}

std::string Velmora::DescribeWindows() const {
    if (!Running()) return "the program has ended with exit code " + std::to_string(WaitForExit(0ms));
    std::string list = "its top-level windows:";
    for (const Window& window : TopLevelWindows()) {
        list += " [" + window.Describe() + (window.Visible() ? ", shown" : ", hidden") + "]";
    }
    return list;
}

// Where the state can't be read this returns a text saying so, since it is used while another
// failure is being reported.
std::string Velmora::DescribeInputState() const {
    const Window main = FindTopLevel(VELMORA_FORM_CLASS);
    if (!main) return "no main window";
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless cbSize is set beforehand.
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(main.ThreadId(), &info)) return "no input state of its thread";
    std::string flags;
    for (const auto& [flag, name] : {std::pair<DWORD, const char*>{GUI_INMENUMODE, " in-menu"},
                                     {GUI_SYSTEMMENUMODE, " system-menu"}, {GUI_POPUPMENUMODE, " popup-menu"},
                                     {GUI_INMOVESIZE, " move-size"}}) {
        if (info.flags & flag) flags += name;
    }
    // The foreground window is system-wide, so the one named last may belong to another program.
    const auto name = [](HWND hwnd) { return hwnd ? Window(hwnd).Describe() : std::string("none"); };
    return "its thread's input state: flags" + (flags.empty() ? std::string(" none") : flags) + ", active " +
           name(info.hwndActive) + ", focus " + name(info.hwndFocus) + ", capture " + name(info.hwndCapture) +
           ", menu owner " + name(info.hwndMenuOwner) + ", foreground " + name(GetForegroundWindow());
}

std::vector<Window> Velmora::TopLevelWindows() const { return TopLevelWindowsOf(processId_); }

// Returns the first match, hidden windows included; a null Window means none. Callers that can't
// go on without the window use MainWindow() or ApplicationWindow(), which raise instead.
Window Velmora::FindTopLevel(const wchar_t* className) const {
    for (const Window& window : TopLevelWindows()) {
        if (IsClass(window, className)) return window;
    }
    return Window{};
}

Window Velmora::MainWindow() const {
    const Window main = FindTopLevel(VELMORA_FORM_CLASS);
    if (!main) throw DriverError("velmora.exe has no window of class TForm1; " + DescribeWindows());
    return main;
}

Window Velmora::ApplicationWindow() const {
    const Window application = FindTopLevel(win32::kApplicationClassName);
    if (!application) throw DriverError("velmora.exe has no window of class TApplication; " + DescribeWindows());
    return application;
}

Window Velmora::Control(int id) const { return MainWindow().Child(id); }

Window Velmora::Focused() const {
    for (const Window& window : TopLevelWindows()) {
        if (const Window focused = FocusedWindowOf(window)) return focused;
    }
    return Window{};
}

int Velmora::FocusedControlId() const {
    const Window focused = Focused();
    if (!focused) return 0;
    // The edit field inside a combo box is a window with an id of its own, so the parent's id is
    // the one a scenario knows. A combo box without an edit field holds the focus itself and is
    // covered by the last line.
    if (const Window parent = focused.Parent(); parent && IsClass(parent, L"ComboBox")) return parent.Id();
    return focused.Id();
}

void Velmora::WaitForFocusOn(int id, const std::string& what) const {
    WaitUntil(
        [&] {
            // Tested before the foreground, so focus that has arrived counts even if the desktop
            // is in front.
            if (FocusedControlId() == id) return true;
            const Window main = FindTopLevel(VELMORA_FORM_CLASS);
            if (GetForegroundWindow() == GetDesktopWindow() && main && main.Visible()) {
                throw DriverError("the desktop holds the foreground, with the main window shown, while waiting for " +
                                  what);
            }
            return false;
        },
        what);
}

std::optional<Dialog> Velmora::OpenDialog() const {
    std::optional<Dialog> found;
    for (const Window& window : TopLevelWindows()) {
        // A hidden dialog takes no part, neither as the answer nor as the fallback.
        if (!IsClass(window, kDialogClass) || !window.Visible()) continue;
        // Z order puts the newest dialog first; an enabled one is the one that takes the answer.
        if (window.Enabled()) return Dialog(window);
        // Kept in case no dialog is enabled: the topmost visible one is then returned. With an
        // error box over a question box that it disabled, the enabled error box is returned and
        // this fallback is not used.
        if (!found) found = Dialog(window);
    }
    return found;
}

Dialog Velmora::WaitForDialog(Duration timeout) const {
    std::optional<Dialog> dialog;
    WaitUntil(
        [&] {
            // Without this check, a program that has ended would be waited for until the timeout.
            if (!Running()) throw DriverError("velmora.exe ended while a dialog was awaited");
            dialog = OpenDialog();
            return dialog.has_value();
        },
        "a dialog of velmora.exe", timeout);
    dialog->AsWindow().Settle();
    return *dialog;
}

bool Velmora::NoDialogWithin(Duration period) const {
    // A dialog that the input already sent would open is open once the program has handled it.
    Settle();
    // The condition is a dialog opening, so the result is negated. A program that ends within the
    // period counts as having opened none.
    return !BecomesTrue([&] { return Running() && OpenDialog().has_value(); }, period);
}

void Velmora::BringToFront() const {
    const Window main = MainWindow();
    if (GetForegroundWindow() == main.Handle()) return;
    SetForegroundWindow(main.Handle());
    // The change of foreground reaches another process's window with a delay, so the outcome is
    // polled.
    WaitUntil([&] { return GetForegroundWindow() == main.Handle(); }, "the main window to come to the front");
    main.Settle();
}

void Velmora::Settle() const {
    for (const Window& window : TopLevelWindows()) {
        // Other windows are passed over; with no main window there is nothing to wait for and the
        // call returns at once.
        if (IsClass(window, VELMORA_FORM_CLASS)) window.Settle();
    }
}

void Velmora::PressKey(WORD virtualKey, Modifiers modifiers) const {
    BringToFront();
    // The qualifier picks the free function; a plain PressKey would call this method again without
    // end.
    e2e::PressKey(virtualKey, modifiers);
    Settle();
    // FindTopLevel is used because the key may have closed the main window, and MainWindow() would
    // raise then.
    RequireForegroundStaysWith(FindTopLevel(VELMORA_FORM_CLASS), "the key pressed on the main window");
}

void Velmora::TypeKeys(const velmora::Text& text, Duration gap) const {
    BringToFront();
    // The gap is not slept through: it is added to the strokes' time stamps and all of them are
    // sent together. Three characters with a gap of 500 ms are stamped t, t + 500 and t + 1000.
    TypeCharacters(text, gap);
    Settle();
    RequireForegroundStaysWith(FindTopLevel(VELMORA_FORM_CLASS), "the keys typed into the main window");
}

Window Velmora::OpenWindowMenu() const {
    PressKey(VK_SPACE, Modifiers::Alt);
    Window menu;
    // The menu opens, or the program has lost the foreground: then the menu was cancelled or
    // Alt+Space went elsewhere, and waiting longer would not bring it.
    try {
        WaitUntil(
            [&] {
                menu = OpenMenu();
                if (menu) return true;
                RequireForegroundStaysWith(MainWindow(), "Alt+Space, before the window menu opened");
                return false;
            },
            "the window menu to open");
    } catch (const DriverError& error) {
        // The state is read at the moment of failure and added to the message, to show whether the
        // thread was in a menu loop and who held the foreground.
        throw DriverError(std::string(error.what()) + "; " + DescribeInputState() + "; " + DescribeWindows());
    }
    // The menu takes keys once its own loop runs: until then a key stroke would be lost.
    Settle();
    return menu;
}

Window Velmora::OpenMenu() const {
    for (const Window& window : TopLevelWindows()) {
        // #32768 is the system's class for popup menus, so any shown popup menu of the program
        // counts, not just the window menu.
        if (IsClass(window, L"#32768") && window.Visible()) return window;
    }
    return Window{};
}

// Key strokes to the open window menu, which has no focus of its own to check: it must still be
// open, and the program still in front, once they are handled.
void Velmora::PressMenuKey(WORD virtualKey) const {
    if (!OpenMenu()) throw DriverError("the window menu closed before its entry was chosen; " + DescribeWindows());
    RequireForegroundStaysWith(MainWindow(), "the keys to the window menu");
    e2e::PressKey(virtualKey);
    Settle();
}

void Velmora::SelectPage(int index) const {
    const Window tabs = Control(ids::ic);
    const Rect tab = tabs.TabRect(index);
    // Aims at the middle of the tab: left 60 and width 80 give x = 100.
    tabs.ClickAt(tab.left + tab.width / 2, tab.top + tab.height / 2);
    WaitUntil([&] { return tabs.ActiveTab() == index; }, "page " + std::to_string(index) + " to become active");
}

void Velmora::ClickCloseBox() const {
    const Window main = MainWindow();
    const std::optional<POINT> box = FindCloseBox(main);
    if (!box) throw DriverError("the main window's caption bar has no close box");
    ClickAtScreen(*box);
    main.Settle();
}

void Velmora::CloseFromWindowMenu() const {
    // The entry is chosen by its mnemonic, which depends on the system's language.
    ChooseFromWindowMenuByLetter(win32::Utf8FromWide(std::wstring(1, WindowMenuCloseMnemonic())));
}

void Velmora::ChooseFromWindowMenuByLetter(const velmora::Text& letter) const {
    OpenWindowMenu();
    RequireForegroundStaysWith(MainWindow(), "the keys to the window menu");
    // Typed as a character, not as a virtual key, so the letter does not depend on the keyboard
    // layout in use.
    TypeCharacters(letter);
    WaitUntil([&] { return !OpenMenu(); }, "the window menu to close");
    Settle();
}

void Velmora::ChooseFromWindowMenu(int belowMove) const {
    OpenWindowMenu();
    // Each stroke is handled before the next one and needs the menu still open. With belowMove 1
    // this is one Down, then Enter; with 0 Enter chooses Move itself.
    for (int i = 0; i < belowMove; ++i) PressMenuKey(VK_DOWN);
    PressMenuKey(VK_RETURN);
    WaitUntil([&] { return !OpenMenu(); }, "the window menu to close");
}

void Velmora::CloseFromTaskbar() const {
    // Posted, not sent: a handler that asks a question before closing would hold a sent message
    // until it is answered.
    ApplicationWindow().Post(WM_SYSCOMMAND, SC_CLOSE, 0);
    Settle();
}

std::future<LRESULT> Velmora::SendAsync(const Window& window, UINT message, WPARAM wParam, LPARAM lParam,
                                        Duration timeout) const {
    // launch::async starts the send on its own thread right away, and the lambda holds copies of
    // its arguments. The caller must keep the future: the destructor of one from std::async waits
    // for the call to finish, so dropping it would block before the modal box could be answered.
    return std::async(std::launch::async,
                      [=] { return window.Send(message, wParam, lParam, timeout); });
}

std::filesystem::path Velmora::Screenshot(const Window& window, const std::string& name) const {
    std::filesystem::path folder = ProgramFolder().parent_path() / L"screenshots";
    // With no buffer the call returns the length including the terminating null: 0 when the
    // variable is not set, 1 when it is empty. Both keep the default folder.
    if (const DWORD size = GetEnvironmentVariableW(L"VELMORA_SCREENSHOT_FOLDER", nullptr, 0); size > 1) {
        std::wstring named(size, L'\0');
        // The second call returns the length without the null, and resize cuts it off: for
        // "D:\shots" size is 9 and the string ends up with 8 characters.
        named.resize(GetEnvironmentVariableW(L"VELMORA_SCREENSHOT_FOLDER", named.data(), size));
        folder = named;
    }
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    SaveWindowPicture(window, path);
    return path;
}

}  // namespace velmora::e2e
