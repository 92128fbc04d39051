#pragma once
#include "platform/win32/gdi.h"

namespace velmora::win32 {

// "MS Sans Serif", 11 pixels high (8 points at 96 dpi), regular or bold; where the system has no
// such face, an 8-point sans-serif of the same height takes its place.
UniqueFont CreateFormFont(bool bold);

}  // namespace velmora::win32
