// The program's text and the system's UTF-16: the conversions are lossless both ways, for every
// sequence of units a window text, a registry value or a file name can hold.
#include <gtest/gtest.h>

#include <cstdint>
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

// The controls are C0, DEL and C1, by code point: every one of them, wherever it stands, and no
// other character, not even one whose UTF-8 bytes include 0x80..0x9F.
TEST(Text, ControlCharactersAreC0DelAndC1) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const Text one =
            TextFromUtf16(c < 0x10000 ? std::u16string(1, static_cast<char16_t>(c))
                                      : std::u16string{static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                                                       static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))});
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        ASSERT_EQ(HoldsControlCharacter(one), control) << std::hex << "U+" << static_cast<std::uint32_t>(c);
        ASSERT_EQ(HoldsControlCharacter("Mozilla " + one + " 4.0"), control)
            << std::hex << static_cast<std::uint32_t>(c);
    }
    const struct {
        std::string text;
        bool control;
    } cases[] = {
        {"", false},
        {std::string("\0", 1), true},
        {"MSIE 6.0\x7f", true},
        {"\xC2\x85MSIE", true},                               // NEL
        {"Mozilla\xC2\x9F", true},                            // the last C1 control
        {"\xC2\xA0", false},                                  // no-break space, right after C1
        {"\xD0\x82\xE2\x80\x9A\xE2\x82\xAC\xD1\x93", false},  // Ђ‚€ѓ, Windows-1251's 0x80..0x83
        {"\xD0\x9A\xD0\xB2\xD0\xB0\xD0\xBD\xD1\x82", false},  // Квант: bytes 0x9A and 0x82 inside
        {"\xF0\x9F\x8D\xAA", false},                          // 🍪
        {"\xED\xA0\x80", false},                              // an unpaired surrogate is refused elsewhere
        // Bytes that are no UTF-8 are no control either: they read as U+FFFD.
        {"\x85", false},
        {"\xC0\x8A", false},  // an overlong line feed
        {"a\xC2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HoldsControlCharacter(c.text), c.control) << c.text;
}

TEST(ErrorMessage, OwnErrorsSayTheirMessageAndRunningOutOfMemorySaysSo) {
    EXPECT_EQ(ErrorBoxText(MessageOf(IoError(32))), "I/O error 32.");
    EXPECT_EQ(ErrorBoxText(MessageOf(RegistryError("Invalid data type for 'Version'"))), "Invalid data type for 'Version'");
    EXPECT_EQ(ErrorBoxText(MessageOf(std::bad_alloc())), "Out of memory.");
    EXPECT_EQ(ErrorBoxText(MessageOf(std::runtime_error("boom"))), "boom.");
}

// The value a message shows: whole up to 2,000 characters, else cut there, never inside a
// character, and its whole length in characters after it, the noun in its Russian form.
TEST(ShownValue, CutsAfterTwoThousandCharactersAndSaysHowManyThereAre) {
    std::string letters;
    for (int i = 0; i < 2000; ++i) letters += "\xD0\x96";  // Ж
    const std::string cookie = "\xF0\x9F\x8D\xAA";         // one character outside the BMP, four bytes
    const struct {
        const char* name;
        std::string value;
        std::string shown;
    } cases[] = {
        {"empty", "", ""},
        {"exactly the limit", std::string(2000, 'a'), std::string(2000, 'a')},
        {"one more", std::string(2001, 'a'), std::string(2000, 'a') + "… (всего 2001 символ)"},
        {"two more", std::string(2002, 'a'), std::string(2000, 'a') + "… (всего 2002 символа)"},
        {"five more", std::string(2005, 'a'), std::string(2000, 'a') + "… (всего 2005 символов)"},
        {"eleven more", std::string(2011, 'a'), std::string(2000, 'a') + "… (всего 2011 символов)"},
        {"twelve more", std::string(2012, 'a'), std::string(2000, 'a') + "… (всего 2012 символов)"},
        {"twenty-one more", std::string(2021, 'a'), std::string(2000, 'a') + "… (всего 2021 символ)"},
        {"twenty-four more", std::string(2024, 'a'), std::string(2000, 'a') + "… (всего 2024 символа)"},
        {"ten megabytes", std::string(10u << 20, 'a'), std::string(2000, 'a') + "… (всего 10485760 символов)"},
        // 2,000 letters of two bytes each are 4,000 bytes and still shown whole.
        {"two-byte letters at the limit", letters, letters},
        {"a two-byte letter beyond", letters + "\xD0\x96", letters + "… (всего 2001 символ)"},
        // The cut falls before the 2,001st character, not inside the four bytes of the 2,000th.
        {"four-byte character at the cut", std::string(1999, 'a') + cookie + "bc",
         std::string(1999, 'a') + cookie + "… (всего 2002 символа)"},
        {"four-byte characters only",
         [&] {
             std::string s;
             for (int i = 0; i < 2003; ++i) s += cookie;
             return s;
         }(),
         [&] {
             std::string s;
             for (int i = 0; i < 2000; ++i) s += cookie;
             return s + "… (всего 2003 символа)";
         }()},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownValue(c.value), c.shown) << c.name;
}

}  // namespace
}  // namespace velmora
