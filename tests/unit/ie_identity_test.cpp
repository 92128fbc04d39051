// LoadIeIdentity and ApplyIeIdentity on the in-memory registry: every outcome, and the faults
// the real registry cannot produce on demand (a key denied to full access, a write or read that
// fails). tests/win32 runs the same operations against Wine's real registry.
#include <gtest/gtest.h>

#include <vector>

#include "../support/memory_registry.h"
#include "../support/registry_error_of.h"
#include "../support/fake_ie_page.h"
#include "../support/ui_doubles.h"
#include "catalogue/catalogue.h"
#include "ie/ie_identity.h"

namespace velmora::test {
namespace {

// Under the machine root this key holds three of the four values: the unnamed one, Platform and
// Version. The fourth, AcceptLanguage, lies under the user root in kInternational.
const Text kUserAgent = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\5.0\\User Agent";
const Text kInternational = "Software\\Microsoft\\Internet Explorer\\International";
constexpr auto kMachine = RegistryRoot::LocalMachine;
constexpr auto kUser = RegistryRoot::CurrentUser;
const Text kSuccess = "Даные успешно ИЗМЕНЕНЫ...";

// The base FakeIePage supplies the page and its boxes: cb1 goes with the unnamed value, cb2 with
// the language, cb3 with Platform and cb4 with Version. GoogleTest builds the fixture anew for
// each test, so registry and dialogs start empty.
class IeIdentityTest : public ::testing::Test, protected FakeIePage {
protected:
    // The text is stored with its closing NUL, as registry strings are. Seeding this way leaves no
    // trace in the journal, so the journals compared below hold only what the tested operation
    // did.
    void Store(const Text& name, const Text& text, std::uint32_t type = kRegSz) {
        registry.SetValue(kMachine, kUserAgent, name, StoredValue{type, text + '\0'});
    }
    // Besides fetching the text it checks how it was stored: type kRegSz and a NUL as the last
    // byte, which is then cut off. "ru" is stored as three bytes and returned as two. A missing
    // value gives std::nullopt and no failed check.
    std::optional<Text> Stored(RegistryRoot root, const Text& path, const Text& name) const {
        const auto value = registry.GetValue(root, path, name);
        if (!value) return std::nullopt;
        EXPECT_EQ(value->type, kRegSz) << name;
        EXPECT_TRUE(!value->data.empty() && value->data.back() == '\0') << name << " stored without its NUL";
        return value->data.substr(0, value->data.size() - 1);
    }
    std::optional<Text> UserAgentValue(const Text& name) const { return Stored(kMachine, kUserAgent, name); }
    std::optional<Text> AcceptLanguage() const { return Stored(kUser, kInternational, "AcceptLanguage"); }
    // Fills all four boxes with texts that Apply accepts, so a test can spoil one afterwards. The
    // language is a row of AcceptLanguageTable: row 145 is written as "ru", row 146 as "ru-ru".
    void FillPage(const Text& os = "Windows XP", int language = 145) {
        cb1.SetText("Mozilla/4.0");
        cb2.Choose(Text(AcceptLanguageTable[static_cast<std::size_t>(language)].name), language);
        cb3.SetText(os);
        cb4.SetText("MSIE 6.0");
    }

    MemoryRegistry registry;
    RecordingDialogs dialogs;
};

// Any program can put a line end into a box (WM_SETTEXT): such a text is refused with the box's
// name and nothing is written, not even the per-user value.
TEST_F(IeIdentityTest, ApplyRefusesAControlCharacterInAnyTypedBoxAndWritesNothing) {
    // The boxes are named by pointer so that each row spoils exactly one. The text with the NUL
    // needs its length, 9, because a plain literal would end at the NUL and become the valid text
    // "MSIE". The boxes hold UTF-8, so U+0085 is written as the two bytes C2 85.
    const struct {
        TextBox* box;
        Text text, message;
    } cases[] = {
        {&cb1, "Mozilla/4.0\r\n", "Недопустимый символ в поле «User-Agent»"},
        {&cb3, "Windows\x1aXP", "Недопустимый символ в поле «Операционная система»"},
        {&cb4, std::string("MSIE\0 6.0", 9), "Недопустимый символ в поле «Версия Браузера»"},
        {&cb4, "\t", "Недопустимый символ в поле «Версия Браузера»"},
        // DEL and the C1 controls (NEL is U+0085) are controls as much as the C0 set.
        {&cb1, "Mozilla/4.0\x7f", "Недопустимый символ в поле «User-Agent»"},
        {&cb3, "Windows\xC2\x85XP", "Недопустимый символ в поле «Операционная система»"},
        {&cb4, "\xC2\x80MSIE 6.0", "Недопустимый символ в поле «Версия Браузера»"},
        {&cb4, "MSIE 6.0\xC2\x9F", "Недопустимый символ в поле «Версия Браузера»"},
    };
    for (const auto& c : cases) {
        // Refilling first puts right the box spoiled by the previous row; otherwise two boxes
        // could be bad and the message would depend on the order of the checks.
        FillPage();
        c.box->SetText(c.text);
        dialogs.messages.clear();
        ApplyIeIdentity(page, registry, dialogs);
        EXPECT_EQ(dialogs.messages, std::vector<Text>{c.message});
        EXPECT_TRUE(registry.Journal().empty()) << "no accessor is even created";
    }
}

// Windows-1251's bytes 0x80..0x9F stand for letters and signs (Ђ, ‚, €, … at 0x85), which are no
// controls: they are written exactly as typed.
TEST_F(IeIdentityTest, ApplyWritesTheCodePagesUpperHalfAsTyped) {
    // The check has to look at characters, not bytes. In UTF-8 the sign ‚ is E2 80 9A, and its
    // last two bytes lie in 80..9F, so a byte-by-byte search for C1 controls would refuse this
    // text.
    FillPage("Windows Ђ‚€…");
    cb1.SetText("Mozilla/4.0 „†‡‰");
    cb4.SetText("MSIE ЉЊЋЏ‘’“”•–—™љ");
    ApplyIeIdentity(page, registry, dialogs);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
    EXPECT_EQ(UserAgentValue(""), "Mozilla/4.0 „†‡‰");
    EXPECT_EQ(UserAgentValue("Platform"), "Windows Ђ‚€…");
    EXPECT_EQ(UserAgentValue("Version"), "MSIE ЉЊЋЏ‘’“”•–—™љ");
}

TEST_F(IeIdentityTest, LoadShowsTheStoredTextsUnchangedAndReleasesItsAccessor) {
    Store("", "Mozilla/4.0");
    Store("Platform", "Windows NT 5.1");
    Store("Version", "MSIE 6.0");
    LoadIeIdentity(page, registry);
    EXPECT_EQ(cb1.GetText(), "Mozilla/4.0");
    EXPECT_EQ(cb3.GetText(), "Windows NT 5.1") << "a token is not mapped back to a list entry";
    EXPECT_EQ(cb4.GetText(), "MSIE 6.0");
    // One accessor, one open and no write. There is no "view" entry because this registry has a
    // single view.
    EXPECT_EQ(registry.Journal(),
              (std::vector<Text>{"create", "root HKLM", "open HKLM\\" + kUserAgent, "release"}));
}

TEST_F(IeIdentityTest, LoadCreatesAMissingKeyAndShowsTheDefaults) {
    // The registry is empty, so opening the key for loading creates it. The defaults appear in the
    // boxes only; storing them would turn a mere look at the page into a change.
    LoadIeIdentity(page, registry);
    EXPECT_TRUE(registry.KeyExists(kMachine, kUserAgent));
    EXPECT_FALSE(registry.GetValue(kMachine, kUserAgent, "")) << "loading writes nothing";
    EXPECT_EQ(cb1.GetText(), "Mozilla/1.0");
    EXPECT_EQ(cb3.GetText(), "Windows 95");
    EXPECT_EQ(cb4.GetText(), "MSIE 3.0");
}

TEST_F(IeIdentityTest, LoadShowsADefaultOnlyForAMissingValue) {
    // An empty text is stored as a single NUL byte, so the value exists. The default belongs to a
    // value that is absent, as Platform is here, and not to one that is empty.
    Store("", "");
    // kRegExpandSz is accepted as text too, and the percent signs reach the box as they are
    // stored.
    Store("Version", "%IE_VERSION%", kRegExpandSz);
    LoadIeIdentity(page, registry);
    EXPECT_EQ(cb1.GetText(), "") << "a stored empty text is shown as empty";
    EXPECT_EQ(cb3.GetText(), "Windows 95");
    EXPECT_EQ(cb4.GetText(), "%IE_VERSION%") << "taken unexpanded";
}

// The mend: a user who may only read the machine-wide key still sees what is stored.
TEST_F(IeIdentityTest, LoadByAUserDeniedFullAccessReadsTheKeyReadOnly) {
    Store("", "Mozilla/4.0");
    Store("Version", "MSIE 6.0");
    // The key is still readable, only full access is refused. The journal below shows the order:
    // the full open is tried first, and the read-only one follows its failure on the same
    // accessor.
    registry.DenyFullAccess(kMachine, kUserAgent);
    LoadIeIdentity(page, registry);
    EXPECT_EQ(cb1.GetText(), "Mozilla/4.0");
    EXPECT_EQ(cb3.GetText(), "Windows 95") << "missing, so the default";
    EXPECT_EQ(cb4.GetText(), "MSIE 6.0");
    EXPECT_EQ(registry.Journal(), (std::vector<Text>{"create", "root HKLM", "open failed HKLM\\" + kUserAgent,
                                                     "open read-only HKLM\\" + kUserAgent, "release"}));
}

TEST_F(IeIdentityTest, LoadByAUserDeniedAMissingKeyShowsTheDefaults) {
    // Here the key can be neither created nor read. The load treats that like a key without values
    // and raises nothing, so the page still opens with the defaults.
    registry.DenyFullAccess(kMachine, kUserAgent);
    LoadIeIdentity(page, registry);
    EXPECT_FALSE(registry.KeyExists(kMachine, kUserAgent));
    EXPECT_EQ(cb1.GetText(), "Mozilla/1.0");
    EXPECT_EQ(cb3.GetText(), "Windows 95");
    EXPECT_EQ(cb4.GetText(), "MSIE 3.0");
}

// Values are loaded in the order unnamed, Platform, Version, and each box is set as soon as its
// value is read. A fault at Platform therefore leaves cb1 loaded and cb3 and cb4 at their initial
// texts.
TEST_F(IeIdentityTest, LoadStopsAtAValueThatCannotBeReadKeepingTheBoxesLoadedBeforeIt) {
    struct Case {
        Text failing;
        bool typeFault;  // else the data read fails
        Text error;
        Text cb1, cb3, cb4;
    };
    const std::vector<Case> cases = {
        {"Version", true, "Invalid data type for 'Version'", "Mozilla/4.0", "Windows NT 5.1", "initial cb4"},
        {"Platform", false, "Failed to get data for 'Platform'", "Mozilla/4.0", "initial cb3", "initial cb4"},
        {"", true, "Invalid data type for ''", "initial cb1", "initial cb3", "initial cb4"},
    };
    for (const Case& c : cases) {
        // Assigning a new registry also drops the fault planted by the previous case, which would
        // otherwise end the next load too.
        registry = MemoryRegistry{};
        cb1.SetText("initial cb1");
        cb3.SetText("initial cb3");
        cb4.SetText("initial cb4");
        Store("", "Mozilla/4.0");
        Store("Platform", "Windows NT 5.1");
        Store("Version", "MSIE 6.0");
        // A type fault is a stored number where text is expected; its four bytes need an explicit
        // length because three of them are NUL. The other branch keeps a proper text and makes
        // reading its data fail.
        if (c.typeFault)
            registry.SetValue(kMachine, kUserAgent, c.failing, StoredValue{kRegDword, std::string("\x06\0\0\0", 4)});
        else
            registry.FailDataReads(kMachine, kUserAgent, c.failing);
        EXPECT_EQ(RegistryErrorOf([&] { LoadIeIdentity(page, registry); }), c.error);
        EXPECT_EQ(cb1.GetText(), c.cb1) << c.error;
        EXPECT_EQ(cb3.GetText(), c.cb3) << c.error;
        EXPECT_EQ(cb4.GetText(), c.cb4) << c.error;
        EXPECT_EQ(registry.LiveAccessors(), 0) << "the accessor is released when an error ends the load";
    }
}

TEST_F(IeIdentityTest, ApplyReportsTheFirstEmptyBoxAndWritesNothing) {
    struct Case {
        Text cb1;
        bool language;
        Text cb3, cb4, message;
    };
    // The boxes are checked from cb1 to cb4 and only the first empty one is reported. With cb1
    // filled and the other three empty, the message is about the language.
    const std::vector<Case> cases = {
        {"", false, "", "", "Вы забыли указать User-Agent"},
        {"", false, "Windows XP", "MSIE 6.0", "Вы забыли указать User-Agent"},
        {"Mozilla/4.0", false, "Windows XP", "MSIE 6.0", "Вы забыли указать Язык Системы"},
        {"Mozilla/4.0", false, "", "", "Вы забыли указать Язык Системы"},
        {"Mozilla/4.0", true, "", "", "Вы забыли указать Операционную Систему"},
        {"Mozilla/4.0", true, "Windows XP", "", "Вы забыли указать версию браузера"},
    };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        cb1.SetText(c.cb1);
        // A list built without arguments has nothing chosen. The box is replaced as a whole
        // because a choice left by an earlier row would count as filled.
        cb2 = c.language ? FakeChoiceList("Russian", 145) : FakeChoiceList();
        cb3.SetText(c.cb3);
        cb4.SetText(c.cb4);
        ApplyIeIdentity(page, registry, dialogs);
        EXPECT_EQ(dialogs.messages, std::vector<Text>{c.message});
    }
    // The journal is not cleared in the loop, so this one check covers every row above.
    EXPECT_TRUE(registry.Journal().empty()) << "no accessor is even created";
}

TEST_F(IeIdentityTest, ApplyWritesTheFourValuesInOrderOneKeyAtATime) {
    // Row 146 is written as "ru-ru" and the name Windows XP as the token "Windows NT 5.1", so both
    // translations show in the stored values.
    FillPage("Windows XP", 146);
    ApplyIeIdentity(page, registry, dialogs);
    EXPECT_EQ(UserAgentValue(""), "Mozilla/4.0");
    EXPECT_EQ(UserAgentValue("Platform"), "Windows NT 5.1");
    EXPECT_EQ(UserAgentValue("Version"), "MSIE 6.0");
    EXPECT_EQ(AcceptLanguage(), "ru-ru");
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
    EXPECT_EQ(cb3.GetText(), "Windows XP") << "the box keeps the name, not the token";
    // The machine accessor is released before the one for the user root is created. The entry
    // "write " with nothing after it is the unnamed value, written first.
    EXPECT_EQ(registry.Journal(),
              (std::vector<Text>{"create", "root HKLM", "open HKLM\\" + kUserAgent, "write ", "write Platform",
                                 "write Version", "release", "create", "root HKCU", "open HKCU\\" + kInternational,
                                 "write AcceptLanguage", "release"}));
}

TEST_F(IeIdentityTest, ApplyWritesTheTokenAndTheCodeOfTheChoice) {
    struct Case {
        Text os;
        int language;
        Text platform, code;
    };
    // Rows 0 and 200 are the two ends of the language table; 201 is refused in a later test. A
    // system name without an exact match is written as typed, and three spaces count as filled,
    // since the empty check does not trim.
    const std::vector<Case> cases = {
        {"Windows XP", 0, "Windows NT 5.1", "af"},
        {"windows xp", 200, "windows xp", "vi-vn"},  // the mapping is exact
        {"   ", 64, "   ", "en-us"},
        {"Windows NT 5.1", 24, "Windows NT 5.1", "az-az-cyrl"},
        {"Моя система", 145, "Моя система", "ru"},
    };
    for (const Case& c : cases) {
        // The registry is kept between rows, so each run also shows that Apply overwrites the
        // values of the one before.
        FillPage(c.os, c.language);
        ApplyIeIdentity(page, registry, dialogs);
        EXPECT_EQ(UserAgentValue("Platform"), c.platform) << c.os;
        EXPECT_EQ(AcceptLanguage(), c.code) << c.language;
    }
}

// The mend: the success message only when all four values were written; a failing write is
// reported by the error box alone.
TEST_F(IeIdentityTest, AFailingWriteRaisesWithItsNameSkipsTheRestAndShowsNoSuccess) {
    struct Case {
        RegistryRoot root;
        Text key, name;
        // The number of values written before the failing one, in the order of Apply. For Version
        // it is 2: the unnamed value and Platform are new, Version is still "old" and
        // AcceptLanguage is absent.
        int writtenBefore;
    };
    const std::vector<Case> cases = {
        {kMachine, kUserAgent, "", 0},
        {kMachine, kUserAgent, "Platform", 1},
        {kMachine, kUserAgent, "Version", 2},
        {kUser, kInternational, "AcceptLanguage", 3},
    };
    for (const Case& c : cases) {
        registry = MemoryRegistry{};
        dialogs.messages.clear();
        // The three machine values get an old text so that an untouched value can be told from a
        // rewritten one. AcceptLanguage is not seeded, hence std::nullopt as its state before.
        Store("", "old");
        Store("Platform", "old");
        Store("Version", "old");
        registry.FailWrites(c.root, c.key, c.name);
        FillPage();
        EXPECT_EQ(RegistryErrorOf([&] { ApplyIeIdentity(page, registry, dialogs); }),
                  "Failed to set data for '" + c.name + "'");
        EXPECT_TRUE(dialogs.messages.empty()) << "'" << c.name << "'";
        // The order of these three lists must match the order in which Apply writes, because the
        // loop below splits them by position at writtenBefore. What was written before the fault
        // is not rolled back.
        const std::vector<std::optional<Text>> after = {UserAgentValue(""), UserAgentValue("Platform"),
                                                        UserAgentValue("Version"), AcceptLanguage()};
        const std::vector<std::optional<Text>> written = {"Mozilla/4.0", "Windows NT 5.1", "MSIE 6.0", "ru"};
        const std::vector<std::optional<Text>> before = {"old", "old", "old", std::nullopt};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(after[i], i < c.writtenBefore ? written[i] : before[i]) << "'" << c.name << "' value " << i;
        EXPECT_EQ(registry.LiveAccessors(), 0);
    }
}

TEST_F(IeIdentityTest, ApplyByAUserDeniedTheMachineKeyWritesNothing) {
    Store("", "Mozilla/1.0");
    registry.DenyFullAccess(kMachine, kUserAgent);
    FillPage();
    // The refused key comes out as a failed write of the first value, the unnamed one, so the name
    // in the message is empty. Unlike the load, Apply has no read-only way to go on.
    EXPECT_EQ(RegistryErrorOf([&] { ApplyIeIdentity(page, registry, dialogs); }), "Failed to set data for ''");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(UserAgentValue(""), "Mozilla/1.0");
    EXPECT_FALSE(UserAgentValue("Platform"));
    EXPECT_FALSE(registry.KeyExists(kUser, kInternational)) << "the per-user step never runs";
    EXPECT_EQ(registry.LiveAccessors(), 0);
}

// Another program can add an entry of its own to the list and choose it: the language is known
// before anything is written, so its refusal leaves the registry as it was, both views too.
TEST_F(IeIdentityTest, ALanguageOutsideTheTableShowsOnlyItsMessageAndWritesNothing) {
    for (const bool twoViews : {false, true}) {
        // -1 is a text with no row behind it, 201 is the first number past the last row, 200, and
        // 1000 lies far beyond. The box does hold a text, so the check for an empty language
        // passes and the table check must catch it.
        for (const int position : {-1, 201, 1000}) {
            registry = MemoryRegistry{};
            registry.SetTwoViews(twoViews);
            dialogs.messages.clear();
            FillPage();
            cb2.Choose("Klingon", position);
            ApplyIeIdentity(page, registry, dialogs);
            EXPECT_EQ(dialogs.messages, std::vector<Text>{"Неверный язык системы. Выберите из списка."}) << position;
            EXPECT_TRUE(registry.Journal().empty()) << position << " no accessor is even created";
        }
    }
}

// The refusals come in the order of the checks: every empty box, every control character, then
// the language.
TEST_F(IeIdentityTest, AControlCharacterIsReportedBeforeAForeignLanguage) {
    // Two things are wrong at once, the language and the control character in cb4, so the message
    // tells which check comes first.
    FillPage();
    cb2.Choose("Klingon", 201);
    cb4.SetText("MSIE\x7f");
    ApplyIeIdentity(page, registry, dialogs);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{"Недопустимый символ в поле «Версия Браузера»"});
    // Now cb4 is empty while the foreign language stays, so the check for empty boxes must also
    // win over the one for the language.
    cb4.SetText("");
    dialogs.messages.clear();
    ApplyIeIdentity(page, registry, dialogs);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{"Вы забыли указать версию браузера"});
    EXPECT_TRUE(registry.Journal().empty());
}

// On 64-bit Windows the machine-wide values are kept once per view. The browser engine of the
// system reads the 64-bit view; this 32-bit program's own is the 32-bit one.
class IeIdentityTwoViewsTest : public IeIdentityTest {
protected:
    // The views are switched on before any test body runs. A test that assigns a new
    // MemoryRegistry loses this setting and has to make it again.
    IeIdentityTwoViewsTest() { registry.SetTwoViews(true); }
    // Reads one view without going through the operation under test. The text ends at the first
    // NUL; type and terminator are not checked here, as Stored does for the single view.
    std::optional<Text> In(RegistryView view, const Text& name) const {
        const auto value = registry.GetValue(kMachine, kUserAgent, name, view);
        if (!value) return std::nullopt;
        return value->data.substr(0, value->data.find('\0'));
    }
    void StoreIn(RegistryView view, const Text& name, const Text& text) {
        registry.SetValue(kMachine, kUserAgent, name, StoredValue{kRegSz, text + '\0'}, view);
    }
};

TEST_F(IeIdentityTwoViewsTest, ApplyWritesBothViewsAndThePerUserValueOnce) {
    FillPage("Windows XP", 146);
    ApplyIeIdentity(page, registry, dialogs);
    for (const RegistryView view : {RegistryView::Bits64, RegistryView::Bits32}) {
        EXPECT_EQ(In(view, ""), "Mozilla/4.0");
        EXPECT_EQ(In(view, "Platform"), "Windows NT 5.1");
        EXPECT_EQ(In(view, "Version"), "MSIE 6.0");
    }
    EXPECT_EQ(AcceptLanguage(), "ru-ru");
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
    // Each view with an accessor of its own, the 64-bit one first; the per-user value once.
    std::vector<Text> journal;
    // Eight entries for each view and five for the user key make 21. The comparison is exact, so a
    // second write of AcceptLanguage or an accessor shared by both views would fail it.
    for (const Text view : {"64", "32"})
        journal.insert(journal.end(), {"create", "root HKLM", "view " + view, "open HKLM\\" + kUserAgent, "write ",
                                       "write Platform", "write Version", "release"});
    journal.insert(journal.end(),
                   {"create", "root HKCU", "open HKCU\\" + kInternational, "write AcceptLanguage", "release"});
    EXPECT_EQ(registry.Journal(), journal);
}

// Success only when every value of both views was written; a write that fails ends the run
// there, with the error box alone.
TEST_F(IeIdentityTwoViewsTest, AFailureInEitherViewShowsNoSuccessAndStopsThere) {
    struct Case {
        RegistryView view;
        Text name;
        // The 64-bit view is seeded with "old" and the 32-bit one is left empty, so "old" and none
        // both mean not written. With Platform failing in the 32-bit view, the whole 64-bit view
        // is new and the 32-bit one has just its unnamed value.
        std::vector<std::optional<Text>> in64, in32;  // unnamed, Platform, Version afterwards
    };
    const std::optional<Text> none;
    const std::vector<Case> cases = {
        {RegistryView::Bits64, "", {"old", "old", "old"}, {none, none, none}},
        {RegistryView::Bits64, "Version", {"Mozilla/4.0", "Windows NT 5.1", "old"}, {none, none, none}},
        {RegistryView::Bits32, "", {"Mozilla/4.0", "Windows NT 5.1", "MSIE 6.0"}, {none, none, none}},
        {RegistryView::Bits32, "Platform", {"Mozilla/4.0", "Windows NT 5.1", "MSIE 6.0"}, {"Mozilla/4.0", none, none}},
    };
    for (const Case& c : cases) {
        registry = MemoryRegistry{};
        registry.SetTwoViews(true);
        dialogs.messages.clear();
        for (const Text name : {"", "Platform", "Version"}) StoreIn(RegistryView::Bits64, name, "old");
        registry.FailWrites(kMachine, kUserAgent, c.name, c.view);
        FillPage();
        // The value names occur in both views, so the label adds the view to tell apart rows that
        // raise the same error text.
        const Text where = (c.view == RegistryView::Bits64 ? "64-bit '" : "32-bit '") + c.name + "'";
        EXPECT_EQ(RegistryErrorOf([&] { ApplyIeIdentity(page, registry, dialogs); }),
                  "Failed to set data for '" + c.name + "'")
            << where;
        EXPECT_TRUE(dialogs.messages.empty()) << where;
        EXPECT_EQ((std::vector<std::optional<Text>>{In(RegistryView::Bits64, ""), In(RegistryView::Bits64, "Platform"),
                                                    In(RegistryView::Bits64, "Version")}),
                  c.in64)
            << where;
        EXPECT_EQ((std::vector<std::optional<Text>>{In(RegistryView::Bits32, ""), In(RegistryView::Bits32, "Platform"),
                                                    In(RegistryView::Bits32, "Version")}),
                  c.in32)
            << where;
        // AcceptLanguage comes after both views, so a failure in either one means that it is not
        // reached.
        EXPECT_FALSE(AcceptLanguage()) << where;
        EXPECT_EQ(registry.LiveAccessors(), 0);
    }
}

TEST_F(IeIdentityTwoViewsTest, ApplyByAUserDeniedThe64BitViewWritesNothing) {
    // Only the 64-bit view is denied. The 32-bit one could be written, but it comes second, and
    // the error ends the run before it.
    registry.DenyFullAccess(kMachine, kUserAgent, RegistryView::Bits64);
    FillPage();
    EXPECT_EQ(RegistryErrorOf([&] { ApplyIeIdentity(page, registry, dialogs); }), "Failed to set data for ''");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(In(RegistryView::Bits64, ""));
    EXPECT_FALSE(In(RegistryView::Bits32, ""));
    EXPECT_FALSE(AcceptLanguage());
}

// The two views hold different texts for the same names, so a value taken from the wrong one would
// show. Platform exists in the 32-bit view only, and the load must not fall back to it.
TEST_F(IeIdentityTwoViewsTest, LoadShowsThe64BitView) {
    StoreIn(RegistryView::Bits64, "", "Mozilla/5.0");
    StoreIn(RegistryView::Bits64, "Version", "MSIE 11.0");
    StoreIn(RegistryView::Bits32, "", "Mozilla/4.0");
    StoreIn(RegistryView::Bits32, "Platform", "Windows NT 5.1");
    StoreIn(RegistryView::Bits32, "Version", "MSIE 6.0");
    LoadIeIdentity(page, registry);
    EXPECT_EQ(cb1.GetText(), "Mozilla/5.0");
    EXPECT_EQ(cb3.GetText(), "Windows 95") << "missing from the 64-bit view, whatever the 32-bit one holds";
    EXPECT_EQ(cb4.GetText(), "MSIE 11.0");
    EXPECT_EQ(registry.Journal(),
              (std::vector<Text>{"create", "root HKLM", "view 64", "open HKLM\\" + kUserAgent, "release"}));
}

TEST_F(IeIdentityTwoViewsTest, LoadByAUserDeniedFullAccessReadsThe64BitViewReadOnly) {
    StoreIn(RegistryView::Bits64, "Platform", "Windows NT 10.0");
    StoreIn(RegistryView::Bits32, "Platform", "Windows NT 5.1");
    // The second, read-only attempt has to stay in the 64-bit view. If it dropped the view, the
    // box would show the 32-bit "Windows NT 5.1".
    registry.DenyFullAccess(kMachine, kUserAgent, RegistryView::Bits64);
    LoadIeIdentity(page, registry);
    EXPECT_EQ(cb3.GetText(), "Windows NT 10.0");
}

const Text kResetQuestion = "Вернуть Internet Explorer его собственные User-Agent и язык?";

TEST_F(IeIdentityTwoViewsTest, ResetAsksFirstAndNoRemovesNothing) {
    StoreIn(RegistryView::Bits64, "Version", "MSIE 6.0");
    // Text("ru") is needed for the addition: a bare literal plus '\0' would be pointer arithmetic
    // and would add no NUL byte.
    registry.SetValue(kUser, kInternational, "AcceptLanguage", StoredValue{kRegSz, Text("ru") + '\0'});
    dialogs.answer = false;
    // This text differs from the stored "MSIE 6.0", so a reload of the page after the answer no
    // would be seen in the box.
    cb4.SetText("typed");
    ResetIeIdentity(page, registry, dialogs);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text, kResetQuestion);
    EXPECT_EQ(dialogs.questions[0].caption, "Сбросить Internet Explorer");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(In(RegistryView::Bits64, "Version"), "MSIE 6.0");
    EXPECT_EQ(AcceptLanguage(), "ru");
    EXPECT_EQ(cb4.GetText(), "typed") << "the page is not loaded again";
}

// The three values go from both views and AcceptLanguage from the user's key; every other value
// and the keys stay, and the page shows what start-up would show.
TEST_F(IeIdentityTwoViewsTest, ResetRemovesTheValuesFromEveryViewAndLoadsThePage) {
    for (const RegistryView view : {RegistryView::Bits64, RegistryView::Bits32}) {
        // "Other" is a value the reset does not know. It must outlive the three others in both
        // views, which rules out deleting the whole key.
        for (const Text name : {"", "Platform", "Version", "Other"}) StoreIn(view, name, "old");
    }
    registry.SetValue(kUser, kInternational, "AcceptLanguage", StoredValue{kRegSz, Text("ru") + '\0'});
    registry.SetValue(kUser, kInternational, "Other", StoredValue{kRegSz, Text("x") + '\0'});
    // The page is filled with texts other than the defaults, so the defaults found afterwards must
    // come from loading it again. Row 145 chosen here is still in cb2 at the end, since loading
    // leaves that box alone.
    FillPage();
    ResetIeIdentity(page, registry, dialogs);
    for (const RegistryView view : {RegistryView::Bits64, RegistryView::Bits32}) {
        for (const Text name : {"", "Platform", "Version"}) EXPECT_FALSE(In(view, name)) << "'" << name << "'";
        EXPECT_EQ(In(view, "Other"), "old");
        EXPECT_TRUE(registry.KeyExists(kMachine, kUserAgent, view));
    }
    EXPECT_FALSE(registry.GetValue(kUser, kInternational, "AcceptLanguage"));
    EXPECT_TRUE(registry.GetValue(kUser, kInternational, "Other"));
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
    EXPECT_EQ(cb1.GetText(), "Mozilla/1.0");
    EXPECT_EQ(cb3.GetText(), "Windows 95");
    EXPECT_EQ(cb4.GetText(), "MSIE 3.0");
    EXPECT_EQ(cb2.GetText(), AcceptLanguageTable[145].name) << "the language list is not loaded";
    EXPECT_EQ(registry.LiveAccessors(), 0);
}

const Text kAlreadyOwn = "Internet Explorer уже использует собственные User-Agent и язык";

// One stored value anywhere is something to take out; with none stored anywhere (no key, or
// keys holding only other values) the reset says that nothing was Velmora's to take out.
TEST_F(IeIdentityTwoViewsTest, ResetTellsWhetherAnythingWasStored) {
    // The page is loaded from the 64-bit view, where this value cannot be seen. The reset must
    // search the 32-bit view as well, or it would report that nothing was stored.
    StoreIn(RegistryView::Bits32, "Platform", "Windows NT 5.1");  // one value in one view only
    ResetIeIdentity(page, registry, dialogs);
    EXPECT_FALSE(In(RegistryView::Bits32, "Platform"));
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});

    dialogs.messages.clear();
    ResetIeIdentity(page, registry, dialogs);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kAlreadyOwn}) << "the second reset finds nothing";

    // Looking for values must not create the key the way a load does with the machine key; the
    // user key is checked for that below.
    MemoryRegistry empty;  // no key at all
    RecordingDialogs seen;
    ResetIeIdentity(page, empty, seen);
    EXPECT_EQ(seen.messages, std::vector<Text>{kAlreadyOwn});
    EXPECT_FALSE(empty.KeyExists(kUser, kInternational)) << "no key is made to remove nothing from";

    MemoryRegistry others;  // the keys, with other values only
    others.SetValue(kUser, kInternational, "Other", StoredValue{kRegSz, Text("x") + '\0'});
    RecordingDialogs told;
    ResetIeIdentity(page, others, told);
    EXPECT_EQ(told.messages, std::vector<Text>{kAlreadyOwn});
    EXPECT_TRUE(others.GetValue(kUser, kInternational, "Other"));
}

// A key that holds a value and will not open with full access stops the reset before anything is
// removed, in whichever view or hive it is; one that holds none of the values is no obstacle.
TEST_F(IeIdentityTwoViewsTest, ResetByAUserDeniedAKeyRemovesNothing) {
    // The view matters for the machine key alone; the user key is named with
    // RegistryView::Program.
    struct Case {
        const char* name;
        RegistryRoot root;
        Text path;
        RegistryView view;
        Text error;
    };
    // The error names the value found under the denied key: Platform is the one stored in the
    // 64-bit view, and the unnamed one, shown as '', in the 32-bit view.
    const Case cases[] = {
        {"64-bit view", kMachine, kUserAgent, RegistryView::Bits64, "Failed to delete data for 'Platform'"},
        {"32-bit view", kMachine, kUserAgent, RegistryView::Bits32, "Failed to delete data for ''"},
        {"per-user key", kUser, kInternational, RegistryView::Program, "Failed to delete data for 'AcceptLanguage'"},
    };
    for (const Case& c : cases) {
        registry = MemoryRegistry{};
        registry.SetTwoViews(true);
        dialogs.messages.clear();
        // Each of the three keys holds one value to remove. If the reset deleted while going from
        // key to key, the per-user case would already have lost p64 and u32. All keys with
        // something to remove must therefore open before the first deletion.
        StoreIn(RegistryView::Bits64, "Platform", "p64");
        StoreIn(RegistryView::Bits32, "", "u32");
        registry.SetValue(kUser, kInternational, "AcceptLanguage", StoredValue{kRegSz, Text("ru") + '\0'});
        registry.DenyFullAccess(c.root, c.path, c.view);
        cb3.SetText("typed");
        EXPECT_EQ(RegistryErrorOf([&] { ResetIeIdentity(page, registry, dialogs); }), c.error) << c.name;
        EXPECT_EQ(In(RegistryView::Bits64, "Platform"), "p64") << c.name;
        EXPECT_EQ(In(RegistryView::Bits32, ""), "u32") << c.name;
        EXPECT_TRUE(registry.GetValue(kUser, kInternational, "AcceptLanguage")) << c.name;
        EXPECT_TRUE(dialogs.messages.empty()) << c.name;
        // Although the reset ends in an error, the page is loaded again before the error gets out,
        // so "typed" gives way to the stored text. In the 64-bit case that load works through the
        // read-only open.
        EXPECT_EQ(cb3.GetText(), "p64") << c.name << ": the page shows what is stored";
        EXPECT_EQ(registry.LiveAccessors(), 0);
    }

    // The opposite case: the denied 32-bit key exists but is empty. It is created first and denied
    // afterwards, and the reset must pass over it and still clear the 64-bit view.
    registry = MemoryRegistry{};
    registry.SetTwoViews(true);
    dialogs.messages.clear();
    StoreIn(RegistryView::Bits64, "Version", "v64");
    registry.CreateKey(kMachine, kUserAgent, RegistryView::Bits32);
    registry.DenyFullAccess(kMachine, kUserAgent, RegistryView::Bits32);
    ResetIeIdentity(page, registry, dialogs);
    EXPECT_FALSE(In(RegistryView::Bits64, "Version")) << "a denied key with nothing to remove is no obstacle";
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
}

// One view on 32-bit Windows: the program's own, never a view flag.
TEST_F(IeIdentityTest, ResetOnOneViewUsesTheProgramsOwnView) {
    Store("Version", "MSIE 6.0");
    ResetIeIdentity(page, registry, dialogs);
    EXPECT_FALSE(UserAgentValue("Version"));
    // rfind with position 0 can match only at the very start, so this asks whether the entry
    // begins with "view". Text::npos means that it does not.
    for (const Text& entry : registry.Journal()) EXPECT_EQ(entry.rfind("view", 0), Text::npos) << entry;
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
}

}  // namespace
}  // namespace velmora::test
