// The Internet Explorer Apply's own work, in this process: ApplyIeIdentity over the real registry
// (Win32Registry), with the page's four boxes and the dialogs in memory, against the four registry
// writes it comes to, done directly: the three values of the machine-wide User Agent key and
// AcceptLanguage of the user's International key, each key opened, written and closed. Each way
// runs kBatch times in a row, so that a batch's time is far above the clock's resolution; the ways
// take turns, which of them goes first changing from round to round, and the row is the median of
// the rounds' own ratios. For reference: there is no floor below which the Apply could not go.
// The window's part of an Apply (the press, the message dialog) is the start-up and e2e tests'.
//
// Prints "name<TAB>ratio<TAB>-", details to stderr.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../measure.h"
#include "../window.h"
#include "catalogue/catalogue.h"
#include "ie/ie_identity.h"
#include "platform/win32/registry_win32.h"
#include "registry.h"

namespace {

using velmora::bench::Fail;
using velmora::bench::Median;
using velmora::bench::Seconds;

constexpr int kRounds = 41;
constexpr int kBatch = 100;
const velmora::Text kSuccess = "Даные успешно ИЗМЕНЕНЫ...";

class Box final : public velmora::TextBox {
public:
    explicit Box(velmora::Text text) : text_(std::move(text)) {}
    velmora::Text GetText() const override { return text_; }
    void SetText(const velmora::Text& text) override { text_ = text; }

private:
    velmora::Text text_;
};

// The first language of the list, chosen.
class FirstLanguage final : public velmora::ChoiceList {
public:
    velmora::Text GetText() const override { return "first"; }
    int SelectedIndex() const override { return 0; }
};

class CountedDialogs final : public velmora::Dialogs {
public:
    void ShowMessage(const velmora::Text& text) override {
        if (text != kSuccess) Fail("the Apply's message");
        ++successes;
    }
    bool Ask(const velmora::Text&, const velmora::Text&) override { return false; }
    int successes = 0;
};

void WriteValue(HKEY root, const wchar_t* path, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        Fail("opening a registry key");
    const LONG status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) Fail("writing a registry value");
}

// What the Apply writes for the page below, kBatch times.
double TimeDirectWrites() {
    const wchar_t* const userAgent = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\5.0\\User Agent";
    const double start = Seconds();
    for (int i = 0; i < kBatch; ++i) {
        WriteValue(HKEY_LOCAL_MACHINE, userAgent, L"", L"Mozilla/1.0");
        WriteValue(HKEY_LOCAL_MACHINE, userAgent, L"Platform", L"Windows 95");
        WriteValue(HKEY_LOCAL_MACHINE, userAgent, L"Version", L"MSIE 3.0");
        WriteValue(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\International", L"AcceptLanguage",
                   L"af");
    }
    return Seconds() - start;
}

double TimeApplies(velmora::IePage& page, velmora::Registry& registry, CountedDialogs& dialogs) {
    const double start = Seconds();
    for (int i = 0; i < kBatch; ++i) velmora::ApplyIeIdentity(page, registry, dialogs);
    return Seconds() - start;
}

}  // namespace

int wmain() {
    try {
        const velmora::e2e::RegistryValuesRestorer userAgent(velmora::e2e::IeUserAgentKey(),
                                                             {L"", L"Platform", L"Version"});
        const velmora::e2e::RegistryValuesRestorer language(velmora::e2e::IeInternationalKey(), {L"AcceptLanguage"});
        velmora::win32::Win32Registry registry;
        Box cb1("Mozilla/1.0"), cb3("Windows 95"), cb4("MSIE 3.0");
        FirstLanguage cb2;
        velmora::IePage page{cb1, cb2, cb3, cb4};
        CountedDialogs dialogs;
        if (velmora::PlatformTokenFor("Windows 95") != "Windows 95" || velmora::AcceptLanguageCodeAt(0) != "af")
            Fail("the writes the Apply comes to");
        std::vector<double> apply, direct, ratio;
        for (int round = 0; round < kRounds; ++round) {
            for (int k = 0; k < 2; ++k) {
                if ((round + k) % 2 == 0)
                    apply.push_back(TimeApplies(page, registry, dialogs));
                else
                    direct.push_back(TimeDirectWrites());
            }
            ratio.push_back(apply.back() / direct.back());
        }
        if (dialogs.successes != kRounds * kBatch) Fail("the Apply's success messages");
        if (velmora::e2e::ReadRegistryString(velmora::e2e::IeInternationalKey(), L"AcceptLanguage") != "af")
            Fail("the Apply's language");
        std::fprintf(stderr,
                     "ie: medians of %d rounds of %d: Apply in process %.3f ms, the four writes done directly %.3f ms\n",
                     kRounds, kBatch, Median(apply) * 1e3 / kBatch, Median(direct) * 1e3 / kBatch);
        velmora::bench::Row("ie-apply-in-process-vs-registry-writes", Median(ratio), -1);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ie_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
