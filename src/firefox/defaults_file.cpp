#include "firefox/defaults_file.h"

#include "firefox/preference_string.h"

namespace velmora {

Text OverrideLineFor(const Text& prefix, const Text& browser, const Text& platformToken) {
    Text line = "pref(\"general.useragent.override\", \"";
    AppendPreferenceString(line, prefix);
    line += " (";
    AppendPreferenceString(line, browser);
    line += "; ";
    AppendPreferenceString(line, platformToken);
    line += ")\");";
    return line;
}

}  // namespace velmora
