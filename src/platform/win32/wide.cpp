#include "platform/win32/wide.h"

#include <windows.h>

#include <climits>

namespace velmora::win32 {

namespace {
constexpr UINT kCodePage = 1251;
}

std::wstring WideFrom1251(const Text& text) {
    if (text.empty()) return {};
    // One UTF-16 unit per byte: Windows-1251 is a single-byte code page with no surrogates.
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return wide;
}

Text Text1251From(const wchar_t* wide, std::size_t length) {
    if (length == 0) return {};
    const int in = static_cast<int>(length);
    const int size = WideCharToMultiByte(kCodePage, 0, wide, in, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    Text text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(kCodePage, 0, wide, in, text.data(), size, nullptr, nullptr);
    return text;
}

Text Text1251From(const std::wstring& wide) { return Text1251From(wide.data(), wide.size()); }

}  // namespace velmora::win32
