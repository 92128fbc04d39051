#pragma once
// What Apply and Reset make of the bytes of defaults\pref\firefox.js, read as statements
// (preference_reader.h) as well as lines. The line rule stays where Firefox reads the file as
// the rule assumes; where the rule would lose or miss a statement Firefox reads, the statements
// decide.
#include <string>
#include <string_view>

#include "firefox/preference_reader.h"

namespace velmora {

// Apply's new content. A line is the bytes up to CR LF, a lone LF or a lone CR; in the result
// each line ends in CR LF, and every other byte (Ctrl-Z and what follows it included) is kept.
// A line holding kOverrideKey ("general.useragent.override" with its double quotes) is replaced
// whole by `overrideLine` when it holds nothing else that Firefox reads: no other statement,
// no statement or error that goes on past the line, no block comment reaching beyond it, no
// key inside a /* */ comment (so a // comment line holding the key becomes the override line),
// and no NUL after its first byte where Firefox stops reading.
// Otherwise only the override statements that begin on the line are replaced, each whole, by
// `overrideLine`, and the rest of the line is kept; a line with none is kept as it is. Every
// other override statement Firefox reads (an escaped or single-quoted name, one spanning lines)
// is replaced in the same way. When nothing was replaced, the four null preference lines and
// `overrideLine` are added at the end.
// The file is read a segment at a time (PreferenceSegments), so that memory follows its longest
// statement: RewriteSegment gives a segment's new bytes and sets `replaced` when it replaced
// anything; AddedLines follow the last segment when no segment did (or make the whole of an empty
// file). RewriteForOverride does the same for a file held whole.
std::string RewriteForOverride(std::string_view old, std::string_view overrideLine);
std::string RewriteSegment(std::string_view segment, const PreferenceReading& reading, std::string_view overrideLine,
                           bool& replaced);
std::string AddedLines(std::string_view overrideLine);

// Reset's new content: the override statements Firefox reads (every one naming
// general.useragent.override, user_pref aside), and the lines that are exactly one of the four
// null preference lines that Firefox reads as a statement, or an override line as Velmora
// writes it after the NUL where Firefox stops reading, are taken out; a line left with nothing but spaces and tabs goes with
// its line end. Every other byte stays as it was, line ends included.
struct RemovedStatements {
    std::string bytes;
    bool removed = false;  // something was taken out
};
RemovedStatements RemoveOverrideStatements(std::string_view old);
// The same for one segment (PreferenceSegments); `removed` is set when it took something out.
std::string RemoveFromSegment(std::string_view segment, const PreferenceReading& reading, bool& removed);

}  // namespace velmora
