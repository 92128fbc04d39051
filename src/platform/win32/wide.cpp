/*
 * Converts between UTF-8 and UTF-16 by way of char16_t strings, and brings ANSI bytes to UTF-8 by
 * widening them first and then taking the same route.
 */
#include "platform/win32/wide.h"

#include <windows.h>

#include <climits>
#include <new>

namespace velmora::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wchar_t is a UTF-16 unit");

std::wstring WideFromUtf8(std::string_view text) {
    const std::u16string units = Utf16FromText(text);
    return std::wstring(units.begin(), units.end());
}

Text Utf8FromWide(std::wstring_view wide) {
    return TextFromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

Text Utf8FromAnsi(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw std::bad_alloc();
    const int length = static_cast<int>(bytes.size());
    // This first call only counts. Given an explicit length instead of -1, it adds no terminator:
    // "abc" gives 3 units, and embedded NULs are converted like other characters.
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, wide.data(), units);
    return Utf8FromWide(wide);
}

}  // namespace velmora::win32
