// The text of real boxes under Wine, read back whole whatever its length: short texts are read
// in one message, longer ones by their length, and the border between the two must lose nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/controls.h"
#include "platform/win32/wide.h"

namespace velmora::win32 {
namespace {

// A top-level window of this thread holding an editable drop-down that completes typing and a
// plain edit box, destroyed with the test.
class BoxText : public ::testing::Test {
protected:
    void SetUp() override {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        parent_ = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, instance, nullptr);
        ASSERT_NE(parent_, nullptr);
        combo = ComboBox(CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0,
                                         0, 200, 100, parent_, nullptr, instance, nullptr));
        edit = EditBox(CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 120, 200, 20,
                                       parent_, nullptr, instance, nullptr));
        ASSERT_NE(combo.Handle(), nullptr);
        ASSERT_NE(edit.Handle(), nullptr);
        combo.EnableCompletion();
    }
    void TearDown() override {
        if (parent_) DestroyWindow(parent_);
    }

    ComboBox combo;
    EditBox edit;

private:
    HWND parent_ = nullptr;
};

// `count` characters, Cyrillic and a pair of surrogates among them, so that a lost or doubled
// unit or a cut through a pair shows.
Text TextOf(std::size_t count) {
    const std::wstring pattern = L"Ящик\U0001F36Aabc";
    std::wstring wide;
    while (wide.size() < count) wide += pattern;
    wide.resize(count);
    if (!wide.empty() && wide.back() == L'\xD83C') wide.back() = L'x';  // no half pair at the end
    return Utf8FromWide(wide);
}

TEST_F(BoxText, ReadTheWholeTextOfEveryLength) {
    for (const std::size_t count : {0u, 1u, 254u, 255u, 256u, 257u, 511u, 4000u, 30000u}) {
        const Text text = TextOf(count);
        combo.SetText(text);
        edit.SetText(text);
        EXPECT_EQ(combo.GetText(), text) << count << " characters in the drop-down";
        EXPECT_EQ(edit.GetText(), text) << count << " characters in the edit box";
    }
}

}  // namespace
}  // namespace velmora::win32
