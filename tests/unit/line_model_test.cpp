// The rewrite of the defaults file as bytes in, bytes out: the line model of reading and
// writing together with the rule that replaces override lines or adds the five lines.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "../support/firefox_expected.h"
#include "../support/memory_streams.h"
#include "firefox/defaults_file.h"
#include "firefox/line_model.h"

namespace velmora::testing {
namespace {

const std::string kOverride = "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)\");";

std::string Crlf(std::initializer_list<std::string> lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
}

// What follows the last line read when no line matched.
const std::string& kAdded = kFiveAddedLines;

struct Rewrite {
    std::string bytes;
    std::vector<std::size_t> writes;
};

Rewrite RewriteBytes(const std::string& input, std::size_t chunk) {
    ChunkedInput in(input, chunk);
    RecordingOutput out;
    LineReader reader(in);
    LineWriter writer(out);
    RewriteDefaultsLines(reader, writer, kOverride);
    writer.Close();
    EXPECT_EQ(out.closes, 1);
    return {out.bytes, out.writes};
}

struct Case {
    const char* name;
    std::string input;
    std::string output;
};

std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

const Case kCases[] = {
    {"two lines without the key gain the five lines", "user_pref(\"a\", 1);\npref(\"b\", 2);\n",
     Crlf({"user_pref(\"a\", 1);", "pref(\"b\", 2);"}) + kAdded},
    {"the override line of another identity is replaced, nothing added",
     "// first\npref(\"general.useragent.override\", \"Mozilla/4.0 (Opera 7.0; Linux 2.4.18-3 i686)\");\nlast\n",
     Crlf({"// first", kOverride, "last"})},
    {"an empty file yields the five lines", "", kAdded},
    {"a last line without line end", "a\nb", Crlf({"a", "b"}) + kAdded},
    {"CR LF line ends stay CR LF", "a\r\nb\r\n", Crlf({"a", "b"}) + kAdded},
    {"a CR not before LF disappears", "a\rb\nc\r\r\n", Crlf({"ab", "c"}) + kAdded},
    {"a CR at the very end disappears", "a\r", Crlf({"a"}) + kAdded},
    {"a lone CR is an empty line", "\r", Crlf({""}) + kAdded},
    {"empty lines are lines", "\n\n", Crlf({"", ""}) + kAdded},
    {"Ctrl-Z at a line start ends the input", "a\n\x1a" "b\nc\n", Crlf({"a"}) + kAdded},
    {"Ctrl-Z after CR LF ends the input", "a\r\n\x1a", Crlf({"a"}) + kAdded},
    {"Ctrl-Z as the first byte leaves nothing to read", "\x1a" "a\n", kAdded},
    {"Ctrl-Z ends the input before a matching line",
     "a\n\x1apref(\"general.useragent.override\", \"x\");\n", Crlf({"a"}) + kAdded},
    {"Ctrl-Z inside a line is copied", "a\x1a" "b\n\x1a\x1a", Crlf({"a\x1a" "b"}) + kAdded},
    {"Ctrl-Z after a dropped CR is inside the line", "\r\x1a\n", Crlf({"\x1a"}) + kAdded},
    {"several matching lines give several override lines",
     "pref(\"general.useragent.override\", \"a\");\nx\nuser_pref(\"general.useragent.override\", \"b\");\n",
     Crlf({kOverride, "x", kOverride})},
    {"a comment that holds the key is replaced", "// \"general.useragent.override\" is set below\n",
     Crlf({kOverride})},
    {"single quotes do not match", "pref('general.useragent.override', 'x');\n",
     Crlf({"pref('general.useragent.override', 'x');"}) + kAdded},
    {"other letter case does not match", "pref(\"General.useragent.override\", \"x\");\n",
     Crlf({"pref(\"General.useragent.override\", \"x\");"}) + kAdded},
    {"the key without its quotes does not match", "general.useragent.override\n",
     Crlf({"general.useragent.override"}) + kAdded},
    {"a key split by a dropped CR matches", "\"general.useragent.\roverride\"", Crlf({kOverride})},
    {"a key on a last line without line end matches", "x\n\"general.useragent.override\"", Crlf({"x", kOverride})},
    {"NUL and Windows-1251 bytes are copied", Bytes("\xca\xe2\x00\xff\n", 5), Bytes("\xca\xe2\x00\xff\r\n", 6) + kAdded},
};

class LineModelTable : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LineModelTable, RewritesBytesAsTheLineModelSays) {
    // Every case read whole and in reads of a few bytes, so that line ends, CR LF pairs and
    // Ctrl-Z fall on every read boundary.
    for (const auto& c : kCases) {
        const Rewrite result = RewriteBytes(c.input, GetParam());
        EXPECT_EQ(result.bytes, c.output) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(ReadsOf, LineModelTable, ::testing::Values(1, 2, 3, 7, 1 << 20));

TEST(LineModel, ASecondRunFindsTheLineTheFirstAddedAndChangesNothing) {
    const std::string once = RewriteBytes("a\nb\n", 1 << 20).bytes;
    EXPECT_EQ(RewriteBytes(once, 1 << 20).bytes, once);
}

TEST(LineModel, OutputReachesTheFileInWholeBuffersOf128BytesAndTheRestAtClosing) {
    std::string input;
    for (int i = 0; i < 100; ++i) input += "pref(\"browser.some.setting." + std::to_string(i) + "\", true);\n";
    const Rewrite result = RewriteBytes(input, 1 << 20);
    ASSERT_GE(result.writes.size(), 2u);
    for (std::size_t i = 0; i + 1 < result.writes.size(); ++i) ASSERT_EQ(result.writes[i], 128u) << "write " << i;
    EXPECT_GE(result.writes.back(), 1u);
    EXPECT_LE(result.writes.back(), 128u);
    EXPECT_EQ(result.bytes.size() % 128, result.writes.back() % 128);
}

TEST(LineModel, ALineLongerThanBothBuffersIsOneLine) {
    const std::string longLine(200'000, 'x');
    EXPECT_EQ(RewriteBytes(longLine + "\r\n" + longLine, 4096).bytes, Crlf({longLine, longLine}) + kAdded);
    EXPECT_EQ(RewriteBytes(longLine + "\"general.useragent.override\"\n", 1 << 20).bytes, Crlf({kOverride}));
}

struct OverrideCase {
    const char* prefix;
    const char* browser;
    const char* token;
    const char* line;
};

TEST(OverrideLine, JoinsTheThreeTextsAndEscapesBackslashAndQuote) {
    const OverrideCase cases[] = {
        {"Mozilla/5.0", "MSIE 6.0", "Windows NT 5.1", "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)\");"},
        {"Mozilla/5.0", "MSIE 6.0", "Linux 2.4.18-3 i686",
         "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Linux 2.4.18-3 i686)\");"},
        {"Moz\"illa", "C:\\x\\", "\"\\", "pref(\"general.useragent.override\", \"Moz\\\"illa (C:\\\\x\\\\; \\\"\\\\)\");"},
        {"'single'", "  ", "Квант", "pref(\"general.useragent.override\", \"'single' (  ; \xca\xe2\xe0\xed\xf2)\");"},
    };
    for (const auto& c : cases) EXPECT_EQ(OverrideLineFor(c.prefix, c.browser, c.token), c.line) << c.line;
}

// The chosen texts are UTF-8; the file gets Windows-1251 bytes where the code page has the
// character and Firefox's escapes for the rest, never a look-alike or a '?'.
TEST(PreferenceString, WritesWindows1251BytesAndEscapesTheRest) {
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"Mozilla/4.0", "Mozilla/4.0"},
        {"Квант ЁёЇїЎўҐґ", "\xca\xe2\xe0\xed\xf2 \xa8\xb8\xaf\xbf\xa1\xa2\xa5\xb4"},
        {"€‚„…†‡‰‹›‘’“”•–—™№«»", "\x88\x82\x84\x85\x86\x87\x89\x8b\x9b\x91\x92\x93\x94\x95\x96\x97\x99\xb9\xab\xbb"},
        {"日本", "\\u65E5\\u672C"},
        {"🍪", "\\uD83C\\uDF6A"},
        {"café", "caf\\u00E9"},
        {"ö", "\\u00F6"},                                   // best fit would make it 'o'
        {"ＷＮ", "\\uFF37\\uFF2E"},                         // fullwidth, best fit 'W' 'N'
        {"＼．＂", "\\uFF3C\\uFF0E\\uFF02"},                // look like \ . "
        {"\u0098", "\\u0098"},                              // the one byte the code page leaves undefined
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"\r\n\x1a\t", "\\u000D\\u000A\\u001A\\u0009"},   // never a raw line end or Ctrl-Z
        {"\xed\xa0\x80", "\\uD800"},                      // an unpaired surrogate from a window text
        {"\xff", "\\uFFFD"},                                // no UTF-8 at all: the replacement character
    };
    for (const auto& c : cases) {
        std::string bytes;
        AppendPreferenceString(bytes, c.text);
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

}  // namespace
}  // namespace velmora::testing
