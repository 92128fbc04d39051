/*
 * Checks an accessor from outside: a test seeds values through the backend, drives the accessor,
 * then peeks at what was stored, so a mistake made alike in reading and writing cannot cancel
 * itself out. The fixture gives a test its own backend and key path, and the key does not exist
 * until the test seeds it or opens it with creation. Errors are compared by their full message,
 * value name included, so the wording is part of the contract. The suite is a pattern over the
 * backend type: tests are defined, then registered at the end, and run once a source file
 * instantiates them.
 */
#pragma once
// The behaviour every registry accessor shares, written once and run against each registry:
// the Win32 registry under Wine (tests/win32) and the in-memory double (tests/unit and
// tests/win32). Include this header in one source file per test program and instantiate it
// there with INSTANTIATE_TYPED_TEST_SUITE_P(Name, RegistryContract, Backend).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "registry_backend.h"
#include "registry_error_of.h"

namespace velmora::test {

// Googletest builds a new fixture object for each test, so no open key or stored value is carried
// over in the fixture. The base class depends on the template parameter, which is why the tests
// must reach its members through this->.
template <class Backend>
class RegistryContract : public ::testing::Test {
protected:
    Backend backend;
    // Initialised from backend, so it must stay declared after it: members are constructed in the
    // order of their declaration.
    const Text key = backend.Key();
    static constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;
    static constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;

    // Sets neither root nor view, so the key is opened under the accessor's starting root, the
    // current user's, in the program's own view. It creates the key when it is missing. The check
    // is EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
    // open the test goes on with an accessor that has no key open.
    std::unique_ptr<RegistryAccessor> OpenAccessor(const Text& path) {
        auto accessor = backend.Get().CreateAccessor();
        EXPECT_TRUE(accessor->OpenKey(path, true)) << path;
        return accessor;
    }
};

// Must come before the first TYPED_TEST_P of the suite; the backend types stay open until
// instantiation.
TYPED_TEST_SUITE_P(RegistryContract);

TYPED_TEST_P(RegistryContract, OpenCreatesAMissingKeyAndTheKeysAboveIt) {
    const Text deep = this->key + "\\Internet Settings\\5.0\\User Agent";
    // Proves the key is absent beforehand; a key left by an earlier run would let the test pass
    // without anything being created.
    ASSERT_FALSE(this->backend.KeyExists(this->kUser, this->key));
    auto accessor = this->backend.Get().CreateAccessor();
    EXPECT_TRUE(accessor->OpenKey(deep, true));
    EXPECT_TRUE(this->backend.KeyExists(this->kUser, this->key));
    EXPECT_TRUE(this->backend.KeyExists(this->kUser, deep));
    EXPECT_FALSE(accessor->ValueExists("")) << "a created key holds no value";
}

// An open first gives up the key held before, then tries the new path. Otherwise a caller that
// overlooked a failed open would go on reading and writing the previous key.
TYPED_TEST_P(RegistryContract, OpenWithoutCreationFailsOnAMissingKeyAndLeavesNoKeyOpen) {
    this->backend.SeedText(this->kUser, this->key, "Version", kRegSz, "MSIE 6.0", true);
    auto accessor = this->OpenAccessor(this->key);
    ASSERT_TRUE(accessor->ValueExists("Version"));

    // The accessor has a working key at this point, which is what makes the checks below
    // meaningful: they must fail for the key just lost, though its value is still stored.
    EXPECT_FALSE(accessor->OpenKey(this->key + "\\Missing", false));
    EXPECT_FALSE(this->backend.KeyExists(this->kUser, this->key + "\\Missing"));
    EXPECT_FALSE(accessor->ValueExists("Version")) << "the key open before is closed";
    EXPECT_EQ(accessor->ReadString("Version"), "");
    EXPECT_EQ(RegistryErrorOf([&] { accessor->WriteString("Version", "x"); }), "Failed to set data for 'Version'");

    // A failed open does not spoil the accessor; the same object can open another key afterwards.
    EXPECT_TRUE(accessor->OpenKey(this->key, false)) << "an existing key opens without creation";
    EXPECT_TRUE(accessor->ValueExists("Version"));
}

TYPED_TEST_P(RegistryContract, ReadOnlyOpenReadsButNeverCreatesNorWrites) {
    auto accessor = this->backend.Get().CreateAccessor();
    EXPECT_FALSE(accessor->OpenKeyReadOnly(this->key));
    EXPECT_FALSE(this->backend.KeyExists(this->kUser, this->key));

    // Seeding creates the key as well, so the read-only open that failed above now succeeds with
    // the same accessor.
    this->backend.SeedText(this->kUser, this->key, "Platform", kRegSz, "Windows NT 5.1", true);
    ASSERT_TRUE(accessor->OpenKeyReadOnly(this->key));
    EXPECT_EQ(accessor->ReadString("Platform"), "Windows NT 5.1");
    EXPECT_EQ(RegistryErrorOf([&] { accessor->WriteString("Platform", "Windows 95"); }),
              "Failed to set data for 'Platform'");
    // Looks at the store itself, since an error alone would not show that the old text survived
    // the refused write.
    EXPECT_EQ(this->backend.Peek(this->kUser, this->key, "Platform")->text, "Windows NT 5.1");
}

TYPED_TEST_P(RegistryContract, ValueExistsForEveryTypeAndIgnoresCase) {
    this->backend.SeedText(this->kUser, this->key, "", kRegSz, "Mozilla/4.0", true);
    // Zero bytes of data, not even a NUL. Existence must not be judged by the size of the data.
    this->backend.SeedText(this->kUser, this->key, "Empty", kRegSz, "", false);
    // The explicit length keeps all four bytes; built from the literal alone, the string would end
    // at the first NUL and hold one byte.
    this->backend.SeedBytes(this->kUser, this->key, "Number", kRegDword, std::string("\x01\0\0\0", 4));
    this->backend.SeedBytes(this->kUser, this->key, "Blob", kRegBinary, "\x7f\x80");

    auto fresh = this->backend.Get().CreateAccessor();
    EXPECT_FALSE(fresh->ValueExists("Number")) << "no key open";

    auto accessor = this->OpenAccessor(this->key);
    for (const Text name : {"", "Empty", "Number", "Blob", "NUMBER", "blob"})
        EXPECT_TRUE(accessor->ValueExists(name)) << "'" << name << "'";
    EXPECT_FALSE(accessor->ValueExists("Missing"));
    // Opening a second key needs no CloseKey in between: the new key replaces the old one.
    EXPECT_TRUE(accessor->OpenKey(this->key + "\\Other", true));
    EXPECT_FALSE(accessor->ValueExists("Number")) << "a value of another key";
}

TYPED_TEST_P(RegistryContract, ReadStringTakesTheTextUpToItsFirstNul) {
    struct Case {
        std::uint32_t type;
        Text stored;
        bool terminated;
        Text expected;
    };
    // The stored text and the terminated flag together give the bytes: "abc\0def" with its NUL is
    // eight bytes, and reading stops at the first NUL, giving "abc". Without a NUL the stored size
    // is the only end of the text. The last row shows that missing data is tested before the type:
    // an empty REG_BINARY reads as empty, while one with data raises an error.
    const std::vector<Case> cases = {
        {kRegSz, "Mozilla/4.0", true, "Mozilla/4.0"},
        {kRegSz, "MSIE 6.0", false, "MSIE 6.0"},  // stored without its NUL: nothing read past the end
        {kRegSz, "Windows NT 5.1", false, "Windows NT 5.1"},
        {kRegExpandSz, "%SystemRoot%\\Cookies", true, "%SystemRoot%\\Cookies"},  // never expanded
        {kRegSz, std::string("abc\0def", 7), true, "abc"},
        {kRegSz, "", true, ""},
        {kRegSz, "", false, ""},  // no data at all
        {kRegSz, "   ", true, "   "},
        {kRegSz, "Привет, Мир! Ёё №", true, "Привет, Мир! Ёё №"},
        // Outside Windows-1251: read exactly, never as '?' or a look-alike.
        {kRegSz, "Mozilla/4.0 火狐", true, "Mozilla/4.0 火狐"},
        {kRegSz, "Ｗｉｎｄｏｗｓ NT 5.1", true, "Ｗｉｎｄｏｗｓ NT 5.1"},
        {kRegSz, "🍪 café ö ＼．", true, "🍪 café ö ＼．"},
        {kRegSz, "x\xed\xa0\x80y", true, "x\xed\xa0\x80y"},  // an unpaired surrogate stays itself
        {kRegBinary, "", false, ""},  // no data: the empty text, whatever the type
    };
    // The index names the value, so "case 4" in a failure message is the row stored as Value4.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Text name = "Value" + std::to_string(i);
        const Case& c = cases[i];
        this->backend.SeedText(this->kUser, this->key, name, c.type, c.stored, c.terminated);
    }
    auto accessor = this->OpenAccessor(this->key);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(accessor->ReadString("Value" + std::to_string(i)), cases[i].expected) << "case " << i;
}

// Reading does not tell a missing value, a closed key and an empty text apart, and raises for none
// of them; a caller that needs to know whether the value is there has to ask ValueExists.
TYPED_TEST_P(RegistryContract, ReadStringOfAMissingValueOrWithNoKeyOpenIsEmpty) {
    this->backend.SeedText(this->kUser, this->key, "Version", kRegSz, "MSIE 6.0", true);
    auto fresh = this->backend.Get().CreateAccessor();
    EXPECT_EQ(fresh->ReadString("Version"), "");
    auto accessor = this->OpenAccessor(this->key);
    EXPECT_EQ(accessor->ReadString("Missing"), "");
    accessor->CloseKey();
    EXPECT_EQ(accessor->ReadString("Version"), "");
}

TYPED_TEST_P(RegistryContract, ReadStringOfAnotherTypeRaisesInvalidDataTypeWithTheName) {
    this->backend.SeedBytes(this->kUser, this->key, "Version", kRegDword, std::string("\x06\0\0\0", 4));
    // The bytes would pass for text, but the stored type decides, not the content.
    this->backend.SeedBytes(this->kUser, this->key, "Platform", kRegBinary, "Windows");
    this->backend.SeedBytes(this->kUser, this->key, "", kRegDword, std::string("\0\0\0\0", 4));
    auto accessor = this->OpenAccessor(this->key);
    EXPECT_EQ(RegistryErrorOf([&] { accessor->ReadString("Version"); }), "Invalid data type for 'Version'");
    EXPECT_EQ(RegistryErrorOf([&] { accessor->ReadString("Platform"); }), "Invalid data type for 'Platform'");
    EXPECT_EQ(RegistryErrorOf([&] { accessor->ReadString(""); }), "Invalid data type for ''");
}

TYPED_TEST_P(RegistryContract, WriteStringStoresRegSzWithItsTerminatingNul) {
    // Gives the write below something of another type to replace. If the old type stayed, the
    // value would hold text that ReadString refuses to read.
    this->backend.SeedBytes(this->kUser, this->key, "Version", kRegDword, std::string("\x06\0\0\0", 4));
    const std::vector<std::pair<Text, Text>> writes = {
        {"", "Mozilla/4.0"},  // the unnamed value
        {"Version", "MSIE 6.0"},  // replaces the REG_DWORD
        {"Blanks", "   "},
        {"Empty", ""},
        {"Cyrillic", "Опера, версия 9 (русская)"},
    };
    auto accessor = this->OpenAccessor(this->key);
    for (const auto& [name, value] : writes) {
        accessor->WriteString(name, value);
        // Peek is what can tell an empty text from no data: writing "" stores one NUL, seen as
        // empty text with terminated true, whereas zero bytes would give terminated false.
        // ReadString returns "" for both.
        const auto seen = this->backend.Peek(this->kUser, this->key, name);
        ASSERT_TRUE(seen) << "'" << name << "'";
        EXPECT_EQ(seen->type, kRegSz) << "'" << name << "'";
        EXPECT_TRUE(seen->terminated) << "'" << name << "'";
        EXPECT_EQ(seen->text, value) << "'" << name << "'";
        // The first accessor still has the key open here, so a write must be visible to others
        // without waiting for CloseKey.
        EXPECT_EQ(this->OpenAccessor(this->key)->ReadString(name), value) << "read by another accessor";
    }
}

TYPED_TEST_P(RegistryContract, WriteStringWithNoKeyOpenRaisesWithTheName) {
    auto accessor = this->backend.Get().CreateAccessor();
    EXPECT_EQ(RegistryErrorOf([&] { accessor->WriteString("Platform", "Windows 95"); }),
              "Failed to set data for 'Platform'");
    EXPECT_EQ(RegistryErrorOf([&] { accessor->WriteString("", "Mozilla/1.0"); }), "Failed to set data for ''");
    // Covers the second way to have no key: one that was open and then closed, as against an
    // accessor that never opened any.
    accessor = this->OpenAccessor(this->key);
    accessor->CloseKey();
    accessor->CloseKey();  // closing twice is harmless
    EXPECT_EQ(RegistryErrorOf([&] { accessor->WriteString("AcceptLanguage", "ru"); }),
              "Failed to set data for 'AcceptLanguage'");
    // The key exists, because OpenAccessor created it, so an empty result means that the value was
    // not written.
    EXPECT_FALSE(this->backend.Peek(this->kUser, this->key, "AcceptLanguage"));
}

TYPED_TEST_P(RegistryContract, RootSelectsTheHiveOfLaterOpens) {
    auto accessor = this->backend.Get().CreateAccessor();
    ASSERT_TRUE(accessor->OpenKey(this->key, true));
    accessor->WriteString("Where", "user");  // a new accessor starts at the current user's hive
    // Changes where the next OpenKey looks and leaves the open key alone, so a caller must set the
    // root before opening.
    accessor->SetRoot(this->kMachine);
    accessor->WriteString("Still", "user");  // the open key stays where it was opened
    // The same path again, now under the other root. The two "Where" values would overwrite each
    // other if the root were ignored.
    ASSERT_TRUE(accessor->OpenKey(this->key, true));
    accessor->WriteString("Where", "machine");

    EXPECT_EQ(this->backend.Peek(this->kUser, this->key, "Where")->text, "user");
    EXPECT_EQ(this->backend.Peek(this->kUser, this->key, "Still")->text, "user");
    EXPECT_EQ(this->backend.Peek(this->kMachine, this->key, "Where")->text, "machine");
    EXPECT_FALSE(this->backend.Peek(this->kMachine, this->key, "Still"));
}

TYPED_TEST_P(RegistryContract, KeyPathsIgnoreCase) {
    this->backend.SeedText(this->kUser, this->key + "\\International", "AcceptLanguage", kRegSz, "ru", true);
    auto accessor = this->backend.Get().CreateAccessor();
    // Opened without creation on purpose: with it, a registry that respected case would quietly
    // make a second key and the open would still succeed.
    ASSERT_TRUE(accessor->OpenKey(this->key + "\\INTERNATIONAL", false));
    EXPECT_EQ(accessor->ReadString("acceptlanguage"), "ru");
}

TYPED_TEST_P(RegistryContract, AMebibyteValueRoundTripsWhole) {
    // Every Russian letter in turn, so a shifted or truncated read cannot pass.
    const Text alphabet = "abcdefghijklmnopqrstuvwxyzАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";
    // One round of the alphabet is 156 bytes: 26 Latin letters of one byte and 65 Cyrillic ones of
    // two. The loop stops after 6722 rounds, 56 bytes past the mebibyte, and the resize cuts those
    // off. What remains of the last round is 100 bytes, the Latin letters and 37 whole Cyrillic
    // ones, so no letter is split; a change to the alphabet has to keep that true.
    Text big;
    big.reserve(1 << 20);
    while (big.size() < (1u << 20)) big += alphabet;
    big.resize(1 << 20);

    // Stored without a NUL, so the read must take its length from the size of the data.
    this->backend.SeedText(this->kUser, this->key, "Seeded", kRegSz, big, false);
    auto accessor = this->OpenAccessor(this->key);
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both texts on a failure.
    EXPECT_TRUE(accessor->ReadString("Seeded") == big) << "a stored mebibyte reads whole";
    accessor->WriteString("Written", big);
    const auto seen = this->backend.Peek(this->kUser, this->key, "Written");
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->text == big) << "a written mebibyte is stored whole";
    EXPECT_TRUE(seen->terminated);
}

// 64-bit Windows keeps HKLM\SOFTWARE twice, and a 32-bit program's own view is the 32-bit copy.
// Per-user keys are one and the same in both views, and so is every key of a system with one.
TYPED_TEST_P(RegistryContract, MachineSoftwareKeysAreKeptPerViewWhereTheSystemHasTwo) {
    Registry& registry = this->backend.Get();
    const bool twoViews = registry.HasTwoViews();
    // The registry's own answer is held against what the backend knows of the system, because the
    // expectations below are built on it.
    EXPECT_EQ(twoViews, this->backend.SystemHasTwoViews());
    // Root and view are set before the open, which is when they take effect. The result is null
    // when the key could not be opened, so callers can test it like a flag.
    const auto open = [&](RegistryRoot root, RegistryView view, const Text& path, bool canCreate) {
        auto accessor = registry.CreateAccessor();
        accessor->SetRoot(root);
        accessor->SetView(view);
        return accessor->OpenKey(path, canCreate) ? std::move(accessor) : nullptr;
    };
    for (const RegistryRoot root : {this->kMachine, this->kUser}) {
        // Two copies are expected in just one combination, the machine root on a system with two
        // views; otherwise both views must lead to the same key.
        const bool separate = twoViews && root == this->kMachine;
        const Text where = RootName(root) + (separate ? ", two views" : ", one view");
        auto in64 = open(root, RegistryView::Bits64, this->key, true);
        auto in32 = open(root, RegistryView::Bits32, this->key, true);
        ASSERT_TRUE(in64 && in32) << where;
        // The order of the two writes matters. With separate copies each accessor reads back its
        // own text; with a shared key the second write replaces the first, so the 64-bit accessor
        // reads "32" as well.
        in64->WriteString("Where", "64");
        in32->WriteString("Where", "32");
        EXPECT_EQ(in64->ReadString("Where"), separate ? "64" : "32") << where;
        // The program's own view must match the 32-bit one in either case. Opening without
        // creation makes sure that it finds the existing key.
        EXPECT_EQ(open(root, RegistryView::Program, this->key, false)->ReadString("Where"), "32") << where;
        const auto seen64 = this->backend.Peek(root, this->key, "Where", RegistryView::Bits64);
        const auto seen32 = this->backend.Peek(root, this->key, "Where", RegistryView::Bits32);
        ASSERT_TRUE(seen64 && seen32) << where;
        EXPECT_EQ(seen64->text, separate ? "64" : "32") << where;
        EXPECT_EQ(seen32->text, "32") << where;

        // A key made in one view only is missing from the other.
        ASSERT_TRUE(open(root, RegistryView::Bits64, this->key + "\\Only64", true)) << where;
        EXPECT_EQ(this->backend.KeyExists(root, this->key + "\\Only64", RegistryView::Bits32), !separate) << where;
        // Asks the accessor what the line above asked the backend. Creation is off, since it would
        // make the missing key and hide the difference.
        EXPECT_EQ(open(root, RegistryView::Bits32, this->key + "\\Only64", false) != nullptr, !separate) << where;
    }
}

TYPED_TEST_P(RegistryContract, TextsOutsideWindows1251AreWrittenExactly) {
    auto accessor = this->OpenAccessor(this->key);
    // The last text is the three-byte form of a lone low surrogate, U+DC00, which strict UTF-8
    // does not allow. It must come back byte for byte and not as a replacement character.
    const Text texts[] = {"Mozilla/4.0 火狐", "Ｗｉｎｄｏｗｓ NT 5.1", "🍪", "\xed\xb0\x80"};
    // The value names carry a character outside the code page too, so names and data are both put
    // to the test.
    for (std::size_t i = 0; i < std::size(texts); ++i) accessor->WriteString("火" + std::to_string(i), texts[i]);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const auto seen = this->backend.Peek(this->kUser, this->key, "火" + std::to_string(i));
        ASSERT_TRUE(seen) << i;
        EXPECT_EQ(seen->text, texts[i]);
        EXPECT_EQ(accessor->ReadString("火" + std::to_string(i)), texts[i]);
    }
}

TYPED_TEST_P(RegistryContract, DeleteValueRemovesOneValueOfAnyTypeAndNothingElse) {
    this->backend.SeedText(this->kUser, this->key, "", kRegSz, "Mozilla/4.0", true);
    this->backend.SeedBytes(this->kUser, this->key, "Version", kRegDword, std::string("\x06\0\0\0", 4));
    this->backend.SeedText(this->kUser, this->key, "Kept", kRegSz, "stays", true);
    // Has the same value name one key further down, to show that a deletion does not reach into
    // subkeys.
    this->backend.SeedText(this->kUser, this->key + "\\Sub", "Version", kRegSz, "below", true);
    auto accessor = this->OpenAccessor(this->key);
    accessor->DeleteValue("");
    accessor->DeleteValue("VERSION");  // names ignore case
    accessor->DeleteValue("Missing");  // nothing to remove is no error
    EXPECT_FALSE(this->backend.Peek(this->kUser, this->key, ""));
    EXPECT_FALSE(this->backend.Peek(this->kUser, this->key, "Version"));
    EXPECT_EQ(this->backend.Peek(this->kUser, this->key, "Kept")->text, "stays");
    EXPECT_EQ(this->backend.Peek(this->kUser, this->key + "\\Sub", "Version")->text, "below");
    EXPECT_TRUE(this->backend.KeyExists(this->kUser, this->key)) << "the key itself stays";
    // The accessor that deleted the value must see it gone as well, with no need to reopen the
    // key.
    EXPECT_FALSE(accessor->ValueExists(""));
}

TYPED_TEST_P(RegistryContract, DeleteValueThroughAReadOnlyKeyOrNoKeyRaisesAndRemovesNothing) {
    this->backend.SeedText(this->kUser, this->key, "Platform", kRegSz, "Windows NT 5.1", true);
    auto accessor = this->backend.Get().CreateAccessor();
    EXPECT_EQ(RegistryErrorOf([&] { accessor->DeleteValue("Platform"); }), "Failed to delete data for 'Platform'");
    ASSERT_TRUE(accessor->OpenKeyReadOnly(this->key));
    EXPECT_EQ(RegistryErrorOf([&] { accessor->DeleteValue("Platform"); }), "Failed to delete data for 'Platform'");
    // No unnamed value was stored, yet this raises: the lack of write access counts before the
    // question whether there is anything to remove. Through a writable key the deletion of a
    // missing value passes silently.
    EXPECT_EQ(RegistryErrorOf([&] { accessor->DeleteValue(""); }), "Failed to delete data for ''");
    EXPECT_EQ(this->backend.Peek(this->kUser, this->key, "Platform")->text, "Windows NT 5.1");
}

// Every test defined above has to be named here as well. Googletest checks this list against the
// definitions and reports a mismatch, so adding, renaming or removing a test means changing both
// places.
REGISTER_TYPED_TEST_SUITE_P(RegistryContract, DeleteValueRemovesOneValueOfAnyTypeAndNothingElse,
                            DeleteValueThroughAReadOnlyKeyOrNoKeyRaisesAndRemovesNothing, OpenCreatesAMissingKeyAndTheKeysAboveIt,
                            OpenWithoutCreationFailsOnAMissingKeyAndLeavesNoKeyOpen,
                            ReadOnlyOpenReadsButNeverCreatesNorWrites, ValueExistsForEveryTypeAndIgnoresCase,
                            ReadStringTakesTheTextUpToItsFirstNul, ReadStringOfAMissingValueOrWithNoKeyOpenIsEmpty,
                            ReadStringOfAnotherTypeRaisesInvalidDataTypeWithTheName,
                            WriteStringStoresRegSzWithItsTerminatingNul, WriteStringWithNoKeyOpenRaisesWithTheName,
                            RootSelectsTheHiveOfLaterOpens, KeyPathsIgnoreCase, AMebibyteValueRoundTripsWhole,
                            TextsOutsideWindows1251AreWrittenExactly,
                            MachineSoftwareKeysAreKeptPerViewWhereTheSystemHasTwo);

}  // namespace velmora::test
