#pragma once
// What the rewrite puts into defaults\pref\firefox.js: the override line built from the chosen
// identity, and the rule that copies the file line by line with that line in place.
#include <array>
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

// pref("general.useragent.override", "<prefix> (<browser>; <token>)");
// Each backslash and double quote of the three texts is escaped as Firefox's preference syntax
// wants it (\\ and \"), so that any text the user typed reads back as that text; every other
// byte, Windows-1251 letters included, goes as it is.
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
