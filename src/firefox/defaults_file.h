#pragma once
// The lines Velmora writes into defaults\pref\firefox.js: the override line built from the
// chosen identity, and the four null preference lines that go before it.
#include <array>
#include <string_view>

#include "firefox/preference_string.h"
#include "platform/text.h"

namespace velmora {

// The override's name with its double quotes: the 28 bytes that the line rule of
// override_rewrite.h looks for in a line; case counts.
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

}  // namespace velmora
