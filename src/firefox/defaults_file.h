#pragma once
// What the window's commands make of defaults\pref\firefox.js: the override line built from the
// chosen identity, the two rules that copy the file line by line (with that line in place, or with
// the lines Velmora writes taken out), and the override as Firefox reads it back.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "firefox/line_model.h"
#include "firefox/preference_string.h"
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

// The bytes of pref("general.useragent.override", "<prefix> (<browser>; <token>)"); with the three
// UTF-8 texts written by AppendPreferenceString (firefox/preference_string.h).
Text OverrideLineFor(const Text& prefix, const Text& browser, const Text& platformToken);

// True when the 28 bytes of kOverrideKey occur anywhere in the line.
bool HoldsOverrideKey(std::string_view line);

// Copies every line of `in` to `out`, each line that holds kOverrideKey replaced whole by
// `overrideLine`; when none did, adds the four null preference lines and `overrideLine`.
// No byte of a replaced line reaches `out`'s file. Does not close either side. Failures of the
// files come through as their IoError, and a line that does not fit in memory as std::bad_alloc.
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

// The value that one line of the defaults file gives the override, decoded: the line must be a
// pref("general.useragent.override", "...") or sticky_pref(...) statement, spaces and comments
// allowed between its parts, each string in double or single quotes, ended by ";". Nothing for
// any other line, one that is commented out or broken, and one that sets the key to no string.
std::optional<Text> OverrideValueOf(std::string_view line);

// The value the last line of `in` that sets the override gives it (OverrideValueOf), as the line
// model reads the lines; nothing when no line does. Failures as RewriteDefaultsLines's.
std::optional<Text> LastOverrideValue(LineReader& in);

}  // namespace velmora
