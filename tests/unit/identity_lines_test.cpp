// Taking Velmora's lines out of the defaults file, as bytes in, bytes out: every line that holds
// the override key and the four null lines exactly as Apply writes them go; every other line is
// copied as the line model copies it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "../support/firefox_expected.h"
#include "../support/memory_streams.h"
#include "firefox/defaults_file.h"
#include "firefox/line_model.h"

namespace velmora::testing {
namespace {

std::string Crlf(std::initializer_list<std::string> lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
}

const std::string kVendor = std::string(kNullPreferenceLines[0]);
const std::string kAppName = std::string(kNullPreferenceLines[1]);
const std::string kOverride = "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)\");";

struct Case {
    const char* name;
    std::string input;
    std::string output;
    std::uint64_t removed;
    bool kept;
};

const Case kCases[] = {
    {"what Apply adds to a file goes, the file's own lines stay",
     "user_pref(\"a\", 1);\npref(\"b\", 2);\n" + kFiveAddedLines, Crlf({"user_pref(\"a\", 1);", "pref(\"b\", 2);"}), 5,
     true},
    {"the five lines alone leave nothing", kFiveAddedLines, "", 5, false},
    {"an empty file", "", "", 0, false},
    {"a file without the lines is copied", "a\nb\r\n", Crlf({"a", "b"}), 0, true},
    {"an empty line is a line that stays", "\n" + kFiveAddedLines, Crlf({""}), 5, true},
    {"every line that holds the key goes, whatever else it says",
     "// \"general.useragent.override\" below\nx\nuser_pref(\"general.useragent.override\", \"b\");\n", Crlf({"x"}), 2,
     true},
    {"a null line with something before or after it stays",
     " " + kVendor + "\n" + kVendor + " // mine\n" + kVendor + "\n", Crlf({" " + kVendor, kVendor + " // mine"}), 1,
     true},
    {"a null line in other quotes or case stays",
     "pref('general.useragent.vendor', 'null');\npref(\"general.useragent.Vendor\", \"null\");\n",
     Crlf({"pref('general.useragent.vendor', 'null');", "pref(\"general.useragent.Vendor\", \"null\");"}), 0, true},
    {"a user agent preference Velmora does not write stays",
     "pref(\"general.useragent.locale\", \"ru\");\npref(\"general.useragent.vendor\", \"Mine\");\n",
     Crlf({"pref(\"general.useragent.locale\", \"ru\");", "pref(\"general.useragent.vendor\", \"Mine\");"}), 0, true},
    {"a null line as the last line without line end goes", "a\n" + kAppName, Crlf({"a"}), 1, true},
    {"a null line after CR LF lines goes", "a\r\n" + kAppName + "\r\nb\r\n", Crlf({"a", "b"}), 1, true},
    {"lines ended by lone CRs: each is a line of its own", "a\r" + kVendor + "\r" + kOverride + "\rb\r",
     Crlf({"a", "b"}), 2, true},
    {"Ctrl-Z at a line start ends the input", "a\n\x1a" + kOverride + "\n", Crlf({"a"}), 0, true},
    {"Windows-1251 and NUL bytes are copied", std::string("\xca\xe2\x00\xff\n", 5) + kOverride,
     std::string("\xca\xe2\x00\xff\r\n", 6), 1, true},
};

struct Sizes {
    std::size_t chunk, buffer, block;
};

class IdentityLines : public ::testing::TestWithParam<Sizes> {};

TEST_P(IdentityLines, TakesOutVelmorasLinesAndCopiesTheRest) {
    // Each case whole, in reads of a few bytes, and with a buffer and a block of a few bytes, so
    // that lines cross the reads and outgrow the writer's block.
    const Sizes sizes = GetParam();
    for (const Case& c : kCases) {
        ChunkedInput in(c.input, sizes.chunk);
        RecordingOutput out;
        LineReader reader(in, sizes.buffer);
        LineWriter writer(out, sizes.block);
        const RemovedLines result = RemoveIdentityLines(reader, writer);
        writer.Close();
        EXPECT_EQ(out.bytes, c.output) << c.name;
        EXPECT_EQ(result.removed, c.removed) << c.name;
        EXPECT_EQ(result.kept, c.kept) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(ReadsOf, IdentityLines,
                         ::testing::Values(Sizes{1 << 20, LineReader::kBufferSize, LineWriter::kBlockSize},
                                           Sizes{1, LineReader::kBufferSize, LineWriter::kBlockSize},
                                           Sizes{3, LineReader::kBufferSize, LineWriter::kBlockSize},
                                           Sizes{1 << 20, 1, 1}, Sizes{1 << 20, 3, 2}, Sizes{2, 5, 7},
                                           Sizes{1 << 20, 64, 5}, Sizes{3, 7, 30}));

// Apply and then the reset give back a file's own lines, with the line ends Apply gave them.
TEST(IdentityLines, UndoWhatApplyDid) {
    const std::string original = Crlf({"// mine", "pref(\"general.useragent.locale\", \"ru\");", "x"});
    for (const std::string& before : {original, std::string()}) {
        ChunkedInput in(before, 1 << 20);
        RecordingOutput applied;
        LineReader reader(in);
        LineWriter writer(applied);
        RewriteDefaultsLines(reader, writer, kOverride);
        writer.Close();

        ChunkedInput again(applied.bytes, 1 << 20);
        RecordingOutput reset;
        LineReader reader2(again);
        LineWriter writer2(reset);
        EXPECT_EQ(RemoveIdentityLines(reader2, writer2).removed, 5u);
        writer2.Close();
        EXPECT_EQ(reset.bytes, before);
    }
}

// A line far longer than the writer's block that ends in the key goes, and one that only starts
// like a null line stays whole.
TEST(IdentityLines, LongLinesAreDecidedWhole) {
    const std::string filler(100000, 'x');
    const std::string input = filler + kOverride + "\n" + kVendor + filler + "\n";
    ChunkedInput in(input, 1000);
    RecordingOutput out;
    LineReader reader(in, 4096);
    LineWriter writer(out, 4096);
    const RemovedLines result = RemoveIdentityLines(reader, writer);
    writer.Close();
    EXPECT_EQ(result.removed, 1u);
    EXPECT_TRUE(out.bytes == kVendor + filler + "\r\n");
}

}  // namespace
}  // namespace velmora::testing
