// The window's commands: Apply on the page that is showing, About's three messages, Exit, and the
// close confirmation from every source of a close request.
#include <fstream>
#include <iterator>

#include "firefox_folder.h"
#include "scenario.h"

namespace velmora::e2e {
namespace {

const velmora::Text kSuccess = "Даные успешно ИЗМЕНЕНЫ...";
const velmora::Text kContact = "drovik@velmora.example";

// Chooses the language at `position` the way a user does: Home and then the arrow key down.
void ChooseLanguage(const Velmora& app, int position) {
    // The keys below go to the program and not to a named control, so the box must have the focus
    // first. Home picks the first entry, which makes `position` zero-based: 2 means two presses of
    // Down and ends on the third entry.
    app.Control(ids::cb2).Focus();
    app.PressKey(VK_HOME);
    for (int i = 0; i < position; ++i) app.PressKey(VK_DOWN);
}

// Uses EXPECT and not ASSERT, so after a mismatch the caller still goes on to press a button and
// the question does not stay open. The button list is compared in order, Yes before No, and the
// owner must be the application window, not the main window.
void ExpectCloseQuestion(const Dialog& question, const Velmora& app) {
    EXPECT_EQ(question.Caption(), "Выход");
    EXPECT_EQ(question.Text(), "Вы уверены?");
    EXPECT_EQ(question.ButtonIds(), (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(question.Owner(), app.ApplicationWindow());
}

// What a close request must leave when it is refused: every box, choice and the active page.
struct WindowState {
    std::vector<velmora::Text> texts;
    std::vector<int> selections;
    int page;
    bool operator==(const WindowState&) const = default;
};

// Both id lists are walked in a fixed order, so two snapshots can be compared entry by entry with
// the defaulted ==.
WindowState Snapshot(const Velmora& app) {
    WindowState state;
    for (int id : {ids::cb1, ids::cb2, ids::cb3, ids::cb4, ids::Edit1, ids::ffua, ids::ffos, ids::ffbr})
        state.texts.push_back(app.Control(id).Text());
    // Edit1 is left out because an edit box has no list entry to select: eight texts, seven
    // selections. A combo box is recorded both ways, since typed text can change while the
    // selection stays, or the reverse.
    for (int id : {ids::cb1, ids::cb2, ids::cb3, ids::cb4, ids::ffua, ids::ffos, ids::ffbr})
        state.selections.push_back(app.Control(id).Selection());
    state.page = app.Control(ids::ic).ActiveTab();
    return state;
}

// GoogleTest builds a new fixture for each test, so both members exist before the body runs and
// are destroyed after its local `app`. A test that writes a registry value not listed here needs
// that value added to the lists.
class Commands : public ::testing::Test {
protected:
    // The empty name stands for the key's default value.
    RegistryValuesRestorer userAgent_{IeUserAgentKey(), {L"", L"Platform", L"Version"}};
    RegistryValuesRestorer language_{IeInternationalKey(), {L"AcceptLanguage"}};
};

TEST_F(Commands, ApplyOnTheInternetExplorerPageWritesOnlyTheRegistry) {
    // With the old values gone, the Platform read at the end can only have been written during
    // this test.
    for (const wchar_t* name : {L"", L"Platform", L"Version"}) DeleteRegistryValue(IeUserAgentKey(), name);
    FirefoxFolder firefox("pref(\"a\", 1);\n");
    auto app = Velmora::Start();
    app.BringToFront();
    // The Firefox page gets a usable folder before the test returns to the first page. If Apply
    // handled both pages, it would have a file to change and the check on the content would fail.
    app.SelectPage(1);
    EmptyBox(app.Control(ids::Edit1));
    app.Control(ids::Edit1).TypeKeys(firefox.Path());
    app.SelectPage(0);
    ChooseLanguage(app, 2);
    app.Control(ids::Button1).Click();

    const Dialog done = app.WaitForDialog();
    EXPECT_EQ(done.Text(), kSuccess);
    done.Press(IDOK);
    // A second message, such as one for the other page, would show up here.
    EXPECT_TRUE(app.NoDialogWithin(300ms));
    EXPECT_EQ(ReadRegistryString(IeInternationalKey(), L"AcceptLanguage"), "sq");
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Platform"), "Windows 95");
    EXPECT_EQ(firefox.Content(), "pref(\"a\", 1);\n") << "the Firefox page is not applied";
    EXPECT_FALSE(firefox.TemporaryExists());
    EXPECT_EQ(app.Control(ids::Edit1).Text(), firefox.Path()) << "its folder box is not even amended";
}

TEST_F(Commands, ApplyOnTheFirefoxPageWritesOnlyTheDefaultsFile) {
    // The values must be in place before Start. The override line expected below holds the same
    // "MSIE 6.0" and "Windows NT 5.1", although the test never fills the Firefox page's own boxes
    // for them.
    WriteRegistryString(IeUserAgentKey(), L"", "Mozilla/4.0");
    WriteRegistryString(IeUserAgentKey(), L"Platform", "Windows NT 5.1");
    WriteRegistryString(IeUserAgentKey(), L"Version", "MSIE 6.0");
    WriteRegistryString(IeInternationalKey(), L"AcceptLanguage", "de");
    FirefoxFolder firefox("pref(\"a\", 1);\n");
    auto app = Velmora::Start();
    app.BringToFront();
    // Whatever the Internet Explorer page holds, even nothing, it is not read.
    EmptyBox(app.Control(ids::cb1));
    app.SelectPage(1);
    EmptyBox(app.Control(ids::Edit1));
    app.Control(ids::Edit1).TypeKeys(firefox.Path());
    app.Control(ids::Button1).Click();

    const Dialog done = app.WaitForDialog();
    EXPECT_EQ(done.Text(), kSuccess);
    done.Press(IDOK);
    // The whole file is compared: the existing line comes first, its "\n" now "\r\n", and the five
    // new lines follow in this order.
    EXPECT_EQ(firefox.Content(),
              "pref(\"a\", 1);\r\n"
              "pref(\"general.useragent.vendor\", \"null\");\r\n"
              "pref(\"general.useragent.appName\", \"null\");\r\n"
              "pref(\"general.useragent.appVersion\", \"null\");\r\n"
              "pref(\"general.useragent.productSub\", \"null\");\r\n"
              "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)\");\r\n");
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L""), "Mozilla/4.0");
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Platform"), "Windows NT 5.1");
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Version"), "MSIE 6.0");
    EXPECT_EQ(ReadRegistryString(IeInternationalKey(), L"AcceptLanguage"), "de");
    // The box emptied before Apply is still empty, so Apply did not refill it either.
    EXPECT_EQ(app.Control(ids::cb1).Text(), "");
}

TEST_F(Commands, AboutShowsThreeMessagesOneAfterAnother) {
    auto app = Velmora::Start();
    app.BringToFront();
    app.Control(ids::Button3).Click();
    const velmora::Text expected[] = {
        "coded by drovik(" + kContact + ")",
        "Программа для изменения HTTP заголовков в IE и Firefox",
        "Если вы найдете ошибки, или у вас есть\nпредложения или идеи, пиште на " + kContact,
    };
    // The next message appears only after the current one is dismissed, so the loop checks the
    // order as well as the texts.
    for (const velmora::Text& text : expected) {
        const Dialog message = app.WaitForDialog();
        EXPECT_EQ(message.Text(), text);
        EXPECT_EQ(message.Caption(), "Velmora");
        EXPECT_EQ(message.Buttons(), (std::vector<velmora::Text>{"OK"}));
        EXPECT_FALSE(message.HasIcon());
        EXPECT_FALSE(app.MainWindow().Enabled()) << "the window takes no input while a message is open";
        message.Press("OK");
    }
    EXPECT_TRUE(app.NoDialogWithin(500ms)) << "exactly three messages";
    EXPECT_TRUE(app.MainWindow().Enabled());
}

TEST_F(Commands, EnterAndEscapeBothCloseAMessage) {
    auto app = Velmora::Start();
    app.BringToFront();
    app.Control(ids::Button3).Click();
    const Dialog first = app.WaitForDialog();
    first.Button(IDOK).PressKey(VK_RETURN);
    // Without this wait, the next WaitForDialog could find the same message again.
    first.WaitClosed();
    const Dialog second = app.WaitForDialog();
    EXPECT_EQ(second.Text(), "Программа для изменения HTTP заголовков в IE и Firefox");
    second.Button(IDOK).PressKey(VK_ESCAPE);
    second.WaitClosed();
    const Dialog third = app.WaitForDialog();
    // Of the three texts only the last has a line break, which is enough to tell it apart.
    EXPECT_NE(third.Text().find("\n"), velmora::Text::npos);
    third.Press(IDOK);
}

TEST_F(Commands, ExitThenNoChangesNothingAndAsksAgain) {
    auto app = Velmora::Start();
    app.BringToFront();
    app.SelectPage(1);
    // The typed text and the language chosen below move the window away from its starting state,
    // so a No that reset the boxes would show up in the comparison.
    app.Control(ids::ffos).TypeKeys("x");
    app.SelectPage(0);
    ChooseLanguage(app, 145);
    const WindowState before = Snapshot(app);

    // The second round shows that a refusal does not use up the question.
    for (int round = 0; round < 2; ++round) {
        app.Control(ids::Button2).Click();
        const Dialog question = app.WaitForDialog();
        ExpectCloseQuestion(question, app);
        question.Press(IDNO);
        EXPECT_TRUE(app.Running());
        EXPECT_EQ(Snapshot(app), before) << "round " << round;
    }
}

TEST_F(Commands, YesEndsTheProgramAtOnceWithExitCodeZero) {
    WriteRegistryString(IeUserAgentKey(), L"Version", "MSIE 6.0");
    auto app = Velmora::Start();
    app.BringToFront();
    app.Control(ids::Button2).Click();
    app.WaitForDialog().Press(IDYES);
    EXPECT_EQ(app.WaitForExit(), 0u);
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Version"), "MSIE 6.0") << "nothing is written on the way out";
}

// Every source of a close request asks the same question; No keeps the program, Yes ends it.
enum class CloseSource { ExitBySpace, CloseBox, AltF4, WindowMenu, Taskbar };

struct CloseCase {
    // Also becomes the test's name suffix, so it must be unique and made of letters and digits
    // only.
    const char* name;
    CloseSource source;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

// A source without a case here sends no request, and the test would then wait for a question that
// never comes.
void RequestClose(const Velmora& app, CloseSource source) {
    switch (source) {
        case CloseSource::ExitBySpace: app.Control(ids::Button2).PressKey(VK_SPACE); break;
        case CloseSource::CloseBox: app.ClickCloseBox(); break;
        case CloseSource::AltF4: app.PressKey(VK_F4, Modifiers::Alt); break;
        case CloseSource::WindowMenu: app.CloseFromWindowMenu(); break;
        // The taskbar entry belongs to the application window: its Close goes there.
        case CloseSource::Taskbar: app.CloseFromTaskbar(); break;
    }
}

class CloseRequest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseRequest, AsksTheQuestionNoKeepsTheWindowYesEndsTheProgram) {
    auto app = Velmora::Start();
    app.BringToFront();
    const WindowState before = Snapshot(app);
    RequestClose(app, GetParam().source);
    Dialog question = app.WaitForDialog();
    ExpectCloseQuestion(question, app);
    question.Press(IDNO);
    EXPECT_TRUE(app.NoDialogWithin(300ms));
    EXPECT_TRUE(app.MainWindow().Visible());
    EXPECT_EQ(Snapshot(app), before);

    // Alt+F4 is sent as plain key input, so the window has to be in front again before the second
    // request.
    app.BringToFront();
    RequestClose(app, GetParam().source);
    question = app.WaitForDialog();
    ExpectCloseQuestion(question, app);
    question.Press(IDYES);
    EXPECT_EQ(app.WaitForExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EverySource, CloseRequest,
                         ::testing::Values(CloseCase{"ExitBySpace", CloseSource::ExitBySpace},
                                           CloseCase{"CloseBox", CloseSource::CloseBox},
                                           CloseCase{"AltF4", CloseSource::AltF4},
                                           CloseCase{"WindowMenu", CloseSource::WindowMenu},
                                           CloseCase{"Taskbar", CloseSource::Taskbar}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(EndOfLogon, NoRefusesTheEndOfTheLogonAndYesEndsTheProgram) {
    auto app = Velmora::Start();
    // The message is not answered until the question is, so a blocking send would hold up the test
    // before it could press a button. The result is therefore read only after No.
    auto answer = app.SendAsync(app.MainWindow(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    Dialog question = app.WaitForDialog();
    ExpectCloseQuestion(question, app);
    question.Press(IDNO);
    EXPECT_EQ(answer.get(), FALSE) << "the program does not agree to end the logon";
    EXPECT_TRUE(app.Running());

    // The second request goes to the application window, so both windows are shown to ask. Its
    // answer is not read; the exit code is the proof.
    answer = app.SendAsync(app.ApplicationWindow(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    question = app.WaitForDialog();
    ExpectCloseQuestion(question, app);
    question.Press(IDYES);
    EXPECT_EQ(app.WaitForExit(), 0u);
}

}  // namespace
}  // namespace velmora::e2e
