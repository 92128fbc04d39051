#include "firefox/defaults_file.h"

#include <algorithm>
#include <functional>

namespace velmora {

namespace {

void AppendEscaped(Text& line, const Text& text) {
    for (const char c : text) {
        if (c == '\\' || c == '"') line += '\\';
        line += c;
    }
}

}  // namespace

Text OverrideLineFor(const Text& prefix, const Text& browser, const Text& platformToken) {
    Text line = "pref(\"general.useragent.override\", \"";
    AppendEscaped(line, prefix);
    line += " (";
    AppendEscaped(line, browser);
    line += "; ";
    AppendEscaped(line, platformToken);
    line += ")\");";
    return line;
}

bool HoldsOverrideKey(std::string_view line) {
    // Skips along the line by up to the key's length instead of stopping at every quote.
    static const std::boyer_moore_horspool_searcher key(kOverrideKey.begin(), kOverrideKey.end());
    return std::search(line.begin(), line.end(), key) != line.end();
}

void RewriteDefaultsLines(LineReader& in, LineWriter& out, std::string_view overrideLine) {
    bool replaced = false;
    while (!in.AtEnd()) {
        const std::string_view line = in.ReadLine();
        if (HoldsOverrideKey(line)) {
            out.WriteLine(overrideLine);
            replaced = true;
        } else {
            out.WriteLine(line);
        }
    }
    if (replaced) return;
    for (const std::string_view nullLine : kNullPreferenceLines) out.WriteLine(nullLine);
    out.WriteLine(overrideLine);
}

}  // namespace velmora
