#pragma once
// A top-level form with a fixed dialog frame: the main window's toolkit half. It owns the
// keyboard navigation (Tab through the controls in their tab order, descending into pages
// and panels; Ctrl+Tab, Ctrl+PgDn and their reverses from page to page; Enter presses only a
// focused button; Escape presses nothing) and turns every close
// request into one CloseQuery. While a box is open (ModalScope) it runs no command and no
// CloseQuery: a close request is refused, the end of the logon too. It is drawn at its
// monitor's DPI and drawn again at a new one.
#include <windows.h>

#include <span>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "platform/win32/dpi.h"
#include "platform/win32/form_layout.h"
#include "platform/win32/window.h"

namespace velmora::win32 {

class Form : public Window {
public:
    // Shows the form where it was made, centred on the screen, and activates it.
    void Show();

    // Keyboard navigation for a message taken from the queue; true when it was consumed.
    bool PreTranslateMessage(MSG& msg);

    // Destroys the window and its controls without calling any handler of the form.
    void DestroyWithoutHandlers();

    // Moves the focus to the next (or previous) tab stop, wrapping around.
    void SelectNext(bool forward);

    // Chooses the next (or previous) page of the page control that holds the focus of `from`,
    // or of the form's first one, wrapping around, as a click on its tab does; true when the
    // keys were the form's.
    bool SelectNextPage(HWND from, bool forward);

protected:
    // A form with a fixed dialog frame and only the close box, a client area of the given size
    // at 96 dpi scaled to the form's DPI, owned by the application window, centred on the screen
    // (never at a negative coordinate).
    void CreateForm(const wchar_t* className, const Text& caption, int clientWidth, int clientHeight, HICON icon);

    // Makes the form's controls from `table` (which must outlive the form) at the form's DPI;
    // when the DPI changes (a move to a monitor of another scale), they are laid out again.
    const FormLayout& BuildLayout(std::span<const ControlSpec> table);

    // Every close request: the close box, Alt+F4, the window menu, the taskbar entry, the end of
    // the logon. Answer true to let the window close.
    virtual bool CloseQuery() { return true; }
    virtual void OnCommand(int id, int code, HWND control);
    virtual void OnNotify(const NMHDR& header);
    // A command of the window menu that AddWindowMenuEntries added, chosen by the user.
    virtual void OnWindowMenuCommand(UINT command);

    // Puts entries into the window menu after the separator above Close, followed by one more
    // separator: each has a `command` (below 0xF000, the low four bits clear, as the system keeps
    // those for itself) and a UTF-8 `text`.
    template <class Entries>
    void AddWindowMenuEntries(const Entries& entries) {
        std::vector<std::pair<UINT, Text>> added;
        for (const auto& entry : entries) added.emplace_back(entry.command, entry.text);
        AddWindowMenuEntries(added);
    }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void AddWindowMenuEntries(const std::vector<std::pair<UINT, Text>>& entries);
    bool IsOwnWindowMenuCommand(UINT command) const;
    void ClickFocusedButton();
    void RestoreFocus();
    RECT FrameAt(UINT dpi) const;  // the window rectangle at `dpi`, at the origin
    void OnDpiChanged(UINT dpi, const RECT& suggested);

    FormLayout layout_;
    int clientWidth_ = 0, clientHeight_ = 0;  // at 96 dpi
    UINT dpi_ = kDefaultDpi;

    std::vector<UINT> windowMenuCommands_;
    HWND lastFocus_ = nullptr;
    bool handlersEnabled_ = true;
};

}  // namespace velmora::win32
