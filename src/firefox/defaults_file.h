#pragma once
// What the rewrite puts into defaults\pref\firefox.js: the override line built from the chosen
// identity, and the rule that copies the file line by line with that line in place.
#include <array>
#include <optional>
#include <string_view>

#include "firefox/line_model.h"
#include "platform/text.h"

namespace velmora {

// A line holding these 28 bytes anywhere, quotes included, sets the override; case counts.
inline constexpr std::string_view kOverrideKey = "\"general.useragent.override\"";

// Added before the override line when the file has none.
inline constexpr std::array<std::string_view, 4> kNullPreferenceLines = {
    "pref(\"general.useragent.vendor\", \"null\");",
    "pref(\"general.useragent.appName\", \"null\");",
    "pref(\"general.useragent.appVersion\", \"null\");",
    "pref(\"general.useragent.productSub\", \"null\");",
};

// The Windows-1251 byte of a character, when it has one and may stand raw in a line: ASCII from
// the space on, and the code page's upper half (Cyrillic, typographic quotes, the euro...).
// Nothing for the controls below U+0020, for 0x98 (which the code page leaves undefined) and for
// every other character.
std::optional<char> Windows1251ByteFor(char32_t c);

// Appends a UTF-8 text as the inside of a quoted string of Firefox's preference syntax, in the
// bytes the defaults file has always held: backslash and double quote as \\ and \", a character
// with a Windows-1251 byte as that byte (so Cyrillic reaches the wire as before), and any other
// character as Firefox's \uXXXX escape, a character beyond U+FFFF as its two UTF-16 halves
// (\uD83C\uDF6A). Firefox reads back exactly the text given; no line end or Ctrl-Z is written raw.
void AppendPreferenceString(Text& bytes, std::string_view text);

// The bytes of pref("general.useragent.override", "<prefix> (<browser>; <token>)"); with the three
// UTF-8 texts written by AppendPreferenceString.
Text OverrideLineFor(const Text& prefix, const Text& browser, const Text& platformToken);

// True when the 28 bytes of kOverrideKey occur anywhere in the line.
bool HoldsOverrideKey(std::string_view line);

// Copies every line of `in` to `out`, each line that holds kOverrideKey replaced whole by
// `overrideLine`; when none did, adds the four null preference lines and `overrideLine`.
// No byte of a replaced line reaches `out`'s file. Memory stays that of the two buffers: a
// line too long for the writer to keep back is read twice. Does not close either side.
// Failures of the files come through as their IoError.
void RewriteDefaultsLines(LineReader& in, LineWriter& out, std::string_view overrideLine);

}  // namespace velmora
