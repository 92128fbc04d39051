// Per-monitor DPI where Wine has no second monitor and no EnableNonClientDpiScaling of its own:
// through the seams of platform/win32/dpi.h, a monitor elsewhere and a recorded call.
#include "platform/win32/dpi.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/form.h"

namespace velmora::win32 {
namespace {

class DpiForm final : public Form {
public:
    DpiForm() { CreateForm(L"VelmoraDpiTestForm", "dpi", 200, 100, nullptr); }
    ~DpiForm() override { DestroyWithoutHandlers(); }

protected:
    bool CloseQuery() override { return false; }
};

struct ScalingCall {
    HWND hwnd;
    int captionLength;  // the caption is set by the default handling of WM_NCCREATE
    bool visible;
};
std::vector<ScalingCall> scalingCalls;

BOOL WINAPI RecordScaling(HWND hwnd) {
    scalingCalls.push_back({hwnd, GetWindowTextLengthW(hwnd), IsWindowVisible(hwnd) != FALSE});
    return TRUE;
}

// Windows 10 1607 scales a per-monitor window's caption and borders only when asked at
// WM_NCCREATE, before the default handling makes the frame.
TEST(NonClientScaling, IsAskedForTheFormAtItsCreationBeforeTheFrameIsMade) {
    scalingCalls.clear();
    const NonClientScaling previous = ReplaceNonClientScaling(&RecordScaling);
    {
        DpiForm form;
        ASSERT_EQ(scalingCalls.size(), 1u) << "once, for the form alone";
        EXPECT_EQ(scalingCalls[0].hwnd, form.Handle());
        EXPECT_EQ(scalingCalls[0].captionLength, 0) << "asked later than at WM_NCCREATE, before its default handling";
        EXPECT_FALSE(scalingCalls[0].visible);
    }
    ReplaceNonClientScaling(previous);
}

constexpr RECT kOtherMonitor{1920, -200, 3200, 824};  // right of the primary, higher up
RECT OtherMonitor(HWND) { return kOtherMonitor; }

TEST(CentredOnMonitor, CentresOnTheWorkAreaOfTheWindowsMonitorAndStartsAtItsCornerWhenTooLarge) {
    const WorkAreaLookup previous = ReplaceWorkAreaLookup(&OtherMonitor);
    const struct {
        SIZE size;
        POINT at;
    } cases[] = {
        {{280, 124}, {1920 + 500, -200 + 450}},
        {{1281, 100}, {1920, -200 + 462}},  // one pixel wider than the work area
        {{100, 2000}, {1920 + 590, -200}},
        {{0, 0}, {1920 + 640, -200 + 512}},
    };
    for (const auto& c : cases) {
        const POINT at = CentredOnMonitorOf(GetDesktopWindow(), c.size);
        EXPECT_EQ(at.x, c.at.x) << c.size.cx << "x" << c.size.cy;
        EXPECT_EQ(at.y, c.at.y) << c.size.cx << "x" << c.size.cy;
    }
    ReplaceWorkAreaLookup(previous);
}

}  // namespace
}  // namespace velmora::win32
