// Moving through the window with Tab and Shift+Tab, on both pages.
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

}  // namespace
}  // namespace velmora::e2e
