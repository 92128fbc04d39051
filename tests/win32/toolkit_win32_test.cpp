// The toolkit in the process that makes the windows: the page keys of a form with three pages
// (which way each goes, wrapping, and the notifications a click on a tab sends, in its order),
// the error sink that callbacks report to, and urlmon's ANSI text through wide.h.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "platform/win32/form.h"
#include "platform/win32/form_layout.h"
#include "platform/win32/wide.h"
#include "platform/win32/window.h"

namespace velmora::testing {
namespace {

using win32::ControlKind;
using win32::kFormParent;
using win32::kNoTabOrder;

enum : int { kTabs = 201, kFirst, kSecond, kThird, kButton, kEdit };

constexpr std::array<win32::ControlSpec, 6> kThreePages = {{
    {"tabs", ControlKind::PageControl, kTabs, kFormParent, 8, 8, 200, 120, 0, "", false},
    {"first", ControlKind::Page, kFirst, kTabs, 0, 0, 0, 80, 0, "One", false},
    {"second", ControlKind::Page, kSecond, kTabs, 0, 0, 0, 80, 1, "Two", false},
    {"third", ControlKind::Page, kThird, kTabs, 0, 0, 0, 80, 2, "Three", false},
    {"edit", ControlKind::Edit, kEdit, kSecond, 8, 8, 100, 21, 0, "", false},
    {"button", ControlKind::Button, kButton, kFormParent, 8, 140, 80, 17, 1, "Go", true},
}};

struct Notified {
    UINT code;
    int selectedThen;  // the chosen tab when the notification came
    bool operator==(const Notified&) const = default;
};
void PrintTo(const Notified& n, std::ostream* out) { *out << static_cast<int>(n.code) << "@" << n.selectedThen; }

class PagesForm final : public win32::Form {
public:
    PagesForm() {
        CreateForm(L"VelmoraPagesTestForm", "pages", 220, 170, nullptr);
        BuildLayout(kThreePages);
        // The keys go to the page control that shows, as the form's own pages do once it is shown.
        ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    }
    ~PagesForm() override { DestroyWithoutHandlers(); }

    HWND Tabs() const { return GetDlgItem(Handle(), kTabs); }
    HWND Control(int id) const;
    std::vector<Notified> notified;

protected:
    void OnNotify(const NMHDR& header) override {
        if (header.hwndFrom != Tabs()) return;
        notified.push_back({header.code, static_cast<int>(SendMessageW(Tabs(), TCM_GETCURSEL, 0, 0))});
    }
};

BOOL CALLBACK FindId(HWND child, LPARAM param) {
    auto* wanted = reinterpret_cast<std::pair<int, HWND>*>(param);
    if (GetDlgCtrlID(child) != wanted->first) return TRUE;
    wanted->second = child;
    return FALSE;
}

HWND PagesForm::Control(int id) const {
    std::pair<int, HWND> search{id, nullptr};
    EnumChildWindows(Handle(), FindId, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

// Holds the modifier keys down in this thread's keyboard state, where the form reads them.
class HeldKeys {
public:
    HeldKeys(bool control, bool shift) {
        GetKeyboardState(saved_.data());
        std::array<BYTE, 256> state = saved_;
        state[VK_CONTROL] = control ? 0x80 : 0;
        state[VK_SHIFT] = shift ? 0x80 : 0;
        state[VK_MENU] = 0;
        SetKeyboardState(state.data());
    }
    ~HeldKeys() { SetKeyboardState(saved_.data()); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    std::array<BYTE, 256> saved_{};
};

struct PageKeyCase {
    const char* name;
    WORD key;
    bool shift;
    int from, to;
};
void PrintTo(const PageKeyCase& c, std::ostream* out) { *out << c.name; }

class PageKeysOfThreePages : public ::testing::TestWithParam<PageKeyCase> {};

TEST_P(PageKeysOfThreePages, GoTheirWayAndSendWhatAClickSends) {
    const PageKeyCase& c = GetParam();
    PagesForm form;
    SendMessageW(form.Tabs(), TCM_SETCURSEL, static_cast<WPARAM>(c.from), 0);
    const HWND button = form.Control(kButton);
    ASSERT_NE(button, nullptr);
    SetFocus(button);
    MSG msg{button, WM_KEYDOWN, c.key, 1, 0, {}};
    {
        const HeldKeys held(true, c.shift);
        EXPECT_TRUE(form.PreTranslateMessage(msg)) << "the form takes the keys";
    }
    EXPECT_EQ(SendMessageW(form.Tabs(), TCM_GETCURSEL, 0, 0), c.to);
    EXPECT_EQ(form.notified, (std::vector<Notified>{{static_cast<UINT>(TCN_SELCHANGING), c.from},
                                                    {static_cast<UINT>(TCN_SELCHANGE), c.to}}));
    EXPECT_EQ(GetFocus(), form.Tabs());
}

INSTANTIATE_TEST_SUITE_P(Keys, PageKeysOfThreePages,
                         ::testing::Values(PageKeyCase{"CtrlTabNext", VK_TAB, false, 0, 1},
                                           PageKeyCase{"CtrlTabWrapsToTheFirst", VK_TAB, false, 2, 0},
                                           PageKeyCase{"CtrlShiftTabPrevious", VK_TAB, true, 2, 1},
                                           PageKeyCase{"CtrlShiftTabWrapsToTheLast", VK_TAB, true, 0, 2},
                                           PageKeyCase{"CtrlPgDnNext", VK_NEXT, false, 1, 2},
                                           PageKeyCase{"CtrlPgDnWraps", VK_NEXT, false, 2, 0},
                                           PageKeyCase{"CtrlPgUpPrevious", VK_PRIOR, false, 1, 0},
                                           PageKeyCase{"CtrlPgUpWraps", VK_PRIOR, false, 0, 2}),
                         [](const auto& test) { return std::string(test.param.name); });

// The same keys from inside a page, and Shift with PgDn/PgUp, which belongs to the box.
TEST(PageKeys, FromInsideAPageAndNotWithShiftAndPgDn) {
    PagesForm form;
    SendMessageW(form.Tabs(), TCM_SETCURSEL, 1, 0);
    const HWND edit = form.Control(kEdit);
    SetFocus(edit);
    {
        const HeldKeys held(true, true);
        MSG msg{edit, WM_KEYDOWN, VK_NEXT, 1, 0, {}};
        form.PreTranslateMessage(msg);
        EXPECT_EQ(SendMessageW(form.Tabs(), TCM_GETCURSEL, 0, 0), 1) << "Ctrl+Shift+PgDn is no page key";
        EXPECT_TRUE(form.notified.empty());
    }
    {
        const HeldKeys held(true, false);
        MSG msg{edit, WM_KEYDOWN, VK_NEXT, 1, 0, {}};
        EXPECT_TRUE(form.PreTranslateMessage(msg));
        EXPECT_EQ(SendMessageW(form.Tabs(), TCM_GETCURSEL, 0, 0), 2);
    }
}

// What reaches a callback's boundary goes to the sink registered last, and the callback answers
// its fallback; with the sink taken away again, nothing more reaches it.
class RecordingSink final : public win32::ErrorSink {
public:
    void ReportException(std::exception_ptr error) noexcept override {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            messages.emplace_back(e.what());
        } catch (...) {
            messages.emplace_back("?");
        }
    }
    std::vector<std::string> messages;
};

class ThrowingWindow final : public win32::Window {
public:
    ThrowingWindow() {
        RegisterClassOnce(L"VelmoraThrowingTestWindow", nullptr, nullptr);
        Create(L"VelmoraThrowingTestWindow", L"", WS_POPUP, 0, 0, 0, 10, 10, nullptr, nullptr);
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP) throw std::runtime_error("from the handler");
        if (message == WM_APP + 1) throw 42;
        return DefaultHandling(message, wParam, lParam);
    }
};

TEST(ErrorSink, GetsWhatAWindowProcedureCaughtAndTheMessageLoopGoesOn) {
    RecordingSink sink;
    win32::RegisterErrorSink(&sink);
    {
        ThrowingWindow window;
        EXPECT_EQ(SendMessageW(window.Handle(), WM_APP, 0, 0), 0);
        EXPECT_EQ(SendMessageW(window.Handle(), WM_APP + 1, 0, 0), 0);
        EXPECT_TRUE(IsWindow(window.Handle()));
        EXPECT_EQ(win32::CallbackBoundary<int>(7, []() -> int { throw std::runtime_error("boundary"); }), 7);
    }
    win32::RegisterErrorSink(nullptr);
    EXPECT_EQ(sink.messages, (std::vector<std::string>{"from the handler", "?", "boundary"}));
}

// urlmon answers in the ANSI code page: the same bytes are other letters under another one.
TEST(Utf8FromAnsi, ReadsTheBytesInTheSystemsCodePage) {
    const std::string bytes = "Mozilla/4.0 (\xCA\xE2\xE0\xED\xF2)";
    switch (GetACP()) {
        case 1251: EXPECT_EQ(win32::Utf8FromAnsi(bytes), "Mozilla/4.0 (Квант)"); break;
        case 1252: EXPECT_EQ(win32::Utf8FromAnsi(bytes), "Mozilla/4.0 (Êâàíò)"); break;
        default: GTEST_SKIP() << "code page " << GetACP();
    }
    EXPECT_EQ(win32::Utf8FromAnsi(""), "");
    EXPECT_EQ(win32::Utf8FromAnsi(std::string("a\0b", 3)), std::string("a\0b", 3)) << "a NUL is kept";
}

}  // namespace
}  // namespace velmora::testing
