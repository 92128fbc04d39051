#include "platform/win32/form_layout.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/wide.h"
#include "platform/win32/window.h"

namespace velmora::win32 {

namespace {

constexpr wchar_t kPanelClass[] = L"TPanel";

// Pages and panels are containers: what their controls tell them goes on to the form, where
// the handlers are.
LRESULT ForwardToForm(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
}

void PaintBevel(HWND hwnd) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    const auto line = [dc](int x, int y, int w, int h, int color) {
        RECT part{x, y, x + w, y + h};
        FillRect(dc, &part, GetSysColorBrush(color));
    };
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
        case WM_NOTIFY:
            return ForwardToForm(hwnd, message, wParam, lParam);
        case WM_PAINT:
            if (HasClass(hwnd, kPanelClass)) {
                PaintBevel(hwnd);
                return 0;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallbackBoundary<LRESULT>(0, [&] { return HandleContainerMessage(hwnd, message, wParam, lParam); });
}

void RegisterContainerClass(const wchar_t* name) {
    RegisterWindowClass(name, ContainerProc, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                        CS_HREDRAW | CS_VREDRAW);
}

// A combo box's height is its closed height; the drop-down below it is extra. The field is
// made exactly `height` pixels high by adjusting its item height.
void SetClosedHeight(HWND combo, int height) {
    RECT r;
    GetWindowRect(combo, &r);
    const int current = r.bottom - r.top;
    if (current == height) return;
    const LRESULT itemHeight = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    if (itemHeight > 0)
        SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight + (height - current));
}

// A label is sized to its text: where the system has to substitute a wider face for the form's
// font, the label grows rather than clipping its text.
LONG TextWidth(HDC dc, const std::wstring& text, HFONT font) {
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    return size.cx;
}

}  // namespace

void FormLayout::Build(std::span<const ControlSpec> table) {
    RegisterContainerClass(kPanelClass);
    RegisterContainerClass(kPageClassName);
    // One screen DC measures every label: under Wine each one taken costs a server call.
    const ScreenDC dc;
    measuring_ = dc.get();
    BuildChildren(table, kFormParent, form_);
    measuring_ = nullptr;
}

HWND FormLayout::Get(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void FormLayout::BuildChildren(std::span<const ControlSpec> table, int parentId, HWND parent) {
    std::vector<const ControlSpec*> children;
    for (const ControlSpec& row : table)
        if (row.parent == parentId) children.push_back(&row);
    std::stable_sort(children.begin(), children.end(), [](const ControlSpec* a, const ControlSpec* b) {
        const auto key = [](const ControlSpec* s) { return s->tabOrder == kNoTabOrder ? 1 << 30 : s->tabOrder; };
        return key(a) < key(b);
    });
    for (const ControlSpec* row : children) {
        const HWND hwnd = Create(*row, parent);
        controls_[row->id] = hwnd;
        BuildChildren(table, row->id, hwnd);
    }
    if (parentId != kFormParent) {
        const auto self = std::find_if(table.begin(), table.end(), [parentId](const ControlSpec& s) {
            return s.id == parentId;
        });
        if (self != table.end() && self->kind == ControlKind::PageControl) PageControl(parent).SetActivePage(0);
    }
}

HWND FormLayout::Create(const ControlSpec& row, HWND parent) {
    const std::wstring text = WideFromUtf8(row.text ? row.text : "");
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id));
    const DWORD tab = row.tabOrder == kNoTabOrder ? 0 : WS_TABSTOP;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const wchar_t* className = nullptr;
    DWORD style = child | tab;
    DWORD exStyle = 0;
    int x = row.left, y = row.top, width = row.width, height = row.height;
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
            RECT area;
            GetClientRect(parent, &area);
            SendMessageW(parent, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
            x = area.left, y = area.top, width = area.right - area.left, height = area.bottom - area.top;
            className = kPageClassName;
            style = WS_CHILD | WS_CLIPCHILDREN;  // shown when its tab is chosen
            exStyle = WS_EX_CONTROLPARENT;
            break;
        }
        case ControlKind::Panel:
            className = kPanelClass;
            style = child | WS_CLIPCHILDREN;  // a panel takes no focus itself
            exStyle = WS_EX_CONTROLPARENT;
            break;
        case ControlKind::Label:
            className = WC_STATICW;
            style |= SS_LEFT | SS_NOPREFIX;
            width = std::max(width, static_cast<int>(TextWidth(measuring_, text, row.bold ? bold_ : regular_)));
            break;
        case ControlKind::Edit:
            className = WC_EDITW;
            style |= ES_AUTOHSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::EditableDropDown:
            className = WC_COMBOBOXW;
            style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
            height = row.height + 200;  // room for the open list
            break;
        case ControlKind::DropDownList:
            className = WC_COMBOBOXW;
            style |= CBS_DROPDOWNLIST | WS_VSCROLL;
            height = row.height + 200;
            break;
    }
    if (row.longList) style |= CBS_DISABLENOSCROLL;
    const wchar_t* windowText = row.kind == ControlKind::Page ? L"" : text.c_str();
    const HWND hwnd =
        CreateWindowExW(exStyle, className, windowText, style, x, y, width, height, parent, menu, instance, nullptr);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(row.bold ? bold_ : regular_), FALSE);
    switch (row.kind) {
        case ControlKind::Edit:
            SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
            break;
        case ControlKind::EditableDropDown:
            SendMessageW(hwnd, CB_LIMITTEXT, 0, 0);
            SetClosedHeight(hwnd, row.height);
            // A combo box ignores the text it is created with; an empty one it has already.
            if (!text.empty()) SetWindowTextW(hwnd, text.c_str());
            break;
        case ControlKind::DropDownList:
            SetClosedHeight(hwnd, row.height);
            break;
        default:
            break;
    }
    return hwnd;
}

}  // namespace velmora::win32
