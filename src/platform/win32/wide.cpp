/*
 * Carries text between the program's UTF-8 and Windows' UTF-16 through char16_t, copying the units
 * one way and viewing the caller's buffer in place the other.
 */
#include "platform/win32/wide.h"

namespace velmora::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wchar_t is a UTF-16 unit");

std::wstring WideFromUtf8(std::string_view text) {
    const std::u16string units = Utf16FromText(text);
    return std::wstring(units.begin(), units.end());
}

Text Utf8FromWide(std::wstring_view wide) {
    return TextFromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace velmora::win32
