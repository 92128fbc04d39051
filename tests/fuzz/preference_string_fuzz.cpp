// libFuzzer target: the text written into a Firefox defaults file. The input, taken as UTF-16
// units (any units, unpaired surrogates included), becomes the program's text; the bytes
// AppendPreferenceString makes of it are read back by a plain decoder of the preference syntax's
// string escapes, as Firefox reads them, and must give back the same units. The bytes must also
// be a string Firefox can hold on one line: no raw control character, no unescaped quote. The
// product's preference reader (what Показать User-Agent shows), given the bytes as the value of
// a pref statement, must take the statement exactly where Firefox takes the string (no NUL, no
// half of a surrogate pair) and read back the text, and must take any bytes there without harm.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "firefox/defaults_file.h"
#include "firefox/preference_reader.h"
#include "platform/text.h"
#include "support/windows1251.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "preference string encoder: %s\n", what);
    std::abort();
}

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
                if (velmora::testing::kWindows1251UpperHalf[byte - 0x80] == 0) return std::nullopt;
                units += velmora::testing::kWindows1251UpperHalf[byte - 0x80];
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

    const auto shown = velmora::ReadPreferences("pref(\"k\", \"" + bytes + "\");");
    const bool firefoxTakesIt = units.find(u'\0') == std::u16string::npos && !velmora::HoldsUnpairedSurrogate(text);
    Check(shown.statements.size() == (firefoxTakesIt ? 1u : 0u),
          "the product's reader takes what Firefox refuses, or the reverse");
    Check(shown.statements.empty() || shown.statements[0].value == text, "the product's reader reads other characters");
    velmora::ReadPreferences("pref(\"k\", \"" + std::string(reinterpret_cast<const char*>(data), size) + "\");");
    return 0;
}
