#pragma once
// Pixels per inch, and the few system calls that take them. The per-monitor functions exist from
// Windows 10 1607 (and not in every Wine); where one is missing, the screen's own DPI stands in,
// which is the only one an older system gives a program.
#include <windows.h>

namespace velmora::win32 {

inline constexpr UINT kDefaultDpi = 96;

// A length given in pixels at 96 dpi, in pixels at `dpi`, rounded to the nearest (MulDiv).
inline int ScaleToDpi(int pixelsAt96, UINT dpi) { return MulDiv(pixelsAt96, static_cast<int>(dpi), kDefaultDpi); }

// The DPI of the screen: the system's, which the primary monitor has at logon.
UINT ScreenDpi();

// The DPI `hwnd` is drawn at: its monitor's for a per-monitor aware window (GetDpiForWindow),
// the screen's where the system has no such function.
UINT DpiOfWindow(HWND hwnd);

// The window rectangle around `client` for a window of these styles at `dpi`
// (AdjustWindowRectExForDpi; AdjustWindowRectEx, at the screen's DPI, where that is missing).
RECT FrameAround(RECT client, DWORD style, DWORD exStyle, UINT dpi);

// The fonts and sizes of captions, menus and messages at `dpi` (SystemParametersInfoForDpi;
// SystemParametersInfo, at the screen's DPI, where that is missing). All zero if neither answers.
NONCLIENTMETRICSW NonClientMetricsAt(UINT dpi);

// The work area of the monitor that `hwnd` is on or nearest to (MonitorFromWindow, work area);
// the primary monitor's for no window.
RECT WorkAreaOf(HWND hwnd);

// Where WorkAreaOf finds a window's monitor. Tests put a monitor in its place that this display
// does not have (a second one, elsewhere on the desktop); returns the one it replaces.
using WorkAreaLookup = RECT (*)(HWND);
WorkAreaLookup ReplaceWorkAreaLookup(WorkAreaLookup lookup);

// The top-left corner that centres a window of `size` on the work area of `anchor`'s monitor;
// a window larger than the work area starts at its top-left corner.
POINT CentredOnMonitorOf(HWND anchor, SIZE size);

// Has the system scale the caption, menu and borders of the top-level window `hwnd` with its
// monitor's DPI (EnableNonClientDpiScaling, at WM_NCCREATE, where the system has it: a
// per-monitor window of Windows 10 1607 is otherwise drawn with the frame of the primary
// monitor's scale, later systems scale a per-monitor v2 window themselves). Nothing elsewhere.
void ScaleNonClientArea(HWND hwnd);

// What ScaleNonClientArea calls. Tests see the call through this; returns the one it replaces.
using NonClientScaling = BOOL(WINAPI*)(HWND);
NonClientScaling ReplaceNonClientScaling(NonClientScaling scaling);

}  // namespace velmora::win32
