#include "firefox/defaults_file.h"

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

void RewriteDefaultsLines(LineReader& in, LineWriter& out, std::string_view overrideLine) {
    bool replaced = false;
    while (!in.AtEnd()) {
        const std::string_view line = in.ReadLine();
        if (line.find(kOverrideKey) != std::string_view::npos) {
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
