// The window menu's own entries, chosen as a user chooses them (Alt+Space, the arrow keys,
// Enter): the User-Agent both browsers send, and the two resets, against Wine's real registry
// and real files, with each question answered both ways and the failures a user meets.
#include "../support/firefox_expected.h"
#include "firefox_folder.h"
#include "scenario.h"

#include <sddl.h>
#include <urlmon.h>

#include <functional>
#include <memory>

namespace velmora::e2e {
namespace {

// Compared whole with the box's text, so spelling, capitals and dots have to match what the
// program shows.
const velmora::Text kSuccess = "Даные успешно ИЗМЕНЕНЫ...";
// Expected in two places: as the whole message of a reset, and after "Firefox: " in the message
// that shows the User-Agent.
const velmora::Text kWrongFolder = "Неверный путь к Firefox";

// Where each entry stands below Move, the window menu's first: after its separator, before the
// separator above Close.
constexpr int kShowUserAgent = 1, kResetIe = 2, kResetFirefox = 3, kClose = 4;

// What urlmon builds in this process, another one of the same prefix than Velmora's.
velmora::Text SystemUserAgentHere() {
    // urlmon keeps the User-Agent it has built for the life of the process. The refresh makes it
    // read the registry again, so values stored by an earlier row do not linger in the expected
    // text.
    UrlMkSetSessionOption(URLMON_OPTION_USERAGENT_REFRESH, nullptr, 0, 0);
    char agent[4096] = {};
    DWORD size = sizeof agent;
    if (FAILED(ObtainUserAgentString(0, agent, &size))) throw DriverError("ObtainUserAgentString failed");
    // The agent arrives in the ANSI code page and goes through UTF-16 to UTF-8, the form the
    // window texts are compared in. The length -1 converts the closing null too, so `wide` ends
    // properly.
    wchar_t wide[4096] = {};
    MultiByteToWideChar(CP_ACP, 0, agent, -1, wide, 4096);
    return win32::Utf8FromWide(wide);
}

// Gives an empty text when the clipboard holds no Unicode text, and throws only when it cannot be
// opened.
velmora::Text ClipboardText() {
    velmora::Text text;
    if (!OpenClipboard(nullptr)) throw DriverError("the clipboard cannot be opened");
    // The handle stays the clipboard's property: it is unlocked but never freed, and the text is
    // copied out before CloseClipboard, after which the handle may no longer be used.
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = win32::Utf8FromWide(units);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void SetClipboardText(const wchar_t* text) {
    if (!OpenClipboard(nullptr)) throw DriverError("the clipboard cannot be opened");
    EmptyClipboard();
    // CF_UNICODETEXT ends at a null, so one more unit is counted: "before" takes 7 units, 14 bytes
    // with Windows' two-byte wchar_t.
    const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    // SetClipboardData requires movable memory, hence the lock around the copy.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    // Once this succeeds the system owns the memory, so it must not be freed here.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// A key that everyone may read but no one may change, as a standard user finds the machine's
// keys; its own access rules come back when the test ends.
class ChangesDenied {
public:
    // The old rules are saved before the new ones are applied, as the destructor has no other
    // source for them. Apply comes last, so an exception from an earlier step, after which no
    // destructor runs, leaves the key's rules as they were.
    explicit ChangesDenied(const RegistryKey& key) : key_(key) {
        WriteRegistryString(key_, L"VelmoraProbe", "x");
        DeleteRegistryValue(key_, L"VelmoraProbe");  // the key exists
        HKEY handle = Open(READ_CONTROL);
        // Asked with a size of 0, the first call only reports how many bytes the descriptor needs;
        // its failure is expected and not checked. The second call fills the buffer and is.
        DWORD size = 0;
        RegGetKeySecurity(handle, DACL_SECURITY_INFORMATION, nullptr, &size);
        saved_.resize(size);
        if (RegGetKeySecurity(handle, DACL_SECURITY_INFORMATION, saved_.data(), &size) != ERROR_SUCCESS)
            throw DriverError("RegGetKeySecurity");
        RegCloseKey(handle);
        // Setting and creating values denied to everyone (0x6), reading and changing the rules allowed.
        Apply(L"D:(D;;0x6;;;WD)(A;;KA;;;WD)");
    }
    ~ChangesDenied() {
        // Still granted under the applied rules, because they deny only 0x6 and allow everything
        // else, changing the rules included.
        HKEY handle = Open(WRITE_DAC);
        RegSetKeySecurity(handle, DACL_SECURITY_INFORMATION, saved_.data());
        RegCloseKey(handle);
    }
    ChangesDenied(const ChangesDenied&) = delete;
    ChangesDenied& operator=(const ChangesDenied&) = delete;

private:
    // Adds the key's own view flags to the access asked for, so that each call reaches the same
    // key. The caller closes the handle.
    HKEY Open(REGSAM access) const {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(key_.root, key_.path.c_str(), 0, access | key_.view, &handle) != ERROR_SUCCESS)
            throw DriverError("the key cannot be opened");
        return handle;
    }
    void Apply(const wchar_t* sddl) const {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
            throw DriverError("ConvertStringSecurityDescriptorToSecurityDescriptorW");
        HKEY handle = Open(WRITE_DAC);
        // The status is kept until the handle and the descriptor, which the conversion allocated
        // for LocalFree, are released; only then may a failure throw.
        const LSTATUS status = RegSetKeySecurity(handle, DACL_SECURITY_INFORMATION, descriptor);
        RegCloseKey(handle);
        LocalFree(descriptor);
        if (status != ERROR_SUCCESS) throw DriverError("RegSetKeySecurity");
    }

    // A copy, because the destructor opens the key again when the constructor's argument may be
    // long gone.
    RegistryKey key_;
    // The access rules as RegGetKeySecurity wrote them, handed back to RegSetKeySecurity
    // unchanged.
    std::vector<BYTE> saved_;
};

// What one row of the table arranges, and what it looks at afterwards.
struct Scene {
    // Has to be spelled out: the deleted copy constructor below keeps the compiler from supplying
    // a default one.
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // However a row ends, its folder can go: Wine will not delete a read-only file.
    ~Scene() { SetFileAttributesW(firefox.DefaultsFile().c_str(), FILE_ATTRIBUTE_NORMAL); }

    // Must stay above `folder`, whose initialiser calls firefox.Path(). It starts with two lines
    // that are not Velmora's, followed by the five that are, so a reset has something to keep and
    // something to remove.
    FirefoxFolder firefox{"// mine\npref(\"a\", 1);\n" + testing::kFiveAddedLines};
    // Empty unless a row refuses a key; the key's rules come back when the scene is destroyed.
    std::unique_ptr<ChangesDenied> denied;
    velmora::Text folder = firefox.Path();  // what is typed into Edit1
};

// The test takes a row's fields in order: `arrange` before the program starts, then the entry, the
// answer, the message, and `check` while the program still runs. `message` is a function because
// its text can depend on the scene and on the registry at that moment; nullptr means that no box
// follows.
struct Row {
    const char* name;
    int entry;
    std::function<void(Scene&)> arrange;
    std::optional<int> answer;                     // IDYES or IDNO for the question the entry asks first
    std::function<velmora::Text(Scene&)> message;  // the one box that follows, if any
    bool errorBox;
    std::function<void(Scene&, const Velmora&)> check;
};
// googletest finds this by its signature and prints the name when a row fails, instead of the raw
// bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Platform, Version, the key's default value and AcceptLanguage are what the reset removes. Other
// is a value it must leave alone.
void StoreIeValues() {
    WriteRegistryString(IeUserAgentKey(), L"", "Mozilla/4.0");
    WriteRegistryString(IeUserAgentKey(), L"Platform", "Windows NT 5.1");
    WriteRegistryString(IeUserAgentKey(), L"Version", "MSIE 6.0");
    WriteRegistryString(IeUserAgentKey(), L"Other", "stays");
    WriteRegistryString(IeInternationalKey(), L"AcceptLanguage", "ru");
}

void ExpectIeValuesStored() {
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L""), "Mozilla/4.0");
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Platform"), "Windows NT 5.1");
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Version"), "MSIE 6.0");
    EXPECT_EQ(ReadRegistryString(IeInternationalKey(), L"AcceptLanguage"), "ru");
}

const std::string kFileAfterReset = "// mine\npref(\"a\", 1);\n";  // every byte but Velmora's

const Row kRows[] = {
    {"ShowUserAgent", kShowUserAgent,
     [](Scene& s) {
         std::ofstream(s.firefox.DefaultsFile(), std::ios::binary)
             << "pref(\"general.useragent.override\", \"old\");\n"
                "pref(\"general.useragent.override\", \"Квант/1.0 \\u65E5\\u672C \\\"q\\\"\");\n";
     },
     std::nullopt,
     [](Scene&) { return "Internet Explorer: " + SystemUserAgentHere() + "\nFirefox: Квант/1.0 日本 \"q\""; }, false,
     [](Scene&, const Velmora&) {}},
    {"ShowUserAgentOfAWrongFolder", kShowUserAgent, [](Scene& s) { s.folder = s.firefox.Path() + "nowhere\\"; },
     std::nullopt, [](Scene&) { return "Internet Explorer: " + SystemUserAgentHere() + "\nFirefox: " + kWrongFolder; },
     false, [](Scene&, const Velmora&) {}},
    {"ShowUserAgentOfAnInstallationWithoutFirefoxJs", kShowUserAgent,
     [](Scene& s) {
         // parent_path works on the text of the path alone, so the place for omni.ja, two folders
         // above the one that held the file, is still found after the removal.
         std::filesystem::remove(s.firefox.DefaultsFile());
         std::ofstream(s.firefox.DefaultsFile().parent_path().parent_path().parent_path() / "omni.ja") << "PK";
     },
     std::nullopt,
     [](Scene&) { return "Internet Explorer: " + SystemUserAgentHere() + "\nFirefox: встроенный в браузер"; }, false,
     [](Scene&, const Velmora&) {}},
    {"ResetIeNo", kResetIe, [](Scene&) { StoreIeValues(); }, IDNO, nullptr, false,
     [](Scene&, const Velmora& app) {
         // Answering No must leave both sides alone: the stored values, and the page, which still
         // shows the one loaded at start-up.
         ExpectIeValuesStored();
         EXPECT_EQ(app.Control(ids::cb1).Text(), "Mozilla/4.0");
     }},
    {"ResetIeYes", kResetIe, [](Scene&) { StoreIeValues(); }, IDYES, [](Scene&) { return kSuccess; }, false,
     [](Scene&, const Velmora& app) {
         for (const wchar_t* name : {L"", L"Platform", L"Version"})
             EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), name), std::nullopt);
         EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Other"), "stays");
         EXPECT_EQ(ReadRegistryString(IeInternationalKey(), L"AcceptLanguage"), std::nullopt);
         EXPECT_EQ(app.Control(ids::cb1).Text(), "Mozilla/1.0") << "the page shows what start-up shows";
         EXPECT_EQ(app.Control(ids::cb3).Text(), "Windows 95");
         EXPECT_EQ(app.Control(ids::cb4).Text(), "MSIE 3.0");
     }},
    {"ResetIeOfNothingStored", kResetIe,
     [](Scene&) {
         // Storing first and then deleting makes sure that Other is there while the four values
         // the reset removes are not, whatever the registry held before.
         StoreIeValues();
         for (const wchar_t* name : {L"", L"Platform", L"Version"}) DeleteRegistryValue(IeUserAgentKey(), name);
         DeleteRegistryValue(IeInternationalKey(), L"AcceptLanguage");
     },
     IDYES, [](Scene&) { return velmora::Text("Internet Explorer уже использует собственные User-Agent и язык"); },
     false,
     [](Scene&, const Velmora&) { EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Other"), "stays"); }},
    {"ResetIeOfARefusedKey", kResetIe,
     [](Scene& s) {
         // The values go in before the key is closed to changes; the other way round,
         // AcceptLanguage could not be stored.
         StoreIeValues();
         s.denied = std::make_unique<ChangesDenied>(IeInternationalKey());
     },
     IDYES, [](Scene&) { return velmora::Text("Failed to delete data for 'AcceptLanguage'"); }, true,
     [](Scene&, const Velmora& app) {
         // Only the AcceptLanguage key refuses changes, yet the three values under the other key
         // must be there as well: a reset that fails on one value leaves none of them deleted.
         ExpectIeValuesStored();
         EXPECT_EQ(app.Control(ids::cb1).Text(), "Mozilla/4.0");
     }},
    {"ResetFirefoxNo", kResetFirefox, [](Scene&) {}, IDNO, nullptr, false,
     [](Scene& s, const Velmora&) {
         EXPECT_EQ(s.firefox.Content(), "// mine\npref(\"a\", 1);\n" + testing::kFiveAddedLines);
     }},
    {"ResetFirefoxYes", kResetFirefox, [](Scene&) {}, IDYES, [](Scene&) { return kSuccess; }, false,
     [](Scene& s, const Velmora&) {
         // The five added lines go and the two others stay byte for byte, with no temporary file
         // left beside them.
         EXPECT_EQ(s.firefox.Content(), kFileAfterReset);
         EXPECT_FALSE(s.firefox.TemporaryExists());
     }},
    {"ResetFirefoxOfAReadOnlyFile", kResetFirefox,
     [](Scene& s) { SetFileAttributesW(s.firefox.DefaultsFile().c_str(), FILE_ATTRIBUTE_READONLY); }, IDYES,
     [](Scene&) { return velmora::Text("File access denied."); }, true,
     [](Scene& s, const Velmora&) {
         EXPECT_EQ(s.firefox.Content(), "// mine\npref(\"a\", 1);\n" + testing::kFiveAddedLines);
         EXPECT_FALSE(s.firefox.TemporaryExists());
     }},
    {"ResetFirefoxOfAWrongFolder", kResetFirefox, [](Scene& s) { s.folder = s.firefox.Path() + "nowhere"; }, IDYES,
     [](Scene&) { return kWrongFolder; }, false,
     [](Scene& s, const Velmora& app) {
         // The real installation is one folder up from the typed path and must not be touched. The
         // box gains the closing backslash it was typed without.
         EXPECT_EQ(s.firefox.Content(), "// mine\npref(\"a\", 1);\n" + testing::kFiveAddedLines);
         EXPECT_EQ(app.Control(ids::Edit1).Text(), s.firefox.Path() + "nowhere\\") << "amended as Apply amends it";
     }},
};

class WindowMenu : public ::testing::TestWithParam<Row> {
protected:
    // Fixture members outlive the test's body, so the program has been destroyed and a refused key
    // has its rules back before these go. The names have to cover what StoreIeValues writes, Other
    // included.
    RegistryValuesRestorer userAgent_{IeUserAgentKey(), {L"", L"Platform", L"Version", L"Other"}};
    RegistryValuesRestorer language_{IeInternationalKey(), {L"AcceptLanguage"}};
};

TEST_P(WindowMenu, EachEntryDoesWhatItSaysAndNothingMore) {
    const Row& row = GetParam();
    // Declared before `app` and so destroyed after it: the folder outlasts the program that uses
    // it.
    Scene scene;
    // Has to come before the start, since the page is filled from the registry then; the rows that
    // expect Mozilla/4.0 in cb1 rely on it.
    row.arrange(scene);
    auto app = Velmora::Start();
    app.BringToFront();
    app.SelectPage(1);
    EmptyBox(app.Control(ids::Edit1));
    app.Control(ids::Edit1).TypeKeys(scene.folder);
    app.SelectPage(0);

    app.ChooseFromWindowMenu(row.entry);
    // Asks whether the row has an answer at all, not which one: IDNO enters here too.
    if (row.answer) {
        const Dialog question = app.WaitForDialog();
        EXPECT_EQ(question.Text(), row.entry == kResetIe
                                       ? "Вернуть Internet Explorer его собственные User-Agent и язык?"
                                       : "Вернуть Firefox его собственный User-Agent?");
        EXPECT_EQ(question.ButtonIds(), (std::vector<int>{IDYES, IDNO}));
        EXPECT_FALSE(app.MainWindow().Enabled()) << "the question holds the whole program";
        question.Press(*row.answer);
    }
    if (row.message) {
        const Dialog box = app.WaitForDialog();
        EXPECT_EQ(box.Text(), row.message(scene));
        EXPECT_EQ(box.Caption(), "Velmora");
        EXPECT_EQ(box.HasIcon(), row.errorBox) << "an error box has its icon, a message none";
        EXPECT_FALSE(app.MainWindow().Enabled()) << "the box holds the whole program";
        box.Press(IDOK);
    }
    // For the rows answered No, which have no message, this is the check that nothing follows the
    // question.
    EXPECT_TRUE(app.NoDialogWithin(300ms)) << "one box at most after the question";
    EXPECT_TRUE(app.MainWindow().Enabled());
    row.check(scene, app);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Entries, WindowMenu, ::testing::ValuesIn(kRows),
                         [](const auto& test) { return std::string(test.param.name); });

// The shown text is copied as a system message box copies its text, with Ctrl+C.
TEST(WindowMenuMessage, CtrlCCopiesTheShownText) {
    FirefoxFolder firefox(testing::kFiveAddedLines);
    auto app = Velmora::Start();
    app.BringToFront();
    app.SelectPage(1);
    EmptyBox(app.Control(ids::Edit1));
    app.Control(ids::Edit1).TypeKeys(firefox.Path());
    // A known text goes in first, so that a message left on the clipboard by an earlier run cannot
    // satisfy the wait below.
    SetClipboardText(L"before");
    app.ChooseFromWindowMenu(kShowUserAgent);
    const Dialog box = app.WaitForDialog();
    // The copied text separates its lines with CR LF, whereas the box's own text is compared with
    // a bare LF in the tests above.
    const velmora::Text expected =
        "Internet Explorer: " + SystemUserAgentHere() + "\r\nFirefox: Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)";
    box.Button(IDOK).PressKey('C', Modifiers::Control);
    // The copy is made in another process after the key arrives, so the clipboard is polled
    // instead of read once.
    WaitUntil([&] { return ClipboardText() == expected; }, "the shown text on the clipboard");
    EXPECT_TRUE(box.IsOpen()) << "copying does not close the message";
    box.Press(IDOK);
}

// A ten-megabyte override opens the message at once, its first 2,000 characters shown and then
// its length; a window that laid out the whole value would not answer for minutes. Waited for
// with the driver's generous limit, never timed.
TEST(WindowMenuMessage, AHugeOverrideIsShownCutShortAndPromptly) {
    // Ten megabytes of the letter Ж in UTF-8, which Firefox reads: two bytes a character, so a
    // cut by bytes would show half as many.
    const std::size_t length = 5u << 20;
    // 5 << 20 is 5,242,880 letters, the count the message ends with, and 10,485,760 bytes.
    std::string value;
    for (std::size_t i = 0; i < length; ++i) value += "Ж";
    FirefoxFolder firefox("pref(\"general.useragent.override\", \"" + value + "\");\n");
    auto app = Velmora::Start();
    app.BringToFront();
    app.SelectPage(1);
    EmptyBox(app.Control(ids::Edit1));
    app.Control(ids::Edit1).TypeKeys(firefox.Path());
    app.ChooseFromWindowMenu(kShowUserAgent);
    const Dialog box = app.WaitForDialog();
    std::string letters;
    for (int i = 0; i < 2000; ++i) letters += "Ж";
    const velmora::Text expected =
        "Internet Explorer: " + SystemUserAgentHere() + "\nFirefox: " + letters + "… (всего 5242880 символов)";
    const velmora::Text shown = box.Text();
    // EXPECT_TRUE instead of EXPECT_EQ, so that a failure prints the size and the last 60 bytes,
    // not a text that may run to megabytes. std::min keeps the start in range for a shorter text:
    // with 20 bytes it is 20 - 20 = 0.
    EXPECT_TRUE(shown == expected) << "shown " << shown.size() << " bytes, ending \""
                                   << shown.substr(shown.size() - std::min<std::size_t>(shown.size(), 60)) << "\"";
    box.Press(IDOK);
    EXPECT_TRUE(app.MainWindow().Enabled());
}

// Each entry is chosen by its underlined letter too, in either case, whatever page is showing.
struct AccessKey {
    const char* name;
    const char* letter;
    int page;
    // nullptr for the entry that asks nothing and opens its message directly.
    const char* opens;  // the text of the box the entry opens first
};
void PrintTo(const AccessKey& key, std::ostream* out) { *out << key.name; }

const AccessKey kAccessKeys[] = {
    {"UForShowUserAgent", "u", 0, nullptr},
    {"CapitalUForShowUserAgent", "U", 1, nullptr},
    {"IForResetIe", "i", 1, "Вернуть Internet Explorer его собственные User-Agent и язык?"},
    {"FForResetFirefox", "f", 0, "Вернуть Firefox его собственный User-Agent?"},
    {"CapitalFForResetFirefox", "F", 1, "Вернуть Firefox его собственный User-Agent?"},
};

class WindowMenuAccessKey : public ::testing::TestWithParam<AccessKey> {
protected:
    RegistryValuesRestorer userAgent_{IeUserAgentKey(), {L"", L"Platform", L"Version"}};
    RegistryValuesRestorer language_{IeInternationalKey(), {L"AcceptLanguage"}};
};

TEST_P(WindowMenuAccessKey, ChoosesItsEntry) {
    const AccessKey& key = GetParam();
    FirefoxFolder firefox(testing::kFiveAddedLines);
    auto app = Velmora::Start();
    app.BringToFront();
    // The program starts on page 0, so only the other page has to be selected.
    if (key.page != 0) app.SelectPage(key.page);
    app.ChooseFromWindowMenuByLetter(key.letter);
    const Dialog box = app.WaitForDialog();
    if (key.opens) {
        EXPECT_EQ(box.Text(), key.opens);
        EXPECT_EQ(box.ButtonIds(), (std::vector<int>{IDYES, IDNO}));
        box.Press(IDNO);
    } else {
        // rfind with position 0 matches at the very beginning or not at all. What follows
        // "Firefox: " is left open, because no folder is typed in this test.
        EXPECT_EQ(box.Text().rfind("Internet Explorer: " + SystemUserAgentHere() + "\nFirefox: ", 0), 0u)
            << box.Text();
        box.Press(IDOK);
    }
    EXPECT_TRUE(app.NoDialogWithin(300ms)) << "one entry chosen, once";
    // Choosing by letter must not switch the page, even when the entry concerns the other browser.
    EXPECT_EQ(app.Control(ids::ic).ActiveTab(), key.page);
}

INSTANTIATE_TEST_SUITE_P(Letters, WindowMenuAccessKey, ::testing::ValuesIn(kAccessKeys),
                         [](const auto& test) { return std::string(test.param.name); });

// The window menu's own Close still asks, with the new entries above it.
TEST(WindowMenuMessage, CloseStillAsksFirst) {
    auto app = Velmora::Start();
    app.BringToFront();
    app.ChooseFromWindowMenu(kClose);
    const Dialog question = app.WaitForDialog();
    EXPECT_EQ(question.Text(), "Вы уверены?");
    // No keeps the program open, which the next line confirms.
    question.Press(IDNO);
    EXPECT_TRUE(app.Running());
}

}  // namespace
}  // namespace velmora::e2e
