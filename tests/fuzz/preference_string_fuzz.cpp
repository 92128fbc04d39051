// libFuzzer target: the text written into a Firefox defaults file. The input, taken as UTF-16
// units (any units, unpaired surrogates included), becomes the program's text; the bytes
// AppendPreferenceString makes of it are read back by a plain decoder of the preference syntax's
// string escapes, as Firefox reads them, and must give back the same units. The bytes must also
// be a string Firefox can hold on one line: no raw control character, no unescaped quote. The
// product's own decoder (what Показать User-Agent shows) must agree wherever Firefox takes the
// string (no NUL, no half of a surrogate pair), and must take any bytes at all without harm.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "firefox/defaults_file.h"
#include "platform/text.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "preference string encoder: %s\n", what);
    std::abort();
}

// Windows-1251's upper half, written out independently of the encoder's table.
const char16_t kDecode1251[128] = {
    u'Ђ', u'Ѓ', u'‚', u'ѓ', u'„', u'…', u'†', u'‡', u'€', u'‰', u'Љ', u'‹', u'Њ', u'Ќ', u'Ћ', u'Џ',
    u'ђ', u'‘', u'’', u'“', u'”', u'•', u'–', u'—', 0,    u'™', u'љ', u'›', u'њ', u'ќ', u'ћ', u'џ',
    u'\u00A0', u'Ў', u'ў', u'Ј', u'¤', u'Ґ', u'¦', u'§', u'Ё', u'©', u'Є', u'«', u'¬', u'\u00AD', u'®', u'Ї',
    u'°', u'±', u'І', u'і', u'ґ', u'µ', u'¶', u'·', u'ё', u'№', u'є', u'»', u'ј', u'Ѕ', u'ѕ', u'ї',
    u'А', u'Б', u'В', u'Г', u'Д', u'Е', u'Ж', u'З', u'И', u'Й', u'К', u'Л', u'М', u'Н', u'О', u'П',
    u'Р', u'С', u'Т', u'У', u'Ф', u'Х', u'Ц', u'Ч', u'Ш', u'Щ', u'Ъ', u'Ы', u'Ь', u'Э', u'Ю', u'Я',
    u'а', u'б', u'в', u'г', u'д', u'е', u'ж', u'з', u'и', u'й', u'к', u'л', u'м', u'н', u'о', u'п',
    u'р', u'с', u'т', u'у', u'ф', u'х', u'ц', u'ч', u'ш', u'щ', u'ъ', u'ы', u'ь', u'э', u'ю', u'я',
};

std::optional<unsigned> HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

// The string's units as a reader of the preference syntax gets them; nothing on failure.
std::optional<std::u16string> Decode(const std::string& bytes) {
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '"') return std::nullopt;  // would end the string
        if (byte < 0x20) return std::nullopt;  // would break the line
        if (byte != '\\') {
            if (byte < 0x80) {
                units += static_cast<char16_t>(byte);
            } else {
                if (kDecode1251[byte - 0x80] == 0) return std::nullopt;
                units += kDecode1251[byte - 0x80];
            }
            continue;
        }
        if (++i == bytes.size()) return std::nullopt;
        if (bytes[i] == '\\' || bytes[i] == '"') {
            units += static_cast<char16_t>(bytes[i]);
        } else if (bytes[i] == 'u' && i + 4 < bytes.size()) {
            unsigned unit = 0;
            for (int k = 1; k <= 4; ++k) {
                const auto digit = HexDigit(bytes[i + k]);
                if (!digit) return std::nullopt;
                unit = unit * 16 + *digit;
            }
            units += static_cast<char16_t>(unit);
            i += 4;
        } else {
            return std::nullopt;
        }
    }
    return units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2) units += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    const velmora::Text text = velmora::TextFromUtf16(units);
    Check(velmora::Utf16FromText(text) == units, "the text does not convert back to its units");

    std::string bytes;
    velmora::AppendPreferenceString(bytes, text);
    const auto decoded = Decode(bytes);
    Check(decoded.has_value(), "the bytes are no valid preference string");
    Check(*decoded == units, "the bytes decode to other characters");

    const auto shown = velmora::DecodePreferenceString(bytes);
    const bool firefoxTakesIt = units.find(u'\0') == std::u16string::npos && !velmora::HoldsUnpairedSurrogate(text);
    Check(shown.has_value() == firefoxTakesIt, "the product's decoder takes what Firefox refuses, or the reverse");
    Check(!shown || *shown == text, "the product's decoder reads other characters");
    velmora::DecodePreferenceString(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
