// What a screen reader says of the window's fields and buttons. A box has no text of its own that
// names it: Microsoft Active Accessibility names an edit or combo box after the label just before
// it in z-order (and a reader leaves out the label's colon). Wine's oleacc follows that rule for an
// edit box only, and names a combo box by its own text; so every box is checked by the rule, on
// the real window, and the edit box and the buttons through oleacc as well.
#include "scenario.h"

#include <oleacc.h>

namespace velmora::e2e {
namespace {

struct Field {
    int id;
    velmora::Text name;  // as a reader reads it
};

const std::vector<Field> kFields{
    {ids::cb1, "User-Agent"},
    {ids::cb3, "Операционная система"},
    {ids::cb2, "Язык системы"},
    {ids::cb4, "Версия Браузера"},
    {ids::Edit1, "Путь к Firefox"},
    {ids::ffua, "User-Agent"},
    {ids::ffos, "Операционная система"},
    {ids::ffbr, "Версия Браузера"},
};

velmora::Text WithoutFinalColon(velmora::Text text) {
    if (!text.empty() && text.back() == ':') text.pop_back();
    return text;
}

TEST(AccessibleNames, EveryFieldHasItsLabelJustBeforeItInZOrder) {
    auto app = Velmora::Start();
    for (const Field& field : kFields) {
        const Window box = app.Control(field.id);
        SCOPED_TRACE(box.Describe());
        const Window label(GetWindow(box.Handle(), GW_HWNDPREV));
        ASSERT_TRUE(label) << "nothing before the box";
        EXPECT_EQ(label.ClassName(), L"Static");
        EXPECT_TRUE(label.HasStyle(WS_VISIBLE));  // shown with its page
        EXPECT_EQ(label.Parent(), box.Parent());
        EXPECT_EQ(WithoutFinalColon(label.Text()), field.name);
        // The label stands above its box, where a user sees it.
        const Rect l = label.Geometry(), b = box.Geometry();
        EXPECT_EQ(l.left, b.left);
        EXPECT_LE(l.top + l.height, b.top);
    }
}

// oleacc's own object for a window, and its name.
std::optional<std::wstring> AccessibleName(const Window& window) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window.Handle(), OBJID_CLIENT, IID_IAccessible,
                                          reinterpret_cast<void**>(&object))) ||
        !object) {
        return std::nullopt;
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT result = object->get_accName(self, &name);
    object->Release();
    if (FAILED(result)) return std::nullopt;
    std::wstring text = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
    SysFreeString(name);
    return text;
}

TEST(AccessibleNames, TheEditBoxIsNamedByItsLabelAndEveryButtonByItsCaption) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(SUCCEEDED(com));
    {
        auto app = Velmora::Start();
        const std::optional<std::wstring> folder = AccessibleName(app.Control(ids::Edit1));
        ASSERT_TRUE(folder.has_value()) << "oleacc has no object for the edit box";
        EXPECT_EQ(Utf8From(*folder), "Путь к Firefox:");
        for (int id : {ids::Button1, ids::Button2, ids::Button3, ids::Button4}) {
            const Window button = app.Control(id);
            SCOPED_TRACE(button.Describe());
            const std::optional<std::wstring> name = AccessibleName(button);
            ASSERT_TRUE(name.has_value()) << "oleacc has no object for the button";
            EXPECT_EQ(*name, button.WideText());
        }
    }
    CoUninitialize();
}

}  // namespace
}  // namespace velmora::e2e
