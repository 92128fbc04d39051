// LoadIeIdentity and ApplyIeIdentity on the registry of 64-bit Windows: Wine's 64-bit prefix,
// where this 32-bit program runs under WoW64 with the system's real redirection. Each view is
// read with plain calls that name it. Only tests/win64/run.sh runs the Wow64* suites, in that
// prefix; the rest of the suite keeps the 32-bit one.
#include <gtest/gtest.h>

#include "../support/fake_ie_page.h"
#include "../support/registry_error_of.h"
#include "../support/ui_doubles.h"
#include "ie/ie_identity.h"
#include "platform/win32/registry_win32.h"
#include "raw_registry.h"

namespace velmora::test {
namespace {

// Runs the identity functions against both registry views of a 64-bit prefix and compares what
// each view then holds. The fixture's saved keys snapshot the real values first, SetUp then
// empties those keys, and the snapshots are written back when the test object dies. Each test
// fills the page's controls or seeds the registry directly, calls one of the functions, and checks
// the views, the controls and the recorded dialog messages without reading back through the
// registry object under test.
const std::wstring kUserAgent = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\5.0\\User Agent";
const std::wstring kInternational = L"Software\\Microsoft\\Internet Explorer\\International";
// Compared whole with the recorded messages, so it has to match the program's text letter for
// letter, case and dots included.
const Text kSuccess = "Даные успешно ИЗМЕНЕНЫ...";
constexpr REGSAM kViews[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};

const char* ViewName(REGSAM view) { return view == KEY_WOW64_64KEY ? "64-bit view" : "32-bit view"; }

class Wow64IeIdentity : public ::testing::Test, protected FakeIePage {
protected:
    void SetUp() override {
        wchar_t folder[MAX_PATH];
        // The call returns 0 on 32-bit Windows. Stopping here keeps the deletions below from
        // running where the two view flags would name one and the same key.
        ASSERT_NE(GetSystemWow64DirectoryW(folder, MAX_PATH), 0u) << "not a 64-bit prefix";
        ASSERT_TRUE(registry.HasTwoViews());
        // HKLM\SOFTWARE is redirected, so each view has its own key to empty; the per-user key
        // below is shared and is emptied once.
        for (const REGSAM view : kViews) RawDeleteTree(HKEY_LOCAL_MACHINE, kUserAgent, view);
        RawDeleteTree(HKEY_CURRENT_USER, kInternational);
    }
    // The text of a value in one view, without its NUL; nullopt when missing.
    static std::optional<std::wstring> In(REGSAM view, const std::wstring& name) {
        // Read once for the type, because RawGetWide returns only the text and would hide a value
        // stored as something other than REG_SZ.
        const auto raw = RawGet(HKEY_LOCAL_MACHINE, kUserAgent, name, view);
        if (!raw) return std::nullopt;
        EXPECT_EQ(raw->type, static_cast<DWORD>(REG_SZ)) << ViewName(view);
        auto text = RawGetWide(HKEY_LOCAL_MACHINE, kUserAgent, name, view);
        // Takes off one NUL only: stored "ru\0" gives "ru", and a lone NUL gives an empty string,
        // which stays distinct from a missing value.
        if (text && !text->empty() && text->back() == L'\0') text->pop_back();
        return text;
    }
    // The first and last texts are expected in the registry unchanged, while "Windows XP" is
    // expected as "Windows NT 5.1" and the Russian choice as "ru".
    void FillPage() {
        cb1.SetText("Mozilla/4.0 (Велмора)");
        cb2.Choose("Russian", 145);
        cb3.SetText("Windows XP");
        cb4.SetText("MSIE 6.0");
    }

    // These are built before SetUp runs, so they hold the values from before its deletions. The
    // machine key needs one snapshot for each view.
    SavedRegistryKey saved64{HKEY_LOCAL_MACHINE, kUserAgent, KEY_WOW64_64KEY};
    SavedRegistryKey saved32{HKEY_LOCAL_MACHINE, kUserAgent, KEY_WOW64_32KEY};
    SavedRegistryKey savedInternational{HKEY_CURRENT_USER, kInternational};
    win32::Win32Registry registry;
    RecordingDialogs dialogs;
};

TEST_F(Wow64IeIdentity, ApplyWritesTheThreeValuesIntoBothViewsAndTheLanguageOnce) {
    FillPage();
    ApplyIeIdentity(page, registry, dialogs);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
    for (const REGSAM view : kViews) {
        EXPECT_EQ(In(view, L""), L"Mozilla/4.0 (Велмора)") << ViewName(view);
        EXPECT_EQ(In(view, L"Platform"), L"Windows NT 5.1") << ViewName(view);
        EXPECT_EQ(In(view, L"Version"), L"MSIE 6.0") << ViewName(view);
        // The per-user key is not redirected: both views name the one value.
        EXPECT_EQ(RawGetWide(HKEY_CURRENT_USER, kInternational, L"AcceptLanguage", view), std::wstring(L"ru\0", 3))
            << ViewName(view);
    }
    // Spells the redirected path out, to catch a second copy of the language written beside the
    // real key.
    EXPECT_FALSE(
        RawKeyExists(HKEY_CURRENT_USER, L"Software\\Wow6432Node\\Microsoft\\Internet Explorer\\International"));
}

TEST_F(Wow64IeIdentity, ASecondApplyReplacesTheValuesOfBothViews) {
    // Seeding both views makes Version go from "old" to "MSIE 6.0" to "MSIE 11.0", so a view
    // skipped by either call would show a stale text.
    for (const REGSAM view : kViews)
        ASSERT_TRUE(RawSetText(HKEY_LOCAL_MACHINE, kUserAgent, L"Version", L"old", REG_SZ, view));
    FillPage();
    ApplyIeIdentity(page, registry, dialogs);
    cb4.SetText("MSIE 11.0");
    ApplyIeIdentity(page, registry, dialogs);
    for (const REGSAM view : kViews) EXPECT_EQ(In(view, L"Version"), L"MSIE 11.0") << ViewName(view);
    EXPECT_EQ(dialogs.messages, (std::vector<Text>{kSuccess, kSuccess}));
}

TEST_F(Wow64IeIdentity, LoadShowsThe64BitView) {
    // The views get different texts under the same names, so the controls reveal which one was
    // read. Platform is seeded in the 32-bit view alone, to expose any fallback to it.
    ASSERT_TRUE(RawSetText(HKEY_LOCAL_MACHINE, kUserAgent, L"", L"Mozilla/5.0", REG_SZ, KEY_WOW64_64KEY));
    ASSERT_TRUE(RawSetText(HKEY_LOCAL_MACHINE, kUserAgent, L"Version", L"MSIE 11.0", REG_SZ, KEY_WOW64_64KEY));
    ASSERT_TRUE(RawSetText(HKEY_LOCAL_MACHINE, kUserAgent, L"", L"Mozilla/4.0", REG_SZ, KEY_WOW64_32KEY));
    ASSERT_TRUE(RawSetText(HKEY_LOCAL_MACHINE, kUserAgent, L"Platform", L"Windows NT 5.1", REG_SZ, KEY_WOW64_32KEY));
    ASSERT_TRUE(RawSetText(HKEY_LOCAL_MACHINE, kUserAgent, L"Version", L"MSIE 6.0", REG_SZ, KEY_WOW64_32KEY));
    LoadIeIdentity(page, registry);
    EXPECT_EQ(cb1.GetText(), "Mozilla/5.0");
    EXPECT_EQ(cb3.GetText(), "Windows 95") << "missing from the 64-bit view, whatever the 32-bit one holds";
    EXPECT_EQ(cb4.GetText(), "MSIE 11.0");
}

TEST_F(Wow64IeIdentity, ResetRemovesTheValuesFromBothViewsAndLeavesTheRest) {
    for (const REGSAM view : kViews) {
        // "Other" is a value the reset does not own; it survives only if single values are deleted
        // and not the whole key.
        for (const wchar_t* name : {L"", L"Platform", L"Version", L"Other"})
            ASSERT_TRUE(RawSetText(HKEY_LOCAL_MACHINE, kUserAgent, name, L"old", REG_SZ, view));
    }
    ASSERT_TRUE(RawSetText(HKEY_CURRENT_USER, kInternational, L"AcceptLanguage", L"ru"));
    ResetIeIdentity(page, registry, dialogs);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
    for (const REGSAM view : kViews) {
        for (const wchar_t* name : {L"", L"Platform", L"Version"})
            EXPECT_EQ(In(view, name), std::nullopt) << ViewName(view);
        EXPECT_EQ(In(view, L"Other"), L"old") << ViewName(view);
        EXPECT_EQ(RawGet(HKEY_CURRENT_USER, kInternational, L"AcceptLanguage", view), std::nullopt) << ViewName(view);
    }
    // With the stored "old" gone, the page has to show the text for a missing value.
    EXPECT_EQ(cb1.GetText(), "Mozilla/1.0");
}

}  // namespace
}  // namespace velmora::test
