// Every control where it belongs: class, parent, rectangle in the parent's client area, and text.
#include "scenario.h"

#include "catalogue/catalogue.h"
#include "platform/win32/class_names.h"

namespace velmora::e2e {
namespace {

// Zero is a marker and is never looked up as a control id; the test turns it into the main
// window's handle.
constexpr int kWindow = 0;  // the main window as a parent

struct Placed {
    const char* name;
    int id;
    const wchar_t* className;
    int parent;
    // Left, top, width and height, not right and bottom: Button2 at 224 with width 97 ends at 321.
    Rect rect;
    velmora::Text text;
};

// The window's layout, one row per control with a fixed place.
const std::vector<Placed> kLayout{
    {"Button2", ids::Button2, L"Button", kWindow, {224, 280, 97, 17}, "Выход"},
    {"Button3", ids::Button3, L"Button", kWindow, {112, 280, 105, 17}, "О программе"},
    {"Button1", ids::Button1, L"Button", kWindow, {8, 280, 97, 17}, "Применить"},
    {"ic", ids::ic, L"SysTabControl32", kWindow, {8, 8, 313, 265}, ""},
    {"Panel1", ids::Panel1, win32::kPanelClassName, ids::ie, {8, 8, 289, 221}, ""},
    {"Label1", ids::Label1, L"Static", ids::Panel1, {16, 8, 68, 13}, "User-Agent:"},
    {"Label2", ids::Label2, L"Static", ids::Panel1, {16, 56, 145, 13}, "Операционная система:"},
    {"Label4", ids::Label4, L"Static", ids::Panel1, {16, 104, 93, 13}, "Язык системы:"},
    {"Label3", ids::Label3, L"Static", ids::Panel1, {16, 152, 108, 13}, "Версия Браузера:"},
    {"cb1", ids::cb1, L"ComboBox", ids::Panel1, {16, 24, 257, 21}, ""},
    {"cb3", ids::cb3, L"ComboBox", ids::Panel1, {16, 72, 257, 21}, ""},
    {"cb2", ids::cb2, L"ComboBox", ids::Panel1, {16, 120, 257, 21}, ""},
    {"cb4", ids::cb4, L"ComboBox", ids::Panel1, {16, 168, 257, 21}, ""},
    {"Button4", ids::Button4, L"Button", ids::Panel1, {8, 200, 273, 17}, "Очистить Cookies в IE"},
    {"Panel2", ids::Panel2, win32::kPanelClassName, ids::ff, {8, 8, 289, 221}, ""},
    {"Label7", ids::Label7, L"Static", ids::Panel2, {16, 8, 86, 13}, "Путь к Firefox:"},
    {"Label8", ids::Label8, L"Static", ids::Panel2, {16, 56, 68, 13}, "User-Agent:"},
    {"Label6", ids::Label6, L"Static", ids::Panel2, {16, 104, 145, 13}, "Операционная система:"},
    {"Label5", ids::Label5, L"Static", ids::Panel2, {16, 152, 108, 13}, "Версия Браузера:"},
    {"Edit1", ids::Edit1, L"Edit", ids::Panel2, {16, 24, 257, 21}, "C:\\Program Files\\Mozilla Firefox\\"},
    {"ffua", ids::ffua, L"ComboBox", ids::Panel2, {16, 72, 257, 21}, "Mozilla/5.0"},
    {"ffos", ids::ffos, L"ComboBox", ids::Panel2, {16, 120, 257, 21}, "Windows XP"},
    {"ffbr", ids::ffbr, L"ComboBox", ids::Panel2, {16, 168, 257, 21}, "MSIE 6.0"},
};

// Whether this system has the window's own face, "MS Sans Serif" with Cyrillic letters; the
// program and the scenarios share the prefix, so they see the same fonts.
bool HasMsSansSerifWithCyrillic() {
    LOGFONTW wanted{};
    // A negative height asks for the character height without internal leading. Eight points at 96
    // dpi is 8 * 96 / 72, rounded to 11 pixels.
    wanted.lfHeight = -11;
    wanted.lfWeight = FW_BOLD;
    wanted.lfCharSet = RUSSIAN_CHARSET;
    wcscpy(wanted.lfFaceName, L"MS Sans Serif");
    // Creating the font succeeds even when the face is missing, because GDI substitutes another
    // one. The font therefore has to be selected into a device context and asked what it really
    // became.
    const HFONT font = CreateFontIndirectW(&wanted);
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The old font goes back first, since a font must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    // Both conditions are needed: the face may exist without Cyrillic letters, and a substitute
    // may have the letters under another name.
    return _wcsicmp(face, L"MS Sans Serif") == 0 && metrics.tmCharSet == RUSSIAN_CHARSET;
}

TEST(Layout, EveryControlStandsInPlaceWithItsText) {
    auto app = Velmora::Start();
    const bool ownFace = HasMsSansSerifWithCyrillic();
    for (const Placed& p : kLayout) {
        SCOPED_TRACE(p.name);
        const Window control = app.Control(p.id);
        EXPECT_EQ(control.ClassName(), p.className);
        // Parents are compared as windows, so a control at the right coordinates but inside the
        // wrong container still fails.
        const Window expectedParent = p.parent == kWindow ? app.MainWindow() : app.Control(p.parent);
        EXPECT_EQ(control.Parent(), expectedParent) << "the parent";
        const Rect r = control.Geometry();
        // Wrapping the literal in a wstring compares the characters; two wide literals compared
        // directly would only compare addresses. With the real face, labels fall to the exact
        // check like every other control.
        if (p.className == std::wstring(L"Static") && !ownFace) {
            // A label is sized to its text; in a substituted face it may need more width, never less.
            EXPECT_EQ((Rect{r.left, r.top, p.rect.width, r.height}), p.rect);
            // The comparison above puts the expected width in place of the real one, so left, top
            // and height stay exact while the width has only this lower bound. Label1 must stand
            // at 16, 8 with height 13, but may be wider than 68.
            EXPECT_GE(r.width, p.rect.width);
        } else {
            EXPECT_EQ(r, p.rect);
        }
        // The IE boxes' texts come from the stored identity, checked by the start-up scenarios.
        if (p.id != ids::cb1 && p.id != ids::cb3 && p.id != ids::cb4) {
            // cb2 is not among the exceptions, so its text is still compared with its row.
            EXPECT_EQ(control.Text(), p.text);
        }
    }
}

TEST(PageLayout, PagesFillTheTabDisplayAreaAndPanelsKeepAnEightPixelMargin) {
    auto app = Velmora::Start();
    const Window tabs = app.Control(ids::ic);
    const Rect area = tabs.TabDisplayArea();
    for (const auto& [page, panel] : {std::pair{ids::ie, ids::Panel1}, std::pair{ids::ff, ids::Panel2}}) {
        SCOPED_TRACE("page id " + std::to_string(page));
        const Window sheet = app.Control(page);
        EXPECT_EQ(sheet.ClassName(), win32::kPageClassName);
        EXPECT_EQ(sheet.Parent(), tabs);
        EXPECT_EQ(sheet.Geometry(), area);
        const Rect inner = app.Control(panel).Geometry();
        EXPECT_EQ(sheet.ClientRect().width - inner.left - inner.width, 8) << "right margin";
        EXPECT_EQ(sheet.ClientRect().height - inner.top - inner.height, 8) << "bottom margin";
    }
}

TEST(PageLayout, ChoiceBoxesHaveTheirKindsAndLists) {
    auto app = Velmora::Start();
    // Copies any of the catalogue's lists into one common type, so that it can be compared
    // directly with what a box returns.
    const auto asTexts = [](const auto& list) { return std::vector<velmora::Text>(list.begin(), list.end()); };
    std::vector<velmora::Text> languages;
    // The language table has rows with more than a plain text, so only the names are taken, in
    // table order.
    for (const AcceptLanguage& row : AcceptLanguageTable) languages.emplace_back(row.name);
    struct Box {
        int id;
        DWORD kind;
        std::vector<velmora::Text> items;
    };
    // The boxes for prefix, system and browser version come in pairs, one for each page, and both
    // must offer the same list. Only cb2 has no counterpart, and it alone refuses typed text.
    for (const Box& box : {Box{ids::cb1, CBS_DROPDOWN, asTexts(UserAgentPrefixList)},
                           Box{ids::ffua, CBS_DROPDOWN, asTexts(UserAgentPrefixList)},
                           Box{ids::cb3, CBS_DROPDOWN, asTexts(OperatingSystemList)},
                           Box{ids::ffos, CBS_DROPDOWN, asTexts(OperatingSystemList)},
                           Box{ids::cb4, CBS_DROPDOWN, asTexts(BrowserVersionList)},
                           Box{ids::ffbr, CBS_DROPDOWN, asTexts(BrowserVersionList)},
                           Box{ids::cb2, CBS_DROPDOWNLIST, languages}}) {
        const Window combo = app.Control(box.id);
        SCOPED_TRACE(combo.Describe());
        // The low two bits hold the kind as a number, not as separate flags: CBS_DROPDOWN is 2 and
        // CBS_DROPDOWNLIST is 3. Testing for a single bit would take one for the other, so the
        // masked value is compared whole.
        EXPECT_EQ(combo.Style() & 3u, box.kind);
        EXPECT_FALSE(combo.Style() & CBS_SORT) << "lists keep the catalogue's order";
        EXPECT_EQ(combo.Items(), box.items);
    }
    // Spot checks against the lists as the user knows them, independent of the catalogue.
    const Window os = app.Control(ids::cb3);
    // These counts and positions are written out by hand, so a change to the catalogue must be
    // repeated here. Positions count from zero: item 29 is the thirtieth of 31.
    EXPECT_EQ(os.ItemCount(), 31);
    EXPECT_EQ(os.Item(9), "");
    EXPECT_EQ(os.Item(29), "Квант");
    EXPECT_EQ(app.Control(ids::cb4).ItemCount(), 58);
    EXPECT_EQ(app.Control(ids::cb2).ItemCount(), 201);
    EXPECT_EQ(app.Control(ids::cb2).Item(145), "Russian");
}

TEST(PageLayout, EditBoxTakesTextOfAnyLength) {
    auto app = Velmora::Start();
    // The unsigned cast keeps a limit with its top bit set from being read as a negative number
    // and failing the comparison.
    EXPECT_GE(static_cast<unsigned long>(app.Control(ids::Edit1).Send(EM_GETLIMITTEXT)), 0x7FFFFFFEul)
        << "the default limit of 30000 characters was left in place";
}

}  // namespace
}  // namespace velmora::e2e
