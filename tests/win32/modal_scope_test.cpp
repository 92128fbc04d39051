// The modal scope against real windows of this thread under Wine: what it disables, what it
// enables again (exactly that, and when), how scopes nest, where the focus goes back, and where
// every kind of box opens.
#include "platform/win32/modal_scope.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/win32/application.h"
#include "platform/win32/dpi.h"
#include "platform/win32/message_dialog.h"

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

// An edit box in `main`, with `main` active and the focus in the box: where a scope must give the
// focus back. Null when the box could not be made.
HWND FocusedEditIn(const TestWindow& main) {
    const HWND edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 100, 20, main.get(),
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!edit) return nullptr;
    SetActiveWindow(main.get());
    SetFocus(edit);
    return edit;
}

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
    TestWindow other;
    const HWND edit = FocusedEditIn(main);
    ASSERT_TRUE(edit);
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

// Each kind of box the program shows, shown as the program shows it.
struct BoxKind {
    const char* name;
    std::function<void(HWND main)> show;  // returns once the box is answered
    int answer;                           // the button that answers it
};
void PrintTo(const BoxKind& kind, std::ostream* out) { *out << kind.name; }

const BoxKind kBoxKinds[] = {
    {"Question", [](HWND) { Application::Instance().Ask("Вы уверены?", "Выход"); }, IDNO},
    {"ErrorBox", [](HWND) { Application::Instance().ShowErrorBox("File access denied."); }, IDOK},
    {"Message", [](HWND main) { ShowMessageDialog(main, "Velmora", "Программа для изменения HTTP заголовков"); }, IDOK},
};

// What the test sees of the box while it is open and as it ends, on this thread.
struct Seen {
    HWND main = nullptr;
    HWND other = nullptr;  // another window of the program, owning nothing and owned by none
    int answer = 0;
    HWND box = nullptr;
    RECT boxFrame{};
    // Whether both windows were enabled as the box began to hide, and as it was destroyed.
    std::optional<bool> enabledAtHide, enabledAtDestroy;
};
Seen* seen = nullptr;

// After each message sent to the box: the state the program's windows are in when the box hides
// (the system picks the window to activate there) and when it is destroyed.
LRESULT CALLBACK AfterSentMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto& sent = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code >= 0 && seen && seen->box && sent.hwnd == seen->box) {
        if (sent.message == WM_WINDOWPOSCHANGING &&
            (reinterpret_cast<WINDOWPOS*>(sent.lParam)->flags & SWP_HIDEWINDOW) && !seen->enabledAtHide)
            seen->enabledAtHide = Enabled(seen->main) && Enabled(seen->other);
        if (sent.message == WM_DESTROY) seen->enabledAtDestroy = Enabled(seen->main) && Enabled(seen->other);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Polls, inside the box's own message loop, for the box to be open; then notes where it stands
// and answers it with its button.
void CALLBACK AnswerTheBox(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!seen || seen->box) return;
    for (HWND hwnd = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); hwnd;
         hwnd = FindWindowExW(nullptr, hwnd, L"#32770", nullptr)) {
        DWORD process = 0;
        if (GetWindowThreadProcessId(hwnd, &process) != GetCurrentThreadId() || !IsWindowVisible(hwnd)) continue;
        seen->box = hwnd;
        GetWindowRect(hwnd, &seen->boxFrame);
        KillTimer(nullptr, timer);
        SendMessageW(GetDlgItem(hwnd, seen->answer), BM_CLICK, 0, 0);
        return;
    }
}

// A monitor this display does not have: the top-left part of the screen.
constexpr RECT kOtherMonitor{40, 30, 560, 470};
RECT OtherMonitor(HWND) { return kOtherMonitor; }

class EveryBoxKind : public ::testing::TestWithParam<BoxKind> {
protected:
    void SetUp() override { previousLookup_ = ReplaceWorkAreaLookup(&OtherMonitor); }
    void TearDown() override {
        ReplaceWorkAreaLookup(previousLookup_);
        seen = nullptr;
    }

private:
    WorkAreaLookup previousLookup_ = nullptr;
};

// Windows activates the box's owner as the box hides only when the owner is enabled by then:
// a window still disabled at that moment loses activation to another program's window. (Wine's
// EndDialog enables a dialog's owner itself, which is why the other window is watched too.)
TEST_P(EveryBoxKind, EnablesTheProgramBeforeTheBoxHidesAndOpensItCentredOnTheMonitorItBelongsTo) {
    TestWindow main;
    TestWindow other;
    const HWND edit = FocusedEditIn(main);
    ASSERT_TRUE(edit);
    Seen state;
    state.main = main.get();
    state.other = other.get();
    state.answer = GetParam().answer;
    seen = &state;
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &AfterSentMessage, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    ASSERT_TRUE(SetTimer(nullptr, 0, 10, &AnswerTheBox));
    GetParam().show(main.get());
    UnhookWindowsHookEx(hook);

    ASSERT_TRUE(state.box) << "the box was never seen open";
    EXPECT_EQ(state.enabledAtHide, std::optional<bool>(true));
    EXPECT_EQ(state.enabledAtDestroy, std::optional<bool>(true));
    const RECT& box = state.boxFrame;
    const LONG width = box.right - box.left, height = box.bottom - box.top;
    ASSERT_LE(width, kOtherMonitor.right - kOtherMonitor.left);
    ASSERT_LE(height, kOtherMonitor.bottom - kOtherMonitor.top);
    EXPECT_EQ(box.left, kOtherMonitor.left + (kOtherMonitor.right - kOtherMonitor.left - width) / 2);
    EXPECT_EQ(box.top, kOtherMonitor.top + (kOtherMonitor.bottom - kOtherMonitor.top - height) / 2);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_FALSE(ModalScope::IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Boxes, EveryBoxKind, ::testing::ValuesIn(kBoxKinds),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace velmora::win32
