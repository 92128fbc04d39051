#pragma once
// The inside of a quoted string of Firefox's preference syntax: the bytes the defaults file
// holds for a text, and the text Firefox reads from such bytes.
#include <optional>
#include <string_view>

#include "platform/text.h"

namespace velmora {

// The Windows-1251 byte of a character, when it has one and may stand raw in a line: ASCII from
// the space on, and the code page's upper half (Cyrillic, typographic quotes, the euro...).
// Nothing for the controls below U+0020, for 0x98 (which the code page leaves undefined) and for
// every other character.
std::optional<char> Windows1251ByteFor(char32_t c);

// Appends a UTF-8 text as the inside of a quoted string of Firefox's preference syntax:
// backslash and double quote as \\ and \", the printable ASCII characters as they are, and every
// other character as Firefox's \uXXXX escape, a character beyond U+FFFF as its two UTF-16 halves
// (\uD83C\uDF6A). Firefox reads back exactly the text given and sends it as UTF-8 (a raw byte
// above 0x7F would reach it as no character at all: it reads a file's bytes as UTF-8); no line
// end or Ctrl-Z is written raw.
void AppendPreferenceString(Text& bytes, std::string_view text);

// The text a quoted string of the preference syntax stands for, from the bytes between its
// quotes, as Firefox reads it: a byte below 0x80 is that character and any other the
// Windows-1251 character of that byte (U+FFFD for 0x98, which has none); the escapes \\, \",
// \', \n, \r, \xHH and \uHHHH (a surrogate pair as two, joined into one character). Nothing
// when Firefox would refuse the string: an unknown escape, a raw quote of the kind `quote`, a
// broken \x or \u, a NUL, or half a surrogate pair.
std::optional<Text> DecodePreferenceString(std::string_view inside, char quote = '"');

}  // namespace velmora
