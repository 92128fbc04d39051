#pragma once
// Thin, copyable views of the standard controls the main window is made of. They own nothing:
// the window owns its controls and destroys them with itself.
#include <windows.h>

#include <span>
#include <string_view>

#include "platform/text.h"
#include "platform/ui.h"
#include "platform/win32/class_names.h"

namespace velmora::win32 {

class Control {
public:
    Control() = default;
    explicit Control(HWND hwnd) noexcept : hwnd_(hwnd) {}
    HWND Handle() const noexcept { return hwnd_; }

    // The whole window text, read with WM_GETTEXT, as the program's text.
    Text ReadText() const;
    void WriteText(const Text& text) const;

private:
    HWND hwnd_ = nullptr;
};

class Button : public Control {
public:
    using Control::Control;
};

class Label : public Control {
public:
    using Control::Control;
};

// A single-line edit box without a length limit.
class EditBox : public Control, public TextBox {
public:
    using Control::Control;
    Text GetText() const override { return ReadText(); }
    void SetText(const Text& text) override { WriteText(text); }
};

// An editable drop-down that completes typed text from its list: after each typed character
// the first entry from the top that begins with the text before the caret, ignoring case,
// supplies the rest, which is selected so the next character replaces it.
class ComboBox : public Control, public TextBox {
public:
    using Control::Control;
    Text GetText() const override { return ReadText(); }
    void SetText(const Text& text) override { WriteText(text); }

    void AddItems(std::span<const std::string_view> items) const;
    void Select(int index) const;  // the box shows that entry's text
    void EnableCompletion() const;
};

// A drop-down list (no typing into a text): letters typed less than 500 ms apart form one
// search text, and the first entry from the top that begins with it, ignoring case, is chosen.
class DropDownList : public Control, public ChoiceList {
public:
    using Control::Control;
    Text GetText() const override { return ReadText(); }
    int SelectedIndex() const override;

    void AddItems(std::span<const std::string_view> items) const;
    void EnableTypeAhead() const;
};

// A row of tabs over pages that are its children; the page of the chosen tab is the one shown.
class PageControl : public Control {
public:
    using Control::Control;

    // The chosen tab, -1 when none is; tabs are counted in the order their pages were made.
    int ActivePageIndex() const;
    // Shows the page of the chosen tab and hides the others; call on TCN_SELCHANGE.
    void ShowActivePage() const;
    void SetActivePage(int index) const;

    // Makes the page area exactly `height` pixels high by sizing the row of tabs, whose natural
    // height depends on the system's tab metrics, and fits every page to the new area.
    void FitPageArea(int height) const;
};

}  // namespace velmora::win32
