// What Apply and Reset make of firefox.js, bytes in, bytes out: the rows of the former
// line-by-line rules, some of them changed where Firefox reads the file otherwise than the line
// rule assumed (each says how), and the statements the line rule missed or would have lost; the
// same read a segment at a time (PreferenceSegments) in reads of every size, large files, long
// lines and the memory a rewrite takes.
#include "firefox/override_rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "../support/allocation_limit.h"
#include "../support/firefox_expected.h"
#include "../support/memory_streams.h"
#include "firefox/defaults_file.h"
#include "firefox/preference_reader.h"

namespace velmora::testing {
namespace {

const std::string kOverride = "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)\");";
const std::string& kAdded = kFiveAddedLines;

std::string Crlf(std::initializer_list<std::string> lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
}
std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

struct Case {
    const char* name;
    std::string input;
    std::string output;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kApplyCases[] = {
    // The former line rule's rows that stay as they were.
    {"two lines without the key gain the five lines", "user_pref(\"a\", 1);\npref(\"b\", 2);\n",
     Crlf({"user_pref(\"a\", 1);", "pref(\"b\", 2);"}) + kAdded},
    {"the override line of another identity is replaced, nothing added",
     "// first\npref(\"general.useragent.override\", \"Mozilla/4.0 (Opera 7.0; Linux 2.4.18-3 i686)\");\nlast\n",
     Crlf({"// first", kOverride, "last"})},
    {"an empty file yields the five lines", "", kAdded},
    {"a last line without line end", "a\nb", Crlf({"a", "b"}) + kAdded},
    {"CR LF line ends stay CR LF", "a\r\nb\r\n", Crlf({"a", "b"}) + kAdded},
    {"a lone CR ends a line", "a\rb\nc\r\r\n", Crlf({"a", "b", "c", ""}) + kAdded},
    {"lines ended by lone CRs keep every byte", "pref(\"a\", 1);\r// note\rpref(\"b\", 2);\r",
     Crlf({"pref(\"a\", 1);", "// note", "pref(\"b\", 2);"}) + kAdded},
    {"a CR at the very end ends the last line", "a\r", Crlf({"a"}) + kAdded},
    {"CR CR LF is two line ends", "a\r\r\nb", Crlf({"a", "", "b"}) + kAdded},
    {"a lone CR is an empty line", "\r", Crlf({""}) + kAdded},
    {"LF CR is two line ends", "a\n\rb", Crlf({"a", "", "b"}) + kAdded},
    {"empty lines are lines", "\n\n", Crlf({"", ""}) + kAdded},
    {"the key without its quotes does not match", "// general.useragent.override\n",
     Crlf({"// general.useragent.override"}) + kAdded},
    {"a key split by a lone CR is in two lines and does not match", "// \"general.useragent.\r// override\"",
     Crlf({"// \"general.useragent.", "// override\""}) + kAdded},
    {"Ctrl-Z before a lone CR is inside the line", "a\x1a\rb", Crlf({"a\x1a", "b"}) + kAdded},
    {"only the line after a lone CR is replaced", "// x\rpref(\"general.useragent.override\", \"old\");\r// y\r",
     Crlf({"// x", kOverride, "// y"})},
    {"several matching lines give several override lines",
     "pref(\"general.useragent.override\", \"a\");\n// x\nuser_pref(\"general.useragent.override\", \"b\");\n",
     Crlf({kOverride, "// x", kOverride})},
    {"a comment that holds the key is replaced", "// \"general.useragent.override\" is set below\n",
     Crlf({kOverride})},
    {"other letter case does not match", "pref(\"General.useragent.override\", \"x\");\n",
     Crlf({"pref(\"General.useragent.override\", \"x\");"}) + kAdded},
    {"a key on a last line without line end matches", "// x\n\"general.useragent.override\"", Crlf({"// x", kOverride})},
    {"NUL and Windows-1251 bytes are copied", Bytes("\xca\xe2\x00\xff\n", 5), Bytes("\xca\xe2\x00\xff\r\n", 6) + kAdded},
    {"a NUL after the override on its line stays, and the lines Firefox does not read after it",
     Bytes("pref(\"general.useragent.override\", \"old\"); \0\npref(\"x\", 1);\n", 59),
     Crlf({kOverride + Bytes(" \0", 2), "pref(\"x\", 1);"})},
    {"Ctrl-Z before a matching line: the line Firefox does not read is replaced",
     "// a\n\x1apref(\"general.useragent.override\", \"x\");\n", Crlf({"// a", kOverride})},
    // Changed: Firefox reads on after a Ctrl-Z (a stray byte to it), so every line after it stays.
    {"Ctrl-Z at a line start: the lines after it stay", "a\n\x1a" "b\nc\n", Crlf({"a", "\x1a" "b", "c"}) + kAdded},
    {"Ctrl-Z after CR LF stays", "a\r\n\x1a", Crlf({"a", "\x1a"}) + kAdded},
    {"Ctrl-Z as the first byte stays", "\x1a" "a\n", Crlf({"\x1a" "a"}) + kAdded},
    {"Ctrl-Z inside a line is copied, and so is a line of them", "a\x1a" "b\n\x1a\x1a",
     Crlf({"a\x1a" "b", "\x1a\x1a"}) + kAdded},
    {"Ctrl-Z after a lone CR stays", "a\r\x1a" "b\n", Crlf({"a", "\x1a" "b"}) + kAdded},
    // Changed: Firefox reads a single-quoted name as the same preference.
    {"single quotes name the override too", "pref('general.useragent.override', 'x');\n", Crlf({kOverride})},

    // What the line rule missed or lost.
    {"another statement on the line stays",
     "pref(\"keep.me\", 7); pref(\"general.useragent.override\", \"Old\");\n",
     Crlf({"pref(\"keep.me\", 7); " + kOverride})},
    {"the key inside another preference's value is no override",
     "pref('note', 'see \"general.useragent.override\"');\n",
     Crlf({"pref('note', 'see \"general.useragent.override\"');"}) + kAdded},
    {"an escaped name is replaced as well", "pref(\"general.useragent.\\u006fverride\", \"x\");\n", Crlf({kOverride})},
    {"one after the replaced line is replaced as well",
     "pref(\"general.useragent.override\", \"a\");\nlockPref('general.useragent.override', 'b');\n",
     Crlf({kOverride, kOverride})},
    {"a statement across lines is replaced whole", "// c\npref(\n  \"general.useragent.override\",\n  \"a\");\nz\n",
     Crlf({"// c", kOverride, "z"})},
    {"a block comment holding the key stays as it is",
     "/*\npref(\"general.useragent.override\", \"in\");\n*/\n",
     Crlf({"/*", "pref(\"general.useragent.override\", \"in\");", "*/"}) + kAdded},
    {"a one-line block comment holding the key stays",
     "/* pref(\"general.useragent.override\", \"in\"); */\n",
     Crlf({"/* pref(\"general.useragent.override\", \"in\"); */"}) + kAdded},
    {"a statement after a block comment on its line is replaced, the comment stays",
     "/* \"general.useragent.override\" */ pref(\"general.useragent.override\", \"a\");\n",
     Crlf({"/* \"general.useragent.override\" */ " + kOverride})},
    {"a line inside a statement left open stays",
     "pref(\"x\",\npref(\"general.useragent.override\", \"a\");\n",
     Crlf({"pref(\"x\",", "pref(\"general.useragent.override\", \"a\");"}) + kAdded},
};

class ApplyRewrite : public ::testing::TestWithParam<Case> {};

TEST_P(ApplyRewrite, GivesTheBytesOfTheTable) {
    EXPECT_EQ(RewriteForOverride(GetParam().input, kOverride), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Table, ApplyRewrite, ::testing::ValuesIn(kApplyCases));

struct ResetCase {
    const char* name;
    std::string input;
    std::string output;
    bool removed;
};
void PrintTo(const ResetCase& c, std::ostream* out) { *out << c.name; }

const std::string kVendor = std::string(kNullPreferenceLines[0]);
const std::string kAppName = std::string(kNullPreferenceLines[1]);

const ResetCase kResetCases[] = {
    // The identity lines' rows; every byte Velmora did not write now stays as it was, line ends
    // included (the former line rule made them CR LF).
    {"what Apply adds to a file goes, the file's own lines stay",
     "user_pref(\"a\", 1);\npref(\"b\", 2);\n" + kFiveAddedLines, "user_pref(\"a\", 1);\npref(\"b\", 2);\n", true},
    {"the five lines alone leave nothing", kFiveAddedLines, "", true},
    {"an empty file", "", "", false},
    {"a file without the lines stays", "a\nb\r\n", "a\nb\r\n", false},
    {"an empty line is a line that stays", "\n" + kFiveAddedLines, "\n", true},
    {"a null line with something before or after it stays",
     " " + kVendor + "\n" + kVendor + " // mine\n" + kVendor + "\n", " " + kVendor + "\n" + kVendor + " // mine\n", true},
    {"a null line in other quotes or case stays",
     "pref('general.useragent.vendor', 'null');\npref(\"general.useragent.Vendor\", \"null\");\n",
     "pref('general.useragent.vendor', 'null');\npref(\"general.useragent.Vendor\", \"null\");\n", false},
    {"a user agent preference Velmora does not write stays",
     "pref(\"general.useragent.locale\", \"ru\");\npref(\"general.useragent.vendor\", \"Mine\");\n",
     "pref(\"general.useragent.locale\", \"ru\");\npref(\"general.useragent.vendor\", \"Mine\");\n", false},
    {"a null line as the last line without line end goes", "// a\n" + kAppName, "// a\n", true},
    {"a null line after CR LF lines goes", "// a\r\n" + kAppName + "\r\n// b\r\n", "// a\r\n// b\r\n", true},
    {"lines ended by lone CRs: each is a line of its own", "// a\r" + kVendor + "\r" + kOverride + "\r// b\r",
     "// a\r// b\r", true},
    {"Windows-1251 and NUL bytes stay; Velmora's line after the NUL goes",
     std::string("\xca\xe2\x00\xff\n", 5) + kOverride, std::string("\xca\xe2\x00\xff\n", 5), true},
    // Changed: comments and what Firefox does not read as an override stay.
    {"a comment and a user_pref holding the key stay",
     "// \"general.useragent.override\" below\nx\nuser_pref(\"general.useragent.override\", \"b\");\n",
     "// \"general.useragent.override\" below\nx\nuser_pref(\"general.useragent.override\", \"b\");\n", false},
    {"a statement after a Ctrl-Z that Firefox does not read stays", "a\n\x1a" + kOverride + "\n",
     "a\n\x1a" + kOverride + "\n", false},
    // What the line rule would have lost or missed.
    {"another statement on the line stays",
     "pref(\"keep.me\", 7); pref(\"general.useragent.override\", \"Old\");\n", "pref(\"keep.me\", 7); \n", true},
    {"the key inside another value stays", "pref('note', '\"general.useragent.override\"');\n",
     "pref('note', '\"general.useragent.override\"');\n", false},
    {"an escaped or single-quoted name goes",
     "// a\npref('general.useragent.override', 'x');\npref(\"general.useragent.\\u006fverride\", \"y\");\n// b\n",
     "// a\n// b\n", true},
    {"a statement across lines goes whole", "// a\npref(\n\"general.useragent.override\",\n \"x\"\n);\n// b", "// a\n// b",
     true},
    {"a block comment stays byte for byte", "/* pref(\"general.useragent.override\", \"x\"); */\r\n",
     "/* pref(\"general.useragent.override\", \"x\"); */\r\n", false},
    // The Ctrl-Z is a stray byte that takes the statement after it along: that one is no
    // statement Firefox reads, and stays, so that the one after it is still read.
    {"lines after a Ctrl-Z stay", "\x1a\n" + kFiveAddedLines + "pref(\"c\", 1);\n",
     "\x1a\n" + kVendor + "\r\npref(\"c\", 1);\n", true},
};

class ResetRewrite : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ResetRewrite, TakesOutOnlyVelmorasStatements) {
    const ResetCase& c = GetParam();
    const RemovedStatements result = RemoveOverrideStatements(c.input);
    EXPECT_EQ(result.bytes, c.output);
    EXPECT_EQ(result.removed, c.removed);
}

INSTANTIATE_TEST_SUITE_P(Table, ResetRewrite, ::testing::ValuesIn(kResetCases));

// After Apply, Firefox reads the new override and every statement of the file it read before;
// after Reset, every one but the override, for every row of both tables.
TEST(OverrideRewrite, KeepsEveryOtherStatementFirefoxReads) {
    auto others = [](const std::string& bytes) {
        std::vector<std::string> kept;
        for (const auto& s : ReadPreferences(bytes).statements)
            if (s.name != kOverrideName && !(s.value == "null" && s.name.starts_with("general.useragent.")))
                kept.push_back(s.name + "=" + s.value + (s.specifier == PreferenceSpecifier::UserPref ? " user" : ""));
        return kept;
    };
    for (const Case& c : kApplyCases) {
        const std::string after = RewriteForOverride(c.input, kOverride);
        EXPECT_EQ(others(after), others(c.input)) << c.name;
    }
    for (const ResetCase& c : kResetCases) {
        const std::string after = RemoveOverrideStatements(c.input).bytes;
        EXPECT_EQ(others(after), others(c.input)) << c.name;
        const auto setting = OverrideFirefoxUses({{"firefox.js", after}});
        EXPECT_FALSE(setting) << c.name << ": " << setting->value;
    }
}

// ---- the same, firefox.js read a segment at a time ----

// Apply's bytes when the file comes in reads of at most `chunk` bytes, as ApplyFirefoxIdentity
// reads it: segment by segment, the added lines after the last one when none replaced anything.
std::string RewriteInPieces(const std::string& input, std::size_t chunk) {
    ChunkedInput in(input, chunk);
    PreferenceSegments segments(in);
    std::string out;
    bool replaced = false, any = false;
    while (segments.Next()) {
        any = true;
        out += RewriteSegment(segments.Bytes(), segments.Reading(), kOverride, replaced);
        if (segments.Last() && !replaced) out += AddedLines(kOverride);
    }
    if (!any) out += AddedLines(kOverride);
    return out;
}

RemovedStatements RemoveInPieces(const std::string& input, std::size_t chunk) {
    ChunkedInput in(input, chunk);
    PreferenceSegments segments(in);
    RemovedStatements result;
    while (segments.Next()) {
        bool removed = false;
        result.bytes += RemoveFromSegment(segments.Bytes(), segments.Reading(), removed);
        result.removed = result.removed || removed;
    }
    return result;
}

class InPieces : public ::testing::TestWithParam<std::size_t> {};

// Every row of both tables in reads of a few bytes, so that line ends, CR LF pairs, Ctrl-Z and
// statements fall on every read boundary.
TEST_P(InPieces, EveryRowGivesTheBytesOfItsTable) {
    for (const Case& c : kApplyCases) EXPECT_EQ(RewriteInPieces(c.input, GetParam()), c.output) << c.name;
    for (const ResetCase& c : kResetCases) {
        const RemovedStatements result = RemoveInPieces(c.input, GetParam());
        EXPECT_EQ(result.bytes, c.output) << c.name;
        EXPECT_EQ(result.removed, c.removed) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(ReadsOf, InPieces, ::testing::Values(1, 2, 3, 7, 4096, 1 << 20));

TEST(OverrideRewrite, ASecondApplyFindsTheLineTheFirstAddedAndChangesNothing) {
    const std::string once = RewriteForOverride("// a\n// b\n", kOverride);
    EXPECT_EQ(RewriteForOverride(once, kOverride), once);
}

// Apply and then Reset give back a file's own lines, with the line ends Apply gave them.
TEST(OverrideRewrite, ResetUndoesWhatApplyDid) {
    const std::string original = Crlf({"// mine", "pref(\"general.useragent.locale\", \"ru\");", "// x"});
    for (const std::string& before : {original, std::string()}) {
        const RemovedStatements reset = RemoveInPieces(RewriteInPieces(before, 1 << 20), 1 << 20);
        EXPECT_TRUE(reset.removed);
        EXPECT_EQ(reset.bytes, before);
    }
}

// Files of many reads' worth, each line ended by LF, CR LF or a lone CR as the file chooses, the
// override line at the start, in the middle, at the end or nowhere: every line comes out whole
// with CR LF.
TEST(OverrideRewrite, EveryLineEndOfALargeFileKeepsTheLinesBytes) {
    const struct {
        const char* name;
        const char* ends[3];
    } mixes[] = {{"LF", {"\n", "\n", "\n"}},
                 {"CR LF", {"\r\n", "\r\n", "\r\n"}},
                 {"lone CR", {"\r", "\r", "\r"}},
                 {"mixed", {"\n", "\r\n", "\r"}}};
    constexpr int kLines = 12000;
    for (const auto& mix : mixes) {
        for (const int keyAt : {0, kLines / 2, kLines - 1, -1}) {
            SCOPED_TRACE(std::string(mix.name) + ", key at line " + std::to_string(keyAt));
            std::string input, expected;
            std::uint32_t random = 12345;
            for (int i = 0; i < kLines; ++i) {
                random = random * 1103515245 + 12345;
                // Lengths from empty to a hundred bytes, so that line ends fall everywhere.
                std::string line = "pref(\"x." + std::to_string(i) + "\", \"" + std::string(random >> 26, 'v') + "\");";
                if ((random >> 8) % 97 < 5) line.clear();
                if (i == keyAt) line = "pref(\"general.useragent.override\", \"was " + std::to_string(i) + "\");";
                std::string end = mix.ends[(random >> 16) % 3];
                // A lone CR, an empty line and its LF would be one CR LF.
                if (line.empty() && end == "\n" && !input.empty() && input.back() == '\r') end = "\r\n";
                input += line + end;
                expected += (i == keyAt ? kOverride : line) + "\r\n";
            }
            if (keyAt < 0) expected += kAdded;
            for (const std::size_t chunk : {std::size_t{4093}, std::size_t{1} << 20}) {
                const std::string result = RewriteInPieces(input, chunk);
                ASSERT_EQ(result.size(), expected.size()) << chunk;
                ASSERT_TRUE(result == expected)
                    << "reads of " << chunk << ", first difference at byte "
                    << std::mismatch(expected.begin(), expected.end(), result.begin()).first - expected.begin();
            }
        }
    }
}

// A line far longer than a read is one line: copied whole, or replaced with nothing of it left.
TEST(OverrideRewrite, ALineLongerThanAReadIsOneLine) {
    const std::string longLine = "// " + std::string(200'000, 'x');
    EXPECT_EQ(RewriteInPieces(longLine + "\r\n" + longLine, 4096), Crlf({longLine, longLine}) + kAdded);
    EXPECT_EQ(RewriteInPieces(longLine + "\"general.useragent.override\"\n", 4096), Crlf({kOverride}));
    const std::string matching = longLine + "\"general.useragent.override\"" + longLine;
    EXPECT_EQ(RewriteInPieces("// a\n" + matching + "\n// b\n", 1000), Crlf({"// a", kOverride, "// b"}));
    // Reset takes a long override statement out whole, and keeps a long line that only starts
    // like a null line.
    const std::string filler(100000, 'x');
    const std::string longOverride = "pref(\"general.useragent.override\", \"" + filler + "\");";
    const RemovedStatements reset =
        RemoveInPieces(longOverride + "\n" + kVendor + " // " + filler + "\n", 1000);
    EXPECT_TRUE(reset.removed);
    EXPECT_TRUE(reset.bytes == kVendor + " // " + filler + "\n");
}

// The key is found wherever a read boundary splits it (at every offset into the key); a key
// broken by a byte or by a lone CR, which ends the line there, does not match, at the same places.
TEST(OverrideRewrite, TheKeyIsFoundAcrossEveryReadBoundary) {
    const std::string key = "\"general.useragent.override\"";
    for (const std::size_t chunk : {std::size_t{16}, std::size_t{29}, std::size_t{64}}) {
        for (std::size_t before = 0; before < 2 * chunk; ++before) {
            const std::string line = "//" + std::string(before, 'p') + key + "z";
            SCOPED_TRACE("reads of " + std::to_string(chunk) + ", key at " + std::to_string(before));
            EXPECT_EQ(RewriteInPieces("// a\n" + line + "\n", chunk), Crlf({"// a", kOverride}));
            for (std::size_t at = 1; at < key.size(); at += 9) {
                const std::string head = "//" + std::string(before, 'p') + key.substr(0, at);
                EXPECT_EQ(RewriteInPieces(head + "\r//" + key.substr(at), chunk),
                          Crlf({head, "//" + key.substr(at)}) + kAdded)
                    << "CR at " << at;
                const std::string broken = "//" + std::string(before, 'p') + key.substr(0, at) + "-" + key.substr(at);
                EXPECT_EQ(RewriteInPieces(broken + "\n", chunk), Crlf({broken}) + kAdded) << "broken at " << at;
            }
        }
    }
}

// Each byte that ends a line or completes the key counts wherever it falls: every case puts it
// at each offset from a line start that itself moves along (the lines are comments, so that
// every line stays one Firefox reads past).
TEST(OverrideRewrite, WhatEndsALineCountsAtEveryOffset) {
    const std::string key = "\"general.useragent.override\"";
    for (std::size_t k = 0; k < 48; ++k) {
        SCOPED_TRACE("offset " + std::to_string(k));
        // The byte after `head` falls on 48 offsets from a line start, that line start on three.
        const std::string a = "//" + std::string(k, 'a'), b = "//" + std::string(16 + k / 16, 'b'),
                          lead = "//" + std::string(60 + k / 16 * 5, 'l');
        const std::string head = lead + "\r\n" + a;
        EXPECT_EQ(RewriteForOverride(head + "\r\n" + b + key + "\r\n" + lead + "\r\n", kOverride),
                  Crlf({lead, a, kOverride, lead}));
        EXPECT_EQ(RewriteForOverride(head + "\r" + b + "\n" + lead + "\r\n", kOverride),
                  Crlf({lead, a, b, lead}) + kAdded);
        EXPECT_EQ(RewriteForOverride(head + "\r" + b + "\r\n" + lead + "\r\n", kOverride),
                  Crlf({lead, a, b, lead}) + kAdded);
        EXPECT_EQ(RewriteForOverride(head + "\r\r" + b + "\n\n" + lead + "\r\n", kOverride),
                  Crlf({lead, a, "", b, "", lead}) + kAdded);
        EXPECT_EQ(RewriteForOverride(head + "\r//" + key + "\r" + lead + "\r" + lead, kOverride),
                  Crlf({lead, a, kOverride, lead, lead}));
        // A lone CR before the key's last bytes leaves no whole key in either line.
        const std::size_t split = 1 + k % 27;
        EXPECT_EQ(RewriteForOverride(head + key.substr(0, split) + "\r//" + key.substr(split) + "\n" + lead, kOverride),
                  Crlf({lead, a + key.substr(0, split), "//" + key.substr(split), lead}) + kAdded);
        EXPECT_EQ(RewriteForOverride(head + key.substr(0, 27) + "\n" + lead + "\n", kOverride),
                  Crlf({lead, a + key.substr(0, 27), lead}) + kAdded);
        // Other bytes below 14 (tab, vertical tab, form feed) and the bytes just above CR are
        // inside the line, wherever they fall, and so is a Ctrl-Z that does not begin a line.
        const std::string low = "\t\v\f\x0e\x0f";
        EXPECT_EQ(RewriteForOverride(head + low + "\n" + lead + "\r\n", kOverride), Crlf({lead, a + low, lead}) + kAdded);
        EXPECT_EQ(RewriteForOverride(head + "\x1a\n" + lead + "\r\n", kOverride),
                  Crlf({lead, a + "\x1a", lead}) + kAdded);
    }
}

// The memory of a rewrite follows the longest line, not the file: a file of many short
// statements takes no more than a small one, and a long line needs the memory it takes. The
// output is reserved beforehand, so that only the reading and the rewrite allocate under the limit.
TEST(OverrideRewrite, MemoryGrowsWithTheLongestLineOnly) {
    std::string manyLines;
    for (int i = 0; manyLines.size() < (4u << 20); ++i)
        manyLines += "pref(\"browser.some.setting." + std::to_string(i) + "\", true);\n";
    const std::string longLine = "// " + std::string(1 << 20, 'q');
    const struct {
        const char* name;
        std::string input;
        std::size_t limit;
        bool fits;
    } cases[] = {
        {"4 MiB of short lines in a small memory", manyLines, 512 * 1024, true},
        {"a 1 MiB line needs more", "// a\n" + longLine + "\n// b\n", 512 * 1024, false},
        {"and fits in a few times its size", "// a\n" + longLine + "\n// b\n", 8u << 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChunkedInput in(c.input, 1 << 20);
        RecordingOutput out;
        out.bytes.reserve(2 * c.input.size() + 1024);
        bool fitted = true;
        {
            const AllocationLimit limit(c.limit);
            try {
                PreferenceSegments segments(in);
                bool replaced = false;
                while (segments.Next()) {
                    std::string after = RewriteSegment(segments.Bytes(), segments.Reading(), kOverride, replaced);
                    if (segments.Last() && !replaced) after += AddedLines(kOverride);
                    out.bytes += after;
                }
            } catch (const std::bad_alloc&) {
                fitted = false;
            }
        }
        EXPECT_EQ(fitted, c.fits);
        if (c.fits) {
            EXPECT_TRUE(out.bytes == RewriteForOverride(c.input, kOverride));
        }
    }
}

}  // namespace
}  // namespace velmora::testing
