#pragma once
// What the benchmarks time through velmora.exe's own window, with the end-to-end driver: a
// command pressed until its effect shows, and the program's peak working set.
//
// A press is the button's own notification, WM_COMMAND with BN_CLICKED, posted to the window the
// button tells: what a click leads to, without the pointer's trip through the X server and the
// focus and capture changes on the way, which under Wine and Xvfb take milliseconds that vary
// from press to press and belong to the window, not to the command. The time runs from the post
// until the command's effect can be seen from outside (SecondsUntil), or until the program has
// made the dialog that the command ends in (SecondsUntilDialog); the About box, the cheapest
// command that ends in a dialog, times what the dialog itself costs.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app.h"
#include "app/control_ids.h"
#include "measure.h"
#include "platform/win32/wide.h"

namespace velmora::bench {

using e2e::Dialog;
using e2e::Velmora;
using e2e::Window;

inline void Press(const Window& button) {
    ::PostMessageW(::GetParent(button.Handle()), WM_COMMAND, MAKEWPARAM(button.Id(), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button.Handle()));
}

// True when the process has a dialog window (#32770), shown or not yet. Two calls to the
// wineserver or so, which the program under test shares: it is asked no more often than that.
inline bool HasDialogWindow(DWORD processId) {
    for (HWND window = ::FindWindowExW(nullptr, nullptr, L"#32770", nullptr); window != nullptr;
         window = ::FindWindowExW(nullptr, window, L"#32770", nullptr)) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == processId) return true;
    }
    return false;
}

// Waits, without a call to the system, until `seconds` have passed since `since`.
inline void SpinUntil(double since, double seconds) {
    while (Seconds() - since < seconds) {
    }
}

// How often the program is asked for its dialog: every 0.2 ms, the resolution of every time a
// press is timed with. Asking without pause would keep the wineserver, which the program needs
// for each file it opens, busy answering the benchmark instead.
inline constexpr double kPollSeconds = 0.0002;

// Raised for anything that keeps a measurement from being made; the benchmark's main function
// reports it after its clean-up.
[[noreturn]] inline void Fail(const std::string& what) { throw e2e::DriverError(what); }

// Until the last dialog closed, which may still be on its way out, has gone, and what the window
// does then (repainting what it covered) is done.
inline void WaitUntilNoDialog(const Velmora& app) {
    const double wait = Seconds();
    for (double poll = wait; HasDialogWindow(app.ProcessId()); SpinUntil(poll, kPollSeconds), poll = Seconds())
        if (poll - wait > 30) Fail("a dialog of velmora.exe stays");
    app.Settle();
}

// Seconds from pressing `button` until the program has made its next dialog window, which
// happens once the command's work is done and before the dialog's own drawing, whose time under
// Wine and Xvfb varies by milliseconds from one dialog to the next; that dialog, once shown, in
// `shown`. Ends the benchmark when none comes within ten minutes (a 512 MiB rewrite on a busy
// disk takes well under one).
inline double SecondsUntilDialog(const Velmora& app, const Window& button, std::optional<Dialog>& shown) {
    WaitUntilNoDialog(app);
    const double start = Seconds();
    Press(button);
    double poll = start;
    for (; !HasDialogWindow(app.ProcessId()); SpinUntil(poll, kPollSeconds), poll = Seconds())
        if (poll - start > 600 || !app.Running()) Fail("no dialog of velmora.exe after pressing " + button.Describe());
    const double seconds = Seconds() - start;
    shown = app.WaitForDialog(std::chrono::milliseconds(30000));
    return seconds;
}

// Seconds from pressing `button` until `done()` holds, which the caller makes a check that asks
// the wineserver nothing (a file's size, say), so that polling every kPollSeconds leaves the
// program alone; then the dialog the press ends in, in `shown`.
template <typename Done>
double SecondsUntil(const Velmora& app, const Window& button, const Done& done, std::optional<Dialog>& shown) {
    WaitUntilNoDialog(app);
    const double start = Seconds();
    Press(button);
    double poll = start, asked = start;
    for (; !done(); SpinUntil(poll, kPollSeconds), poll = Seconds()) {
        if (poll - asked < 0.05) continue;
        // Now and then: a dialog before the work is done is the program saying why it did not
        // do it.
        asked = poll;
        if (poll - start > 600 || !app.Running()) Fail("nothing done after pressing " + button.Describe());
        if (HasDialogWindow(app.ProcessId()) && !done()) {
            shown = app.WaitForDialog(std::chrono::milliseconds(30000));
            if (!done()) Fail("velmora.exe said \"" + shown->Text() + "\" instead");
        }
    }
    const double seconds = Seconds() - start;
    shown = app.WaitForDialog(std::chrono::milliseconds(30000));
    return seconds;
}

// Presses `button`, expects a dialog saying `text`, closes it and returns the seconds until it
// showed.
inline double TimePressUntilDialog(const Velmora& app, int button, const velmora::Text& text) {
    std::optional<Dialog> shown;
    const double seconds = SecondsUntilDialog(app, app.Control(button), shown);
    const velmora::Text said = shown->Text();
    if (said != text) Fail("velmora.exe said \"" + said + "\" instead of \"" + text + "\"");
    shown->Press(IDOK);
    return seconds;
}

// The About box's own time, the window's share of every press that ends in a dialog: until its
// first message shows. Its three messages are then closed in turn.
inline double TimeAbout(const Velmora& app) {
    std::optional<Dialog> shown;
    const double seconds = SecondsUntilDialog(app, app.Control(ids::Button3), shown);
    shown->Press(IDOK);
    for (int more = 0; more < 2; ++more) app.WaitForDialog().Press(IDOK);
    return seconds;
}

// The largest working set the program's process has had, in MiB.
inline double PeakWorkingSetMiB(const Velmora& app) {
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, app.ProcessId());
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    const bool ok = process != nullptr && ::GetProcessMemoryInfo(process, &counters, sizeof counters);
    if (process != nullptr) ::CloseHandle(process);
    if (!ok) {
        std::fprintf(stderr, "bench: the working set of velmora.exe cannot be read (%lu)\n", ::GetLastError());
        std::exit(1);
    }
    return static_cast<double>(counters.PeakWorkingSetSize) / (1 << 20);
}

// Puts `text` into a box of the main window as the program reads it back (WM_SETTEXT).
inline void SetBoxText(const Velmora& app, int id, const velmora::Text& text) {
    const std::wstring wide = win32::WideFromUtf8(text);
    app.Control(id).Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    if (app.Control(id).Text() != text) {
        std::fprintf(stderr, "bench: the box %d does not hold \"%s\"\n", id, text.c_str());
        std::exit(1);
    }
}

// One "name<TAB>measured<TAB>target" row for scripts/bench.sh; a negative target marks a row
// shown for reference.
inline void Row(const std::string& name, double measured, double target) {
    if (target < 0)
        std::printf("%s\t%.2f\t-\n", name.c_str(), measured);
    else
        std::printf("%s\t%.2f\t%.2f\n", name.c_str(), measured, target);
    std::fflush(stdout);
}

}  // namespace velmora::bench
