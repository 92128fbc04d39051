#pragma once
// Pictures of the program's windows as the screen shows them.
#include <filesystem>

#include "png.h"
#include "window.h"

namespace velmora::e2e {

// The window's rectangle, frame included, copied from the screen. The window should be in
// front: whatever covers it is copied too.
RgbImage CaptureWindow(const Window& window);

void SaveWindowPicture(const Window& window, const std::filesystem::path& path);

}  // namespace velmora::e2e
