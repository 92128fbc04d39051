#pragma once
// The operations' message dialog and question box, shown by the application object.
#include "platform/ui.h"

namespace velmora::win32 {

class Win32Dialogs : public Dialogs {
public:
    void ShowMessage(const Text& text) override;
    bool Ask(const Text& text, const Text& caption) override;
};

}  // namespace velmora::win32
