// What only the Win32 registry can show: the characters that reach the system, and string data
// whose byte count is no whole number of UTF-16 units.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "win32_registry_backend.h"

namespace velmora::test {
namespace {

class Win32RegistryTest : public ::testing::Test {
protected:
    Win32RegistryBackend backend;
    const std::wstring key = win32::WideFromUtf8(backend.Key());
};

TEST_F(Win32RegistryTest, CyrillicCrossesAsTheSameCharacters) {
    auto accessor = backend.Get().CreateAccessor();
    ASSERT_TRUE(accessor->OpenKey(backend.Key(), true));
    accessor->WriteString("Version", "Опера 9.0 (Ёжик №1)");
    EXPECT_EQ(RawGetWide(HKEY_CURRENT_USER, key, L"Version"), std::wstring(L"Опера 9.0 (Ёжик №1)") + L'\0');

    ASSERT_TRUE(RawSetText(HKEY_CURRENT_USER, key, L"Платформа", L"Виндоус ХР"));
    EXPECT_TRUE(accessor->ValueExists("Платформа"));
    EXPECT_EQ(accessor->ReadString("Платформа"), "Виндоус ХР");
}

TEST_F(Win32RegistryTest, AnOddByteCountReadsTheWholeUnitsOnly) {
    struct Case {
        std::string bytes;
        Text expected;
    };
    const std::string abc(reinterpret_cast<const char*>(L"abc"), 6);
    const std::vector<Case> cases = {
        {abc + 'x', "abc"},
        {"x", ""},
        {abc + std::string(2, '\0') + 'x', "abc"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(RawSet(HKEY_CURRENT_USER, key, L"Odd" + std::to_wstring(i), REG_SZ, cases[i].bytes));
    auto accessor = backend.Get().CreateAccessor();
    ASSERT_TRUE(accessor->OpenKey(backend.Key(), false));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(accessor->ReadString("Odd" + std::to_string(i)), cases[i].expected) << "case " << i;
}

// Another program may make a value longer between the accessor's size query and its read: the
// read asks again instead of failing, and gives one of the texts the value held, whole.
TEST_F(Win32RegistryTest, AValueThatGrowsDuringTheReadIsReadWhole) {
    const std::wstring shortText = L"Mozilla/4.0";
    const std::wstring longText(64 * 1024, L'ж');
    ASSERT_TRUE(RawSetText(HKEY_CURRENT_USER, key, L"Growing", shortText));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (bool grow = true; !done; grow = !grow) RawSetText(HKEY_CURRENT_USER, key, L"Growing", grow ? longText : shortText);
    });
    auto accessor = backend.Get().CreateAccessor();
    ASSERT_TRUE(accessor->OpenKey(backend.Key(), false));
    const Text shortRead = win32::Utf8FromWide(shortText);
    const Text longRead = win32::Utf8FromWide(longText);
    int failures = 0, wrong = 0;
    for (int i = 0; i < 2000; ++i) {
        try {
            const Text read = accessor->ReadString("Growing");
            if (read != shortRead && read != longRead) ++wrong;
        } catch (const RegistryError&) {
            ++failures;
        }
    }
    done = true;
    writer.join();
    EXPECT_EQ(failures, 0) << "reads that failed while the value grew";
    EXPECT_EQ(wrong, 0) << "reads that gave a text the value never held";
}

}  // namespace
}  // namespace velmora::test
