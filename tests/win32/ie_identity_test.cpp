// LoadIeIdentity and ApplyIeIdentity on Wine's real registry, at the program's own fixed keys in
// the private test prefix. Each test starts with both keys missing and puts back what was there.
// Suites named FixedKeys* share the program's fixed keys and never run in parallel (ctest lock).
#include <gtest/gtest.h>

#include "../support/registry_error_of.h"
#include "../support/fake_ie_page.h"
#include "../support/ui_doubles.h"
#include "catalogue/catalogue.h"
#include "ie/ie_identity.h"
#include "platform/errors.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/wide.h"
#include "raw_registry.h"

namespace velmora::test {
namespace {

// Runs the load and apply functions of the IE page against the real registry, with fake text boxes
// as the page and a recorder in place of message boxes. Test data is planted and read back through
// the raw registry helpers instead of Win32Registry, so a mistake in that class cannot hide by
// being made the same way in both directions. The unnamed value of the User Agent key goes with
// cb1, Platform with cb3 and Version with cb4, while the language chosen in cb2 ends up under the
// International key.
const std::wstring kUserAgent = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\5.0\\User Agent";
const std::wstring kInternational = L"Software\\Microsoft\\Internet Explorer\\International";

// Adds the NUL as a character, so it counts in the length and a value stored without it compares
// unequal.
std::wstring Terminated(const std::wstring& text) { return text + L'\0'; }

class FixedKeysIeIdentity : public ::testing::Test, protected FakeIePage {
protected:
    void SetUp() override {
        RawDeleteTree(HKEY_LOCAL_MACHINE, kUserAgent);
        RawDeleteTree(HKEY_CURRENT_USER, kInternational);
    }
    // The ASSERT leaves only this helper: the test is marked failed, but its body goes on. An
    // empty name means the key's unnamed value.
    void Store(const std::wstring& name, const std::wstring& text, DWORD type = REG_SZ) {
        ASSERT_TRUE(RawSetText(HKEY_LOCAL_MACHINE, kUserAgent, name, text, type));
    }
    // A wrong type is reported without stopping, so the caller's comparison of the text is
    // reported too. A missing value skips the type check.
    std::optional<std::wstring> UserAgentValue(const std::wstring& name) {
        const auto raw = RawGet(HKEY_LOCAL_MACHINE, kUserAgent, name);
        if (raw) {
            EXPECT_EQ(raw->type, static_cast<DWORD>(REG_SZ));
        }
        return RawGetWide(HKEY_LOCAL_MACHINE, kUserAgent, name);
    }
    std::optional<std::wstring> AcceptLanguage() {
        const auto raw = RawGet(HKEY_CURRENT_USER, kInternational, L"AcceptLanguage");
        if (raw) {
            EXPECT_EQ(raw->type, static_cast<DWORD>(REG_SZ));
        }
        return RawGetWide(HKEY_CURRENT_USER, kInternational, L"AcceptLanguage");
    }

    // As members, both are constructed before SetUp deletes the keys and destroyed after the test
    // body, even when an ASSERT ends it early.
    SavedRegistryKey savedUserAgent{HKEY_LOCAL_MACHINE, kUserAgent};
    SavedRegistryKey savedInternational{HKEY_CURRENT_USER, kInternational};
    win32::Win32Registry registry;
    RecordingDialogs dialogs;
};

TEST_F(FixedKeysIeIdentity, LoadShowsTheStoredTexts) {
    Store(L"", L"Mozilla/4.0");
    Store(L"Platform", L"Windows NT 5.1");
    Store(L"Version", L"%IE_VERSION%", REG_EXPAND_SZ);
    LoadIeIdentity(page, registry);
    EXPECT_EQ(cb1.GetText(), "Mozilla/4.0");
    EXPECT_EQ(cb3.GetText(), "Windows NT 5.1");
    EXPECT_EQ(cb4.GetText(), "%IE_VERSION%") << "REG_EXPAND_SZ is taken unexpanded";
}

TEST_F(FixedKeysIeIdentity, LoadCreatesTheMissingKeyAndShowsTheDefaults) {
    LoadIeIdentity(page, registry);
    EXPECT_TRUE(RawKeyExists(HKEY_LOCAL_MACHINE, kUserAgent));
    EXPECT_FALSE(RawGet(HKEY_LOCAL_MACHINE, kUserAgent, L"")) << "the created key holds no value";
    EXPECT_EQ(cb1.GetText(), "Mozilla/1.0");
    EXPECT_EQ(cb3.GetText(), "Windows 95");
    EXPECT_EQ(cb4.GetText(), "MSIE 3.0");
}

// Platform is read before Version, so a bad Version leaves cb1 and cb3 already filled and only cb4
// untouched.
TEST_F(FixedKeysIeIdentity, LoadStopsAtAValueOfAnotherTypeKeepingTheBoxesLoadedBeforeIt) {
    Store(L"", L"Mozilla/4.0");
    Store(L"Platform", L"Windows NT 5.1");
    // The explicit length keeps the zero bytes; without it the string would end after the first
    // byte and not fill a DWORD.
    ASSERT_TRUE(RawSet(HKEY_LOCAL_MACHINE, kUserAgent, L"Version", REG_DWORD, std::string("\x06\0\0\0", 4)));
    EXPECT_EQ(RegistryErrorOf([&] { LoadIeIdentity(page, registry); }), "Invalid data type for 'Version'");
    EXPECT_EQ(cb1.GetText(), "Mozilla/4.0");
    EXPECT_EQ(cb3.GetText(), "Windows NT 5.1");
    EXPECT_EQ(cb4.GetText(), "initial cb4");

    // Version is still a DWORD here, so an error naming Platform proves that loading stops at the
    // first bad value. cb3 is reset because it still holds the text of the first load.
    cb3.SetText("initial cb3");
    ASSERT_TRUE(RawSet(HKEY_LOCAL_MACHINE, kUserAgent, L"Platform", REG_BINARY, "Windows"));
    EXPECT_EQ(RegistryErrorOf([&] { LoadIeIdentity(page, registry); }), "Invalid data type for 'Platform'");
    EXPECT_EQ(cb3.GetText(), "initial cb3");
    EXPECT_EQ(cb4.GetText(), "initial cb4");
}

TEST_F(FixedKeysIeIdentity, LoadTakesAMebibyteWholeAndAValueWithoutItsNulExactly) {
    std::wstring big;
    // The phrase is 32 characters long, so 32768 copies reach 1048576 exactly; the resize keeps
    // that length if the phrase is changed. At two bytes per character, the value takes 2 MiB.
    const std::wstring alphabet = L"Mozilla/4.0 (совместимый; Ёжик) ";
    while (big.size() < (1u << 20)) big += alphabet;
    big.resize(1 << 20);
    Store(L"", big);
    const std::wstring version = L"MSIE 6.0";
    // Stores 8 characters as 16 bytes with no NUL, so a load that always dropped the last
    // character would show "MSIE 6."
    ASSERT_TRUE(RawSet(HKEY_LOCAL_MACHINE, kUserAgent, L"Version", REG_SZ,
                       std::string(reinterpret_cast<const char*>(version.data()), version.size() * sizeof(wchar_t))));
    LoadIeIdentity(page, registry);
    EXPECT_EQ(Utf16FromText(cb1.GetText()).size(), big.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both huge strings.
    EXPECT_TRUE(cb1.GetText() == win32::Utf8FromWide(big));
    EXPECT_EQ(cb4.GetText(), "MSIE 6.0");
}

TEST_F(FixedKeysIeIdentity, ApplyWritesTheFourValuesAsRegSzWithTheirNul) {
    struct Case {
        Text os;
        int language;
        std::wstring platform, code;
    };
    // "Windows XP" is translated to "Windows NT 5.1", while blanks and a text already in that form
    // are written unchanged. Language 0 shows that the first table entry counts as a choice.
    const std::vector<Case> cases = {
        {"Windows XP", 0, L"Windows NT 5.1", L"af"},
        {"   ", 200, L"   ", L"vi-vn"},
        {"Windows NT 5.1", 146, L"Windows NT 5.1", L"ru-ru"},
    };
    for (const Case& c : cases) {
        // The recorder is shared by all the cases, so earlier messages would break the comparison
        // with a single one. The registry is not reset, so later cases overwrite existing values.
        dialogs.messages.clear();
        cb1.SetText("Mozilla/4.0");
        cb2.Choose(Text(AcceptLanguageTable[static_cast<std::size_t>(c.language)].name), c.language);
        cb3.SetText(c.os);
        cb4.SetText("MSIE 6.0");
        ApplyIeIdentity(page, registry, dialogs);
        EXPECT_EQ(dialogs.messages, std::vector<Text>{"Даные успешно ИЗМЕНЕНЫ..."});
        EXPECT_EQ(UserAgentValue(L""), Terminated(L"Mozilla/4.0"));
        EXPECT_EQ(UserAgentValue(L"Platform"), Terminated(c.platform)) << c.os;
        EXPECT_EQ(UserAgentValue(L"Version"), Terminated(L"MSIE 6.0"));
        EXPECT_EQ(AcceptLanguage(), Terminated(c.code)) << c.language;
    }
}

TEST_F(FixedKeysIeIdentity, CyrillicTextsRoundTripAsTheSameCharacters) {
    cb1.SetText("Мозилла/4.0");
    cb2.Choose("Russian", 145);
    cb3.SetText("Виндоус ХР");
    cb4.SetText("Опера 9 «Ёж»");
    ApplyIeIdentity(page, registry, dialogs);
    EXPECT_EQ(UserAgentValue(L""), Terminated(L"Мозилла/4.0"));
    EXPECT_EQ(UserAgentValue(L"Platform"), Terminated(L"Виндоус ХР"));
    EXPECT_EQ(UserAgentValue(L"Version"), Terminated(L"Опера 9 «Ёж»"));

    // Fresh boxes, so the texts checked below can only have come from the registry.
    FakeTextBox box1, box3, box4;
    IePage reloaded{box1, cb2, box3, box4};
    LoadIeIdentity(reloaded, registry);
    EXPECT_EQ(box1.GetText(), "Мозилла/4.0");
    EXPECT_EQ(box3.GetText(), "Виндоус ХР");
    EXPECT_EQ(box4.GetText(), "Опера 9 «Ёж»");
}

// No language is chosen in cb2. The refusal has to come before either key is created, not just
// before the values are written.
TEST_F(FixedKeysIeIdentity, ApplyWithoutALanguageWritesNothing) {
    cb1.SetText("Mozilla/4.0");
    cb3.SetText("Windows XP");
    cb4.SetText("MSIE 6.0");
    ApplyIeIdentity(page, registry, dialogs);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{"Вы забыли указать Язык Системы"});
    EXPECT_FALSE(RawKeyExists(HKEY_LOCAL_MACHINE, kUserAgent));
    EXPECT_FALSE(RawKeyExists(HKEY_CURRENT_USER, kInternational));
}

}  // namespace
}  // namespace velmora::test
