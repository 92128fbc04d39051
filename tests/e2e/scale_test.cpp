// The window at the screen's scale: at 120, 144 and 192 pixels per inch every control stands where
// its 96-dpi place, scaled, puts it, every text fits its control in the font the window draws it
// with, and a change of DPI while it runs lays it out again. The screen's DPI is the prefix's
// LogPixels, which Wine reads when a program starts.
#include "scenario.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "handles.h"
#include "screenshot.h"
#include "platform/win32/dpi.h"
#include "platform/win32/fonts.h"
#include "platform/win32/wide.h"

namespace velmora::e2e {
namespace {

using velmora::win32::CreateFormFont;

// Sets the prefix's screen DPI for the programs started while it lives; the prefix has none of its
// own (Wine then takes 96), and none is left behind (should a run be killed first, the next test
// session clears it: scripts/wine-session.sh).
class ScreenDpiOfPrefix {
public:
    explicit ScreenDpiOfPrefix(DWORD dpi) { WriteRegistryDword(Key(), kValue, dpi); }
    ScreenDpiOfPrefix(const ScreenDpiOfPrefix&) = delete;
    ScreenDpiOfPrefix& operator=(const ScreenDpiOfPrefix&) = delete;
    ~ScreenDpiOfPrefix() {
        try {
            DeleteRegistryValue(Key(), kValue);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the prefix's LogPixels was not removed: " << error.what();
        }
    }

private:
    static constexpr const wchar_t* kValue = L"LogPixels";
    static RegistryKey Key() { return {HKEY_CURRENT_USER, L"Control Panel\\Desktop"}; }
};

enum class Kind { Button, Tabs, Panel, Label, Edit, EditableBox, ChoiceList };

struct Placed {
    const char* name;
    int id;
    Kind kind;
    Rect at96;  // in the parent's client area
    bool bold;
};

// The window's layout at 96 dpi, the same that every other layout scenario checks.
const std::vector<Placed> kLayout96{
    {"Button2", ids::Button2, Kind::Button, {224, 280, 97, 17}, true},
    {"Button3", ids::Button3, Kind::Button, {112, 280, 105, 17}, true},
    {"Button1", ids::Button1, Kind::Button, {8, 280, 97, 17}, true},
    {"ic", ids::ic, Kind::Tabs, {8, 8, 313, 265}, false},
    {"Panel1", ids::Panel1, Kind::Panel, {8, 8, 289, 221}, false},
    {"Label1", ids::Label1, Kind::Label, {16, 8, 68, 13}, true},
    {"Label2", ids::Label2, Kind::Label, {16, 56, 145, 13}, true},
    {"Label4", ids::Label4, Kind::Label, {16, 104, 93, 13}, true},
    {"Label3", ids::Label3, Kind::Label, {16, 152, 108, 13}, true},
    {"cb1", ids::cb1, Kind::EditableBox, {16, 24, 257, 21}, false},
    {"cb3", ids::cb3, Kind::EditableBox, {16, 72, 257, 21}, false},
    {"cb2", ids::cb2, Kind::ChoiceList, {16, 120, 257, 21}, false},
    {"cb4", ids::cb4, Kind::EditableBox, {16, 168, 257, 21}, false},
    {"Button4", ids::Button4, Kind::Button, {8, 200, 273, 17}, true},
    {"Panel2", ids::Panel2, Kind::Panel, {8, 8, 289, 221}, false},
    {"Label7", ids::Label7, Kind::Label, {16, 8, 86, 13}, true},
    {"Label8", ids::Label8, Kind::Label, {16, 56, 68, 13}, true},
    {"Label6", ids::Label6, Kind::Label, {16, 104, 145, 13}, true},
    {"Label5", ids::Label5, Kind::Label, {16, 152, 108, 13}, true},
    {"Edit1", ids::Edit1, Kind::Edit, {16, 24, 257, 21}, false},
    {"ffua", ids::ffua, Kind::EditableBox, {16, 72, 257, 21}, false},
    {"ffos", ids::ffos, Kind::EditableBox, {16, 120, 257, 21}, false},
    {"ffbr", ids::ffbr, Kind::EditableBox, {16, 168, 257, 21}, false},
};

int Scaled(int at96, UINT dpi) { return MulDiv(at96, static_cast<int>(dpi), 96); }

Rect Scaled(const Rect& r, UINT dpi) {
    return {Scaled(r.left, dpi), Scaled(r.top, dpi), Scaled(r.width, dpi), Scaled(r.height, dpi)};
}

// Within one pixel of rounding, every edge.
void ExpectNear(const Rect& actual, const Rect& expected, const char* what) {
    EXPECT_LE(std::abs(actual.left - expected.left), 1) << what << ": " << actual << ", expected " << expected;
    EXPECT_LE(std::abs(actual.top - expected.top), 1) << what << ": " << actual << ", expected " << expected;
    EXPECT_LE(std::abs(actual.width - expected.width), 1) << what << ": " << actual << ", expected " << expected;
    EXPECT_LE(std::abs(actual.height - expected.height), 1) << what << ": " << actual << ", expected " << expected;
}

// What a text takes in a font: width of its one line, and the font's line height.
struct Extent {
    int width = 0;
    int height = 0;
};

Extent Measure(HFONT font, const std::wstring& text) {
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {static_cast<int>(size.cx), static_cast<int>(metrics.tmHeight)};
}

// The window's fonts at `dpi`: those the program makes there (a GDI font is the process's own,
// so they are made again here, in the same prefix, by the same rule), checked to be 8 points.
struct FormFonts {
    explicit FormFonts(UINT dpi) : regular(CreateFormFont(false, dpi)), bold(CreateFormFont(true, dpi)) {
        for (HFONT font : {regular.get(), bold.get()}) {
            const HDC dc = GetDC(nullptr);
            const HGDIOBJ old = SelectObject(dc, font);
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            SelectObject(dc, old);
            ReleaseDC(nullptr, dc);
            EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, MulDiv(8, static_cast<int>(dpi), 72))
                << "the character height of 8 points at " << dpi << " dpi";
        }
    }
    HFONT Of(bool isBold) const { return isBold ? bold.get() : regular.get(); }
    velmora::win32::UniqueFont regular, bold;
};

// Every control where its 96-dpi place scaled to `dpi` puts it, and every text inside its control.
void ExpectLaidOutAt(const Velmora& app, UINT dpi) {
    const FormFonts fonts(dpi);
    const Window main = app.MainWindow();
    for (const Placed& p : kLayout96) {
        SCOPED_TRACE(p.name);
        const Window control = app.Control(p.id);
        const Rect r = control.Geometry();
        const Rect expected = Scaled(p.at96, dpi);
        const std::wstring text = control.WideText();
        const HFONT font = fonts.Of(p.bold);
        const Extent extent = Measure(font, text);
        switch (p.kind) {
            case Kind::Label:
                // Sized to its text: as wide as the font makes it, never narrower than its place.
                ExpectNear({r.left, r.top, expected.width, r.height}, expected, "the label's place");
                EXPECT_LE(std::abs(r.width - std::max(expected.width, extent.width)), 1) << "the label's width";
                EXPECT_GE(r.width, extent.width) << "the text is cut";
                EXPECT_GE(r.height, extent.height) << "the text is cut";
                break;
            case Kind::Button:
                ExpectNear(r, expected, "the button");
                EXPECT_LE(extent.width + 4, r.width) << "the caption is cut";
                EXPECT_LE(extent.height, r.height) << "the caption is cut";
                break;
            case Kind::Edit: {
                ExpectNear(r, expected, "the edit box");
                const Rect field = control.ClientRect();
                EXPECT_LE(extent.height, field.height) << "the text is cut";
                EXPECT_LE(extent.width, field.width) << "the text is cut";
                break;
            }
            case Kind::EditableBox: {
                ExpectNear(r, expected, "the closed box");
                const Window field = control.ChildOfClass(L"Edit");
                EXPECT_LE(extent.height, field.ClientRect().height) << "the text is cut";
                EXPECT_LE(extent.width, field.ClientRect().width) << "the text is cut";
                break;
            }
            case Kind::ChoiceList:
                ExpectNear(r, expected, "the closed list");
                EXPECT_LE(extent.height + 4, r.height) << "the choice is cut";
                break;
            case Kind::Tabs:
                ExpectNear(r, expected, "the page control");
                for (int tab = 0; tab < control.TabCount(); ++tab) {
                    const Extent caption = Measure(font, velmora::win32::WideFromUtf8(control.TabText(tab)));
                    EXPECT_LE(caption.width, control.TabRect(tab).width) << "tab " << tab << " is cut";
                    EXPECT_LE(caption.height, control.TabRect(tab).height) << "tab " << tab << " is cut";
                }
                break;
            case Kind::Panel: {
                ExpectNear(r, expected, "the panel");
                const Rect page = control.Parent().ClientRect();
                EXPECT_LE(std::abs(page.height - r.top - r.height - Scaled(8, dpi)), 1) << "the bottom margin";
                break;
            }
        }
    }
    // The caption, in the caption font at this DPI, leaves room for the icon and the close box.
    const NONCLIENTMETRICSW metrics = velmora::win32::NonClientMetricsAt(dpi);
    const HFONT captionFont = CreateFontIndirectW(&metrics.lfCaptionFont);
    const Extent caption = Measure(captionFont, main.WideText());
    DeleteObject(captionFont);
    EXPECT_LT(caption.width + 2 * metrics.iCaptionWidth + 2 * metrics.iCaptionHeight, main.ScreenRect().width)
        << "the caption is cut";
}

// A message dialog or a question box: its text and its buttons fit, in the message font at this DPI.
void ExpectMessageFits(const Dialog& dialog, UINT dpi) {
    const NONCLIENTMETRICSW metrics = velmora::win32::NonClientMetricsAt(dpi);
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    const Window window = dialog.AsWindow();
    for (const Window& child : window.Children()) {
        SCOPED_TRACE(child.Describe());
        const std::wstring text = child.WideText();
        const Rect r = child.Geometry();
        const HDC dc = GetDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, font);
        RECT needed{0, 0, r.width, 0};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        EXPECT_LE(needed.right, r.width) << "the text is cut";
        EXPECT_LE(needed.bottom, r.height) << "the text is cut";
        const Rect client = window.ClientRect();
        EXPECT_LE(r.left + r.width, client.width) << "outside the dialog";
        EXPECT_LE(r.top + r.height, client.height) << "outside the dialog";
    }
    DeleteObject(font);
}

struct Scale {
    UINT dpi;
    Rect client;  // the client area, written out rather than computed
};

void PrintTo(const Scale& scale, std::ostream* out) { *out << scale.dpi << " dpi"; }

class AtScreenDpi : public testing::TestWithParam<Scale> {};

TEST_P(AtScreenDpi, EveryControlStandsScaledAndEveryTextFits) {
    const ScreenDpiOfPrefix screen(GetParam().dpi);
    auto app = Velmora::Start();
    EXPECT_EQ(app.MainWindow().ClientRect(), GetParam().client);
    EXPECT_EQ(app.MainWindow().ClientRect(), (Rect{0, 0, Scaled(330, GetParam().dpi), Scaled(306, GetParam().dpi)}));
    ExpectLaidOutAt(app, GetParam().dpi);
    app.SelectPage(1);
    ExpectLaidOutAt(app, GetParam().dpi);

    app.Control(ids::Button3).Click();
    const Dialog about = app.WaitForDialog();
    ExpectMessageFits(about, GetParam().dpi);
    // Each of the three messages opens only once the one before it is answered.
    for (int message = 0; message < 3; ++message) app.WaitForDialog().Press(IDOK);

    // The question box, the system's own, at the same scale.
    app.Control(ids::Button2).Click();
    const Dialog question = app.WaitForDialog();
    ExpectMessageFits(question, GetParam().dpi);
    question.Press(IDNO);
}

INSTANTIATE_TEST_SUITE_P(Scales, AtScreenDpi,
                         testing::Values(Scale{96, {0, 0, 330, 306}}, Scale{120, {0, 0, 413, 383}},
                                         Scale{144, {0, 0, 495, 459}}, Scale{192, {0, 0, 660, 612}}),
                         [](const testing::TestParamInfo<Scale>& scale) { return std::to_string(scale.param.dpi); });

// A picture drawn in this process: black on white, 32 bits a pixel, top-down.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        if (!dc_ || !bitmap_) throw DriverError("no canvas");
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Draws `text` as a static control draws its text, at the top left, in `font`.
    void Draw(HFONT font, const std::wstring& text) {
        RECT all{0, 0, width_, height_};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const HGDIOBJ old = SelectObject(dc_, font);
        SetTextColor(dc_, RGB(0, 0, 0));
        SetBkMode(dc_, TRANSPARENT);
        DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &all,
                  DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc_, old);
        GdiFlush();
    }
    // How much ink: the darkness of every pixel, summed.
    long Ink() const {
        long ink = 0;
        for (int i = 0; i < width_ * height_; ++i) ink += 255 - (bits_[i] & 0xFF);
        return ink;
    }
    // The pixels darker than half, row by row.
    std::vector<bool> Mask() const {
        std::vector<bool> mask(static_cast<std::size_t>(width_) * height_);
        for (int i = 0; i < width_ * height_; ++i) mask[i] = (bits_[i] & 0xFF) < 128;
        return mask;
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};

// The pixels of a captured control darker than half the way from its background to black.
std::vector<bool> MaskOf(const RgbImage& image) {
    const std::uint8_t background = image.pixels.empty() ? 255 : image.pixels[0];
    std::vector<bool> mask(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = image.pixels[i * 3] < background / 2;
    return mask;
}

std::size_t Differing(const std::vector<bool>& a, const std::vector<bool>& b) {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
    return differing;
}

// Bold type at every scale: the bold font is bold (its weight, as GDI reports it), every letter
// of every bold label and button has a glyph of its own in it (none comes from a fallback face)
// and is drawn heavier than in the regular font (a face whose bold file draws the regular
// strokes, or whose embedded bitmaps stand in for some letters, draws some letters regular), and
// the window draws its labels in that bold font.
TEST_P(AtScreenDpi, EveryLetterOfABoldTextIsBold) {
    const UINT dpi = GetParam().dpi;
    const ScreenDpiOfPrefix screen(dpi);
    auto app = Velmora::Start();
    app.BringToFront();
    const FormFonts fonts(dpi);

    LOGFONTW bold{};
    ASSERT_EQ(GetObjectW(fonts.bold.get(), sizeof bold, &bold), static_cast<int>(sizeof bold));
    EXPECT_GE(bold.lfWeight, FW_BOLD);
    const HDC screenDc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screenDc, fonts.bold.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(screenDc, &metrics);
    EXPECT_GE(metrics.tmWeight, FW_BOLD) << "the font the system selects for it";

    for (const int page : {0, 1}) {
        app.SelectPage(page);
        app.Settle();
        for (const Placed& p : kLayout96) {
            if (!p.bold) continue;
            const Window control = app.Control(p.id);
            if (!control.Visible()) continue;
            SCOPED_TRACE(p.name);
            const std::wstring text = control.WideText();
            std::vector<WORD> glyphs(text.size());
            ASSERT_NE(GetGlyphIndicesW(screenDc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                       GGI_MARK_NONEXISTING_GLYPHS),
                      GDI_ERROR);
            Canvas letter(4 * metrics.tmMaxCharWidth, 2 * metrics.tmHeight);
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (!IsCharAlphaW(text[i])) continue;
                const std::string shown = Utf8From(std::wstring(1, text[i]));
                EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph in the bold font for " << shown;
                letter.Draw(fonts.regular.get(), std::wstring(1, text[i]));
                const long regular = letter.Ink();
                letter.Draw(fonts.bold.get(), std::wstring(1, text[i]));
                EXPECT_GT(letter.Ink(), regular) << shown << " is drawn no heavier in bold than in regular type";
            }
            if (p.kind != Kind::Label) continue;
            // The label as the screen shows it has the bold text's pixels, not the regular one's.
            const RgbImage shown = CaptureWindow(control);
            Canvas drawn(shown.width, shown.height);
            drawn.Draw(fonts.bold.get(), text);
            const std::vector<bool> inBold = drawn.Mask();
            drawn.Draw(fonts.regular.get(), text);
            const std::vector<bool> inRegular = drawn.Mask();
            const std::vector<bool> onScreen = MaskOf(shown);
            EXPECT_LT(Differing(onScreen, inBold), Differing(onScreen, inRegular))
                << "the label is drawn nearer the regular type than the bold";
            EXPECT_LE(Differing(onScreen, inBold) * 20, static_cast<std::size_t>(std::count(inBold.begin(), inBold.end(), true)))
                << "the label is not drawn in the bold type";
        }
    }
    SelectObject(screenDc, old);
    ReleaseDC(nullptr, screenDc);
}

// Per-monitor DPI, as Windows tells it when the window moves to a monitor of another scale: the
// size asked for first is the exact frame at the new DPI, and the window then takes the suggested
// rectangle and lays itself out again. (Wine has one DPI for every monitor, so the driver tells it.)
TEST(DpiChange, TheWindowTakesTheSuggestedRectangleAndIsLaidOutAgain) {
    auto app = Velmora::Start();
    const Window main = app.MainWindow();
    const UINT dpi = 144;
    const RECT frame = velmora::win32::FrameAround(RECT{0, 0, 495, 459}, main.Style(), main.ExStyle(), dpi);
    const SIZE exact{frame.right - frame.left, frame.bottom - frame.top};

    RemoteBuffer size(main.Handle(), sizeof(SIZE));
    const SIZE zero{};
    size.Write(&zero, sizeof zero);
    EXPECT_TRUE(main.Send(0x02E4 /* WM_GETDPISCALEDSIZE */, dpi, reinterpret_cast<LPARAM>(size.address())));
    SIZE asked{};
    size.Read(&asked, sizeof asked);
    EXPECT_EQ(asked.cx, exact.cx) << "the frame's width at the new DPI";
    EXPECT_EQ(asked.cy, exact.cy) << "the frame's height at the new DPI";

    const Rect before = main.ScreenRect();
    const RECT suggested{before.left + 10, before.top + 20, before.left + 10 + exact.cx, before.top + 20 + exact.cy};
    RemoteBuffer rect(main.Handle(), sizeof(RECT));
    rect.Write(&suggested, sizeof suggested);
    main.Send(WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(rect.address()));
    EXPECT_EQ(main.ScreenRect(), (Rect{suggested.left, suggested.top, exact.cx, exact.cy}));
    // The client area is left unchecked: Wine draws the frame at the screen's DPI whatever the
    // window's, so the frame at 144 dpi holds a taller client area than on Windows.
    ExpectLaidOutAt(app, dpi);
    app.SelectPage(1);
    ExpectLaidOutAt(app, dpi);
}

// Pictures for the README, through the screenshot scenarios' folder: the window at its scaled
// size, drawn (more than a handful of colours), written as a PNG as large as the window.
void TakeScaledPicture(UINT dpi) {
    const ScreenDpiOfPrefix screen(dpi);
    auto app = Velmora::Start();
    app.BringToFront();
    const Window main = app.MainWindow();
    EXPECT_EQ(main.ClientRect(), (Rect{0, 0, Scaled(330, dpi), Scaled(306, dpi)}));
    const RgbImage image = CaptureWindow(main);
    EXPECT_EQ(image.width, main.ScreenRect().width);
    EXPECT_EQ(image.height, main.ScreenRect().height);
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < image.pixels.size() && colours.size() < 8; i += 3)
        colours.insert(image.pixels[i] << 16 | image.pixels[i + 1] << 8 | image.pixels[i + 2]);
    EXPECT_GE(colours.size(), 4u) << "the capture looks blank";
    const std::filesystem::path path = app.Screenshot(main, "internet-explorer-page-" + std::to_string(dpi) + "dpi");
    EXPECT_GT(std::filesystem::file_size(path), image.pixels.size()) << "the PNG holds less than the picture";
}

TEST(Screenshots, OfTheInternetExplorerPageAt144Dpi) { TakeScaledPicture(144); }
TEST(Screenshots, OfTheInternetExplorerPageAt192Dpi) { TakeScaledPicture(192); }

}  // namespace
}  // namespace velmora::e2e
