#pragma once
// The program's text type: UTF-8 in std::string, as the source literals are. Conversion to the
// system's UTF-16 happens only at the Win32 boundary (platform/win32/wide.h), through the two
// lossless conversions below.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

using Text = std::string;

// UTF-16 to the program's text. Every sequence of units converts and converts back unchanged:
// a window text or a registry string may hold an unpaired surrogate, which is kept as the
// three-byte form UTF-8 would give it (the "generalised UTF-8" that WTF-8 names). Nothing is
// ever replaced by a look-alike or a '?'.
Text TextFromUtf16(std::u16string_view units);

// The program's text to UTF-16, the exact inverse of TextFromUtf16. Bytes that are not UTF-8
// (no text of the program is made of such bytes; a caller's mistake) become U+FFFD each, never
// a character that names something else.
std::u16string Utf16FromText(std::string_view text);

// Steps through the code points of a text: decodes the one at `position`, moves `position`
// past it and answers it. An unpaired surrogate comes back as itself (0xD800..0xDFFF); a byte
// that starts no valid sequence comes back as U+FFFD and is passed alone. Only for
// position < text.size().
char32_t NextCodePoint(std::string_view text, std::size_t& position);

// True when the text holds a control character: the C0 set below U+0020 (CR, LF, Tab, Ctrl-Z,
// NUL...), DEL (U+007F) or the C1 set U+0080..U+009F (NEL is U+0085). The characters that
// Windows-1251 puts at its bytes 0x80..0x9F (Ђ, ‚, €...) are letters and signs, not controls.
bool HoldsControlCharacter(std::string_view text);

// True when the text holds a UTF-16 surrogate that is not half of a pair (possible in a window
// text, never typed as a character).
bool HoldsUnpairedSurrogate(std::string_view text);

// How many characters a message shows of one value before it cuts the value short.
inline constexpr std::size_t kShownCharacters = 2000;

// A value as a message shows it. Up to kShownCharacters characters (code points: a character
// outside the BMP counts once, as the user sees it) it is returned whole; a longer one is cut
// after its first kShownCharacters characters, never inside one, and followed by
// "… (всего N символов)" with N its whole length in characters and the noun in the form that N
// takes in Russian ("символ", "символа", "символов"). Laying out the text of a message costs
// time with its length: this is what keeps a value of megabytes from freezing the window.
Text ShownValue(std::string_view value);

}  // namespace velmora
