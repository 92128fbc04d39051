#pragma once
// The inside of a quoted string of Firefox's preference syntax: the bytes the defaults file
// holds for a text (preference_reader.h reads them back as Firefox does).
#include <string_view>

#include "platform/text.h"

namespace velmora {

// Appends a UTF-8 text as the inside of a quoted string of Firefox's preference syntax:
// backslash and double quote as \\ and \", the printable ASCII characters as they are, and every
// other character as Firefox's \uXXXX escape, a character beyond U+FFFF as its two UTF-16 halves
// (\uD83C\uDF6A). Firefox reads back exactly the text given and sends it as UTF-8 (a raw byte
// above 0x7F would reach it as no character at all: it reads a file's bytes as UTF-8); no line
// end or Ctrl-Z is written raw.
void AppendPreferenceString(Text& bytes, std::string_view text);

}  // namespace velmora
