// The modal scope against real windows of this thread under Wine: what it disables, what it
// enables again (exactly that), how scopes nest, and where the focus goes back.
#include "platform/win32/modal_scope.h"

#include <gtest/gtest.h>

namespace velmora::win32 {
namespace {

// A top-level window of this thread, destroyed with the test.
class TestWindow {
public:
    explicit TestWindow(bool visible = true, HWND owner = nullptr)
        : hwnd_(CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_CAPTION | (visible ? WS_VISIBLE : 0), 10, 10, 200, 100,
                                owner, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    ~TestWindow() { Destroy(); }
    HWND get() const { return hwnd_; }
    void Destroy() {
        if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }

private:
    HWND hwnd_;
};

bool Enabled(HWND hwnd) { return IsWindowEnabled(hwnd) != FALSE; }

TEST(ModalScope, DisablesEveryWindowOfTheThreadAndEnablesExactlyThoseAgain) {
    TestWindow main;
    TestWindow owned(true, main.get());
    TestWindow hidden(false);
    TestWindow alreadyDisabled;
    ASSERT_TRUE(main.get() && owned.get() && hidden.get() && alreadyDisabled.get());
    EnableWindow(alreadyDisabled.get(), FALSE);
    EXPECT_FALSE(ModalScope::IsOpen());
    {
        const ModalScope scope;
        EXPECT_TRUE(ModalScope::IsOpen());
        for (HWND hwnd : {main.get(), owned.get(), hidden.get(), alreadyDisabled.get()}) EXPECT_FALSE(Enabled(hwnd));
        // A window that comes with the box, made inside the scope, is the box's: left enabled.
        TestWindow box;
        EXPECT_TRUE(Enabled(box.get()));
    }
    EXPECT_FALSE(ModalScope::IsOpen());
    for (HWND hwnd : {main.get(), owned.get(), hidden.get()}) EXPECT_TRUE(Enabled(hwnd));
    EXPECT_FALSE(Enabled(alreadyDisabled.get())) << "a window disabled before stays disabled";
}

// An error box over a message dialog: the inner scope disables the outer box too, and gives back
// only what it took.
TEST(ModalScope, NestsAndTheInnerScopeDisablesTheOuterBox) {
    TestWindow main;
    {
        const ModalScope outer;
        TestWindow outerBox;
        {
            const ModalScope inner;
            EXPECT_FALSE(Enabled(outerBox.get()));
            EXPECT_FALSE(Enabled(main.get()));
        }
        EXPECT_TRUE(ModalScope::IsOpen()) << "the outer box is still open";
        EXPECT_TRUE(Enabled(outerBox.get()));
        EXPECT_FALSE(Enabled(main.get()));
    }
    EXPECT_FALSE(ModalScope::IsOpen());
    EXPECT_TRUE(Enabled(main.get()));
}

TEST(ModalScope, GivesTheFocusBackWhereItWas) {
    TestWindow main;
    const HWND edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 100, 20, main.get(),
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(edit);
    SetActiveWindow(main.get());
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    {
        const ModalScope scope;
        TestWindow box;
        SetActiveWindow(box.get());
        SetFocus(box.get());
        ASSERT_EQ(GetFocus(), box.get());
        box.Destroy();  // the box goes while its owner is still disabled, as a message box does
    }
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetActiveWindow(), main.get());
}

}  // namespace
}  // namespace velmora::win32
