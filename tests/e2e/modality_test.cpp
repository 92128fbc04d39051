// One modal scope for every box: while the close question, the cookie question, a message or the
// error box is open, every other window of the program is disabled, nothing another click or
// another program sends runs a command, and the focus comes back where it was afterwards.
#include <shlobj.h>

#include <knownfolders.h>

#include <optional>
#include <string>

#include "scenario.h"

namespace velmora::e2e {
namespace {

const RegistryKey kShellFolders{HKEY_CURRENT_USER,
                                L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"};

// While it lives, the shell has no cookie folder to name, so that the cleaner reads the Shell
// Folders value: Wine's known folder follows "User Shell Folders" "Cookies", takes its default
// (%LOCALAPPDATA%\Microsoft\Windows\INetCookies) for a value of another type, and fails for a
// folder that does not exist, leaving Shell Folders as it is only then. Both are put back.
class NoKnownCookieFolder {
public:
    NoKnownCookieFolder() {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            ADD_FAILURE() << "cannot open User Shell Folders";
        key_ = key;
        DWORD size = 0;
        if (RegQueryValueExW(key_, L"Cookies", nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
            saved_.emplace(size, '\0');
            RegQueryValueExW(key_, L"Cookies", nullptr, &type_, reinterpret_cast<BYTE*>(saved_->data()), &size);
        }
        const DWORD other = 1;
        RegSetValueExW(key_, L"Cookies", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&other), sizeof other);
        PWSTR local = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)))
            folder_ = std::wstring(local) + L"\\Microsoft\\Windows\\INetCookies";
        CoTaskMemFree(local);
        moved_ = !folder_.empty() && MoveFileW(folder_.c_str(), (folder_ + L".velmora-test").c_str());
    }
    NoKnownCookieFolder(const NoKnownCookieFolder&) = delete;
    NoKnownCookieFolder& operator=(const NoKnownCookieFolder&) = delete;
    ~NoKnownCookieFolder() {
        if (moved_) MoveFileW((folder_ + L".velmora-test").c_str(), folder_.c_str());
        if (saved_) {
            RegSetValueExW(key_, L"Cookies", 0, type_, reinterpret_cast<const BYTE*>(saved_->data()),
                           static_cast<DWORD>(saved_->size()));
        } else {
            RegDeleteValueW(key_, L"Cookies");
        }
        RegCloseKey(key_);
    }

private:
    static constexpr wchar_t kUserShellFolders[] =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    HKEY key_ = nullptr;
    DWORD type_ = 0;
    std::optional<std::string> saved_;
    std::wstring folder_;
    bool moved_ = false;
};

// The buttons that each open a box of their own when they run on the ie page with cb1 empty:
// Apply a message, About a message, Exit the close question, the cookie button its question.
constexpr int kBoxOpeningButtons[] = {ids::Button1, ids::Button3, ids::Button2, ids::Button4};

std::vector<Window> VisibleDialogs(const Velmora& app) {
    std::vector<Window> dialogs;
    for (const Window& window : app.TopLevelWindows())
        if (window.ClassName() == L"#32770" && window.Visible()) dialogs.push_back(window);
    return dialogs;
}

// A real click (SendInput) on the button's centre, once the box is known not to cover it: the
// click must meet the main window (the system names a disabled button's parent at that point).
void ClickThroughTheSystem(const Velmora& app, int id) {
    const Window button = app.Control(id);
    const Rect r = button.ScreenRect();
    const POINT centre{r.left + r.width / 2, r.top + r.height / 2};
    ASSERT_EQ(Window(GetAncestor(WindowFromPoint(centre), GA_ROOT)), app.MainWindow())
        << "something covers " << button.Describe();
    ClickAtScreen(centre);
    button.Settle();
}

// Returns once the program has handled every message posted to it so far, and whatever those
// posted in turn: a marker posted behind them (a choice of cb2, which Apply on this page never
// reaches) is seen, twice over.
void HandlePostedMessages(const Velmora& app) {
    const Window languages = app.Control(ids::cb2);
    for (const int marker : {3, 4}) {
        languages.Post(CB_SETCURSEL, marker);
        WaitUntil([&] { return languages.Selection() == marker; }, "the program to handle the messages posted to it");
    }
}

enum class Box { CloseQuestion, CookieQuestion, Message, ErrorBox };

struct BoxCase {
    const char* name;
    Box box;
    int focus;  // the control that holds the focus when the box opens, and again once it closes
    WORD key;   // pressed there to open the box
    Modifiers modifiers;
    velmora::Text caption, text;
};
void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class EveryBox : public ::testing::TestWithParam<BoxCase> {
protected:
    // Presses the case's key with the focus on its control, and answers the way there; returns
    // the box the case is about.
    static Dialog Open(const Velmora& app, const BoxCase& c) {
        app.Control(c.focus).Focus();
        app.PressKey(c.key, c.modifiers);
        if (c.box == Box::ErrorBox) app.WaitForDialog().Press(IDYES);  // the cookie question first
        return app.WaitForDialog();
    }

    RegistryValuesRestorer cookies_{kShellFolders, {L"Cookies"}};
};

TEST_P(EveryBox, HoldsTheWholeProgramAndGivesTheFocusBack) {
    const BoxCase& c = GetParam();
    // A cookie value the cleaner refuses to read raises before anything is opened: the error box.
    // The cleaner reads it where the shell names no cookie folder.
    std::optional<NoKnownCookieFolder> noKnownFolder;
    if (c.box == Box::ErrorBox) noKnownFolder.emplace();
    WriteRegistryDword(kShellFolders, L"Cookies", 1);
    auto app = Velmora::Start();
    app.BringToFront();
    EmptyBox(app.Control(ids::cb1));  // Apply then shows a message without writing anything

    const Dialog box = Open(app, c);
    EXPECT_EQ(box.Caption(), c.caption);
    EXPECT_EQ(box.Text(), c.text);
    EXPECT_FALSE(app.MainWindow().Enabled());
    EXPECT_FALSE(app.ApplicationWindow().Enabled());
    if (c.box == Box::CloseQuestion || c.box == Box::CookieQuestion) {
        // The question keeps its owner and flags: Yes and No, the question icon.
        EXPECT_EQ(box.Owner(), app.ApplicationWindow());
        EXPECT_EQ(box.ButtonIds(), (std::vector<int>{IDYES, IDNO}));
        EXPECT_TRUE(box.HasIcon());
    }

    for (const int id : kBoxOpeningButtons) ClickThroughTheSystem(app, id);
    // What another program can still send to a disabled window runs nothing either.
    const Window main = app.MainWindow();
    for (const int id : kBoxOpeningButtons)
        main.Post(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(app.Control(id).Handle()));
    main.Post(WM_CLOSE);
    // Every shape of WM_SYSCOMMAND: the command picked by wParam & 0xFFF0, whatever the low four
    // bits (the system's) and the bits above sixteen hold; the window menu's own entries, and
    // Close, to the main window and to the taskbar entry's window.
    for (const WPARAM bits :
         {WPARAM{0}, WPARAM{0x3}, WPARAM{0xF}, WPARAM{0x10000}, WPARAM{0x10002}, static_cast<WPARAM>(0xFFFF0000u)}) {
        for (const auto& entry : ids::kWindowMenu) main.Post(WM_SYSCOMMAND, entry.command | bits, 0);
        main.Post(WM_SYSCOMMAND, SC_CLOSE | bits, 0);
        app.ApplicationWindow().Post(WM_SYSCOMMAND, SC_CLOSE | bits, 0);
    }
    HandlePostedMessages(app);
    EXPECT_EQ(main.Send(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE) << "no second question for the logon";
    EXPECT_EQ(VisibleDialogs(app), std::vector<Window>{box.AsWindow()}) << app.DescribeWindows();
    EXPECT_TRUE(box.AsWindow().Enabled());

    box.Press(c.box == Box::CloseQuestion || c.box == Box::CookieQuestion ? IDNO : IDOK);
    EXPECT_TRUE(app.NoDialogWithin(500ms)) << "nothing sent under the box runs afterwards";
    EXPECT_TRUE(app.Running());
    EXPECT_TRUE(app.MainWindow().Enabled());
    EXPECT_TRUE(app.ApplicationWindow().Enabled());
    app.WaitForFocusOn(c.focus, "the focus back where it was");
    EXPECT_EQ(Window(GetForegroundWindow()), app.MainWindow());
}

INSTANTIATE_TEST_SUITE_P(Boxes, EveryBox,
                         ::testing::Values(BoxCase{"CloseQuestion", Box::CloseQuestion, ids::Button2, VK_SPACE,
                                                   Modifiers::None, "Выход", "Вы уверены?"},
                                           BoxCase{"CloseQuestionFromABox", Box::CloseQuestion, ids::cb3, VK_F4,
                                                   Modifiers::Alt, "Выход", "Вы уверены?"},
                                           BoxCase{"CookieQuestion", Box::CookieQuestion, ids::Button4, VK_SPACE,
                                                   Modifiers::None, "Очистка Cookies",
                                                   "Вы действительно хотите очистить Cookies?"},
                                           BoxCase{"Message", Box::Message, ids::Button1, VK_SPACE, Modifiers::None,
                                                   "Velmora", "Вы забыли указать User-Agent"},
                                           BoxCase{"ErrorBox", Box::ErrorBox, ids::Button4, VK_SPACE, Modifiers::None,
                                                   "Velmora", "Invalid data type for 'Cookies'"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace velmora::e2e
