// The Internet Explorer page on 64-bit Windows (Wine's 64-bit prefix, where velmora.exe runs
// under WoW64): Apply through the window writes the User Agent values into both registry views,
// and start-up shows the 64-bit view, the one the system's browser engine reads. Each view is
// read from outside the program, with the flag that names it. Only tests/win64/run.sh runs the
// Wow64* scenarios, in that prefix.
#include <iostream>
#include <string>

#include "scenario.h"

namespace velmora::e2e {
namespace {

const velmora::Text kSuccess = "Даные успешно ИЗМЕНЕНЫ...";
const std::wstring kUserAgentNames[] = {L"", L"Platform", L"Version"};

// What Wine's own reg.exe, another program, shows of the User Agent key in one view
// ("/reg:64" or "/reg:32"): its output as it wrote it.
std::string RegQueryUserAgent(const wchar_t* view) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) throw DriverError("CreatePipe failed");
    const UniqueHandle reader(readEnd);
    UniqueHandle writer(writeEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::wstring command = L"reg.exe query \"HKLM\\" + IeUserAgentKey().path + L"\" " + view;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &started))
        throw DriverError("reg.exe did not start");
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    writer.reset();  // so that the read ends when reg.exe does
    std::string output;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) output.append(buffer, read);
    WaitForSingleObject(started.hProcess, 30000);
    return output;
}

// True when one line of reg.exe's output is the value `name` of type REG_SZ holding `data`. An
// empty name is the unnamed value, which reg.exe shows by a name in parentheses in the language
// (and OEM code page) of the system: "(Default)", "(По умолчанию)".
bool ShowsValue(const std::string& output, const std::string& name, const std::string& data) {
    const std::string tail = "    REG_SZ    " + data;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (name.empty() ? line.rfind("    (", 0) == 0 && line.size() > tail.size() + 5 &&
                               line.compare(line.size() - tail.size() - 1, tail.size() + 1, ")" + tail) == 0
                         : line == "    " + name + tail)
            return true;
        start = end + 1;
    }
    return false;
}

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
    // And as another program shows them, for each view.
    for (const wchar_t* view : {L"/reg:64", L"/reg:32"}) {
        const std::string shown = RegQueryUserAgent(view);
        std::cout << "reg query ... " << Utf8From(view) << ":\n" << shown;
        EXPECT_TRUE(ShowsValue(shown, "", "Mozilla/4.0")) << Utf8From(view);
        EXPECT_TRUE(ShowsValue(shown, "Platform", "Windows NT 5.1")) << Utf8From(view);
        EXPECT_TRUE(ShowsValue(shown, "Version", "MSIE 6.0")) << Utf8From(view);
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

TEST_F(Wow64IeIdentity, ResetFromTheWindowMenuRemovesTheValuesFromBothViews) {
    const RegistryValuesRestorer other64{UserAgentIn64(), {L"Other"}};
    const RegistryValuesRestorer other32{UserAgentIn32(), {L"Other"}};
    for (const RegistryKey& key : {UserAgentIn64(), UserAgentIn32()}) {
        WriteRegistryString(key, L"", "Mozilla/4.0");
        WriteRegistryString(key, L"Platform", "Windows NT 5.1");
        WriteRegistryString(key, L"Version", "MSIE 6.0");
        WriteRegistryString(key, L"Other", "stays");
    }
    WriteRegistryString(IeInternationalKey(), L"AcceptLanguage", "ru");
    auto app = Velmora::Start();
    app.BringToFront();
    app.ChooseFromWindowMenu(2);  // Сбросить Internet Explorer
    app.WaitForDialog().Press(IDYES);
    const Dialog done = app.WaitForDialog();
    EXPECT_EQ(done.Text(), kSuccess);
    done.Press(IDOK);
    for (const RegistryKey& key : {UserAgentIn64(), UserAgentIn32()}) {
        for (const std::wstring& name : kUserAgentNames)
            EXPECT_EQ(ReadRegistryString(key, name), std::nullopt) << (key.view == KEY_WOW64_64KEY ? "64" : "32");
    }
    // And as another program shows them, for each view.
    for (const wchar_t* view : {L"/reg:64", L"/reg:32"}) {
        const std::string shown = RegQueryUserAgent(view);
        EXPECT_TRUE(ShowsValue(shown, "Other", "stays")) << Utf8From(view) << shown;
        EXPECT_FALSE(ShowsValue(shown, "", "Mozilla/4.0")) << Utf8From(view) << shown;
        EXPECT_FALSE(ShowsValue(shown, "Platform", "Windows NT 5.1")) << Utf8From(view) << shown;
        EXPECT_FALSE(ShowsValue(shown, "Version", "MSIE 6.0")) << Utf8From(view) << shown;
    }
    EXPECT_EQ(ReadRegistryString(IeInternationalKey(), L"AcceptLanguage"), std::nullopt);
    EXPECT_EQ(app.Control(ids::cb1).Text(), "Mozilla/1.0");
}

}  // namespace
}  // namespace velmora::e2e
