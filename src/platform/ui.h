#pragma once
// What the operations see of the window: the text of a box, a list's chosen position, and the
// message dialog and question box. The window implements these over its real controls; tests
// implement them in memory.
#include "platform/text.h"

namespace velmora {

// A box read and set by its whole text: an edit box or an editable drop-down.
class TextBox {
public:
    virtual ~TextBox() = default;
    virtual Text GetText() const = 0;
    virtual void SetText(const Text& text) = 0;
};

// A drop-down list: its text is the chosen item's, empty when nothing is chosen.
class ChoiceList {
public:
    virtual ~ChoiceList() = default;
    virtual Text GetText() const = 0;
    virtual int SelectedIndex() const = 0;  // -1 when nothing is chosen
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The message dialog: modal, captioned with the application title, one OK button.
    virtual void ShowMessage(const Text& text) = 0;
    // The question box (Yes/No, question icon, Yes the default), owned by the application
    // window. True only for the answer Yes; a box that fails to show counts as No.
    virtual bool Ask(const Text& text, const Text& caption) = 0;
};

}  // namespace velmora
