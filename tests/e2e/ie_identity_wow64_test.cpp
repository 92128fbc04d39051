// The Internet Explorer page on 64-bit Windows (Wine's 64-bit prefix, where velmora.exe runs
// under WoW64): Apply through the window writes the User Agent values into both registry views,
// and start-up shows the 64-bit view, the one the system's browser engine reads. Each view is
// read from outside the program, with the flag that names it. Only tests/win64/run.sh runs the
// Wow64* scenarios, in that prefix.
#include "scenario.h"

namespace velmora::e2e {
namespace {

const velmora::Text kSuccess = "Даные успешно ИЗМЕНЕНЫ...";
const std::wstring kUserAgentNames[] = {L"", L"Platform", L"Version"};

RegistryKey UserAgentIn64() { return InView(IeUserAgentKey(), KEY_WOW64_64KEY); }
RegistryKey UserAgentIn32() { return InView(IeUserAgentKey(), KEY_WOW64_32KEY); }

class Wow64IeIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t folder[MAX_PATH];
        ASSERT_NE(GetSystemWow64DirectoryW(folder, MAX_PATH), 0u) << "not a 64-bit prefix";
        for (const RegistryKey& key : {UserAgentIn64(), UserAgentIn32()})
            for (const std::wstring& name : kUserAgentNames) DeleteRegistryValue(key, name);
        DeleteRegistryValue(IeInternationalKey(), L"AcceptLanguage");
    }

    RegistryValuesRestorer in64_{UserAgentIn64(), {L"", L"Platform", L"Version"}};
    RegistryValuesRestorer in32_{UserAgentIn32(), {L"", L"Platform", L"Version"}};
    RegistryValuesRestorer language_{IeInternationalKey(), {L"AcceptLanguage"}};
};

TEST_F(Wow64IeIdentity, ApplyWritesTheThreeValuesIntoBothViewsAndTheLanguageOnce) {
    auto app = Velmora::Start();
    app.BringToFront();
    EmptyBox(app.Control(ids::cb1));
    app.Control(ids::cb1).TypeKeys("Mozilla/4.0");
    EmptyBox(app.Control(ids::cb3));
    app.Control(ids::cb3).TypeKeys("Windows XP");
    EmptyBox(app.Control(ids::cb4));
    app.Control(ids::cb4).TypeKeys("MSIE 6.0");
    app.Control(ids::cb2).TypeKeys("russian", 30ms);
    app.Control(ids::Button1).Click();
    const Dialog done = app.WaitForDialog();
    EXPECT_EQ(done.Text(), kSuccess);
    done.Press(IDOK);
    EXPECT_TRUE(app.NoDialogWithin(300ms));

    for (const RegistryKey& key : {UserAgentIn64(), UserAgentIn32()}) {
        const char* view = key.view == KEY_WOW64_64KEY ? "64-bit view" : "32-bit view";
        EXPECT_EQ(ReadRegistryString(key, L""), "Mozilla/4.0") << view;
        EXPECT_EQ(ReadRegistryString(key, L"Platform"), "Windows NT 5.1") << view;
        EXPECT_EQ(ReadRegistryString(key, L"Version"), "MSIE 6.0") << view;
    }
    for (const REGSAM view : {REGSAM{0}, REGSAM{KEY_WOW64_64KEY}, REGSAM{KEY_WOW64_32KEY}})
        EXPECT_EQ(ReadRegistryString(InView(IeInternationalKey(), view), L"AcceptLanguage"), "ru")
            << "the per-user key is one key in both views";
}

TEST_F(Wow64IeIdentity, StartUpShowsThe64BitView) {
    WriteRegistryString(UserAgentIn64(), L"", "Mozilla/5.0");
    WriteRegistryString(UserAgentIn64(), L"Platform", "Windows NT 10.0");
    WriteRegistryString(UserAgentIn32(), L"", "Mozilla/4.0");
    WriteRegistryString(UserAgentIn32(), L"Platform", "Windows NT 5.1");
    WriteRegistryString(UserAgentIn32(), L"Version", "MSIE 6.0");
    auto app = Velmora::Start();
    EXPECT_EQ(app.Control(ids::cb1).Text(), "Mozilla/5.0");
    EXPECT_EQ(app.Control(ids::cb3).Text(), "Windows NT 10.0");
    EXPECT_EQ(app.Control(ids::cb4).Text(), "MSIE 3.0")
        << "missing from the 64-bit view, whatever the 32-bit one holds";
}

}  // namespace
}  // namespace velmora::e2e
