#pragma once
// Stable control ids of the main window, so that the end-to-end driver can find every control.
// None is IDOK (1) or IDCANCEL (2): Enter and Escape must not reach a control through them.
namespace velmora::ids {

enum : int {
    Button2 = 101,  // Выход
    Button3 = 102,  // О программе
    Button1 = 103,  // Применить
    ic = 104,       // page control
    ie = 105,       // Internet Explorer page
    ff = 106,       // Firefox page
    Panel1 = 107,
    Label1 = 108,
    Label2 = 109,
    Label4 = 110,
    Label3 = 111,
    cb1 = 112,
    cb3 = 113,
    cb2 = 114,
    cb4 = 115,
    Button4 = 116,  // Очистить Cookies в IE
    Panel2 = 117,
    Label5 = 118,
    ffbr = 119,
    Edit1 = 120,
    Label7 = 121,
    Label8 = 122,
    ffua = 123,
    Label6 = 124,
    ffos = 125,
};

// The main window's own entries of its window menu (WM_SYSCOMMAND codes: below 0xF000, the low
// four bits clear), and their texts in their order there.
enum : unsigned {
    ShowUserAgent = 0x0110,
    ResetIe = 0x0120,
    ResetFirefox = 0x0130,
};

struct WindowMenuEntry {
    unsigned command;
    const char* text;
};

inline constexpr WindowMenuEntry kWindowMenu[] = {
    {ShowUserAgent, "Показать &User-Agent"},
    {ResetIe, "Сбросить &Internet Explorer"},
    {ResetFirefox, "Сбросить &Firefox"},
};

}  // namespace velmora::ids

// The main window's class, for finding it from outside; the toolkit's own classes are named in
// platform/win32/class_names.h.
#define VELMORA_FORM_CLASS L"TForm1"
