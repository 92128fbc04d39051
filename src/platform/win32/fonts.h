#pragma once
#include <windows.h>

#include "platform/win32/gdi.h"

namespace velmora::win32 {

// "MS Sans Serif" at 8 points for `dpi` (11 pixels high at 96 dpi), regular or bold; where the
// system has no such face, or no size of it for that height (a bitmap face comes in a few sizes
// only), an 8-point sans-serif of the same metrics takes its place.
UniqueFont CreateFormFont(bool bold, UINT dpi);

}  // namespace velmora::win32
