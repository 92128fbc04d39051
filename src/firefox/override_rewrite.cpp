#include "firefox/override_rewrite.h"

#include <algorithm>
#include <vector>

#include "firefox/defaults_file.h"
#include "firefox/preference_reader.h"

namespace velmora {

namespace {

struct Line {
    std::size_t begin, end, next;  // its bytes [begin, end), and the start of the line after its line end
};

// The size of the line end at `at`, a CR or an LF: 2 for CR LF, 1 for a lone CR or LF.
std::size_t LineEndSize(std::string_view bytes, std::size_t at) {
    return bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
}

std::vector<Line> SplitLines(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t begin = at;
        while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n') ++at;
        const std::size_t end = at;
        if (at < bytes.size()) at += LineEndSize(bytes, at);
        lines.push_back({begin, end, at});
    }
    return lines;
}

// The line that holds the byte at `at`.
Line LineAround(std::string_view bytes, std::size_t at) {
    const std::size_t before = bytes.find_last_of("\r\n", at);
    const std::size_t begin = before == std::string_view::npos ? 0 : before + 1;
    const std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) return {begin, bytes.size(), bytes.size()};
    return {begin, end, end + LineEndSize(bytes, end)};
}

bool Overlaps(std::size_t begin, std::size_t end, const Line& line) { return begin < line.end && end > line.begin; }
bool Within(std::size_t begin, std::size_t end, const Line& line) { return begin >= line.begin && end <= line.end; }

bool NamesOverride(const PreferenceStatement& statement) { return statement.name == kOverrideName; }

// An override statement that Firefox reads from a defaults file (it ignores user_pref there).
bool IsOverrideStatement(const PreferenceStatement& statement) {
    return NamesOverride(statement) && statement.specifier != PreferenceSpecifier::UserPref;
}

struct Edit {
    std::size_t begin, end;  // replaced by the override line
};

// Whether the line rule may replace this line whole: nothing on it that Firefox reads but
// override statements, nothing reaching past it, and no key inside a block comment.
bool MayReplaceWhole(std::string_view bytes, const Line& line, const PreferenceReading& reading) {
    // A NUL after the line's first byte ends Firefox's reading there; without it Firefox would
    // read the lines after it.
    if (line.begin < reading.stop && reading.stop < line.end) return false;
    for (const auto& statement : reading.statements)
        if (Overlaps(statement.begin, statement.end, line) &&
            (!NamesOverride(statement) || !Within(statement.begin, statement.end, line)))
            return false;
    // An error that begins before the line reaches into it: the line is part of what Firefox
    // skips. One that begins on the line and goes on past it goes with the line.
    for (const auto& error : reading.errors)
        if (Overlaps(error.begin, error.end, line) && error.begin < line.begin) return false;
    for (const auto& comment : reading.blockComments) {
        if (!Overlaps(comment.begin, comment.end, line)) continue;
        if (!Within(comment.begin, comment.end, line)) return false;
        const std::string_view inside = bytes.substr(comment.begin, comment.end - comment.begin);
        if (inside.find(kOverrideKey) != std::string_view::npos) return false;
    }
    return true;
}

// A file held whole, read as an InputFile.
class BytesInput final : public InputFile {
public:
    explicit BytesInput(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Read(char* buffer, std::size_t capacity) override {
        const std::size_t n = std::min(capacity, bytes_.size() - at_);
        std::copy_n(bytes_.data() + at_, n, buffer);
        at_ += n;
        return n;
    }
    void Close() override {}

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace

std::string AddedLines(std::string_view overrideLine) {
    std::string out;
    for (const std::string_view nullLine : kNullPreferenceLines) {
        out += nullLine;
        out += "\r\n";
    }
    out += overrideLine;
    out += "\r\n";
    return out;
}

std::string RewriteForOverride(std::string_view old, std::string_view overrideLine) {
    BytesInput input(old);
    PreferenceSegments segments(input);
    std::string out;
    bool replaced = false;
    while (segments.Next()) out += RewriteSegment(segments.Bytes(), segments.Reading(), overrideLine, replaced);
    if (!replaced) out += AddedLines(overrideLine);
    return out;
}

RemovedStatements RemoveOverrideStatements(std::string_view old) {
    BytesInput input(old);
    PreferenceSegments segments(input);
    RemovedStatements result;
    while (segments.Next()) result.bytes += RemoveFromSegment(segments.Bytes(), segments.Reading(), result.removed);
    return result;
}

std::string RewriteSegment(std::string_view old, const PreferenceReading& reading, std::string_view overrideLine,
                           bool& replaced) {
    std::vector<Edit> edits;
    std::vector<bool> handled(reading.statements.size(), false);

    for (std::size_t key = old.find(kOverrideKey); key != std::string_view::npos;) {
        const Line line = LineAround(old, key);
        key = old.find(kOverrideKey, line.next);
        if (MayReplaceWhole(old, line, reading)) {
            edits.push_back({line.begin, line.end});
            for (std::size_t i = 0; i < reading.statements.size(); ++i)
                if (Overlaps(reading.statements[i].begin, reading.statements[i].end, line)) handled[i] = true;
        }
    }
    // Every override statement Firefox reads that no whole line took: its bytes alone.
    for (std::size_t i = 0; i < reading.statements.size(); ++i) {
        const PreferenceStatement& statement = reading.statements[i];
        if (handled[i] || !IsOverrideStatement(statement)) continue;
        edits.push_back({statement.begin, statement.end});
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });

    std::string out;
    out.reserve(old.size() + overrideLine.size() + 256);
    bool atLineStart = true;
    std::size_t next = 0;  // the next edit
    for (std::size_t at = 0; at < old.size();) {
        const std::size_t edit = next < edits.size() ? edits[next].begin : old.size();
        if (at == edit) {
            out += overrideLine;
            atLineStart = false;
            at = edits[next++].end;
            continue;
        }
        if (old[at] == '\r' || old[at] == '\n') {
            at += LineEndSize(old, at);
            out += "\r\n";
            atLineStart = true;
            continue;
        }
        // The bytes up to the line's end or the next edit, as they are.
        std::size_t end = at;
        while (end < edit && old[end] != '\r' && old[end] != '\n') ++end;
        out.append(old.substr(at, end - at));
        atLineStart = false;
        at = end;
    }
    if (!atLineStart) out += "\r\n";
    if (!edits.empty()) replaced = true;
    return out;
}

std::string RemoveFromSegment(std::string_view old, const PreferenceReading& reading, bool& anyRemoved) {
    const std::vector<Line> lines = SplitLines(old);
    std::vector<bool> removed(old.size(), false);
    auto remove = [&](std::size_t begin, std::size_t end) { std::fill(removed.begin() + begin, removed.begin() + end, true); };

    for (const auto& statement : reading.statements)
        if (IsOverrideStatement(statement)) remove(statement.begin, statement.end);
    for (const Line& line : lines) {
        const std::string_view text = old.substr(line.begin, line.end - line.begin);
        const bool nullLine =
            std::find(kNullPreferenceLines.begin(), kNullPreferenceLines.end(), text) != kNullPreferenceLines.end();
        // Only a null preference line that Firefox reads as the statement it spells goes.
        if (nullLine && std::any_of(reading.statements.begin(), reading.statements.end(), [&](const auto& s) {
                return s.begin == line.begin && s.end == line.end;
            }))
            remove(line.begin, line.next);
        // An override line as Velmora writes it after a NUL, where Firefox since 4.0 stops
        // reading and Firefox 3.6 does not.
        if (line.begin < reading.stop || text.find(kOverrideKey) == std::string_view::npos) continue;
        const PreferenceReading alone = ReadPreferences(text);
        if (alone.errors.empty() && alone.statements.size() == 1 && alone.statements[0].begin == 0 &&
            alone.statements[0].end == text.size() && alone.statements[0].specifier == PreferenceSpecifier::Pref &&
            alone.statements[0].name == kOverrideName && text.starts_with("pref(\"general.useragent.override\", \""))
            remove(line.begin, line.next);
    }
    // A line left with nothing but blanks goes whole.
    for (const Line& line : lines) {
        bool touched = false, blank = true;
        for (std::size_t at = line.begin; at < line.end; ++at) {
            if (removed[at])
                touched = true;
            else if (old[at] != ' ' && old[at] != '\t')
                blank = false;
        }
        if (touched && blank) remove(line.begin, line.next);
    }

    std::string kept;
    for (std::size_t at = 0; at < old.size(); ++at) {
        if (removed[at])
            anyRemoved = true;
        else
            kept += old[at];
    }
    return kept;
}

}  // namespace velmora
