#include "platform/text.h"

namespace velmora {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Picks the shortest form by range and does not check c: a surrogate takes the three-byte branch
// like its neighbours. U+20AC becomes E2 82 AC.
void AppendUtf8(Text& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

Text TextFromUtf16(std::u16string_view units) {
    Text text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // A high surrogate followed by a low one is one character; any other surrogate stands
        // for itself.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(text, c);
    }
    return text;
}

char32_t NextCodePoint(std::string_view text, std::size_t& position) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(position);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // Leads C0, C1 and F5 upwards, like stray continuation bytes, match no branch and leave length
    // at 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    }
    if (length == 0 || position + length > text.size()) {
        ++position;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (!IsContinuation(byte(position + k))) {
            // Only the lead is passed, so the byte that broke the sequence is decoded afresh: E2
            // 41 42 gives U+FFFD, then A and B.
            ++position;
            return kReplacement;
        }
        c = (c << 6) | (byte(position + k) & 0x3F);
    }
    // Overlong forms and code points past U+10FFFF would give a second spelling of a text.
    if (c < minimum || c > 0x10FFFF) {
        ++position;
        return kReplacement;
    }
    position += length;
    return c;
}

std::u16string Utf16FromText(std::string_view text) {
    std::u16string units;
    // Enough for the whole result: no sequence yields more units than it has bytes.
    units.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        const char32_t c = NextCodePoint(text, position);
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600, which splits into 0x3D and 0x200: D83D DE00.
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    return units;
}

bool HoldsControlCharacter(std::string_view text) {
    // By code point, not by byte: the C1 controls are two bytes in UTF-8 (U+0085 is C2 85),
    // and the bytes 0x80..0x9F of a longer sequence (Ђ is D0 82) belong to other characters.
    for (std::size_t position = 0; position < text.size();) {
        const char32_t c = NextCodePoint(text, position);
        // Malformed bytes arrive as U+FFFD, outside both ranges, so a stray 85 does not count as
        // NEL.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

bool HoldsUnpairedSurrogate(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        const char32_t c = NextCodePoint(text, position);
        // TextFromUtf16 joins a pair into one code point above U+FFFF, so a surrogate it left in
        // the text stood alone.
        if (c >= 0xD800 && c <= 0xDFFF) return true;
    }
    return false;
}

namespace {

// "символ", "символа" or "символов": the form of the noun that follows `count` in Russian.
const char* CharactersNoun(std::size_t count) {
    const std::size_t lastTwo = count % 100;
    const std::size_t last = count % 10;
    if (last == 1 && lastTwo != 11) return "символ";
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return "символа";
    return "символов";
}

}  // namespace

Text ShownValue(std::string_view value) {
    // A character takes at least one byte: a value of no more bytes than that is short enough.
    if (value.size() <= kShownCharacters) return Text(value);
    std::size_t position = 0;
    std::size_t characters = 0;
    std::size_t cut = value.size();
    while (position < value.size()) {
        NextCodePoint(value, position);
        if (++characters == kShownCharacters) cut = position;
    }
    if (characters <= kShownCharacters) return Text(value);
    return Text(value.substr(0, cut)) + "… (всего " + std::to_string(characters) + " " + CharactersNoun(characters) +
           ")";
}

}  // namespace velmora
