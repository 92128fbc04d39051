// The preference reader against what the real Firefox reads (the facts that
// tests/e2e/firefox_judge.py checks with Firefox ESR 153), the bytes each statement spans, and
// where Firefox up to 3.6 read the same file differently.
#include "firefox/preference_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {
namespace {

struct FactCase {
    const char* name;
    std::vector<PreferenceFile> files;
    std::optional<std::string> sent;  // nothing: Firefox's own User-Agent
};
void PrintTo(const FactCase& c, std::ostream* out) { *out << c.name; }

const FactCase kFacts[] = {
#include "firefox_facts.inc"
};

class WhatFirefoxReads : public ::testing::TestWithParam<FactCase> {};

TEST_P(WhatFirefoxReads, TheOverrideIsTheOneFirefoxSends) {
    const FactCase& c = GetParam();
    const auto setting = OverrideFirefoxUses(c.files);
    ASSERT_EQ(setting.has_value(), c.sent.has_value()) << (setting ? setting->value : "");
    if (setting) {
        EXPECT_EQ(setting->value, *c.sent);
    }
}

INSTANTIATE_TEST_SUITE_P(Facts, WhatFirefoxReads, ::testing::ValuesIn(kFacts),
                         [](const ::testing::TestParamInfo<FactCase>& param) {
                             std::string name;
                             for (const char ch : std::string(param.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// ---- the bytes and lines of each statement ----

struct Span {
    std::string name;
    std::string value;
    std::size_t begin, end, line;
    bool operator==(const Span&) const = default;
};
void PrintTo(const Span& s, std::ostream* out) {
    *out << s.name << "=" << s.value << " [" << s.begin << "," << s.end << ") line " << s.line;
}

struct Range {
    std::size_t begin, end, line;
    bool operator==(const Range&) const = default;
};
void PrintTo(const Range& r, std::ostream* out) { *out << "[" << r.begin << "," << r.end << ") line " << r.line; }

struct SpanCase {
    const char* name;
    std::string bytes;
    std::vector<Span> statements;
    std::vector<Range> errors;
    std::size_t stop;
};
void PrintTo(const SpanCase& c, std::ostream* out) { *out << c.name; }

const std::string kNul("\0", 1);

const SpanCase kSpans[] = {
    {"one statement", R"(pref("a", "b");)", {{"a", "b", 0, 15, 1}}, {}, 15},
    {"two on a line", R"(pref("a", "1"); pref("a", "2");)", {{"a", "1", 0, 15, 1}, {"a", "2", 16, 31, 1}}, {}, 31},
    {"a comment before and between",
     "// x\r\n/* y */ pref( /*z*/ 'a' , 'b' ) ;",
     {{"a", "b", 14, 39, 2}},
     {},
     39},
    {"across lines of every ending", "\r\r\npref(\n'a',\r'b'\r\n);", {{"a", "b", 3, 21, 3}}, {}, 21},
    {"an error, then reading on after the ';'",
     "pref(\"a\" 'b');\npref('c', 'd');",
     {{"c", "d", 15, 30, 2}},
     {{0, 14, 1}},
     30},
    {"a stray byte before a statement loses it", "@pref('a', 'b'); pref('c', 'd');",
     {{"c", "d", 17, 32, 1}}, {{0, 16, 1}}, 32},
    {"a Ctrl-Z at a line's start is a stray byte", "\x1a\npref('a', 'b');\npref('c', 'd');",
     {{"c", "d", 18, 33, 3}}, {{0, 17, 1}}, 33},
    {"a statement left open runs to the end", "pref('a', 'b');\npref(\n", {{"a", "b", 0, 15, 1}},
     {{16, 22, 2}}, 22},
    {"a NUL where a token begins ends the file", "pref('a', 'b');" + kNul + "pref('c', 'd');",
     {{"a", "b", 0, 15, 1}}, {}, 15},
    {"a NUL inside a string is an error, and reading goes on after it", "pref('a', 'b" + kNul + ";pref('c', 'd');",
     {{"c", "d", 14, 29, 1}}, {{0, 14, 1}}, 29},
    {"a byte-order mark at the start is skipped", "\xEF\xBB\xBFpref('a', 'b');", {{"a", "b", 3, 18, 1}}, {}, 18},
    {"escapes in the name and the value", R"(pref("general.useragent.\u006fverride", "\x41\u0416\uD83C\uDF6A\n\"\'\\");)",
     {{"general.useragent.override", "A\xD0\x96\xF0\x9F\x8D\xAA\n\"'\\", 0, 74, 1}}, {}, 74},
    {"a raw line end inside a string is part of it", "pref('a', 'x\r\ny');", {{"a", "x\r\ny", 0, 18, 1}}, {}, 18},
    {"an unknown escape makes it an error", R"(pref('a', '\t'); pref('b', 'c');)", {{"b", "c", 17, 32, 1}},
     {{0, 16, 1}}, 32},
    {"half a surrogate pair makes it an error", R"(pref('a', '\uD83Cx'); pref('a', '\uDC00');)", {},
     {{0, 21, 1}, {22, 42, 1}}, 42},
    {"a '/' alone eats the byte after it", "/;pref('a', 'b'); pref('c', 'd');", {{"c", "d", 18, 33, 1}},
     {{0, 17, 1}}, 33},
};

class StatementBytes : public ::testing::TestWithParam<SpanCase> {};

TEST_P(StatementBytes, EachStatementAndErrorSpansItsBytes) {
    const SpanCase& c = GetParam();
    const PreferenceReading reading = ReadPreferences(c.bytes);
    std::vector<Span> statements;
    for (const auto& s : reading.statements) statements.push_back({s.name, s.value, s.begin, s.end, s.line});
    std::vector<Range> errors;
    for (const auto& e : reading.errors) errors.push_back({e.begin, e.end, e.line});
    EXPECT_EQ(statements, c.statements);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(reading.stop, c.stop);
}

INSTANTIATE_TEST_SUITE_P(Table, StatementBytes, ::testing::ValuesIn(kSpans));

TEST(PreferenceReader, SpecifiersAndAttributesAreReadAsWritten) {
    const PreferenceReading reading = ReadPreferences(
        "pref('a', 1); sticky_pref('b', true); lockPref('c', -2147483648, sticky); user_pref('d', 'x');"
        "pref('e', false, locked, sticky); pref('f', 2147483648); pref('g', 1, lockedx);");
    ASSERT_EQ(reading.statements.size(), 5u);
    const auto& s = reading.statements;
    EXPECT_EQ(s[0].type, PreferenceType::Int);
    EXPECT_EQ(s[0].number, 1);
    EXPECT_EQ(s[1].specifier, PreferenceSpecifier::StickyPref);
    EXPECT_TRUE(s[1].sticky && s[1].boolean && !s[1].locked);
    EXPECT_EQ(s[2].specifier, PreferenceSpecifier::LockPref);
    EXPECT_TRUE(s[2].locked && s[2].sticky);
    EXPECT_EQ(s[2].number, -2147483647 - 1);
    EXPECT_EQ(s[3].specifier, PreferenceSpecifier::UserPref);
    EXPECT_TRUE(s[4].locked && s[4].sticky && !s[4].boolean);
    EXPECT_EQ(reading.errors.size(), 2u);  // an int beyond its range, an unknown attribute
}

// ---- which file wins, and which line ----

TEST(PreferenceFiles, OnlyJsFilesAreReadFromTheNameThatSortsLast) {
    const std::vector<PreferenceFile> files = {
        {"firefox.js", ""}, {"a.JS", ""}, {"B.js", ""}, {"notes.txt", ""}, {"zz.js", ""}, {".js", ""}, {"js", ""}};
    std::vector<Text> order;
    for (const PreferenceFile* file : InReadingOrder(files)) order.push_back(file->name);
    EXPECT_EQ(order, (std::vector<Text>{"zz.js", "firefox.js", "a.JS", "B.js", ".js"}));
}

TEST(PreferenceFiles, TheSettingNamesItsFileAndLine) {
    const std::vector<PreferenceFile> files = {
        {"firefox.js", "pref(\"general.useragent.override\", \"F\");\n"},
        {"autoconfig.js", "// admin\n\npref('general.useragent.override',\n 'AC');\n"},
    };
    const auto setting = OverrideFirefoxUses(files);
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->value, "AC");
    EXPECT_EQ(setting->file, "autoconfig.js");
    EXPECT_EQ(setting->line, 3u);
}

// ---- Firefox up to 3.6 ----

struct OldCase {
    const char* name;
    std::string bytes;
    std::optional<std::string> current, firefox36;
};
void PrintTo(const OldCase& c, std::ostream* out) { *out << c.name; }

const OldCase kOld[] = {
    {"a plain statement alike", R"(pref("general.useragent.override", "X");)", "X", "X"},
    {"an error ends the file for the old reader",
     "pref(\"general.useragent.override\", \"A\");\npref(\"x\" 1);\npref(\"general.useragent.override\", \"B\");", "B",
     "A"},
    {"an unknown escape: an error now, kept as written then", R"(pref("general.useragent.override", "a\tb");)",
     std::nullopt, "a\\tb"},
    {"\\x is a byte now, a Latin-1 letter then", R"(pref("general.useragent.override", "\xe9");)", "\xe9",
     "\xC3\xA9"},
    {"the same \\u escapes", R"(pref("general.useragent.override", "\u0416\uD83C\uDF6A");)",
     "\xD0\x96\xF0\x9F\x8D\xAA", "\xD0\x96\xF0\x9F\x8D\xAA"},
    {"lockPref: a statement now, the end of the file then",
     "pref(\"general.useragent.override\", \"A\");\nlockPref(\"general.useragent.override\", \"L\");", "L", "A"},
    {"an attribute ends the old reading", R"(pref("general.useragent.override", "A", locked);)", "A",
     std::nullopt},
    {"a stray byte between statements: skipped then",
     "@ pref(\"general.useragent.override\", \"A\");", std::nullopt, "A"},
    {"a Ctrl-Z ends an old line comment", "// c\x1apref(\"general.useragent.override\", \"A\");", std::nullopt,
     "A"},
    {"a NUL: ends the file now, skipped then", kNul + "pref(\"general.useragent.override\", \"A\");",
     std::nullopt, "A"},
    {"an unterminated string: the rest is lost to both",
     "pref(\"general.useragent.override\", \"A\");\npref(\"x\", \"y);\npref(\"general.useragent.override\", \"B\");",
     "A", "A"},
};

class Firefox36 : public ::testing::TestWithParam<OldCase> {};

TEST_P(Firefox36, EachReaderGivesItsOwnOverride) {
    const OldCase& c = GetParam();
    const std::vector<PreferenceFile> files = {{"firefox.js", c.bytes}};
    const auto current = OverrideFirefoxUses(files, PreferenceDialect::Current);
    const auto old = OverrideFirefoxUses(files, PreferenceDialect::Firefox36);
    EXPECT_EQ(current ? std::optional<std::string>(current->value) : std::nullopt, c.current);
    EXPECT_EQ(old ? std::optional<std::string>(old->value) : std::nullopt, c.firefox36);
}

INSTANTIATE_TEST_SUITE_P(Table, Firefox36, ::testing::ValuesIn(kOld));

// ---- the text of a value's bytes ----

TEST(PreferenceText, InvalidUtf8BecomesOneReplacementPerBrokenSequence) {
    const std::pair<std::string, Text> cases[] = {
        {"plain", "plain"},
        {"\xD0\x92\xE7\x81\xAB\xF0\x9F\x8D\xAA", "В火🍪"},
        {"a\xC0z", "a\uFFFDz"},                 // never a lead byte
        {"\xE7\x81z", "\uFFFDz"},               // a sequence cut short: one replacement
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate is no UTF-8
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xC2\xE9\x80", "\uFFFD\uFFFD"},     // a lead byte cut off, then a sequence cut short
        {"\xCA\xE2", "\uFFFD\uFFFD"},           // Windows-1251 "Кв"
        {"end\xE2\x82", "end\uFFFD"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(PreferenceText(bytes), text) << bytes;
}

}  // namespace
}  // namespace velmora::testing
