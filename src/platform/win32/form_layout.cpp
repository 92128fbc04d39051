#include "platform/win32/form_layout.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "platform/win32/class_names.h"
#include "platform/win32/controls.h"
#include "platform/win32/dpi.h"
#include "platform/win32/fonts.h"
#include "platform/win32/gdi.h"
#include "platform/win32/wide.h"
#include "platform/win32/window.h"

namespace velmora::win32 {

namespace {

constexpr int kOpenListHeight = 200;  // a choice box's room for its open list, below the closed box

// Pages and panels are containers: what their controls tell them goes on to the form, where
// the handlers are.
LRESULT ForwardToForm(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // GA_ROOT climbs through all the nesting, so a button in a panel on a page reaches the form in
    // one step. The form's result goes back to the sender, which some notifications depend on.
    return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
}

void PaintBevel(HWND hwnd) {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
    const HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    const auto line = [dc](int x, int y, int w, int h, int color) {
        RECT part{x, y, x + w, y + h};
        // System colour brushes belong to the system and must not be deleted.
        FillRect(dc, &part, GetSysColorBrush(color));
    };
    // Right and bottom of a RECT lie just outside it, hence the - 1. The bottom and right lines
    // are drawn last, so they own the top-right and bottom-left corner pixels. On a 100 by 40
    // panel the outer frame's vertical lines are at x = 0 and 99, the inner frame's at 1 and 98.
    const auto frame = [&](RECT box, int topLeft, int bottomRight) {
        const int w = box.right - box.left, h = box.bottom - box.top;
        line(box.left, box.top, w, 1, topLeft);
        line(box.left, box.top, 1, h, topLeft);
        line(box.left, box.bottom - 1, w, 1, bottomRight);
        line(box.right - 1, box.top, 1, h, bottomRight);
    };
    frame(r, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);  // raised outer bevel
    InflateRect(&r, -1, -1);
    frame(r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);  // lowered inner bevel
    EndPaint(hwnd, &ps);
}

LRESULT HandleContainerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY: return ForwardToForm(hwnd, message, wParam, lParam);
        case WM_PAINT:
            if (HasClass(hwnd, kPanelClassName)) {
                PaintBevel(hwnd);
                return 0;
            }
            break;
        default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallbackBoundary<LRESULT>(0, [&] { return HandleContainerMessage(hwnd, message, wParam, lParam); });
}

void RegisterContainerClass(const wchar_t* name) {
    // A class background given as a system colour is the colour's index plus one. The redraw
    // styles repaint the whole window on a size change, as the bevel's right and bottom edges move
    // with it.
    RegisterWindowClass(name, ContainerProc, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                        CS_HREDRAW | CS_VREDRAW);
}

// A combo box's height is its closed height; the drop-down below it is extra. The field is
// made exactly `height` pixels high by adjusting its item height. Each step corrects by what is
// left over: a box may take a value other than the one it reports (Wine's adds 2 to what it is
// given).
void SetClosedHeight(HWND combo, int height) {
    // Index -1 means the closed field, not the rows of the list. CB_ERR is negative, so a failed
    // query skips the loop.
    LRESULT request = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    // Example for a height of 21: the box measures 24 with an item height of 16, so 16 + 21 - 24 =
    // 13 is requested. If it then measures 23, the next request is 11. Three steps at most, so a
    // box that never settles cannot hold up the form.
    for (int step = 0; step < 3 && request > 0; ++step) {
        RECT r;
        GetWindowRect(combo, &r);
        const int current = r.bottom - r.top;
        if (current == height) return;
        request += height - current;
        if (request <= 0) return;
        SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), request);
    }
}

// A label is sized to its text: where the system has to substitute a wider face for the form's
// font, the label grows rather than clipping its text.
LONG TextWidth(HDC dc, const std::wstring& text, HFONT font) {
    // The previous font is put back because a font must not be deleted while it is selected into a
    // DC, and Rescale deletes fonts.
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    return size.cx;
}

}  // namespace

void FormLayout::Build(HWND form, std::span<const ControlSpec> table, UINT dpi) {
    RegisterContainerClass(kPanelClassName);
    RegisterContainerClass(kPageClassName);
    form_ = form;
    table_ = table;
    dpi_ = dpi;
    CreateFonts();
    // One screen DC measures every label: under Wine each one taken costs a server call.
    const ScreenDC dc;
    BuildChildren(kFormParent, form_, dc.get());
}

void FormLayout::Rescale(UINT dpi) {
    dpi_ = dpi;
    // The controls let go of the old fonts before they are deleted.
    UniqueFont oldRegular = std::move(regular_), oldBold = std::move(bold_);
    // The old fonts stay alive in the two locals until this method returns; by then the loop below
    // has given every control a new one.
    CreateFonts();
    const ScreenDC dc;
    for (const ControlSpec& row : table_) {
        const HWND hwnd = Get(row.id);
        // A label whose named box is not among its siblings was never created, so its row has no
        // window.
        if (!hwnd) continue;
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(row)), FALSE);
        if (row.kind == ControlKind::Page) continue;  // placed by its page control
        const RECT r = Place(row, WideFromUtf8(row.text ? row.text : ""), dc.get());
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // The height just set includes the room for the open list; the closed field is fitted to
        // the new DPI separately.
        if (row.kind == ControlKind::EditableDropDown || row.kind == ControlKind::DropDownList)
            SetClosedHeight(hwnd, ScaleToDpi(row.height, dpi_));
    }
    // A second pass, so that page controls already have their new font, which affects the height
    // of their tabs.
    for (const ControlSpec& row : table_)
        if (row.kind == ControlKind::PageControl) FitPages(row);
    // WM_SETFONT was sent without a redraw; everything is repainted once here.
    RedrawWindow(form_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

HWND FormLayout::Get(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void FormLayout::CreateFonts() {
    regular_ = CreateFormFont(false, dpi_);
    bold_ = CreateFormFont(true, dpi_);
}

// Creates the rows of one parent, finishing each row's whole subtree before its next sibling. A
// row without children ends the recursion. No row may use kFormParent as its id: its children
// would be the form's own rows again, without end.
void FormLayout::BuildChildren(int parentId, HWND parent, HDC measuring) {
    std::vector<const ControlSpec*> children;
    // Labels that name a box are left out here and created together with that box below.
    for (const ControlSpec& row : table_)
        if (row.parent == parentId && !row.names) children.push_back(&row);
    std::stable_sort(children.begin(), children.end(), [](const ControlSpec* a, const ControlSpec* b) {
        // kNoTabOrder is -1 and would sort first; the large key moves such rows to the end, where
        // the stable sort keeps them in table order. Tab orders 2, -1, 0 come out as 0, 2, -1.
        const auto key = [](const ControlSpec* s) { return s->tabOrder == kNoTabOrder ? 1 << 30 : s->tabOrder; };
        return key(a) < key(b);
    });
    const auto create = [&](const ControlSpec& row) {
        const HWND hwnd = Create(row, parent, measuring);
        // Recorded before descending, because FitPages finds the page control through Get while
        // its children are being finished.
        controls_[row.id] = hwnd;
        BuildChildren(row.id, hwnd, measuring);
    };
    for (const ControlSpec* row : children) {
        for (const ControlSpec& label : table_)
            if (label.parent == parentId && label.names == row->id) create(label);
        create(*row);
    }
    // Runs after the children: a page control can be fitted and show its first page only once its
    // tabs and pages exist.
    if (parentId != kFormParent) {
        const auto self =
            std::find_if(table_.begin(), table_.end(), [parentId](const ControlSpec& s) { return s.id == parentId; });
        if (self != table_.end() && self->kind == ControlKind::PageControl) {
            FitPages(*self);
            PageControl(parent).SetActivePage(0);
        }
    }
}

// The first page row in the table decides the height for all pages of the control. Without a page,
// or with a height of zero, the control keeps the size of its own row.
void FormLayout::FitPages(const ControlSpec& pageControl) const {
    const auto page = std::find_if(table_.begin(), table_.end(), [&](const ControlSpec& s) {
        return s.parent == pageControl.id && s.kind == ControlKind::Page;
    });
    if (page != table_.end() && page->height > 0)
        PageControl(Get(pageControl.id)).FitPageArea(ScaleToDpi(page->height, dpi_));
}

RECT FormLayout::Place(const ControlSpec& row, const std::wstring& text, HDC measuring) const {
    const int left = ScaleToDpi(row.left, dpi_), top = ScaleToDpi(row.top, dpi_);
    int width = ScaleToDpi(row.width, dpi_), height = ScaleToDpi(row.height, dpi_);
    switch (row.kind) {
        case ControlKind::Label:
            // The text is measured with a font made for dpi_, so its width is already in real
            // pixels and is not scaled again.
            width = std::max(width, static_cast<int>(TextWidth(measuring, text, FontOf(row))));
            break;
        // For a combo box the window height covers the open list too. At 144 dpi a row 20 high
        // gives 30 + 300 = 330; SetClosedHeight then sets the visible field.
        case ControlKind::EditableDropDown:
        case ControlKind::DropDownList: height += ScaleToDpi(kOpenListHeight, dpi_); break;
        default: break;
    }
    return RECT{left, top, left + width, top + height};
}

HWND FormLayout::Create(const ControlSpec& row, HWND parent, HDC measuring) {
    const std::wstring text = WideFromUtf8(row.text ? row.text : "");
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id));
    const DWORD tab = row.tabOrder == kNoTabOrder ? 0 : WS_TABSTOP;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const wchar_t* className = nullptr;
    DWORD style = child | tab;
    DWORD exStyle = 0;
    RECT place = Place(row, text, measuring);
    switch (row.kind) {
        case ControlKind::Button:
            className = WC_BUTTONW;
            style |= BS_PUSHBUTTON;
            break;
        case ControlKind::PageControl:
            className = WC_TABCONTROLW;
            style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
            exStyle = WS_EX_CONTROLPARENT;
            break;
        case ControlKind::Page: {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            std::wstring caption = text;
            item.pszText = caption.data();
            const LRESULT count = SendMessageW(parent, TCM_GETITEMCOUNT, 0, 0);
            SendMessageW(parent, TCM_INSERTITEMW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&item));
            GetClientRect(parent, &place);
            SendMessageW(parent, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&place));
            className = kPageClassName;
            style = WS_CHILD | WS_CLIPCHILDREN;  // shown when its tab is chosen
            exStyle = WS_EX_CONTROLPARENT;
            break;
        }
        case ControlKind::Panel:
            className = kPanelClassName;
            style = child | WS_CLIPCHILDREN;  // a panel takes no focus itself
            exStyle = WS_EX_CONTROLPARENT;
            break;
        case ControlKind::Label:
            className = WC_STATICW;
            style |= SS_LEFT | SS_NOPREFIX;
            break;
        case ControlKind::Edit:
            className = WC_EDITW;
            style |= ES_AUTOHSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::EditableDropDown:
            className = WC_COMBOBOXW;
            style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
            break;
        case ControlKind::DropDownList:
            className = WC_COMBOBOXW;
            style |= CBS_DROPDOWNLIST | WS_VSCROLL;
            break;
    }
    if (row.longList) style |= CBS_DISABLENOSCROLL;
    const wchar_t* windowText = row.kind == ControlKind::Page ? L"" : text.c_str();
    const HWND hwnd =
        CreateWindowExW(exStyle, className, windowText, style, place.left, place.top, place.right - place.left,
                        place.bottom - place.top, parent, menu, instance, nullptr);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(row)), FALSE);
    const int closedHeight = ScaleToDpi(row.height, dpi_);
    switch (row.kind) {
        case ControlKind::Edit: SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0); break;
        case ControlKind::EditableDropDown:
            SendMessageW(hwnd, CB_LIMITTEXT, 0, 0);
            SetClosedHeight(hwnd, closedHeight);
            // A combo box ignores the text it is created with; an empty one it has already.
            if (!text.empty()) SetWindowTextW(hwnd, text.c_str());
            break;
        case ControlKind::DropDownList: SetClosedHeight(hwnd, closedHeight); break;
        default: break;
    }
    return hwnd;
}

}  // namespace velmora::win32
