#pragma once
// What every scenario shares: the driver, the control ids, and the texts the window shows at
// start-up. Texts are UTF-8, as the program holds them.
#include <gtest/gtest.h>

#include "app.h"
#include "app/control_ids.h"
#include "registry.h"

namespace velmora::e2e {

namespace ids = velmora::ids;

inline const velmora::Text kMainCaption = "Velmora by Drovik v1.5(alpha)";
inline const velmora::Text kApplicationTitle = "Velmora";
inline const velmora::Text kFirefoxFolder = "C:\\Program Files\\Mozilla Firefox\\";

// Selects all of an editable box's text with real keys and deletes it.
inline void EmptyBox(const Window& box) {
    box.PressKey(VK_END);
    box.PressKey(VK_HOME, Modifiers::Shift);
    box.PressKey(VK_DELETE);
}

}  // namespace velmora::e2e
