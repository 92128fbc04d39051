#include "platform/win32/dpi.h"

#include "platform/win32/gdi.h"

#include <algorithm>
#include <utility>

namespace velmora::win32 {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFunction = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);

// A function of user32 by name, or nullptr on a system without it.
template <class Function>
Function User32Function(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

RECT SystemWorkArea(HWND hwnd) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const HMONITOR monitor = hwnd ? MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)
                                  : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

WorkAreaLookup workAreaLookup = &SystemWorkArea;

NonClientScaling nonClientScaling = User32Function<NonClientScaling>("EnableNonClientDpiScaling");

}  // namespace

RECT WorkAreaOf(HWND hwnd) { return workAreaLookup(hwnd); }

WorkAreaLookup ReplaceWorkAreaLookup(WorkAreaLookup lookup) { return std::exchange(workAreaLookup, lookup); }

POINT CentredOnMonitorOf(HWND anchor, SIZE size) {
    const RECT work = WorkAreaOf(anchor);
    const LONG left = work.left + std::max(0L, (work.right - work.left - size.cx) / 2);
    const LONG top = work.top + std::max(0L, (work.bottom - work.top - size.cy) / 2);
    return POINT{left, top};
}

void ScaleNonClientArea(HWND hwnd) {
    // Refused for a child window and for a window that is not per-monitor aware: nothing to do then.
    if (nonClientScaling && hwnd && !(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) nonClientScaling(hwnd);
}

NonClientScaling ReplaceNonClientScaling(NonClientScaling scaling) { return std::exchange(nonClientScaling, scaling); }

UINT ScreenDpi() {
    const ScreenDC dc;
    const int dpi = dc.get() ? GetDeviceCaps(dc.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

UINT DpiOfWindow(HWND hwnd) {
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow && hwnd) {
        const UINT dpi = getDpiForWindow(hwnd);
        if (dpi > 0) return dpi;
    }
    return ScreenDpi();
}

RECT FrameAround(RECT client, DWORD style, DWORD exStyle, UINT dpi) {
    static const auto adjustForDpi = User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
    // FALSE stands for a window without a menu bar, so no height is added for one.
    if (!adjustForDpi || !adjustForDpi(&client, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&client, style, FALSE, exStyle);
    return client;
}

NONCLIENTMETRICSW NonClientMetricsAt(UINT dpi) {
    static const auto forDpi = User32Function<SystemParametersInfoForDpiFunction>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) return metrics;
    // The failed call may have written to the structure, so it is reset before the second try.
    metrics = {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return metrics;
    // Here cbSize is zero too, while on success it holds the structure's size.
    return {};
}

}  // namespace velmora::win32
