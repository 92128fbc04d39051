#include "firefox/defaults_file.h"

#include <algorithm>
#include <functional>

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

bool HoldsOverrideKey(std::string_view line) {
    // Skips along the line by up to the key's length instead of stopping at every quote.
    static const std::boyer_moore_horspool_searcher key(kOverrideKey.begin(), kOverrideKey.end());
    return std::search(line.begin(), line.end(), key) != line.end();
}

namespace {

bool IsNullPreferenceLine(std::string_view line) {
    return std::find(kNullPreferenceLines.begin(), kNullPreferenceLines.end(), line) != kNullPreferenceLines.end();
}

}  // namespace

void RewriteDefaultsLines(LineReader& in, LineWriter& out, std::string_view overrideLine) {
    bool replaced = false;
    for (std::string_view line; in.ReadLine(line);) {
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

RemovedLines RemoveIdentityLines(LineReader& in, LineWriter& out) {
    RemovedLines result;
    for (std::string_view line; in.ReadLine(line);) {
        if (HoldsOverrideKey(line) || IsNullPreferenceLine(line)) {
            ++result.removed;
        } else {
            out.WriteLine(line);
            result.kept = true;
        }
    }
    return result;
}

namespace {

// Steps over the syntax's spaces and comments; false for a comment left open.
bool SkipBlanks(std::string_view line, std::size_t& at) {
    while (at < line.size()) {
        const char c = line[at];
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            ++at;
        } else if (line.compare(at, 2, "/*") == 0) {
            const std::size_t end = line.find("*/", at + 2);
            if (end == std::string_view::npos) return false;
            at = end + 2;
        } else if (line.compare(at, 2, "//") == 0 || c == '#') {
            at = line.size();
        } else {
            break;
        }
    }
    return true;
}

bool SkipBlanksAndTake(std::string_view line, std::size_t& at, char expected) {
    if (!SkipBlanks(line, at) || at == line.size() || line[at] != expected) return false;
    ++at;
    return true;
}

// A quoted string from `at` on, decoded; `at` moves past its closing quote.
std::optional<Text> TakeString(std::string_view line, std::size_t& at) {
    if (!SkipBlanks(line, at) || at == line.size() || (line[at] != '"' && line[at] != '\'')) return std::nullopt;
    const char quote = line[at];
    std::size_t end = at + 1;
    while (end < line.size() && line[end] != quote) end += line[end] == '\\' ? 2 : 1;
    if (end >= line.size()) return std::nullopt;
    auto text = DecodePreferenceString(line.substr(at + 1, end - at - 1), quote);
    at = end + 1;
    return text;
}

}  // namespace

std::optional<Text> OverrideValueOf(std::string_view line) {
    std::size_t at = 0;
    if (!SkipBlanks(line, at)) return std::nullopt;
    for (const std::string_view statement : {std::string_view("sticky_pref"), std::string_view("pref")}) {
        if (line.compare(at, statement.size(), statement) == 0) {
            at += statement.size();
            break;
        }
        if (statement == "pref") return std::nullopt;
    }
    if (!SkipBlanksAndTake(line, at, '(')) return std::nullopt;
    const auto name = TakeString(line, at);
    if (!name || *name != kOverrideKey.substr(1, kOverrideKey.size() - 2)) return std::nullopt;
    if (!SkipBlanksAndTake(line, at, ',')) return std::nullopt;
    auto value = TakeString(line, at);
    if (!value || !SkipBlanksAndTake(line, at, ')') || !SkipBlanksAndTake(line, at, ';')) return std::nullopt;
    return value;
}

std::optional<Text> LastOverrideValue(LineReader& in) {
    std::optional<Text> value;
    for (std::string_view line; in.ReadLine(line);) {
        if (!HoldsOverrideKey(line)) continue;
        if (auto set = OverrideValueOf(line)) value = std::move(set);
    }
    return value;
}

}  // namespace velmora
