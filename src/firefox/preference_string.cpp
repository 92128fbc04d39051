#include "firefox/preference_string.h"

#include <iterator>

namespace velmora {

namespace {

// The characters of Windows-1251's upper half, by byte (0x80 + index); 0x98 has none.
constexpr char16_t kUpperHalf1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415,
    0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431,
    0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F,
};

void AppendUnitEscape(Text& bytes, char32_t unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    bytes += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) bytes += kHex[(unit >> shift) & 0xF];
}

std::optional<unsigned> HexValue(std::string_view digits) {
    unsigned value = 0;
    for (const char c : digits) {
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value |= static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return value;
}

bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

std::optional<char> Windows1251ByteFor(char32_t c) {
    // Below 0x20 are the controls a line must never carry raw (CR, LF, Ctrl-Z).
    if (c >= 0x20 && c < 0x80) return static_cast<char>(c);
    if (c < 0x80 || c > 0xFFFF) return std::nullopt;
    for (std::size_t i = 0; i < std::size(kUpperHalf1251); ++i)
        if (kUpperHalf1251[i] == c) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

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

std::optional<Text> DecodePreferenceString(std::string_view inside, char quote) {
    std::u16string units;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        const auto byte = static_cast<unsigned char>(inside[i]);
        if (byte == 0 || byte == static_cast<unsigned char>(quote)) return std::nullopt;
        if (byte != '\\') {
            if (byte < 0x80)
                units += static_cast<char16_t>(byte);
            else
                units += kUpperHalf1251[byte - 0x80] != 0 ? kUpperHalf1251[byte - 0x80] : u'\uFFFD';
            continue;
        }
        if (++i == inside.size()) return std::nullopt;
        switch (inside[i]) {
            case '\\':
            case '"':
            case '\'': units += static_cast<char16_t>(inside[i]); break;
            case 'n': units += u'\n'; break;
            case 'r': units += u'\r'; break;
            case 'x':
            case 'u': {
                const std::size_t digits = inside[i] == 'x' ? 2 : 4;
                if (inside.size() - i - 1 < digits) return std::nullopt;
                const auto unit = HexValue(inside.substr(i + 1, digits));
                if (!unit || *unit == 0 || IsLowSurrogate(*unit)) return std::nullopt;
                i += digits;
                units += static_cast<char16_t>(*unit);
                if (!IsHighSurrogate(*unit)) break;
                // The low half must follow at once, as its own \u escape.
                if (inside.size() - i - 1 < 6 || inside.compare(i + 1, 2, "\\u") != 0) return std::nullopt;
                const auto low = HexValue(inside.substr(i + 3, 4));
                if (!low || !IsLowSurrogate(*low)) return std::nullopt;
                units += static_cast<char16_t>(*low);
                i += 6;
                break;
            }
            default: return std::nullopt;
        }
    }
    return TextFromUtf16(units);
}

}  // namespace velmora
