// The Firefox page against a real defaults file: the rewrite, the amended folder, and a path
// that does not lead to one.
#include "../support/firefox_expected.h"
#include "firefox_folder.h"
#include "scenario.h"

namespace velmora::e2e {
namespace {

// Presses Apply, answers the message it shows with OK and gives that message's text.
velmora::Text ApplyAndAnswer(const Velmora& app) {
    app.Control(ids::Button1).Click();
    const Dialog message = app.WaitForDialog();
    const velmora::Text text = message.Text();
    message.Press(IDOK);
    return text;
}

void TypeFolder(const Velmora& app, const velmora::Text& folder) {
    app.SelectPage(1);
    EmptyBox(app.Control(ids::Edit1));
    app.Control(ids::Edit1).TypeKeys(folder);
}

// Types `folder`, which ends in a backslash, without that backslash.
void TypeFolderWithoutItsBackslash(const Velmora& app, const velmora::Text& folder) {
    TypeFolder(app, folder.substr(0, folder.size() - 1));
}

TEST(FirefoxIdentity, ReplacesTheOverrideLineAndAmendsTheFolder) {
    FirefoxFolder firefox("// prefs\n"
                          "pref(\"general.useragent.override\", \"Mozilla/4.0 (Opera 7.0; Linux 2.4.18-3 i686)\");\n"
                          "pref(\"b\", 2);");
    auto app = Velmora::Start();
    app.BringToFront();
    TypeFolderWithoutItsBackslash(app, firefox.Path());
    EmptyBox(app.Control(ids::ffos));
    app.Control(ids::ffos).TypeKeys("Linux 2.4.18-3 i686");
    EXPECT_EQ(ApplyAndAnswer(app), "Даные успешно ИЗМЕНЕНЫ...");
    EXPECT_EQ(firefox.Content(),
              "// prefs\r\n"
              "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Linux 2.4.18-3 i686)\");\r\n"
              "pref(\"b\", 2);\r\n");
    EXPECT_FALSE(firefox.TemporaryExists());
    EXPECT_EQ(app.Control(ids::Edit1).Text(), firefox.Path()) << "the backslash is added to the box";
}

TEST(FirefoxIdentity, AFolderWithoutADefaultsFileIsReportedAndKeepsItsBackslash) {
    FirefoxFolder firefox("");
    std::filesystem::remove(firefox.DefaultsFile());
    auto app = Velmora::Start();
    app.BringToFront();
    TypeFolderWithoutItsBackslash(app, firefox.Path());
    EXPECT_EQ(ApplyAndAnswer(app), "Неверный путь к Firefox");
    EXPECT_TRUE(app.NoDialogWithin(300ms));
    EXPECT_EQ(app.Control(ids::Edit1).Text(), firefox.Path());
    EXPECT_FALSE(std::filesystem::exists(firefox.DefaultsFile()));
    EXPECT_FALSE(firefox.TemporaryExists());
}

TEST(FirefoxIdentity, AChosenSeparatorIsAMissingChoice) {
    FirefoxFolder firefox("pref(\"a\", 1);\n");
    auto app = Velmora::Start();
    app.BringToFront();
    TypeFolder(app, firefox.Path());
    // Item 9 of the operating-system list is a separator; choose it with the arrow keys, from
    // the chosen "Windows XP" down.
    const Window box = app.Control(ids::ffos);
    box.Focus();
    for (int i = 0; i < 40 && box.Selection() != 9; ++i) app.PressKey(VK_DOWN);
    ASSERT_EQ(box.Selection(), 9);
    EXPECT_EQ(box.Text(), "");
    EXPECT_EQ(ApplyAndAnswer(app), "Вы забыли указать Операционную Систему");
    EXPECT_EQ(firefox.Content(), "pref(\"a\", 1);\n");
}

// The folder is used exactly as typed: no best-fit turns "ö" into "o" or fullwidth letters into
// ASCII ones, each of which names another installation.
TEST(FirefoxIdentity, TheFolderIsUsedExactlyAsTyped) {
    const std::string original = "pref(\"a\", 1);\n";
    const struct {
        std::wstring typed, lookAlike;
    } cases[] = {{L"-ö", L"-o"}, {L"-ｆｆ", L"-ff"}};
    for (const auto& c : cases) {
        FirefoxFolder firefox(original, c.typed);
        FirefoxFolder lookAlike(original, c.lookAlike);
        auto app = Velmora::Start();
        app.BringToFront();
        TypeFolderWithoutItsBackslash(app, firefox.Path());
        EXPECT_EQ(ApplyAndAnswer(app), "Даные успешно ИЗМЕНЕНЫ...");
        EXPECT_EQ(app.Control(ids::Edit1).Text(), firefox.Path()) << "the box shows what was typed and the backslash";
        EXPECT_NE(firefox.Content(), original) << "the folder typed is rewritten";
        EXPECT_EQ(lookAlike.Content(), original) << "its look-alike stays as it was";
    }
}

TEST(FirefoxIdentity, AFolderInTheLongPathFormIsAccepted) {
    FirefoxFolder firefox("pref(\"a\", 1);\n");
    auto app = Velmora::Start();
    app.BringToFront();
    TypeFolder(app, "\\\\?\\" + firefox.Path());
    EXPECT_EQ(ApplyAndAnswer(app), "Даные успешно ИЗМЕНЕНЫ...");
    EXPECT_EQ(firefox.Content(), "pref(\"a\", 1);\r\n" + velmora::testing::kFiveAddedLines);
}

// A line end put into a box by another program (WM_SETTEXT) would split the override line:
// refused by the box's name, and the file stays as it was.
TEST(FirefoxIdentity, AControlCharacterPutIntoAChoiceIsRefused) {
    FirefoxFolder firefox("pref(\"a\", 1);\n");
    auto app = Velmora::Start();
    app.BringToFront();
    TypeFolder(app, firefox.Path());
    app.Control(ids::ffbr).Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"MSIE 6.0\x1a"));
    EXPECT_EQ(ApplyAndAnswer(app), "Недопустимый символ в поле «Версия Браузера»");
    EXPECT_TRUE(app.NoDialogWithin(300ms));
    EXPECT_EQ(firefox.Content(), "pref(\"a\", 1);\n");
    EXPECT_FALSE(firefox.TemporaryExists());
}

// DEL and the C1 controls are refused on this page too, each by its box's name; Windows-1251's
// upper half (… is its byte 0x85) is written as those bytes.
TEST(FirefoxIdentity, EveryControlCharacterIsRefusedByTheBoxsName) {
    const struct {
        int box;
        const wchar_t* text;
        const char* message;
    } cases[] = {
        {ids::ffua, L"Mozilla/5.0\x80", "Недопустимый символ в поле «User-Agent»"},
        {ids::ffos, L"Windows\x85XP", "Недопустимый символ в поле «Операционная система»"},
        {ids::ffbr, L"MSIE\x7f 6.0", "Недопустимый символ в поле «Версия Браузера»"},
        {ids::ffbr, L"MSIE 6.0\x9f", "Недопустимый символ в поле «Версия Браузера»"},
    };
    FirefoxFolder firefox("pref(\"a\", 1);\n");
    auto app = Velmora::Start();
    app.BringToFront();
    TypeFolder(app, firefox.Path());
    for (const auto& c : cases) {
        const Window box = app.Control(c.box);
        const std::wstring before = box.WideText();
        box.Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text));
        EXPECT_EQ(ApplyAndAnswer(app), c.message);
        EXPECT_TRUE(app.NoDialogWithin(300ms));
        EXPECT_EQ(firefox.Content(), "pref(\"a\", 1);\n");
        EXPECT_FALSE(firefox.TemporaryExists());
        box.Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(before.c_str()));
    }
    app.Control(ids::ffua).Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Mozilla/5.0 \u2026"));
    EXPECT_EQ(ApplyAndAnswer(app), "Даные успешно ИЗМЕНЕНЫ...");
    EXPECT_NE(firefox.Content().find("\"Mozilla/5.0 \\u2026 ("), std::string::npos) << firefox.Content();
}

// After the error box the keyboard focus is where it was, in the program's own window.
TEST(FirefoxIdentity, TheFocusComesBackAfterTheErrorBox) {
    FirefoxFolder firefox("pref(\"a\", 1);\n");
    std::ofstream(firefox.DefaultsFile().parent_path() / "firefox.js.tmp") << "old";
    SetFileAttributesW((firefox.DefaultsFile().parent_path() / "firefox.js.tmp").c_str(), FILE_ATTRIBUTE_READONLY);
    auto app = Velmora::Start();
    app.BringToFront();
    TypeFolder(app, firefox.Path());
    app.Control(ids::Button1).Focus();
    app.PressKey(VK_SPACE);
    const Dialog error = app.WaitForDialog();
    EXPECT_EQ(error.Text(), "File access denied.");
    error.Press(IDOK);
    app.WaitForFocusOn(ids::Button1, "the focus back on Apply");
    EXPECT_EQ(Window(GetForegroundWindow()), app.MainWindow());
    SetFileAttributesW((firefox.DefaultsFile().parent_path() / "firefox.js.tmp").c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace velmora::e2e
