// The Internet Explorer page against Wine's real registry: what start-up loads, what Apply
// writes, read back with raw registry calls rather than by the program.
#include "scenario.h"

namespace velmora::e2e {
namespace {

// Compared whole with the dialog's text, so its spelling has to follow the program's message
// letter for letter.
const velmora::Text kSuccess = "Даные успешно ИЗМЕНЕНЫ...";

// Apply refuses to run while no language is chosen, so tests that need it to get further call this
// first. The key goes to whatever holds the focus, hence Focus() before it; VK_HOME picks the
// first entry, which Apply stores as "af".
void ChooseLanguage(const Velmora& app, WORD key) {
    app.Control(ids::cb2).Focus();
    app.PressKey(key);
}

// gtest builds a new fixture for each test: the restorer members are constructed before SetUp
// deletes the values and destroyed after the test body. Creating them after the deletions would
// leave them nothing but missing values to see.
class IeIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        // With the values gone, a test can tell "nothing was written" (nullopt) from "written
        // again", and start-up shows its defaults. L"" names the key's unnamed value, which holds
        // the User Agent shown in cb1.
        for (const wchar_t* name : {L"", L"Platform", L"Version"}) DeleteRegistryValue(IeUserAgentKey(), name);
        DeleteRegistryValue(IeInternationalKey(), L"AcceptLanguage");
    }
    // Applies the page and expects the success message alone.
    static void ApplyAndExpectSuccess(const Velmora& app) {
        app.Control(ids::Button1).Click();
        const Dialog done = app.WaitForDialog();
        EXPECT_EQ(done.Text(), kSuccess);
        done.Press(IDOK);
        // A second box after the success message, such as a late error, fails the test here.
        EXPECT_TRUE(app.NoDialogWithin(300ms));
    }

    RegistryValuesRestorer userAgent_{IeUserAgentKey(), {L"", L"Platform", L"Version"}};
    RegistryValuesRestorer language_{IeInternationalKey(), {L"AcceptLanguage"}};
};

TEST_F(IeIdentity, AMissingKeyIsCreatedAndTheDefaultsAreShown) {
    // Both accepted results leave the key absent, which is the state under test. Any other status
    // stops the test, because a key left in place would make the check for its creation
    // meaningless.
    const LSTATUS deleted = RegDeleteTreeW(HKEY_LOCAL_MACHINE, IeUserAgentKey().path.c_str());
    ASSERT_TRUE(deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND) << deleted;
    auto app = Velmora::Start();
    EXPECT_EQ(app.Control(ids::cb1).Text(), "Mozilla/1.0");
    EXPECT_EQ(app.Control(ids::cb3).Text(), "Windows 95");
    EXPECT_EQ(app.Control(ids::cb4).Text(), "MSIE 3.0");
    HKEY key = nullptr;
    // RegOpenKeyExW never creates a key, so success here proves that start-up did. A call to
    // RegCreateKeyExW would succeed either way.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, IeUserAgentKey().path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS)
        << "start-up creates the key";
    if (key) RegCloseKey(key);
}

TEST_F(IeIdentity, StartUpShowsStoredTextsAsTheyAre) {
    // Apply stores "Windows NT 5.1" for the choice "Windows XP", so this value shows whether
    // loading reverses that mapping.
    WriteRegistryString(IeUserAgentKey(), L"", "Mozilla/4.0");
    WriteRegistryString(IeUserAgentKey(), L"Platform", "Windows NT 5.1");
    WriteRegistryString(IeUserAgentKey(), L"Version", "MSIE 6.0");
    auto app = Velmora::Start();
    EXPECT_EQ(app.Control(ids::cb1).Text(), "Mozilla/4.0");
    EXPECT_EQ(app.Control(ids::cb3).Text(), "Windows NT 5.1") << "a token is not mapped back to a list entry";
    EXPECT_EQ(app.Control(ids::cb4).Text(), "MSIE 6.0");
}

TEST_F(IeIdentity, AValueOfAnotherTypeShowsTheErrorBoxAndTheWindowOpensAnyway) {
    const DWORD number = 6;
    // The value exists but is a number where a string is expected, which is a different case from
    // a missing value: that one falls back to a default without an error box.
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, IeUserAgentKey().path.c_str(), L"Version", REG_DWORD, &number,
                              sizeof number),
              ERROR_SUCCESS);
    // The other two values are valid, so the error can come from Version alone, and their boxes
    // show how far loading got.
    WriteRegistryString(IeUserAgentKey(), L"", "Mozilla/4.0");
    WriteRegistryString(IeUserAgentKey(), L"Platform", "Windows 98");
    auto app = Velmora::Start();
    const Dialog error = app.WaitForDialog();
    EXPECT_EQ(error.Caption(), "Velmora");
    EXPECT_EQ(error.Text(), "Invalid data type for 'Version'") << "no full stop after an apostrophe";
    EXPECT_EQ(error.ButtonIds(), (std::vector<int>{IDOK}));
    EXPECT_TRUE(error.HasIcon());
    EXPECT_EQ(error.Owner(), app.ApplicationWindow());
    error.Press(IDOK);
    // The main window appears only after the error box is answered, so its visibility is waited
    // for rather than checked at once.
    WaitUntil([&] { return app.MainWindow().Visible(); }, "the main window shown after the error box");
    EXPECT_EQ(app.Control(ids::cb1).Text(), "Mozilla/4.0");
    EXPECT_EQ(app.Control(ids::cb3).Text(), "Windows 98");
    // The text is neither the stored number nor the default "MSIE 3.0", which is for a missing
    // value.
    EXPECT_EQ(app.Control(ids::cb4).Text(), "cb4") << "the box after the failing value keeps its placeholder";
}

TEST_F(IeIdentity, ApplyWithoutALanguageWritesNothing) {
    auto app = Velmora::Start();
    app.BringToFront();
    app.Control(ids::Button1).Click();
    const Dialog message = app.WaitForDialog();
    EXPECT_EQ(message.Text(), "Вы забыли указать Язык Системы");
    message.Press(IDOK);
    EXPECT_TRUE(app.NoDialogWithin(300ms)) << "no success message after a refusal";
    // SetUp removed these values, so nullopt also shows that start-up displays its defaults
    // without storing them.
    for (const wchar_t* name : {L"", L"Platform", L"Version"})
        EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), name), std::nullopt);
    EXPECT_EQ(ReadRegistryString(IeInternationalKey(), L"AcceptLanguage"), std::nullopt);
}

TEST_F(IeIdentity, ApplyWritesTheTokenForWindowsXpAndTheFirstLanguage) {
    auto app = Velmora::Start();
    app.BringToFront();
    // The box starts with the default "Windows 95"; without emptying it, the typed text would be
    // mixed with that.
    EmptyBox(app.Control(ids::cb3));
    app.Control(ids::cb3).TypeKeys("Windows XP");
    ChooseLanguage(app, VK_HOME);
    ApplyAndExpectSuccess(app);
    // cb1 and cb4 were not touched, so the defaults they display are written as if they had been
    // chosen.
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L""), "Mozilla/1.0");
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Platform"), "Windows NT 5.1");
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Version"), "MSIE 3.0");
    EXPECT_EQ(ReadRegistryString(IeInternationalKey(), L"AcceptLanguage"), "af");
    EXPECT_EQ(app.Control(ids::cb3).Text(), "Windows XP") << "the box keeps the choice, not the token";
}

TEST_F(IeIdentity, ApplyWritesThreeBlanksAsThreeBlanksAndTheLastLanguage) {
    auto app = Velmora::Start();
    app.BringToFront();
    EmptyBox(app.Control(ids::cb3));
    // Blanks count as a text: trimming them, or taking them for a missing choice, would fail the
    // checks below.
    app.Control(ids::cb3).TypeKeys("   ");
    EmptyBox(app.Control(ids::cb1));
    app.Control(ids::cb1).TypeKeys("Квант/1.0");
    // The last entry, chosen by typing its beginning quickly.
    app.Control(ids::cb2).TypeKeys("vietnamese -", 30ms);
    // Indexes start at 0, so the last entry at 200 means a list of 201. Checking before Apply
    // makes a mistyped search fail here and not as a wrong language code.
    ASSERT_EQ(app.Control(ids::cb2).Selection(), 200);
    ApplyAndExpectSuccess(app);
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Platform"), "   ");
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L""), "Квант/1.0") << "Cyrillic arrives as the right letters";
    EXPECT_EQ(ReadRegistryString(IeInternationalKey(), L"AcceptLanguage"), "vi-vn");
}

// Stored values outside Windows-1251 are shown as they are, and an Apply without edits writes
// back exactly what the boxes hold, not '?' or look-alikes.
TEST_F(IeIdentity, TextsOutsideWindows1251AreShownAndWrittenExactly) {
    const velmora::Text userAgent = "Mozilla/4.0 火狐";
    // Fullwidth letters are ones that a best-fit conversion would fold into a plain "Windows".
    const velmora::Text platform = "Ｗｉｎｄｏｗｓ NT 5.1";
    // The last three bytes encode U+D800: 0xD << 12 | 0x20 << 6 | 0x00. Strict UTF-8 has no such
    // form, so a strict conversion on the way would reject or replace it and the comparison would
    // fail.
    const velmora::Text version = "MSIE 6.0 🍪 café \xed\xa0\x80";  // an unpaired surrogate too
    WriteRegistryString(IeUserAgentKey(), L"", userAgent);
    WriteRegistryString(IeUserAgentKey(), L"Platform", platform);
    WriteRegistryString(IeUserAgentKey(), L"Version", version);
    auto app = Velmora::Start();
    app.BringToFront();
    EXPECT_EQ(app.Control(ids::cb1).Text(), userAgent);
    EXPECT_EQ(app.Control(ids::cb3).Text(), platform);
    EXPECT_EQ(app.Control(ids::cb4).Text(), version);
    ChooseLanguage(app, VK_HOME);
    ApplyAndExpectSuccess(app);
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L""), userAgent);
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Platform"), platform);
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Version"), version);
}

// Any program on the desktop can put a line end into a box; Apply refuses it by the box's name.
TEST_F(IeIdentity, AControlCharacterPutIntoABoxIsRefusedAndNothingIsWritten) {
    auto app = Velmora::Start();
    app.BringToFront();
    // With a language chosen, the refusal below can only be about the box's content.
    ChooseLanguage(app, VK_HOME);
    // The system copies the text of WM_SETTEXT into the receiving process, so a pointer to a local
    // literal works here.
    app.Control(ids::cb3).Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Windows XP\r\nPlatform2"));
    app.Control(ids::Button1).Click();
    const Dialog message = app.WaitForDialog();
    EXPECT_EQ(message.Text(), "Недопустимый символ в поле «Операционная система»");
    message.Press(IDOK);
    EXPECT_TRUE(app.NoDialogWithin(300ms));
    for (const wchar_t* name : {L"", L"Platform", L"Version"})
        EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), name), std::nullopt);
    EXPECT_EQ(ReadRegistryString(IeInternationalKey(), L"AcceptLanguage"), std::nullopt);
}

// DEL and the C1 controls, put into a box by another program, are refused like the C0 set; a
// character of Windows-1251's upper half (… is its 0x85) is none of them.
TEST_F(IeIdentity, EveryControlCharacterIsRefusedByTheBoxsName) {
    // The cases take DEL (0x7f), both ends of the C1 range (0x80 and 0x9f) and 0x85 inside it. A
    // hex escape runs on over every hex digit that follows, so the character after one must not be
    // 0-9 or a-f; the X in "\x85XP" ends it.
    const struct {
        int box;
        const wchar_t* text;
        const char* message;
    } cases[] = {
        {ids::cb1, L"Mozilla/4.0\x7f", "Недопустимый символ в поле «User-Agent»"},
        {ids::cb3, L"Windows\x85XP", "Недопустимый символ в поле «Операционная система»"},
        {ids::cb4, L"\x80MSIE 6.0", "Недопустимый символ в поле «Версия Браузера»"},
        {ids::cb4, L"MSIE 6.0\x9f", "Недопустимый символ в поле «Версия Браузера»"},
    };
    auto app = Velmora::Start();
    app.BringToFront();
    ChooseLanguage(app, VK_HOME);
    for (const auto& c : cases) {
        const Window box = app.Control(c.box);
        // Put back at the end of the round. Otherwise cb1 would still hold its DEL in the second
        // round, and the message could name that box instead of cb3. The wide form avoids a
        // conversion on the way.
        const std::wstring before = box.WideText();
        box.Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text));
        app.Control(ids::Button1).Click();
        const Dialog message = app.WaitForDialog();
        EXPECT_EQ(message.Text(), c.message);
        message.Press(IDOK);
        EXPECT_TRUE(app.NoDialogWithin(300ms));
        for (const wchar_t* name : {L"", L"Platform", L"Version"})
            EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), name), std::nullopt);
        EXPECT_EQ(ReadRegistryString(IeInternationalKey(), L"AcceptLanguage"), std::nullopt);
        box.Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(before.c_str()));
    }
    // U+2026 is the character that Windows-1251 stores as byte 0x85, while the refused case above
    // held the code point U+0085. The other boxes have their texts back and the language is still
    // chosen, so Apply can succeed.
    app.Control(ids::cb3).Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Windows \u2026"));
    ApplyAndExpectSuccess(app);
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Platform"), "Windows …");
}

// Another program adds a language of its own to the list and chooses it: Apply refuses it
// before writing anything, and every stored value stays as it was.
TEST_F(IeIdentity, AForeignLanguageAnotherProgramChoseWritesNothing) {
    // All four stored values are present and differ from what Apply would write, so a partial
    // write shows. "Evil/1.0" typed below would replace "Mozilla/4.0" if the User Agent were
    // written before the language is checked.
    WriteRegistryString(IeUserAgentKey(), L"", "Mozilla/4.0");
    WriteRegistryString(IeUserAgentKey(), L"Platform", "Windows NT 5.1");
    WriteRegistryString(IeUserAgentKey(), L"Version", "MSIE 6.0");
    WriteRegistryString(IeInternationalKey(), L"AcceptLanguage", "de");
    auto app = Velmora::Start();
    app.BringToFront();
    EmptyBox(app.Control(ids::cb1));
    app.Control(ids::cb1).TypeKeys("Evil/1.0");
    const Window languages = app.Control(ids::cb2);
    // Taken before the addition: the program's own entries are 0 to tableSize - 1, so an appended
    // one gets the index tableSize, the first past them.
    const int tableSize = languages.ItemCount();
    const LRESULT foreign = languages.Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Klingon"));
    ASSERT_EQ(foreign, tableSize) << "the entry comes after the table";
    // CB_SETCURSEL sends the combo box's parent no CBN_SELCHANGE, so the program is not told of
    // this choice and can only find it by asking the box.
    languages.Send(CB_SETCURSEL, static_cast<WPARAM>(foreign));
    ASSERT_EQ(languages.Text(), "Klingon");

    app.Control(ids::Button1).Click();
    const Dialog message = app.WaitForDialog();
    // A different message from the one for no language at all: here an entry is selected, but it
    // is not one of the program's own.
    EXPECT_EQ(message.Text(), "Неверный язык системы. Выберите из списка.");
    message.Press(IDOK);
    EXPECT_TRUE(app.NoDialogWithin(300ms)) << "no success message after a refusal";
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L""), "Mozilla/4.0");
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Platform"), "Windows NT 5.1");
    EXPECT_EQ(ReadRegistryString(IeUserAgentKey(), L"Version"), "MSIE 6.0");
    EXPECT_EQ(ReadRegistryString(IeInternationalKey(), L"AcceptLanguage"), "de");
}

}  // namespace
}  // namespace velmora::e2e
