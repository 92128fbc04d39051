#pragma once
// The one place where the program's Windows-1251 text meets the system's UTF-16. Every W call
// of platform/win32 goes through these two, so the window and the registry read correctly
// whatever the system's ANSI code page is.
#include <string>

#include "platform/text.h"

namespace velmora::win32 {

// Every Windows-1251 byte has a UTF-16 counterpart; the conversion never fails and keeps
// embedded NULs.
std::wstring WideFrom1251(const Text& text);

// Characters without a Windows-1251 form become '?', as the ANSI functions would make them.
Text Text1251From(const std::wstring& wide);
Text Text1251From(const wchar_t* wide, std::size_t length);

}  // namespace velmora::win32
