#pragma once
// The program's text type: Windows-1251 bytes, one byte a character. Conversion to the
// system's UTF-16 happens only at the Win32 boundary (platform/win32/wide.h).
#include <string>

namespace velmora {

using Text = std::string;

}  // namespace velmora
