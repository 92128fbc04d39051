/*
 * Reads a dialog through its child windows and answers it with real clicks. The readers walk the
 * children afresh on every call and filter them by window class and style, so nothing is cached
 * that the dialog could change. Press finds a visible push button by caption or id, clicks it and
 * waits until the dialog has gone.
 */
#include "dialog.h"

#include "platform/win32/wide.h"

namespace velmora::e2e {

namespace {

bool IsClass(const Window& window, const wchar_t* name) { return _wcsicmp(window.ClassName().c_str(), name) == 0; }

bool IsPushButton(const Window& window) {
    if (!IsClass(window, L"Button")) return false;
    // Check boxes, radio buttons and group boxes share the class "Button"; the type bits of the
    // style tell them apart.
    const DWORD kind = window.Style() & BS_TYPEMASK;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

velmora::Text WithoutMnemonics(velmora::Text text) {
    // Turns "&Yes" into "Yes". Every ampersand goes, so captions to search for must be given
    // without any.
    std::erase(text, '&');
    return text;
}

}  // namespace

velmora::Text Dialog::Text() const {
    for (const Window& child : window_.Children()) {
        if (!IsClass(child, L"Static")) continue;
        const DWORD kind = child.Style() & SS_TYPEMASK;
        // Icon and bitmap statics are pictures, and their window text is not the message.
        if (kind == SS_ICON || kind == SS_BITMAP) continue;
        velmora::Text text = child.Text();
        if (!text.empty()) return text;
    }
    return {};
}

bool Dialog::HasIcon() const {
    for (const Window& child : window_.Children()) {
        if (IsClass(child, L"Static") && (child.Style() & SS_TYPEMASK) == SS_ICON && child.Visible() &&
            child.Send(STM_GETICON) != 0) {
            return true;
        }
    }
    return false;
}

std::vector<velmora::Text> Dialog::Buttons() const {
    std::vector<velmora::Text> captions;
    for (const Window& child : window_.Children()) {
        if (IsPushButton(child) && child.Visible()) captions.push_back(WithoutMnemonics(child.Text()));
    }
    return captions;
}

std::vector<int> Dialog::ButtonIds() const {
    std::vector<int> ids;
    for (const Window& child : window_.Children()) {
        if (IsPushButton(child) && child.Visible()) ids.push_back(child.Id());
    }
    return ids;
}

Window Dialog::Button(const velmora::Text& caption) const {
    for (const Window& child : window_.Children()) {
        // The match is exact, case included, and the first button that fits wins.
        if (IsPushButton(child) && child.Visible() && WithoutMnemonics(child.Text()) == caption) return child;
    }
    throw DriverError("no button captioned \"" + Utf8From(win32::WideFromUtf8(caption)) + "\" in the dialog " + window_.Describe());
}

Window Dialog::Button(int id) const {
    for (const Window& child : window_.Children()) {
        if (IsPushButton(child) && child.Visible() && child.Id() == id) return child;
    }
    throw DriverError("no button with id " + std::to_string(id) + " in the dialog " + window_.Describe());
}

void Dialog::PressButton(const Window& button) const {
    button.Click();
    WaitClosed();
}

void Dialog::Press(const velmora::Text& caption) const { PressButton(Button(caption)); }
void Dialog::Press(int id) const { PressButton(Button(id)); }

void Dialog::WaitClosed(Duration timeout) const {
    // The description is built before the waiting starts, not at the timeout. A dialog counts as
    // closed when it is hidden as well as when it is destroyed.
    WaitUntil([&] { return !IsOpen(); }, "the dialog " + window_.Describe() + " to close", timeout);
}

}  // namespace velmora::e2e
