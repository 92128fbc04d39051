// Reading back what the defaults file gives Firefox: quoted strings of the preference syntax as
// the preference reader takes them, checked against a table and against the encoder the rewrite
// uses, and the override value a statement sets.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../support/memory_streams.h"
#include "firefox/defaults_file.h"
#include "firefox/preference_reader.h"
#include "platform/text.h"

namespace velmora::testing {
namespace {

// The value the reader gives `pref("k", <quote><inside><quote>);`, or nothing when it refuses
// the statement.
std::optional<std::string> ValueOf(const std::string& inside, char quote = '"') {
    const std::string q(1, quote);
    const PreferenceReading reading = ReadPreferences("pref(\"k\", " + q + inside + q + ");");
    if (reading.statements.size() != 1) return std::nullopt;
    return reading.statements[0].value;
}

struct DecodeCase {
    const char* name;
    std::string inside;
    std::optional<std::string> value;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. A failing row is then shown by its name.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

const DecodeCase kDecodeCases[] = {
    {"plain ASCII", "Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)", "Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)"},
    {"empty", "", ""},
    {"escaped backslash and quotes", R"(a\\b\"c\'d)", "a\\b\"c'd"},
    {"a single quote raw in a double-quoted string", "it's", "it's"},
    {"line ends", R"(a\nb\rc)", "a\nb\rc"},
    {"\\x escape", R"(\x41\x7e)", "A~"},
    {"\\u escape, either case", R"(\u65E5\u672c)", "日本"},
    {"\\u of a Cyrillic character", R"(\u0416)", "Ж"},
    {"a surrogate pair", R"(\uD83C\uDF6A)", "🍪"},
    {"a raw double quote ends the string early", "a\"b", std::nullopt},
    {"an unknown escape", R"(a\tb)", std::nullopt},
    {"a backslash at the end", "a\\", std::nullopt},
    {"a short \\u", R"(\u41)", std::nullopt},
    {"a \\u that is no hex", R"(\u00G1)", std::nullopt},
    {"a short \\x", R"(\x4)", std::nullopt},
    {"NUL raw", std::string("a\0b", 3), std::nullopt},
    {"NUL escaped", R"(\u0000)", std::nullopt},
    {"a high half alone", R"(\uD83Cz)", std::nullopt},
    {"a high half before something else escaped", R"(\uD83C\u0041)", std::nullopt},
    {"a low half alone", R"(\uDF6A)", std::nullopt},
};

class DecodePreference : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodePreference, GivesTheTextFirefoxReads) { EXPECT_EQ(ValueOf(GetParam().inside), GetParam().value); }

// Rows are numbered from 0 by their place in the table, so a row put in the middle renumbers the
// tests after it.
INSTANTIATE_TEST_SUITE_P(Table, DecodePreference, ::testing::ValuesIn(kDecodeCases));

TEST(PreferenceStringRead, ARawQuoteOfTheOtherKindIsPartOfTheText) {
    EXPECT_EQ(ValueOf("say \"hi\"", '\''), "say \"hi\"");
    EXPECT_EQ(ValueOf("it's", '\''), std::nullopt);
}

// Whatever the Apply encoder writes for a text it accepts, the reader gives back that text.
TEST(PreferenceStringRead, ReadsBackWhatTheEncoderWrites) {
    const Text texts[] = {
        "Mozilla/5.0",
        "Опера \"9\" \\ (русская) Ёё №",
        "日本 🍪 café ＼ ．",
        "\xC2\xA0\xE2\x80\x94\xE2\x84\xA2",  // no-break space, em dash, trade mark
        "\xC2\x98 \xC2\x9F \xC2\x80",        // C1 controls
        "'single' \"double\"",
        "\xF4\x8F\xBF\xBF",  // U+10FFFF
    };
    for (const Text& text : texts) {
        Text bytes;
        AppendPreferenceString(bytes, text);
        EXPECT_EQ(ValueOf(bytes), text) << bytes;
    }
    // Every character of the Basic Multilingual Plane outside the surrogates and below U+0020.
    Text all;
    for (char32_t c = 0x20; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        const std::u16string unit(1, static_cast<char16_t>(c));
        all += TextFromUtf16(unit);
    }
    Text bytes;
    AppendPreferenceString(bytes, all);
    EXPECT_TRUE(ValueOf(bytes) == all);
}

struct LineCase {
    const char* name;
    std::string line;
    std::optional<std::string> value;
};
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

const LineCase kLineCases[] = {
    {"as Velmora writes it", "pref(\"general.useragent.override\", \"Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)\");",
     "Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)"},
    {"spaces and tabs between the parts", " \tpref ( \"general.useragent.override\" ,\t\"x\" ) ;", "x"},
    {"single quotes", R"(pref('general.useragent.override', 'it\'s');)", "it's"},
    {"a comment after the statement", R"(pref("general.useragent.override", "x"); // was y)", "x"},
    {"a comment between the parts", R"(pref(/* ua */ "general.useragent.override", /* ! */ "x");)", "x"},
    {"sticky_pref", R"(sticky_pref("general.useragent.override", "x");)", "x"},
    {"escapes applied, \\x as its byte", R"(pref("general.useragent.override", "\u65E5 \xCA \\ \"");)",
     "日 \xCA \\ \""},
    {"the empty text", R"(pref("general.useragent.override", "");)", ""},
    {"commented out with //", R"(// pref("general.useragent.override", "x");)", std::nullopt},
    {"commented out with #", R"(# pref("general.useragent.override", "x");)", std::nullopt},
    {"inside a block comment", R"(/* pref("general.useragent.override", "x"); */)", std::nullopt},
    {"a comment left open before it", R"(/* pref("general.useragent.override", "x");)", std::nullopt},
    {"user_pref is not a default", R"(user_pref("general.useragent.override", "x");)", std::nullopt},
    {"another name that holds the key", R"(pref("general.useragent.override.x", "x");)", std::nullopt},
    {"the key in another pref's value", R"(pref("a", "\"general.useragent.override\"");)", std::nullopt},
    {"no semicolon", R"(pref("general.useragent.override", "x"))", std::nullopt},
    {"not a string", R"(pref("general.useragent.override", 1);)", std::nullopt},
    {"a string Firefox refuses", R"(pref("general.useragent.override", "\uD83C");)", std::nullopt},
    {"a case that differs", R"(pref("General.useragent.override", "x");)", std::nullopt},
    {"Pref is no statement", R"(Pref("general.useragent.override", "x");)", std::nullopt},
};

std::optional<std::string> OverrideOf(const std::string& bytes) {
    const auto setting = OverrideFirefoxUses({{"firefox.js", bytes}});
    if (!setting) return std::nullopt;
    return setting->value;
}

class OverrideValue : public ::testing::TestWithParam<LineCase> {};

TEST_P(OverrideValue, GivesTheValueFirefoxTakes) { EXPECT_EQ(OverrideOf(GetParam().line), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Table, OverrideValue, ::testing::ValuesIn(kLineCases));

TEST(OverrideValueRead, ReadsBackTheLineApplyWrites) {
    const Text prefix = "Квант/1.0 \"q\" \\ 日本 🍪";
    const Text line = OverrideLineFor(prefix, "MSIE 6.0", "Windows NT 5.1");
    EXPECT_EQ(OverrideOf(line), prefix + " (MSIE 6.0; Windows NT 5.1)");
}

// The last statement that sets the override counts when the file is read a segment at a time
// in reads of any size, also when its line and the lines around it are longer than a read.
TEST(OverrideValueRead, IsTheLastStatementThatSetsItReadInPieces) {
    const std::string filler(5000, 'x');
    const std::string input = "pref(\"general.useragent.override\", \"first\");\n// " + filler +
                              "\npref(\"general.useragent.override\", \"" + filler + "\");\r\n" +
                              "// pref(\"general.useragent.override\", \"commented\");\n// " + filler;
    auto lastInPieces = [](const std::string& bytes, std::size_t chunk) {
        ChunkedInput in(bytes, chunk);
        PreferenceSegments segments(in);
        OverrideResolver resolver;
        while (segments.Next())
            for (const auto& statement : segments.Reading().statements)
                resolver.Feed(statement, "firefox.js", segments.FirstLine() + statement.line - 1);
        return resolver.Result();
    };
    for (const std::size_t chunk : {std::size_t{3}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
        const auto setting = lastInPieces(input, chunk);
        ASSERT_TRUE(setting) << chunk;
        EXPECT_EQ(setting->value, filler) << chunk;
        EXPECT_EQ(setting->line, 3u) << chunk;
    }
    EXPECT_EQ(lastInPieces("pref(\"a\", 1);\n// " + filler, 5), std::nullopt);
}

}  // namespace
}  // namespace velmora::testing
