// Moving through the window with Tab and Shift+Tab, on both pages, and from page to page with
// the keys of Windows' own tabbed windows.
#include "scenario.h"

namespace velmora::e2e {
namespace {

struct TabOrderCase {
    const char* page;
    int pageIndex;
    // Each stop is listed once, in forward order. The return to Button2 is left out here and added
    // by the test.
    std::vector<int> cycle;  // one full round, starting at Button2
};

void PrintTo(const TabOrderCase& c, std::ostream* out) { *out << c.page; }

// The ids the focus visits, starting from the current one, after `presses` key presses.
std::vector<int> Walk(const Velmora& app, int presses, Modifiers modifiers) {
    // Seeding with the current focus makes the result one longer than `presses`: nine presses give
    // ten ids.
    std::vector<int> visited{app.FocusedControlId()};
    for (int i = 0; i < presses; ++i) {
        app.PressKey(VK_TAB, modifiers);
        visited.push_back(app.FocusedControlId());
    }
    return visited;
}

class TabOrder : public ::testing::TestWithParam<TabOrderCase> {};

TEST_P(TabOrder, TabGoesRoundInOrderAndShiftTabGoesBack) {
    const TabOrderCase& order = GetParam();
    auto app = Velmora::Start();
    app.BringToFront();
    // The first page is left untouched, so the assertion below also checks where the focus lands
    // at start-up. For another page the focus is put on Button2 explicitly, to begin both rounds
    // at the same stop.
    if (order.pageIndex != 0) {
        app.SelectPage(order.pageIndex);
        app.Control(ids::Button2).Focus();
    }
    // Fatal, because both expected lists start at Button2 and neither walk could be judged from
    // another stop.
    ASSERT_EQ(app.FocusedControlId(), ids::Button2);

    std::vector<int> forward = order.cycle;
    forward.push_back(order.cycle.front());
    EXPECT_EQ(Walk(app, static_cast<int>(order.cycle.size()), Modifiers::None), forward);

    // The forward walk ends on Button2, so the reversed list starts where the focus now is. On the
    // first page it runs Button2, Button4, cb4 and so on, back to Button2.
    std::vector<int> backward(forward.rbegin(), forward.rend());
    EXPECT_EQ(Walk(app, static_cast<int>(order.cycle.size()), Modifiers::Shift), backward);

    EXPECT_EQ(app.Control(ids::ic).ActiveTab(), order.pageIndex) << "Tab must not switch pages";
    EXPECT_FALSE(app.OpenDialog().has_value()) << "Tab must press no button";
}

INSTANTIATE_TEST_SUITE_P(
    BothPages, TabOrder,
    ::testing::Values(
        TabOrderCase{"InternetExplorer", 0,
                     {ids::Button2, ids::Button3, ids::Button1, ids::ic, ids::cb1, ids::cb3, ids::cb2, ids::cb4,
                      ids::Button4}},
        TabOrderCase{"Firefox", 1,
                     {ids::Button2, ids::Button3, ids::Button1, ids::ic, ids::ffbr, ids::Edit1, ids::ffua,
                      ids::ffos}}),
    [](const auto& test) { return std::string(test.param.page); });

TEST(Pages, ClickingATabShowsItsPageAndHidesTheOther) {
    auto app = Velmora::Start();
    app.BringToFront();
    app.SelectPage(1);
    EXPECT_TRUE(app.Control(ids::ff).Visible());
    EXPECT_FALSE(app.Control(ids::ie).Visible());
    app.SelectPage(0);
    EXPECT_TRUE(app.Control(ids::ie).Visible());
    EXPECT_FALSE(app.Control(ids::ff).Visible());
}

TEST(Pages, SwitchingPagesChangesNoBox) {
    auto app = Velmora::Start();
    app.BringToFront();
    // Boxes of both pages are read each time, so the page that is hidden at that moment is checked
    // too.
    const std::vector<int> boxes{ids::cb1, ids::cb3, ids::cb2, ids::cb4, ids::Edit1, ids::ffua, ids::ffos, ids::ffbr};
    // A choice of the user's on each page, which must survive as well as the initial texts.
    const Window prefix = app.Control(ids::cb1);
    EmptyBox(prefix);
    prefix.TypeKeys("Mozilla/4");

    auto snapshot = [&] {
        std::vector<std::pair<velmora::Text, int>> state;
        for (const int id : boxes) {
            const Window box = app.Control(id);
            // Edit1 is a plain edit control with no list selection, so a constant 0 stands in and
            // only its text is compared.
            state.emplace_back(box.Text(), id == ids::Edit1 ? 0 : box.Selection());
        }
        return state;
    };
    const auto before = snapshot();
    app.SelectPage(1);
    EXPECT_EQ(snapshot(), before);
    app.SelectPage(0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(app.NoDialogWithin(200ms)) << "changing the page runs no command";
}


// The keys that go from page to page, wherever the focus is: the window has two pages, so the
// next page and the previous one are both the other one, from either page.
struct PageKey {
    const char* name;
    WORD key;
    Modifiers modifiers;
};
void PrintTo(const PageKey& k, std::ostream* out) { *out << k.name; }

struct FocusPlace {
    const char* name;
    int id;  // the control that holds the focus before the key, on the Internet Explorer page or below
};
void PrintTo(const FocusPlace& f, std::ostream* out) { *out << f.name; }

const PageKey kPageKeys[] = {
    {"CtrlTab", VK_TAB, Modifiers::Control},
    {"CtrlShiftTab", VK_TAB, Modifiers::Control | Modifiers::Shift},
    {"CtrlPgDn", VK_NEXT, Modifiers::Control},
    {"CtrlPgUp", VK_PRIOR, Modifiers::Control},
};
const FocusPlace kFocusPlaces[] = {
    {"OnTheTabs", ids::ic},
    {"InAnEditableBox", ids::cb1},
    {"InAChoiceList", ids::cb2},
    {"OnAPageButton", ids::Button4},
    {"OnApply", ids::Button1},
};

class PageKeys : public ::testing::TestWithParam<std::tuple<PageKey, FocusPlace>> {};

TEST_P(PageKeys, GoToTheOtherPageAsAClickOnItsTabDoes) {
    const auto& [key, place] = GetParam();
    auto app = Velmora::Start();
    app.BringToFront();
    const Window focused = app.Control(place.id);
    focused.Focus();
    const velmora::Text before = app.Control(ids::cb1).Text();

    focused.PressKey(key.key, key.modifiers);
    EXPECT_EQ(app.Control(ids::ic).ActiveTab(), 1);
    EXPECT_TRUE(app.Control(ids::ff).Visible()) << "the page handler showed the chosen page";
    EXPECT_FALSE(app.Control(ids::ie).Visible()) << "and hid the other";
    EXPECT_EQ(app.FocusedControlId(), ids::ic) << "the focus is where a click on the tab puts it";
    EXPECT_EQ(app.Control(ids::cb1).Text(), before) << "the key reached no box";
    // Tab goes on from the tabs into the page now showing.
    app.PressKey(VK_TAB);
    EXPECT_EQ(app.FocusedControlId(), ids::ffbr);

    app.Control(ids::Edit1).PressKey(key.key, key.modifiers);
    EXPECT_EQ(app.Control(ids::ic).ActiveTab(), 0) << "and back again, from the other page";
    EXPECT_TRUE(app.Control(ids::ie).Visible());
    EXPECT_FALSE(app.Control(ids::ff).Visible());
    EXPECT_EQ(app.FocusedControlId(), ids::ic);
    EXPECT_TRUE(app.NoDialogWithin(200ms)) << "changing the page runs no command";
}

INSTANTIATE_TEST_SUITE_P(EveryKeyFromEveryPlace, PageKeys,
                         ::testing::Combine(::testing::ValuesIn(kPageKeys), ::testing::ValuesIn(kFocusPlaces)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

// Clicking a tab, which the keys stand for, puts the focus on the tabs in this system too.
TEST(Pages, ClickingATabPutsTheFocusOnTheTabs) {
    auto app = Velmora::Start();
    app.BringToFront();
    app.Control(ids::cb1).Focus();
    app.SelectPage(1);
    EXPECT_EQ(app.FocusedControlId(), ids::ic);
}

// Keys that look alike and are not the page keys change no page: Alt with them, Shift+PgDn in a
// box, and any of them while a list is open (the list keeps its keys) or a box of the program is.
TEST(PageKeysAreNot, AltOrShiftWithThemOrAnOpenListOrAnOpenBox) {
    auto app = Velmora::Start();
    app.BringToFront();
    const Window ic = app.Control(ids::ic);
    app.Control(ids::cb3).PressKey(VK_NEXT, Modifiers::Shift);
    EXPECT_EQ(ic.ActiveTab(), 0) << "Shift+PgDn";
    app.Control(ids::Button1).PressKey(VK_NEXT, Modifiers::Control | Modifiers::Alt);
    EXPECT_EQ(ic.ActiveTab(), 0) << "Ctrl+Alt+PgDn";

    const Window list = app.Control(ids::cb2);
    list.PressKey(VK_DOWN, Modifiers::Alt);
    WaitUntil([&] { return list.DroppedDown(); }, "the list to open");
    list.PressKey(VK_TAB, Modifiers::Control);
    EXPECT_EQ(ic.ActiveTab(), 0) << "Ctrl+Tab in an open list";
    EXPECT_TRUE(app.Control(ids::ie).Visible());
    list.PressKey(VK_ESCAPE);
    WaitUntil([&] { return !list.DroppedDown(); }, "the list to close");

    app.Control(ids::Button3).Click();
    const Dialog about = app.WaitForDialog();
    e2e::PressKey(VK_TAB, Modifiers::Control);
    e2e::PressKey(VK_NEXT, Modifiers::Control);
    about.AsWindow().Settle();
    EXPECT_EQ(ic.ActiveTab(), 0) << "the page keys in an open box";
    EXPECT_TRUE(about.IsOpen());
}

}  // namespace
}  // namespace velmora::e2e
