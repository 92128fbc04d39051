// The program's text and the system's UTF-16: the conversions are lossless both ways, for every
// sequence of units a window text, a registry value or a file name can hold.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "platform/errors.h"
#include "platform/text.h"

namespace velmora {
namespace {

TEST(Text, Utf16RoundTripsWithTheUtf8BytesOfEachCharacter) {
    const struct {
        std::u16string units;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"Mozilla/4.0", "Mozilla/4.0"},
        {u"Квант", "\xD0\x9A\xD0\xB2\xD0\xB0\xD0\xBD\xD1\x82"},
        {u"火狐", "\xE7\x81\xAB\xE7\x8B\x90"},
        {u"🍪", "\xF0\x9F\x8D\xAA"},
        {u"＼．", "\xEF\xBC\xBC\xEF\xBC\x8E"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {u"\uFFFF\u0080\u07FF\u0800", "\xEF\xBF\xBF\xC2\x80\xDF\xBF\xE0\xA0\x80"},
        // Unpaired surrogates stay themselves: alone, at either end, and a low before a high.
        {std::u16string(1, u'\xD800'), "\xED\xA0\x80"},
        {std::u16string(1, u'\xDFFF'), "\xED\xBF\xBF"},
        {u"x" + std::u16string(1, u'\xDBFF'), "x\xED\xAF\xBF"},
        {std::u16string{u'\xDC00', u'\xD800'}, "\xED\xB0\x80\xED\xA0\x80"},
        {std::u16string{u'\xD83C', u'\xD83C', u'\xDF6A'}, "\xED\xA0\xBC\xF0\x9F\x8D\xAA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextFromUtf16(c.units), c.utf8) << c.utf8;
        EXPECT_EQ(Utf16FromText(c.utf8), c.units) << c.utf8;
    }
}

// No text of the program is made of such bytes, but if one were, each bad byte is a U+FFFD of its
// own and the rest reads on: never a character that names another file.
TEST(Text, BytesThatAreNoUtf8BecomeReplacementCharacters) {
    const struct {
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"\xFF", u"\uFFFD"},
        {"\xCA\xE2", u"\uFFFD\uFFFD"},                    // Windows-1251 "Кв"
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                    // an overlong '/'
        {"\xE0\x80\xAE", u"\uFFFD\uFFFD\uFFFD"},          // an overlong '.'
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"a\xE2\x82", u"a\uFFFD\uFFFD"},                  // cut short at the end
        {"\xE2\x82z", u"\uFFFD\uFFFDz"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16FromText(c.bytes), c.units);
}

TEST(Text, ControlCharactersAreThoseBelowTheSpace) {
    for (const char* text : {"a\rb", "\n", "x\x1a", "\t"})
        EXPECT_TRUE(HoldsControlCharacter(text));
    EXPECT_TRUE(HoldsControlCharacter(std::string("ab\0", 3)));
    for (const char* text : {"", " ", "Квант \x7f", "\xC2\x85", "日本"}) EXPECT_FALSE(HoldsControlCharacter(text)) << text;
}

TEST(ErrorMessage, OwnErrorsSayTheirMessageAndRunningOutOfMemorySaysSo) {
    EXPECT_EQ(ErrorBoxText(MessageOf(IoError(32))), "I/O error 32.");
    EXPECT_EQ(ErrorBoxText(MessageOf(RegistryError("Invalid data type for 'Version'"))), "Invalid data type for 'Version'");
    EXPECT_EQ(ErrorBoxText(MessageOf(std::bad_alloc())), "Out of memory.");
    EXPECT_EQ(ErrorBoxText(MessageOf(std::runtime_error("boom"))), "boom.");
}

}  // namespace
}  // namespace velmora
