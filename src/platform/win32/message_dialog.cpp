#include "platform/win32/message_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win32/dpi.h"
#include "platform/win32/gdi.h"
#include "platform/win32/modal_scope.h"
#include "platform/win32/wide.h"
#include "platform/win32/window.h"

namespace velmora::win32 {

namespace {

constexpr int kTextId = 0xFFFF;

struct DialogState {
    std::wstring caption;
    std::wstring text;
    // WM_SETFONT does not pass on ownership, so the font is kept here until the label and the
    // button are gone.
    UniqueFont font;
};

// Puts the text on the clipboard as Unicode text, its line ends CR LF as the clipboard has them.
void CopyToClipboard(HWND owner, const std::wstring& text) {
    std::wstring copied;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR is added only before an LF that lacks one: "a\nb\r\nc" becomes "a\r\nb\r\nc". The
        // test for i == 0 keeps the look back inside the string.
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) copied += L'\r';
        copied += text[i];
    }
    // The copy is built before the clipboard is opened, so running out of memory there cannot
    // leave it open. If another program holds the clipboard, nothing is copied and nothing is
    // reported.
    if (!OpenClipboard(owner)) return;
    EmptyClipboard();
    // CF_UNICODETEXT ends with a NUL, hence the one extra character. SetClipboardData needs
    // movable memory.
    const std::size_t bytes = (copied.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* target = GlobalLock(memory)) {
            std::memcpy(target, copied.c_str(), bytes);
            GlobalUnlock(memory);
            // The clipboard owns the memory once it takes it.
            if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

bool IsCopyKey(WPARAM key) {
    // The high bit tells that the key is down. Alt must be up, because AltGr arrives as Ctrl+Alt
    // and is used for typing characters.
    return (key == 'C' || key == VK_INSERT) && (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000);
}

// The OK button holds the focus, so the dialog manager hands it the keys it does not use itself.
LRESULT CALLBACK CopyKeyProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    if (message == WM_KEYDOWN && IsCopyKey(wParam)) {
        const HWND dialog = GetParent(button);
        CallbackBoundary(0, [&] {
            CopyToClipboard(dialog, reinterpret_cast<const DialogState*>(data)->text);
            return 0;
        });
        return 0;
    }
    // The last message a window gets: the subclass comes off here, and the message still goes on
    // down the chain.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(button, CopyKeyProc, 0);
    return DefSubclassProc(button, message, wParam, lParam);
}

// An empty dialog template: the controls are made in WM_INITDIALOG, at sizes measured in pixels
// of the message font rather than in dialog units of a template font.
std::vector<WORD> EmptyTemplate() {
    // DLGTEMPLATE takes 18 bytes, which is 9 words; with the 3 empty ones that makes 12, all zero
    // at first.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(words.data());
    // WS_VISIBLE is left out: the modal call shows the window itself after WM_INITDIALOG, when
    // Layout has given it its size.
    dialog->style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    dialog->cdit = 0;
    return words;  // menu, class and title follow as three empty words
}

void Layout(HWND dialog, DialogState& state) {
    // The message font at the dialog's own DPI: the system's is the one of the screen at logon.
    const UINT dpi = DpiOfWindow(dialog);
    NONCLIENTMETRICSW metrics = NonClientMetricsAt(dpi);
    if (metrics.cbSize) state.font.reset(CreateFontIndirectW(&metrics.lfMessageFont));
    const HFONT font = state.font ? state.font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    // Dialog units of the message font, as a message box measures its margins and button.
    ScreenDC dc;
    const HGDIOBJ old = SelectObject(dc.get(), font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc.get(), &tm);
    SIZE alphabet{};
    GetTextExtentPoint32W(dc.get(), L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alphabet);
    const int unitX = std::max(1L, (alphabet.cx / 26 + 1) / 2);
    const int unitY = std::max(1L, tm.tmHeight);

    // The dialog is made on the monitor it belongs to (the modal scope sees to that).
    const RECT work = WorkAreaOf(dialog);
    RECT textRect{0, 0, std::max(1L, (work.right - work.left) / 2), 0};
    DrawTextW(dc.get(), state.text.c_str(), static_cast<int>(state.text.size()), &textRect,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc.get(), old);

    const int marginX = MulDiv(8, unitX, 4);
    const int marginY = MulDiv(8, unitY, 8);
    const int buttonWidth = MulDiv(50, unitX, 4);
    const int buttonHeight = MulDiv(14, unitY, 8);
    const int textWidth = std::max<int>(textRect.right, 1);
    const int textHeight = std::max<int>(textRect.bottom, unitY);
    const int clientWidth = std::max(textWidth, buttonWidth) + 2 * marginX;
    const int clientHeight = marginY + textHeight + marginY + buttonHeight + marginY;

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND label = CreateWindowExW(0, L"STATIC", state.text.c_str(),
                                 WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, marginX, marginY,
                                 textWidth, textHeight, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), instance, nullptr);
    HWND ok = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                              (clientWidth - buttonWidth) / 2, marginY + textHeight + marginY, buttonWidth,
                              buttonHeight, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), instance,
                              nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    const DWORD style = static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE));
    const RECT frame = FrameAround(RECT{0, 0, clientWidth, clientHeight}, style, exStyle, dpi);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const POINT at = CentredOnMonitorOf(dialog, SIZE{width, height});
    SetWindowPos(dialog, nullptr, at.x, at.y, width, height, SWP_NOZORDER);
    SetWindowTextW(dialog, state.caption.c_str());
    SetWindowSubclass(ok, CopyKeyProc, 0, reinterpret_cast<DWORD_PTR>(&state));
    SetFocus(ok);
}

INT_PTR HandleDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            Layout(dialog, *reinterpret_cast<DialogState*>(lParam));
            return FALSE;  // the focus is set
        case WM_COMMAND:
            // Escape arrives as IDCANCEL although there is no such button.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            EndDialog(dialog, IDOK);
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallbackBoundary<INT_PTR>(FALSE, [&] { return HandleDialogMessage(dialog, message, wParam, lParam); });
}

}  // namespace

void ShowMessageDialog(HWND owner, const Text& caption, const Text& text) {
    DialogState state{WideFromUtf8(caption), WideFromUtf8(text), {}};
    const std::vector<WORD> dialogTemplate = EmptyTemplate();
    // Opened before the dialog exists, since it disables every enabled top-level window of the
    // thread and would otherwise disable the dialog too.
    const ModalScope scope;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
                            owner, DialogProc, reinterpret_cast<LPARAM>(&state));
}

}  // namespace velmora::win32
