// The form's own entries of its window menu, read in the process that made them (the system keeps
// a window menu for its own process only): where they stand, their exact texts, and that choosing
// one reaches the form while the system's Close still asks the form first.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "app/control_ids.h"
#include "platform/win32/form.h"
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
        {ids::ShowUserAgent, "Показать User-Agent"},
        {ids::ResetIe, "Сбросить Internet Explorer"},
        {ids::ResetFirefox, "Сбросить Firefox"},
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

}  // namespace
}  // namespace velmora::testing
