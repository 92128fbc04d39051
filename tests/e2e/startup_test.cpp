// The window as it first shows: which page, which texts, where the focus is, and its frame.
#include "scenario.h"

namespace velmora::e2e {
namespace {

TEST(StartUp, ShowsTheInternetExplorerPageWithTheFirefoxPageBehindIt) {
    auto app = Velmora::Start();
    const Window tabs = app.Control(ids::ic);
    EXPECT_EQ(tabs.ClassName(), L"SysTabControl32");
    // Asserted rather than expected, so the test stops here before it asks for the text of a tab
    // that is not there.
    ASSERT_EQ(tabs.TabCount(), 2);
    EXPECT_EQ(tabs.TabText(0), "Internet Explorer");
    EXPECT_EQ(tabs.TabText(1), "Firefox");
    EXPECT_EQ(tabs.ActiveTab(), 0);
    EXPECT_TRUE(app.Control(ids::ie).Visible());
    EXPECT_FALSE(app.Control(ids::ff).Visible());

    // A selection of -1 means that no entry is chosen, which differs from entry 0; the language
    // box therefore starts out empty.
    const Window language = app.Control(ids::cb2);
    EXPECT_EQ(language.Selection(), -1);
    EXPECT_EQ(language.Text(), "");

    // The Firefox page is filled although hidden: the folder, and items 4, 6 and 12 chosen.
    EXPECT_EQ(app.Control(ids::Edit1).Text(), kFirefoxFolder);
    struct Chosen {
        int id;
        int item;
        const char* text;
    };
    // Items count from 0, so item 4 is the fifth entry. Index and text are both checked, since an
    // editable box can show a text without having its entry chosen.
    for (const Chosen& box : {Chosen{ids::ffua, 4, "Mozilla/5.0"}, Chosen{ids::ffos, 6, "Windows XP"},
                              Chosen{ids::ffbr, 12, "MSIE 6.0"}}) {
        SCOPED_TRACE(box.text);
        EXPECT_EQ(app.Control(box.id).Selection(), box.item);
        EXPECT_EQ(app.Control(box.id).Text(), box.text);
    }
}

TEST(StartUp, WithNoStoredIdentityTheInternetExplorerBoxesShowTheDefaults) {
    // Built before the deletes, so that it can take the values as they were, and before app, so
    // that it is destroyed after app and the program is not running on half-restored values.
    const RegistryValuesRestorer restore(IeUserAgentKey(), {L"", L"Platform", L"Version"});
    // The empty name is the key's default value, which holds the first part of the identity.
    for (const wchar_t* name : {L"", L"Platform", L"Version"}) DeleteRegistryValue(IeUserAgentKey(), name);
    auto app = Velmora::Start();
    EXPECT_EQ(app.Control(ids::cb1).Text(), "Mozilla/1.0");
    EXPECT_EQ(app.Control(ids::cb3).Text(), "Windows 95");
    EXPECT_EQ(app.Control(ids::cb4).Text(), "MSIE 3.0");
    EXPECT_FALSE(app.OpenDialog().has_value()) << "a missing identity is no error";
}

TEST(StartUp, TheInternetExplorerBoxesShowTheStoredIdentity) {
    const RegistryValuesRestorer restore(IeUserAgentKey(), {L"", L"Platform", L"Version"});
    WriteRegistryString(IeUserAgentKey(), L"", "Mozilla/4.0");
    // A Cyrillic value shows that text outside ASCII comes from the registry into the box
    // unchanged.
    WriteRegistryString(IeUserAgentKey(), L"Platform", "Квант");
    WriteRegistryString(IeUserAgentKey(), L"Version", "Opera 7.23");
    auto app = Velmora::Start();
    EXPECT_EQ(app.Control(ids::cb1).Text(), "Mozilla/4.0");
    EXPECT_EQ(app.Control(ids::cb3).Text(), "Квант");
    EXPECT_EQ(app.Control(ids::cb4).Text(), "Opera 7.23");
    // Shown as loaded text, not as a chosen list entry.
    EXPECT_EQ(app.Control(ids::cb2).Selection(), -1);
}

// The boxes fill in the order cb1, cb3, cb4. The first two values are good, so their boxes show
// how far loading came before the third one failed.
TEST(StartUp, AnErrorWhileLoadingShowsTheErrorBoxBeforeTheWindow) {
    const RegistryValuesRestorer restore(IeUserAgentKey(), {L"", L"Platform", L"Version"});
    WriteRegistryString(IeUserAgentKey(), L"", "Mozilla/4.0");
    WriteRegistryString(IeUserAgentKey(), L"Platform", "Windows NT 5.1");
    // A number where a string is expected is what makes loading fail; a value that is merely
    // absent gives the default and no error.
    WriteRegistryDword(IeUserAgentKey(), L"Version", 6);
    auto app = Velmora::Start();
    const Dialog error = app.WaitForDialog();
    EXPECT_EQ(error.Caption(), kApplicationTitle);
    EXPECT_EQ(error.Text(), "Invalid data type for 'Version'") << "no full stop after an apostrophe";
    EXPECT_EQ(error.ButtonIds(), (std::vector<int>{IDOK}));
    EXPECT_TRUE(error.HasIcon());
    EXPECT_EQ(error.Owner(), app.ApplicationWindow());
    // This has to be looked at while the error box is still open, because closing it lets the
    // window appear.
    EXPECT_FALSE(app.MainWindow().Visible()) << "the error comes before the window is shown";
    error.Press(IDOK);
    // The window appears in the program's own time after the box closes, so the test polls for it
    // instead of looking once.
    WaitUntil([&] { return app.MainWindow().Visible(); }, "the main window after the error box");
    EXPECT_EQ(app.Control(ids::cb1).Text(), "Mozilla/4.0");
    EXPECT_EQ(app.Control(ids::cb3).Text(), "Windows NT 5.1");
    EXPECT_EQ(app.Control(ids::cb4).Text(), "cb4") << "the box after the failing value keeps its placeholder";
    EXPECT_TRUE(app.NoDialogWithin(300ms));
}

TEST(StartUp, TheExitButtonHoldsTheFocus) {
    auto app = Velmora::Start();
    app.BringToFront();
    EXPECT_EQ(app.FocusedControlId(), ids::Button2);
}

// Enter reaches the button that holds the focus at start-up, Button2, and so asks the closing
// question without a click.
TEST(StartUp, EnterRightAwayAsksWhetherToClose) {
    auto app = Velmora::Start();
    app.PressKey(VK_RETURN);
    const Dialog question = app.WaitForDialog();
    EXPECT_EQ(question.Caption(), "Выход");
    EXPECT_EQ(question.Text(), "Вы уверены?");
    EXPECT_EQ(question.ButtonIds(), (std::vector<int>{IDYES, IDNO}));
    EXPECT_TRUE(question.HasIcon());
    EXPECT_EQ(question.Owner(), app.ApplicationWindow()) << "the question belongs to the application window";
    // After No the program must go on as before: still running, its window still shown, and no
    // second question.
    question.Press(IDNO);
    EXPECT_TRUE(app.Running());
    EXPECT_TRUE(app.MainWindow().Visible());
    EXPECT_FALSE(app.OpenDialog().has_value());
}

TEST(StartUp, EscapePressesNoButton) {
    auto app = Velmora::Start();
    app.PressKey(VK_ESCAPE);
    // That nothing happens can only be shown by watching for a while, here half a second.
    EXPECT_TRUE(app.NoDialogWithin(500ms));
    EXPECT_TRUE(app.Running());
    EXPECT_EQ(app.FocusedControlId(), ids::Button2);
}

// The program has two top-level windows: the application window carries the short title and owns
// the main window, which carries the long caption.
TEST(MainWindow, CaptionAndTaskbarTitleDiffer) {
    auto app = Velmora::Start();
    EXPECT_EQ(app.MainWindow().Text(), kMainCaption);
    EXPECT_EQ(app.ApplicationWindow().Text(), kApplicationTitle);
    EXPECT_EQ(app.MainWindow().Owner(), app.ApplicationWindow());
}

TEST(MainWindow, HasAFixedFrameWithOnlyTheCloseBox) {
    auto app = Velmora::Start();
    const Window main = app.MainWindow();
    EXPECT_TRUE(main.HasStyle(WS_CAPTION | WS_SYSMENU));
    EXPECT_FALSE(main.Style() & WS_THICKFRAME) << "the frame must not be sizeable";
    EXPECT_FALSE(main.Style() & WS_MINIMIZEBOX);
    EXPECT_FALSE(main.Style() & WS_MAXIMIZEBOX);
    EXPECT_FALSE(main.ExStyle() & WS_EX_CONTEXTHELP);
    // The client area is compared because its size does not depend on how wide the system draws
    // frames and captions.
    EXPECT_EQ(main.ClientRect(), (Rect{0, 0, 330, 306}));
}

TEST(MainWindow, DraggingTheFrameCornerDoesNotResizeIt) {
    auto app = Velmora::Start();
    app.BringToFront();
    const Window main = app.MainWindow();
    const Rect before = main.ScreenRect();
    // The last pixel inside the frame is one less than left plus width: a window at 100 that is
    // 336 wide ends at 435. Without the -1 the drag would start beside the window and prove
    // nothing.
    const POINT corner{before.left + before.width - 1, before.top + before.height - 1};
    DragAtScreen(corner, POINT{corner.x + 60, corner.y + 40});
    main.Settle();
    EXPECT_EQ(main.ScreenRect(), before);
    EXPECT_EQ(main.ClientRect(), (Rect{0, 0, 330, 306}));
}

TEST(MainWindow, IsCentredOnTheScreen) {
    auto app = Velmora::Start();
    const Rect r = app.MainWindow().ScreenRect();
    // These are the sizes of the whole primary screen, so the taskbar's space is not taken off.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // One pixel of play allows for rounding: 1024 less a width of 337 leaves 687, whose half may
    // come out as 343 or 344.
    EXPECT_NEAR(r.left, (screenWidth - r.width) / 2, 1);
    EXPECT_NEAR(r.top, (screenHeight - r.height) / 2, 1);
}

}  // namespace
}  // namespace velmora::e2e
