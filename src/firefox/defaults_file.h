#pragma once
// What the window's commands make of defaults\pref\firefox.js: the override line built from the
// chosen identity, the two rules that copy the file line by line (with that line in place, or with
// the lines Velmora writes taken out), and the override as Firefox reads it back.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "firefox/line_model.h"
#include "platform/text.h"

namespace velmora {

// A line holding these 28 bytes anywhere, quotes included, sets the override; case counts.
inline constexpr std::string_view kOverrideKey = "\"general.useragent.override\"";

// Every line the commands write or take out holds these bytes: the key, and the four lines below.
inline constexpr std::string_view kUserAgentBranch = "\"general.useragent.";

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

// What RemoveIdentityLines did: how many lines it took out, and whether any line stayed.
struct RemovedLines {
    std::uint64_t removed = 0;
    bool kept = false;
};

// Copies every line of `in` to `out` except those that hold kOverrideKey and those that are one
// of kNullPreferenceLines exactly (as Velmora writes them, nothing before or after); every other
// line goes as RewriteDefaultsLines copies it. Memory, closing and failures as there.
RemovedLines RemoveIdentityLines(LineReader& in, LineWriter& out);

// The text a quoted string of the preference syntax stands for, from the bytes between its
// quotes, as Firefox reads it: a byte below 0x80 is that character and any other the
// Windows-1251 character of that byte (U+FFFD for 0x98, which has none); the escapes \\, \",
// \', \n, \r, \xHH and \uHHHH (a surrogate pair as two, joined into one character). Nothing
// when Firefox would refuse the string: an unknown escape, a raw quote of the kind `quote`, a
// broken \x or \u, a NUL, or half a surrogate pair.
std::optional<Text> DecodePreferenceString(std::string_view inside, char quote = '"');

// The value that one line of the defaults file gives the override, decoded: the line must be a
// pref("general.useragent.override", "...") or sticky_pref(...) statement, spaces and comments
// allowed between its parts, each string in double or single quotes, ended by ";". Nothing for
// any other line, one that is commented out or broken, and one that sets the key to no string.
std::optional<Text> OverrideValueOf(std::string_view line);

// The value the last line of `in` that sets the override gives it (OverrideValueOf), as the line
// model reads the lines; nothing when no line does. Only a line that holds kOverrideKey is kept
// in memory, and read a second time for that. Failures of the file come through as its IoError.
std::optional<Text> LastOverrideValue(LineReader& in);

}  // namespace velmora
