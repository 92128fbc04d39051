#pragma once
// The one place where the program's UTF-8 text meets the system's UTF-16. Every W call of
// platform/win32 goes through these two, so what a box, a registry value or a path holds
// crosses unchanged, whatever the system's ANSI code page is.
#include <string>
#include <string_view>

#include "platform/text.h"

namespace velmora::win32 {

// Lossless both ways (see TextFromUtf16 and Utf16FromText); embedded NULs are kept.
std::wstring WideFromUtf8(std::string_view text);
Text Utf8FromWide(std::wstring_view wide);

// Text that a system call answers in the ANSI code page (CP_ACP), such as urlmon's User-Agent,
// as the program's text. Bytes the code page has no character for become what the system maps
// them to; embedded NULs are kept. Raises std::bad_alloc when memory runs out.
Text Utf8FromAnsi(std::string_view bytes);

}  // namespace velmora::win32
