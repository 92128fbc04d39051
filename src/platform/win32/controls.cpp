#include "platform/win32/controls.h"

#include <commctrl.h>

#include <string>
#include <unordered_map>

#include "platform/win32/wide.h"
#include "platform/win32/window.h"

namespace velmora::win32 {

namespace {

constexpr DWORD kTypeAheadPause = 500;  // ms between letters that still extend the search

std::wstring ItemText(HWND combo, int index) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0) return {};
    std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(item.data()));
    item.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return item;
}

bool BeginsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
    if (prefix.empty() || text.size() < prefix.size()) return false;
    return CompareStringOrdinal(text.data(), static_cast<int>(prefix.size()), prefix.data(),
                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

// The first entry from the top that begins with `prefix`, or -1.
int FindFirstBeginningWith(HWND combo, const std::wstring& prefix) {
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i)
        if (BeginsWithIgnoringCase(ItemText(combo, i), prefix)) return i;
    return -1;
}

std::wstring WindowText(HWND hwnd) {
    // A text that fits this room is read in one message, and only one that fills it is asked for
    // its length and read again: under Wine each message to a box whose typing is completed (a
    // subclassed edit) takes round trips to the wineserver.
    constexpr std::size_t kRoom = 256;
    std::wstring text(kRoom, L'\0');
    LRESULT copied =
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
    if (copied >= static_cast<LRESULT>(kRoom - 1)) {
        const LRESULT length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
        text.assign(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
        copied =
            SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
    }
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

bool IsTypedCharacter(WPARAM character) {
    return character >= 32 && character != 127;
}

void CompleteFromList(HWND combo, HWND edit) {
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = WindowText(edit);
    // Only text typed at the end is completed; typing in the middle stays as typed.
    if (end != text.size()) return;
    const int index = FindFirstBeginningWith(combo, text);
    if (index < 0) return;
    const std::wstring item = ItemText(combo, index);
    const std::wstring completed = text + item.substr(text.size());
    if (completed == text) return;
    SetWindowTextW(edit, completed.c_str());
    SendMessageW(edit, EM_SETSEL, text.size(), completed.size());
}

// The completing edit of a drop-down: the window procedure it had before, and its drop-down.
// Kept in the program's own memory rather than in a window property, as comctl32's subclassing
// keeps it: under Wine a window property lives in the wineserver, and that subclassing asks for
// it on every message the edit gets, each read of its text and each repaint among them.
struct Completion {
    WNDPROC next;
    HWND combo;
};

std::unordered_map<HWND, Completion>& Completions() {
    static std::unordered_map<HWND, Completion> completions;
    return completions;
}

LRESULT CompleteTyping(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK CompletionProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallbackBoundary<LRESULT>(0, [&] { return CompleteTyping(edit, message, wParam, lParam); });
}

LRESULT CompleteTyping(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto found = Completions().find(edit);
    if (found == Completions().end()) return DefWindowProcW(edit, message, wParam, lParam);
    const Completion completion = found->second;
    switch (message) {
        case WM_CHAR:
            if (IsTypedCharacter(wParam)) {
                const LRESULT result = CallWindowProcW(completion.next, edit, message, wParam, lParam);
                CompleteFromList(completion.combo, edit);
                return result;
            }
            break;
        case WM_NCDESTROY:
            // The edit's last message: it goes back to the procedure it had, which gets this one too.
            Completions().erase(found);
            SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(completion.next));
            break;
        default:
            break;
    }
    return CallWindowProcW(completion.next, edit, message, wParam, lParam);
}

struct TypeAheadState {
    std::wstring search;
    DWORD lastTime = 0;
    // The time of the key stroke whose character comes next. The character message that
    // TranslateMessage makes of a key-down is posted anew, and Wine stamps it with the time it
    // was translated, not typed: on a busy machine that would turn quick typing into pauses.
    DWORD keyTime = 0;
    bool keyPending = false;
};

LRESULT TypeAhead(HWND combo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data);

LRESULT CALLBACK TypeAheadProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
    return CallbackBoundary<LRESULT>(0, [&] { return TypeAhead(combo, message, wParam, lParam, id, data); });
}

LRESULT TypeAhead(HWND combo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
    auto* state = reinterpret_cast<TypeAheadState*>(data);
    switch (message) {
        case WM_KEYDOWN:
            state->keyTime = static_cast<DWORD>(GetMessageTime());
            state->keyPending = true;
            break;
        case WM_CHAR: {
            // A character that comes with no key stroke of ours (sent by another program) is
            // timed by its own message.
            const DWORD now = state->keyPending ? state->keyTime : static_cast<DWORD>(GetMessageTime());
            state->keyPending = false;
            if (!IsTypedCharacter(wParam)) break;
            // Key strokes queued together may carry times slightly out of order; a pause is only
            // ever forward in time.
            const auto elapsed = static_cast<LONG>(now - state->lastTime);
            if (state->search.empty() || elapsed >= static_cast<LONG>(kTypeAheadPause)) state->search.clear();
            state->search += static_cast<wchar_t>(wParam);
            state->lastTime = now;
            const int index = FindFirstBeginningWith(combo, state->search);
            if (index >= 0 && index != SendMessageW(combo, CB_GETCURSEL, 0, 0)) {
                SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
                // A choice by keyboard is a choice like any other: tell the parent.
                SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(combo));
            }
            return 0;
        }
        case WM_NCDESTROY:
            RemoveWindowSubclass(combo, TypeAheadProc, id);
            delete state;
            break;
        default:
            break;
    }
    return DefSubclassProc(combo, message, wParam, lParam);
}

void AddComboItems(HWND combo, std::span<const std::string_view> items) {
    // Redrawn once, when redrawing is allowed again, not after each item, as a list that may
    // redraw is.
    SendMessageW(combo, WM_SETREDRAW, FALSE, 0);
    for (std::string_view item : items) {
        const std::wstring wide = WideFromUtf8(Text(item));
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    SendMessageW(combo, WM_SETREDRAW, TRUE, 0);
}

// The pages of a page control, in tab order.
HWND PageAt(HWND pageControl, int index) {
    int i = 0;
    for (HWND page = GetWindow(pageControl, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
        if (HasClass(page, kPageClassName) && i++ == index) return page;
    }
    return nullptr;
}

}  // namespace

Text Control::ReadText() const { return Utf8FromWide(WindowText(hwnd_)); }

void Control::WriteText(const Text& text) const { SetWindowTextW(hwnd_, WideFromUtf8(text).c_str()); }

void ComboBox::AddItems(std::span<const std::string_view> items) const { AddComboItems(Handle(), items); }

void ComboBox::Select(int index) const { SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

void ComboBox::EnableCompletion() const {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(Handle(), &info) || !info.hwndItem || Completions().contains(info.hwndItem)) return;
    const auto next = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(info.hwndItem, GWLP_WNDPROC));
    if (!next) return;
    Completions()[info.hwndItem] = Completion{next, Handle()};
    SetWindowLongPtrW(info.hwndItem, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CompletionProc));
}

int DropDownList::SelectedIndex() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)); }

void DropDownList::AddItems(std::span<const std::string_view> items) const { AddComboItems(Handle(), items); }

void DropDownList::EnableTypeAhead() const {
    SetWindowSubclass(Handle(), TypeAheadProc, 1, reinterpret_cast<DWORD_PTR>(new TypeAheadState));
}

int PageControl::ActivePageIndex() const { return static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0)); }

void PageControl::ShowActivePage() const {
    const int active = ActivePageIndex();
    for (int i = 0;; ++i) {
        const HWND page = PageAt(Handle(), i);
        if (!page) break;
        ShowWindow(page, i == active ? SW_SHOW : SW_HIDE);
    }
}

void PageControl::FitPageArea(int height) const {
    const auto area = [this] {
        RECT r;
        GetClientRect(Handle(), &r);
        SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
        return r;
    };
    RECT tab{};
    if (!SendMessageW(Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab))) return;
    const RECT natural = area();
    const int tabHeight = static_cast<int>(tab.bottom - tab.top) + static_cast<int>(natural.bottom - natural.top) - height;
    if (tabHeight > 0) SendMessageW(Handle(), TCM_SETITEMSIZE, 0, MAKELPARAM(0, tabHeight));
    const RECT fitted = area();
    for (int i = 0;; ++i) {
        const HWND page = PageAt(Handle(), i);
        if (!page) break;
        SetWindowPos(page, nullptr, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void PageControl::SetActivePage(int index) const {
    SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    ShowActivePage();
}

}  // namespace velmora::win32
