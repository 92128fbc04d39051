#pragma once
// A dialog window of the program (class #32770): the message dialog, a question box or the
// error box. Read as a user reads it (caption, text, buttons, icon) and answered as a user
// answers it, by clicking one of its buttons.
#include <vector>

#include "window.h"

namespace velmora::e2e {

class Dialog {
public:
    explicit Dialog(Window window) : window_(window) {}

    Window AsWindow() const { return window_; }
    bool IsOpen() const { return window_.Exists() && window_.Visible(); }
    velmora::Text Caption() const { return window_.Text(); }
    // The message: the text of the dialog's first static control that has a text.
    velmora::Text Text() const;
    bool HasIcon() const;                    // a static control showing an icon
    std::vector<velmora::Text> Buttons() const;  // captions in creation order, '&' markers removed
    std::vector<int> ButtonIds() const;
    Window Button(const velmora::Text& caption) const;  // raise DriverError when absent
    Window Button(int id) const;
    Window Owner() const { return window_.Owner(); }

    // Clicks the button and waits until the dialog has closed.
    void Press(const velmora::Text& caption) const;
    void Press(int id) const;
    void WaitClosed(Duration timeout = kReactionTimeout) const;

private:
    void PressButton(const Window& button) const;
    Window window_;
};

}  // namespace velmora::e2e
