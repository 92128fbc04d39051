// The window's commands seen from outside: About's messages, and every way of asking the window
// to close, each answered No (nothing changes) and Yes (the program ends with code 0).
#include "scenario.h"

#include <functional>

namespace velmora::e2e {
namespace {

// Every box's text and choice, and the active page: what a refused close must leave alone.
struct WindowState {
    std::vector<std::pair<velmora::Text, int>> boxes;
    int page = -1;
    bool operator==(const WindowState&) const = default;
};

WindowState StateOf(const Velmora& app) {
    WindowState state;
    for (const int id : {ids::cb1, ids::cb3, ids::cb2, ids::cb4, ids::ffua, ids::ffos, ids::ffbr}) {
        const Window box = app.Control(id);
        state.boxes.emplace_back(box.Text(), box.Selection());
    }
    state.boxes.emplace_back(app.Control(ids::Edit1).Text(), 0);
    state.page = app.Control(ids::ic).ActiveTab();
    return state;
}

void ExpectCloseQuestion(const Velmora& app, const Dialog& question) {
    EXPECT_EQ(question.Caption(), "Выход");
    EXPECT_EQ(question.Text(), "Вы уверены?");
    EXPECT_EQ(question.ButtonIds(), (std::vector<int>{IDYES, IDNO}));
    EXPECT_TRUE(question.HasIcon());
    EXPECT_EQ(question.Owner(), app.ApplicationWindow());
}

struct CloseRequest {
    const char* name;
    std::function<void(const Velmora&)> make;
};

void PrintTo(const CloseRequest& c, std::ostream* out) { *out << c.name; }

const std::vector<CloseRequest> kCloseRequests{
    {"ExitButton", [](const Velmora& app) { app.Control(ids::Button2).Click(); }},
    {"ExitButtonBySpace", [](const Velmora& app) { app.Control(ids::Button2).PressKey(VK_SPACE); }},
    {"CloseBox", [](const Velmora& app) { app.ClickCloseBox(); }},
    {"AltF4", [](const Velmora& app) { app.PressKey(VK_F4, Modifiers::Alt); }},
    {"WindowMenu", [](const Velmora& app) { app.CloseFromWindowMenu(); }},
    {"Taskbar", [](const Velmora& app) { app.CloseFromTaskbar(); }},
};

class CloseRequests : public ::testing::TestWithParam<CloseRequest> {};

TEST_P(CloseRequests, AskAndNoLeavesTheWindowAsItWas) {
    auto app = Velmora::Start();
    app.BringToFront();
    app.SelectPage(1);
    const WindowState before = StateOf(app);
    GetParam().make(app);
    const Dialog question = app.WaitForDialog();
    ExpectCloseQuestion(app, question);
    question.Press(IDNO);
    EXPECT_TRUE(app.Running());
    EXPECT_TRUE(app.MainWindow().Visible());
    EXPECT_EQ(StateOf(app), before);
    // And the same request asks again.
    GetParam().make(app);
    app.WaitForDialog().Press(IDNO);
    EXPECT_TRUE(app.Running());
}

TEST_P(CloseRequests, YesEndsTheProgramWithCodeZero) {
    auto app = Velmora::Start();
    app.BringToFront();
    GetParam().make(app);
    app.WaitForDialog().Press(IDYES);
    EXPECT_EQ(app.WaitForExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(FromEverySource, CloseRequests, ::testing::ValuesIn(kCloseRequests),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(EndOfLogon, NoRefusesToEndTheLogon) {
    auto app = Velmora::Start();
    auto answer = app.SendAsync(app.MainWindow(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    const Dialog question = app.WaitForDialog();
    ExpectCloseQuestion(app, question);
    question.Press(IDNO);
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answer.get(), FALSE) << "the program must not agree to end the logon";
    EXPECT_TRUE(app.Running());
}

TEST(EndOfLogon, YesEndsTheProgram) {
    auto app = Velmora::Start();
    auto answer = app.SendAsync(app.MainWindow(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    app.WaitForDialog().Press(IDYES);
    EXPECT_EQ(app.WaitForExit(), 0u);
    answer.wait_for(std::chrono::seconds(5));
}

TEST(About, ShowsThreeMessagesInOrder) {
    auto app = Velmora::Start();
    app.BringToFront();
    app.Control(ids::Button3).Click();
    std::vector<velmora::Text> texts;
    for (int message = 0; message < 3; ++message) {
        SCOPED_TRACE("message " + std::to_string(message + 1));
        const Dialog dialog = app.WaitForDialog();
        EXPECT_EQ(dialog.Caption(), kApplicationTitle);
        EXPECT_EQ(dialog.Buttons(), (std::vector<velmora::Text>{"OK"}));
        EXPECT_FALSE(dialog.HasIcon());
        EXPECT_FALSE(app.MainWindow().Enabled()) << "the window takes no input while a message is open";
        texts.push_back(dialog.Text());
        dialog.Press("OK");
    }
    EXPECT_TRUE(app.NoDialogWithin(300ms)) << "exactly three messages";
    EXPECT_TRUE(app.MainWindow().Enabled());

    const velmora::Text opening = "coded by drovik(";
    ASSERT_TRUE(texts[0].starts_with(opening) && texts[0].ends_with(")")) << texts[0];
    const velmora::Text address = texts[0].substr(opening.size(), texts[0].size() - opening.size() - 1);
    EXPECT_NE(address.find('@'), velmora::Text::npos) << "an e-mail address: " << address;
    EXPECT_EQ(texts[1], "Программа для изменения HTTP заголовков в IE и Firefox");
    EXPECT_EQ(texts[2], "Если вы найдете ошибки, или у вас есть\nпредложения или идеи, пиште на " + address);
}

TEST(About, EnterAndEscapeBothCloseTheMessage) {
    auto app = Velmora::Start();
    app.BringToFront();
    app.Control(ids::Button3).Click();
    for (const WORD key : {WORD{VK_RETURN}, WORD{VK_ESCAPE}}) {
        const Dialog dialog = app.WaitForDialog();
        dialog.Button(IDOK).PressKey(key);
        dialog.WaitClosed();
    }
    app.WaitForDialog().Press(IDOK);
    EXPECT_TRUE(app.NoDialogWithin(300ms));
}

}  // namespace
}  // namespace velmora::e2e
