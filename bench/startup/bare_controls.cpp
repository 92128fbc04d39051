// The yardstick for Velmora's start-up: a window with exactly Velmora's 25 controls, made with
// plain CreateWindowExW and nothing else. Same classes (the same common controls, through the
// same manifest), styles, positions, sizes, texts and fonts as Velmora's window; none of what
// Velmora does besides making them (no lists in the boxes, no registry, no taskbar window, no
// font search, no measuring of texts). Same toolchain and static run-time as velmora.exe.
#include <windows.h>
#include <commctrl.h>

#include "app/control_ids.h"

namespace {

constexpr wchar_t kFormClass[] = L"BareControls";
constexpr wchar_t kPageClass[] = L"TTabSheet";
constexpr wchar_t kPanelClass[] = L"TPanel";

HINSTANCE instance;
HFONT regular;
HFONT bold;

HFONT Font(bool isBold) {
    LOGFONTW font{};
    font.lfHeight = -11;
    font.lfWeight = isBold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = RUSSIAN_CHARSET;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    lstrcpyW(font.lfFaceName, L"MS Sans Serif");
    return CreateFontIndirectW(&font);
}

void Register(const wchar_t* name, UINT style) {
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

HWND Make(HWND parent, int id, const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle, int x, int y,
          int width, int height, bool isBold) {
    const HWND hwnd = CreateWindowExW(exStyle, className, text, style, x, y, width, height, parent,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(isBold ? bold : regular), FALSE);
    return hwnd;
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = kChild | WS_TABSTOP;

HWND Button(HWND parent, int id, const wchar_t* text, int x, int y, int width, int height) {
    return Make(parent, id, WC_BUTTONW, text, kTab | BS_PUSHBUTTON, 0, x, y, width, height, true);
}

HWND Label(HWND parent, int id, const wchar_t* text, int x, int y, int width) {
    return Make(parent, id, WC_STATICW, text, kChild | SS_LEFT | SS_NOPREFIX, 0, x, y, width, 13, true);
}

// An editable drop-down, its list 200 pixels below the field as Velmora makes it; a long list
// has its scroll bar from the start, as in Velmora.
HWND Combo(HWND parent, int id, int x, int y, bool longList) {
    return Make(parent, id, WC_COMBOBOXW, L"",
                kTab | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | (longList ? CBS_DISABLENOSCROLL : 0), 0, x, y, 257,
                221, false);
}

// A page of the page control: its tab, and the window that fills the tab's area.
HWND Page(HWND tabs, int id, const wchar_t* caption, bool shown) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(caption);
    const LRESULT count = SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&item));
    RECT area;
    GetClientRect(tabs, &area);
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    return Make(tabs, id, kPageClass, L"", WS_CHILD | WS_CLIPCHILDREN | (shown ? WS_VISIBLE : 0), WS_EX_CONTROLPARENT,
                area.left, area.top, area.right - area.left, area.bottom - area.top, false);
}

HWND Panel(HWND page, int id) {
    return Make(page, id, kPanelClass, L"", kChild | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, 8, 8, 289, 221, false);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE self, HINSTANCE, PWSTR, int) {
    namespace ids = velmora::ids;
    instance = self;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    Register(kFormClass, 0);
    Register(kPageClass, CS_HREDRAW | CS_VREDRAW);
    Register(kPanelClass, CS_HREDRAW | CS_VREDRAW);
    regular = Font(false);
    bold = Font(true);

    constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, 330, 306};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const HWND form =
        CreateWindowExW(kFormExStyle, kFormClass, L"Velmora by Drovik v1.5(alpha)", kFormStyle,
                        (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                        width, height, nullptr, nullptr, instance, nullptr);
    if (form == nullptr) return 1;

    // In Velmora's order: siblings in tab order, each container's controls right after it.
    Button(form, ids::Button2, L"Выход", 224, 280, 97, 17);
    Button(form, ids::Button3, L"О программе", 112, 280, 105, 17);
    Button(form, ids::Button1, L"Применить", 8, 280, 97, 17);
    const HWND tabs = Make(form, ids::ic, WC_TABCONTROLW, L"", kTab | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                           WS_EX_CONTROLPARENT, 8, 8, 313, 265, false);

    const HWND panel1 = Panel(Page(tabs, ids::ie, L"Internet Explorer", true), ids::Panel1);
    Combo(panel1, ids::cb1, 16, 24, false);
    Combo(panel1, ids::cb3, 16, 72, true);
    Make(panel1, ids::cb2, WC_COMBOBOXW, L"", kTab | CBS_DROPDOWNLIST | WS_VSCROLL | CBS_DISABLENOSCROLL, 0, 16, 120, 257,
         221, false);
    Combo(panel1, ids::cb4, 16, 168, true);
    Button(panel1, ids::Button4, L"Очистить Cookies в IE", 8, 200, 273, 17);
    Label(panel1, ids::Label1, L"User-Agent:", 16, 8, 68);
    Label(panel1, ids::Label2, L"Операционная система:", 16, 56, 145);
    Label(panel1, ids::Label4, L"Язык системы:", 16, 104, 93);
    Label(panel1, ids::Label3, L"Версия Браузера:", 16, 152, 108);

    const HWND panel2 = Panel(Page(tabs, ids::ff, L"Firefox", false), ids::Panel2);
    Combo(panel2, ids::ffbr, 16, 168, true);
    Make(panel2, ids::Edit1, WC_EDITW, L"C:\\Program Files\\Mozilla Firefox\\", kTab | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
         16, 24, 257, 21, false);
    Combo(panel2, ids::ffua, 16, 72, false);
    Combo(panel2, ids::ffos, 16, 120, true);
    Label(panel2, ids::Label7, L"Путь к Firefox:", 16, 8, 86);
    Label(panel2, ids::Label8, L"User-Agent:", 16, 56, 68);
    Label(panel2, ids::Label6, L"Операционная система:", 16, 104, 145);
    Label(panel2, ids::Label5, L"Версия Браузера:", 16, 152, 108);

    ShowWindow(form, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
