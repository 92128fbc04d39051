// The rewrite of the defaults file as bytes in, bytes out: the line model of reading and
// writing together with the rule that replaces override lines or adds the five lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "../support/allocation_limit.h"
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
    int reads;
};

// The file's reads of at most `chunk` bytes; the reader's buffer and the writer's block as the
// program has them unless given smaller, so that lines outgrow them.
Rewrite RewriteBytes(const std::string& input, std::size_t chunk, std::size_t buffer = LineReader::kBufferSize,
                     std::size_t block = LineWriter::kBlockSize) {
    ChunkedInput in(input, chunk);
    RecordingOutput out;
    LineReader reader(in, buffer);
    LineWriter writer(out, block);
    RewriteDefaultsLines(reader, writer, kOverride);
    writer.Close();
    EXPECT_EQ(out.closes, 1);
    return {out.bytes, in.reads};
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
    {"a lone CR ends a line", "a\rb\nc\r\r\n", Crlf({"a", "b", "c", ""}) + kAdded},
    {"lines ended by lone CRs keep every byte", "pref(\"a\", 1);\r// note\rpref(\"b\", 2);\r",
     Crlf({"pref(\"a\", 1);", "// note", "pref(\"b\", 2);"}) + kAdded},
    {"a CR at the very end ends the last line", "a\r", Crlf({"a"}) + kAdded},
    {"a lone CR is an empty line", "\r", Crlf({""}) + kAdded},
    {"CR CR LF is two line ends", "a\r\r\nb", Crlf({"a", "", "b"}) + kAdded},
    {"LF CR is two line ends", "a\n\rb", Crlf({"a", "", "b"}) + kAdded},
    {"only the line after a lone CR is replaced", "x\rpref(\"general.useragent.override\", \"old\");\ry\r",
     Crlf({"x", kOverride, "y"})},
    {"empty lines are lines", "\n\n", Crlf({"", ""}) + kAdded},
    {"Ctrl-Z at a line start ends the input", "a\n\x1a" "b\nc\n", Crlf({"a"}) + kAdded},
    {"Ctrl-Z after CR LF ends the input", "a\r\n\x1a", Crlf({"a"}) + kAdded},
    {"Ctrl-Z as the first byte leaves nothing to read", "\x1a" "a\n", kAdded},
    {"Ctrl-Z ends the input before a matching line",
     "a\n\x1apref(\"general.useragent.override\", \"x\");\n", Crlf({"a"}) + kAdded},
    {"Ctrl-Z inside a line is copied", "a\x1a" "b\n\x1a\x1a", Crlf({"a\x1a" "b"}) + kAdded},
    {"Ctrl-Z after a lone CR ends the input", "a\r\x1a" "b\n", Crlf({"a"}) + kAdded},
    {"Ctrl-Z before a lone CR is inside the line", "a\x1a\rb", Crlf({"a\x1a", "b"}) + kAdded},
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
    {"a key split by a lone CR is in two lines and does not match", "\"general.useragent.\roverride\"",
     Crlf({"\"general.useragent.", "override\""}) + kAdded},
    {"a key on a last line without line end matches", "x\n\"general.useragent.override\"", Crlf({"x", kOverride})},
    {"NUL and Windows-1251 bytes are copied", Bytes("\xca\xe2\x00\xff\n", 5), Bytes("\xca\xe2\x00\xff\r\n", 6) + kAdded},
};

struct Sizes {
    std::size_t chunk, buffer, block;
};

class LineModelTable : public ::testing::TestWithParam<Sizes> {};

TEST_P(LineModelTable, RewritesBytesAsTheLineModelSays) {
    // Every case read whole and in reads of a few bytes, so that line ends, CR LF pairs and
    // Ctrl-Z fall on every read boundary; and with a buffer and a block of a few bytes, so that
    // lines cross the reads and outgrow the writer's block.
    const Sizes sizes = GetParam();
    for (const auto& c : kCases) {
        const Rewrite result = RewriteBytes(c.input, sizes.chunk, sizes.buffer, sizes.block);
        EXPECT_EQ(result.bytes, c.output) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(ReadsOf, LineModelTable,
                         ::testing::Values(Sizes{1, LineReader::kBufferSize, LineWriter::kBlockSize},
                                           Sizes{2, LineReader::kBufferSize, LineWriter::kBlockSize},
                                           Sizes{3, LineReader::kBufferSize, LineWriter::kBlockSize},
                                           Sizes{7, LineReader::kBufferSize, LineWriter::kBlockSize},
                                           Sizes{1 << 20, LineReader::kBufferSize, LineWriter::kBlockSize},
                                           Sizes{1 << 20, 1, 1}, Sizes{1 << 20, 3, 2}, Sizes{2, 5, 7},
                                           Sizes{1 << 20, 64, 5}, Sizes{3, 7, 30}));

TEST(LineModel, ASecondRunFindsTheLineTheFirstAddedAndChangesNothing) {
    const std::string once = RewriteBytes("a\nb\n", 1 << 20).bytes;
    EXPECT_EQ(RewriteBytes(once, 1 << 20).bytes, once);
}

// Files of many buffers' worth, each line ended by LF, CR LF or a lone CR as the file chooses, the
// override line at the start, in the middle, at the end or nowhere: every line comes out whole
// with CR LF.
TEST(LineModel, EveryLineEndOfALargeFileKeepsTheLinesBytes) {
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
                line.resize((random >> 8) % 97 < 5 ? (random >> 8) % 3 : line.size());
                if (i == keyAt) line = "pref(\"general.useragent.override\", \"was " + std::to_string(i) + "\");";
                std::string end = mix.ends[(random >> 16) % 3];
                // A lone CR, an empty line and its LF would be one CR LF.
                if (line.empty() && end == "\n" && !input.empty() && input.back() == '\r') end = "\r\n";
                input += line + end;
                expected += (i == keyAt ? kOverride : line) + "\r\n";
            }
            if (keyAt < 0) expected += kAdded;
            const Rewrite result = RewriteBytes(input, 1 << 20);
            ASSERT_EQ(result.bytes.size(), expected.size());
            ASSERT_TRUE(result.bytes == expected)
                << "first difference at byte "
                << std::mismatch(expected.begin(), expected.end(), result.bytes.begin()).first - expected.begin();
        }
    }
}

TEST(LineModel, ALineLongerThanBothBuffersIsOneLine) {
    const std::string longLine(200'000, 'x');
    EXPECT_EQ(RewriteBytes(longLine + "\r\n" + longLine, 4096).bytes, Crlf({longLine, longLine}) + kAdded);
    EXPECT_EQ(RewriteBytes(longLine + "\"general.useragent.override\"\n", 1 << 20).bytes, Crlf({kOverride}));
}

// A line longer than the writer's block is copied whole, or replaced with nothing of it written
// (the output is only ever appended to, so equal bytes mean that no byte of it was written).
TEST(LineModel, ALineLongerThanTheBlockIsCopiedOrReplacedWhole) {
    const std::string longLine(3 * LineWriter::kBlockSize + 17, 'q');
    EXPECT_EQ(RewriteBytes("a\n" + longLine + "\nb\n", 1 << 20).bytes, Crlf({"a", longLine, "b"}) + kAdded);
    const std::string matching = longLine + "\"general.useragent.override\"" + longLine;
    EXPECT_EQ(RewriteBytes("a\n" + matching + "\nb\n", 1 << 20).bytes, Crlf({"a", kOverride, "b"}));
}

// The memory of a rewrite is its two buffers and the longest line that crosses a read: a file of
// many short lines takes no more than a file of one, and a long line needs the memory it takes.
// The output is reserved beforehand, so that only the line model allocates under the limit.
TEST(LineModel, MemoryGrowsWithTheLongestLineOnly) {
    constexpr std::size_t kBuffers = LineReader::kBufferSize + LineWriter::kBlockSize;
    std::string manyLines;
    for (int i = 0; manyLines.size() < (4u << 20); ++i)
        manyLines += "pref(\"browser.some.setting." + std::to_string(i) + "\", true);\n";
    const std::string longLine(1 << 20, 'q');
    const struct {
        const char* name;
        std::string input;
        std::size_t limit;
        bool fits;
    } cases[] = {
        {"4 MiB of short lines in the buffers' memory", manyLines, kBuffers + 4096, true},
        {"a 1 MiB line needs more", "a\n" + longLine + "\nb\n", kBuffers + 4096, false},
        {"and fits in a few times its size", "a\n" + longLine + "\nb\n", kBuffers + (4u << 20), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChunkedInput in(c.input, 1 << 20);
        RecordingOutput out;
        out.bytes.reserve(2 * c.input.size() + 1024);
        out.writes.reserve(out.bytes.capacity() / LineWriter::kBlockSize + 2);
        bool fitted = true;
        {
            const AllocationLimit limit(c.limit);
            try {
                LineReader reader(in);
                LineWriter writer(out);
                RewriteDefaultsLines(reader, writer, kOverride);
                writer.Close();
            } catch (const std::bad_alloc&) {
                fitted = false;
            }
        }
        EXPECT_EQ(fitted, c.fits);
        if (c.fits) {
            EXPECT_EQ(out.bytes, RewriteBytes(c.input, 1 << 20).bytes);
        }
    }
}

// The key is found wherever a read boundary of the reader's buffer splits it (at every offset into
// the key) and wherever the writer's block ends; a key broken by a byte or by a lone CR, which
// ends the line there, does not match, at the same places.
TEST(LineModel, TheKeyIsFoundAcrossEverySplit) {
    const std::string key = "\"general.useragent.override\"";
    for (std::size_t buffer : {std::size_t{16}, std::size_t{29}, std::size_t{64}}) {
        for (std::size_t before = 0; before < 2 * buffer; ++before) {
            const std::string line = std::string(before, 'p') + key + "z";
            SCOPED_TRACE("buffer " + std::to_string(buffer) + ", key at " + std::to_string(before));
            EXPECT_EQ(RewriteBytes("a\n" + line + "\n", 1 << 20, buffer, 8).bytes, Crlf({"a", kOverride}));
            EXPECT_EQ(RewriteBytes("a\n" + line + "\n", 1 << 20, buffer, 1000).bytes, Crlf({"a", kOverride}));
            for (std::size_t at = 1; at < key.size(); at += 9) {
                const std::string head = std::string(before, 'p') + key.substr(0, at);
                EXPECT_EQ(RewriteBytes(head + "\r" + key.substr(at), 1 << 20, buffer, 8).bytes,
                          Crlf({head, key.substr(at)}) + kAdded)
                    << "CR at " << at;
                const std::string broken = std::string(before, 'p') + key.substr(0, at) + "-" + key.substr(at);
                EXPECT_EQ(RewriteBytes(broken + "\n", 1 << 20, buffer, 8).bytes, Crlf({broken}) + kAdded)
                    << "broken at " << at;
            }
        }
    }
}

// Each byte that ends a line, ends the input or completes the key counts wherever it falls: every
// case puts it at each offset from a line start that itself moves along.
TEST(LineModel, WhatEndsALineCountsAtEveryOffset) {
    const std::string key = "\"general.useragent.override\"";
    for (std::size_t k = 0; k < 48; ++k) {
        SCOPED_TRACE("offset " + std::to_string(k));
        // The byte after `head` falls on 48 offsets from a line start, that line start on three.
        const std::string a(k, 'a'), b(16 + k / 16, 'b'), lead(60 + k / 16 * 5, 'l');
        const std::string head = lead + "\r\n" + a;
        EXPECT_EQ(RewriteBytes(head + "\r\n" + b + key + "\r\n" + lead + "\r\n", 1 << 20).bytes,
                  Crlf({lead, a, kOverride, lead}));
        EXPECT_EQ(RewriteBytes(head + "\n" + b + "\n\x1a" + lead + "\r\n" + lead + "\r\n", 1 << 20).bytes,
                  Crlf({lead, a, b}) + kAdded);
        EXPECT_EQ(RewriteBytes(head + "\r" + b + "\n" + lead + "\r\n", 1 << 20).bytes,
                  Crlf({lead, a, b, lead}) + kAdded);
        EXPECT_EQ(RewriteBytes(head + "\r" + b + "\r\n" + lead + "\r\n", 1 << 20).bytes,
                  Crlf({lead, a, b, lead}) + kAdded);
        EXPECT_EQ(RewriteBytes(head + "\r\r" + b + "\n\n" + lead + "\r\n", 1 << 20).bytes,
                  Crlf({lead, a, "", b, "", lead}) + kAdded);
        EXPECT_EQ(RewriteBytes(head + "\r\x1a" + lead + "\r\n" + lead + "\r\n", 1 << 20).bytes,
                  Crlf({lead, a}) + kAdded);
        EXPECT_EQ(RewriteBytes(head + "\r" + key + "\r" + lead + "\r" + lead, 1 << 20).bytes,
                  Crlf({lead, a, kOverride, lead, lead}));
        // A lone CR before the key's last bytes leaves no whole key in either line.
        const std::size_t split = 1 + k % 27;
        EXPECT_EQ(RewriteBytes(head + key.substr(0, split) + "\r" + key.substr(split) + "\n" + lead, 1 << 20).bytes,
                  Crlf({lead, a + key.substr(0, split), key.substr(split), lead}) + kAdded);
        EXPECT_EQ(RewriteBytes(head + key.substr(0, 27) + "\n" + lead + "\n", 1 << 20).bytes,
                  Crlf({lead, a + key.substr(0, 27), lead}) + kAdded);
        // Other bytes below 14 (NUL, tab, vertical tab, form feed) and the bytes just above CR are inside
        // the line, wherever they fall.
        const std::string low = std::string("\0\t\v\f\x0e\x0f", 6);
        EXPECT_EQ(RewriteBytes(head + low + "\n" + lead + "\r\n", 1 << 20).bytes,
                  Crlf({lead, a + low, lead}) + kAdded);
        // Inside a line a 26 is a byte like any other; at its start (k == 0) it ends the input.
        EXPECT_EQ(RewriteBytes(head + "\x1a\n" + lead + "\r\n", 1 << 20).bytes,
                  (k == 0 ? Crlf({lead}) : Crlf({lead, a + "\x1a", lead})) + kAdded);
    }
}

struct OverrideCase {
    const char* prefix;
    const char* browser;
    const char* token;
    const char* line;
};

TEST(OverrideLine, JoinsTheThreeTextsAndEscapesBackslashAndQuote) {
    const OverrideCase cases[] = {
        {"Mozilla/5.0", "MSIE 6.0", "Windows NT 5.1",
         "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)\");"},
        {"Mozilla/5.0", "MSIE 6.0", "Linux 2.4.18-3 i686",
         "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Linux 2.4.18-3 i686)\");"},
        {"Moz\"illa", "C:\\x\\", "\"\\",
         "pref(\"general.useragent.override\", \"Moz\\\"illa (C:\\\\x\\\\; \\\"\\\\)\");"},
        {"'single'", "  ", "Квант", "pref(\"general.useragent.override\", \"'single' (  ; \\u041A\\u0432\\u0430\\u043D\\u0442)\");"},
    };
    for (const auto& c : cases) EXPECT_EQ(OverrideLineFor(c.prefix, c.browser, c.token), c.line) << c.line;
}

// The chosen texts are UTF-8; the file gets printable ASCII as it is and Firefox's escapes for
// everything else, never a look-alike or a '?'.
TEST(PreferenceString, WritesAsciiAndEscapesTheRest) {
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"Mozilla/4.0", "Mozilla/4.0"},
        // Firefox reads a file's bytes as UTF-8: Cyrillic and the code page's signs as escapes too.
        {"Квант ЁёЇїЎўҐґ", "\\u041A\\u0432\\u0430\\u043D\\u0442 \\u0401\\u0451\\u0407\\u0457\\u040E\\u045E\\u0490\\u0491"},
        {"€‚„…†‡‰‹›‘’“”•–—™№«»", "\\u20AC\\u201A\\u201E\\u2026\\u2020\\u2021\\u2030\\u2039\\u203A\\u2018\\u2019\\u201C\\u201D\\u2022\\u2013\\u2014\\u2122\\u2116\\u00AB\\u00BB"},
        {"日本", "\\u65E5\\u672C"},
        {"🍪", "\\uD83C\\uDF6A"},
        {"café", "caf\\u00E9"},
        {"ö", "\\u00F6"},                     // best fit would make it 'o'
        {"ＷＮ", "\\uFF37\\uFF2E"},           // fullwidth, best fit 'W' 'N'
        {"＼．＂", "\\uFF3C\\uFF0E\\uFF02"},  // look like \ . "
        {"\u0098", "\\u0098"},                // the one byte the code page leaves undefined
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"\r\n\x1a\t", "\\u000D\\u000A\\u001A\\u0009"},  // never a raw line end or Ctrl-Z
        {"\xed\xa0\x80", "\\uD800"},                     // an unpaired surrogate from a window text
        {"\xff", "\\uFFFD"},                             // no UTF-8 at all: the replacement character
    };
    for (const auto& c : cases) {
        std::string bytes;
        AppendPreferenceString(bytes, c.text);
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

}  // namespace
}  // namespace velmora::testing
