// The form's own entries of its window menu, read in the process that made them (the system keeps
// a window menu for its own process only): where they stand, their exact texts, and that choosing
// one reaches the form while the system's Close still asks the form first.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <vector>

#include "app/control_ids.h"
#include "platform/win32/form.h"
#include "platform/win32/modal_scope.h"
#include "platform/win32/wide.h"

namespace velmora::testing {
namespace {

class MenuForm final : public win32::Form {
public:
    MenuForm() {
        CreateForm(L"VelmoraMenuTestForm", "menu", 200, 100, nullptr);
        AddWindowMenuEntries(ids::kWindowMenu);
    }
    ~MenuForm() override { DestroyWithoutHandlers(); }

    std::vector<UINT> chosen;
    int closeQueries = 0;

protected:
    void OnWindowMenuCommand(UINT command) override { chosen.push_back(command); }
    bool CloseQuery() override {
        ++closeQueries;
        return false;
    }
};

struct Item {
    UINT id;  // 0 for a separator
    Text text;
    bool operator==(const Item&) const = default;
};
void PrintTo(const Item& item, std::ostream* out) { *out << std::hex << item.id << " '" << item.text << "'"; }

std::vector<Item> ItemsOf(HMENU menu) {
    std::vector<Item> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        const bool separator = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
        items.push_back({separator ? 0 : GetMenuItemID(menu, i), separator ? Text() : win32::Utf8FromWide(text)});
    }
    return items;
}

TEST(WindowMenu, TheEntriesStandAfterTheSeparatorAboveCloseWithTheirOwnTexts) {
    MenuForm form;
    const std::vector<Item> items = ItemsOf(GetSystemMenu(form.Handle(), FALSE));
    ASSERT_GE(items.size(), 7u);
    EXPECT_EQ(items[0].id, static_cast<UINT>(SC_MOVE)) << "size, minimise, maximise and restore are gone";
    const std::vector<Item> expected = {
        {0, ""},
        {ids::ShowUserAgent, "Показать &User-Agent"},
        {ids::ResetIe, "Сбросить &Internet Explorer"},
        {ids::ResetFirefox, "Сбросить &Firefox"},
        {0, ""},
        {SC_CLOSE, items[6].text},
    };
    EXPECT_EQ(std::vector<Item>(items.begin() + 1, items.begin() + 7), expected);
    // Whatever the system adds after Close (Wine adds its own About), no entry of ours is there.
    for (std::size_t i = 7; i < items.size(); ++i)
        for (const auto& entry : ids::kWindowMenu) EXPECT_NE(items[i].id, entry.command);
}

TEST(WindowMenu, ChoosingAnEntryReachesTheFormAndCloseStillAsks) {
    MenuForm form;
    for (const auto& entry : ids::kWindowMenu) SendMessageW(form.Handle(), WM_SYSCOMMAND, entry.command, 0);
    // The system may set the low four bits; the command is the same.
    SendMessageW(form.Handle(), WM_SYSCOMMAND, ids::ResetIe | 0x2, 0);
    EXPECT_EQ(form.chosen, (std::vector<UINT>{ids::ShowUserAgent, ids::ResetIe, ids::ResetFirefox, ids::ResetIe}));
    SendMessageW(form.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(form.closeQueries, 1) << "the window menu's Close is a close request";
    EXPECT_TRUE(IsWindow(form.Handle())) << "refused";
}

// Every shape of WM_SYSCOMMAND another program can post: the command in the bits that pick it
// (wParam & 0xFFF0), with the low four bits the system uses and any bits above sixteen set.
struct Shape {
    const char* name;
    WPARAM wParam;
    std::optional<UINT> reaches;  // the entry the form runs with no box open, if any
    bool closeRequest = false;    // the system's Close: a close request with no box open
};
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

const Shape kShapes[] = {
    {"Plain", ids::ResetIe, ids::ResetIe},
    {"LowBitsSet", ids::ResetFirefox | 0xF, ids::ResetFirefox},
    {"HighBitSet", 0x10000 | ids::ResetIe, ids::ResetIe},
    {"HighAndLowBitsSet", 0x10000 | ids::ShowUserAgent | 0x3, ids::ShowUserAgent},
    {"AllHighBitsSet", static_cast<WPARAM>(0xFFFF0000u) | ids::ResetFirefox, ids::ResetFirefox},
    {"SystemClose", SC_CLOSE, std::nullopt, true},
    {"SystemCloseWithHighAndLowBits", 0x10000 | SC_CLOSE | 0x2, std::nullopt, true},
    {"SystemCommandBeyondTheMenu", 0x10000 | 0xFFF0, std::nullopt},
};

class WindowMenuShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(WindowMenuShapes, ReachTheFormOnlyWithNoBoxOpen) {
    const Shape& shape = GetParam();
    MenuForm form;
    {
        const win32::ModalScope box;
        SendMessageW(form.Handle(), WM_SYSCOMMAND, shape.wParam, 0);
    }
    EXPECT_EQ(form.chosen, std::vector<UINT>{}) << "nothing runs beside an open box";
    EXPECT_EQ(form.closeQueries, 0);
    SendMessageW(form.Handle(), WM_SYSCOMMAND, shape.wParam, 0);
    EXPECT_EQ(form.chosen, shape.reaches ? std::vector<UINT>{*shape.reaches} : std::vector<UINT>{});
    EXPECT_EQ(form.closeQueries, shape.closeRequest ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Posted, WindowMenuShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace velmora::testing
