#pragma once
// The message dialog: modal, no icon, the text word-wrapped to at most half the width of its
// monitor's work area (a word longer than a line broken where it meets the line's end, as an
// edit control breaks it) in the system's message font at the dialog's DPI, the dialog sized to
// the text and centred on the work area of the monitor it is on (the modal scope makes it on the
// monitor of the window it belongs to), one "OK" button that Enter and Escape both press.
// Ctrl+C (and Ctrl+Insert) copies the text to the clipboard, as a system message box does, with
// CR LF line ends.
#include <windows.h>

#include "platform/text.h"

namespace velmora::win32 {

// Returns when the dialog is closed. Shown inside a ModalScope: `owner` and every other window
// of the program are disabled while it is open.
void ShowMessageDialog(HWND owner, const Text& caption, const Text& text);

}  // namespace velmora::win32
