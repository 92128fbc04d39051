// What only the Win32 registry can show: the characters that reach the system, and string data
// whose byte count is no whole number of UTF-16 units.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmora::test
