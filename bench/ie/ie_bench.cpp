// The Internet Explorer Apply as users run it, in velmora.exe's own window (bench/window.h),
// against the four registry writes it comes to, done directly by this program: the three values
// of the machine-wide User Agent key and AcceptLanguage of the user's International key, each
// key opened, written and closed. The Apply's time runs until the program has made its success
// message, less the About box's time until it has made its first message in the same round, so
// that what a dialog costs is not counted; the texts of the two messages differ, which leaves a
// little of it in. For reference: there is no floor below which the Apply could not go.
//
// Prints "name<TAB>ratio<TAB>-", details to stderr.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../measure.h"
#include "../window.h"
#include "registry.h"

namespace {

using velmora::bench::Fail;
using velmora::bench::Median;
using velmora::bench::Seconds;
using velmora::e2e::Velmora;

constexpr int kRounds = 41;

void WriteValue(HKEY root, const wchar_t* path, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        Fail("opening a registry key");
    const LONG status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) Fail("writing a registry value");
}

// What the Apply writes for the page as the benchmark leaves it.
double TimeDirectWrites() {
    const wchar_t* const userAgent = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\5.0\\User Agent";
    const double start = Seconds();
    WriteValue(HKEY_LOCAL_MACHINE, userAgent, L"", L"Mozilla/1.0");
    WriteValue(HKEY_LOCAL_MACHINE, userAgent, L"Platform", L"Windows 95");
    WriteValue(HKEY_LOCAL_MACHINE, userAgent, L"Version", L"MSIE 3.0");
    WriteValue(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\International", L"AcceptLanguage", L"af");
    return Seconds() - start;
}

}  // namespace

int wmain() {
    try {
        const velmora::e2e::RegistryValuesRestorer userAgent(velmora::e2e::IeUserAgentKey(),
                                                             {L"", L"Platform", L"Version"});
        const velmora::e2e::RegistryValuesRestorer language(velmora::e2e::IeInternationalKey(), {L"AcceptLanguage"});
        const Velmora app = Velmora::Start();
        app.BringToFront();
        app.Control(velmora::ids::cb2).Focus();
        app.PressKey(VK_HOME);  // the first language
        std::vector<double> apply, about, direct, ratio;
        for (int round = 0; round < kRounds; ++round) {
            for (int k = 0; k < 3; ++k) {
                switch ((round + k) % 3) {
                    case 0:
                        apply.push_back(velmora::bench::TimePressUntilDialog(app, velmora::ids::Button1,
                                                                              "Даные успешно ИЗМЕНЕНЫ..."));
                        break;
                    case 1: about.push_back(velmora::bench::TimeAbout(app)); break;
                    default: direct.push_back(TimeDirectWrites()); break;
                }
            }
            ratio.push_back((apply.back() - about.back()) / direct.back());
        }
        if (velmora::e2e::ReadRegistryString(velmora::e2e::IeInternationalKey(), L"AcceptLanguage") != "af")
            Fail("the Apply's language");
        std::fprintf(stderr,
                     "ie: medians of %d rounds: Apply %.2f ms, About %.2f ms, the four writes done directly %.2f ms\n",
                     kRounds, Median(apply) * 1e3, Median(about) * 1e3, Median(direct) * 1e3);
        velmora::bench::Row("ie-apply-vs-registry-writes", Median(ratio), -1);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ie_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
