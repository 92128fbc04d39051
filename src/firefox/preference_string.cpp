#include "firefox/preference_string.h"

namespace velmora {

namespace {

void AppendUnitEscape(Text& bytes, char32_t unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    bytes += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) bytes += kHex[(unit >> shift) & 0xF];
}

}  // namespace

void AppendPreferenceString(Text& bytes, std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        const char32_t c = NextCodePoint(text, position);
        if (c == '\\' || c == '"') {
            bytes += '\\';
            bytes += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            bytes += static_cast<char>(c);
        } else if (c >= 0x10000) {
            AppendUnitEscape(bytes, 0xD800 + ((c - 0x10000) >> 10));
            AppendUnitEscape(bytes, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            AppendUnitEscape(bytes, c);
        }
    }
}

}  // namespace velmora
