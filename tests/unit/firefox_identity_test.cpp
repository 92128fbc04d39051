// ApplyFirefoxIdentity on the in-memory file system: the choices it refuses, the folder it
// amends, what it writes, and the failures that real files cannot produce on demand (a full
// disk, a close or a replace that fails). Real files: tests/win32/firefox_identity_win32_test.cpp.
#include "firefox/firefox_identity.h"

#include <gtest/gtest.h>

#include "../support/ui_doubles.h"
#include "../support/firefox_expected.h"
#include "../support/io_error_code.h"
#include "../support/memory_file_system.h"

namespace velmora::testing {
namespace {

const Text kFolder = "C:\\Program Files\\Mozilla Firefox";
const Text kDefaults = "C:\\Program Files\\Mozilla Firefox\\defaults\\pref\\firefox.js";
const Text kTemporary = "C:\\Program Files\\Mozilla Firefox\\defaults\\pref\\firefox.js.tmp";
const Text& kSuccess = kFirefoxSuccessMessage;
const std::string& kOverride = kStartupOverrideLine;
const std::string& kFiveLines = kFiveAddedLines;

class FirefoxIdentity : public ::testing::Test {
protected:
    void Apply() { ApplyFirefoxIdentity(page, files, dialogs); }

    test::FakeTextBox edit1{kFolder};
    test::FakeTextBox ffua{"Mozilla/5.0"};
    test::FakeTextBox ffos{"Windows XP"};
    test::FakeTextBox ffbr{"MSIE 6.0"};
    FirefoxPage page{edit1, ffua, ffos, ffbr};
    MemoryFileSystem files;
    test::RecordingDialogs dialogs;
};

TEST_F(FirefoxIdentity, RewritesTheDefaultsFileInPlaceAndSaysSo) {
    files.AddFile(kDefaults, "user_pref(\"a\", 1);\npref(\"b\", 2);\n");
    Apply();
    EXPECT_EQ(files.ContentOf(kDefaults), "user_pref(\"a\", 1);\r\npref(\"b\", 2);\r\n" + kFiveLines);
    EXPECT_EQ(files.ContentOf(kTemporary), std::nullopt);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
    EXPECT_EQ(edit1.GetText(), kFolder + "\\");
    EXPECT_EQ(files.OpenHandles(), 0);
}

TEST_F(FirefoxIdentity, ReportsOnlyTheFirstMissingChoiceAndTouchesNothing) {
    struct Case {
        Text ua, os, br, message;
    };
    const Case cases[] = {
        {"", "", "", "Вы забыли указать User-Agent"},
        {"", "Windows XP", "MSIE 6.0", "Вы забыли указать User-Agent"},
        {"Mozilla/5.0", "", "", "Вы забыли указать Операционную Систему"},
        {"Mozilla/5.0", "", "MSIE 6.0", "Вы забыли указать Операционную Систему"},
        {"Mozilla/5.0", "Windows XP", "", "Вы забыли указать версию браузера"},
    };
    files.AddFile(kDefaults, "a\n");
    for (const auto& c : cases) {
        ffua.SetText(c.ua);
        ffos.SetText(c.os);
        ffbr.SetText(c.br);
        dialogs.messages.clear();
        Apply();
        EXPECT_EQ(dialogs.messages, std::vector<Text>{c.message});
        EXPECT_EQ(edit1.GetText(), kFolder) << "Edit1 is not amended";
        EXPECT_EQ(files.ContentOf(kDefaults), "a\n");
        EXPECT_EQ(files.ContentOf(kTemporary), std::nullopt);
    }
}

TEST_F(FirefoxIdentity, BlanksAndTextsOutsideTheListsPass) {
    ffua.SetText(" ");
    ffos.SetText("Квант");
    ffbr.SetText("My Browser");
    files.AddFile(kDefaults, "");
    Apply();
    EXPECT_EQ(files.ContentOf(kDefaults).value_or("").substr(kFiveLines.size() - kOverride.size()),
              "pref(\"general.useragent.override\", \"  (My Browser; Квант)\");\r\n");
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
}

TEST_F(FirefoxIdentity, WritesThePlatformTokenAndEscapesTheChosenTexts) {
    ffua.SetText("Mozilla/5.0 \"evil\"");
    ffos.SetText("Windows 2003");
    ffbr.SetText("C:\\Browser\\");
    files.AddFile(kDefaults, "pref(\"general.useragent.override\", \"old\");\n");
    Apply();
    EXPECT_EQ(files.ContentOf(kDefaults),
              "pref(\"general.useragent.override\", \"Mozilla/5.0 \\\"evil\\\" (C:\\\\Browser\\\\; Windows NT 5.3)\");\r\n");
}

TEST_F(FirefoxIdentity, AmendsTheFolderEvenWhenNoDefaultsFileIsThere) {
    struct Case {
        Text typed, shown;
    };
    const Case cases[] = {{"C:\\Firefox", "C:\\Firefox\\"}, {"C:\\Firefox\\", "C:\\Firefox\\"}, {"", "\\"}};
    for (const auto& c : cases) {
        edit1.SetText(c.typed);
        dialogs.messages.clear();
        Apply();
        EXPECT_EQ(edit1.GetText(), c.shown);
        EXPECT_EQ(dialogs.messages, std::vector<Text>{"Неверный путь к Firefox"});
    }
}

TEST_F(FirefoxIdentity, AnEmptyFolderLooksBelowTheRoot) {
    edit1.SetText("");
    files.AddFile("\\defaults\\pref\\firefox.js", "");
    Apply();
    EXPECT_EQ(files.ContentOf("\\defaults\\pref\\firefox.js"), kFiveLines);
}

TEST_F(FirefoxIdentity, AFolderOrAnUnreadableDateIsNoDefaultsFile) {
    files.AddFolder(kDefaults);
    Apply();
    files = MemoryFileSystem();
    files.AddFile(kDefaults, "a\n");
    files.SetWriteTimeBefore1980(kDefaults);
    Apply();
    EXPECT_EQ(dialogs.messages, (std::vector<Text>{"Неверный путь к Firefox", "Неверный путь к Firefox"}));
    EXPECT_EQ(files.ContentOf(kTemporary), std::nullopt) << "nothing on disk is touched";
    EXPECT_EQ(files.ContentOf(kDefaults), "a\n");
}

struct Failure {
    const char* name;
    std::shared_ptr<void> (*arrange)(MemoryFileSystem&);  // keeps what it returns until the run ends
    std::uint32_t code;
    std::optional<std::string> temporaryLeft;  // what the temporary file holds afterwards
};

const std::string kInput = std::string(300, 'x') + "\n";
const std::string kOutput = std::string(300, 'x') + "\r\n" + kFiveLines;

const Failure kFailures[] = {
    {"read-only temporary file", [](MemoryFileSystem& f) -> std::shared_ptr<void> {
         f.AddFile(kTemporary, "old");
         f.SetReadOnly(kTemporary, true);
         return nullptr;
     },
     5, "old"},
    {"defaults file held open for writing",
     [](MemoryFileSystem& f) { return f.HoldOpenForWriting(kDefaults); }, 32,
     ""},
    {"disk full while writing", [](MemoryFileSystem& f) -> std::shared_ptr<void> { f.SetFreeSpace(300); return nullptr; }, 112, ""},  // less than a block: nothing reached it
    {"close fails", [](MemoryFileSystem& f) -> std::shared_ptr<void> { f.FailCloseWith(1117); return nullptr; }, 1117, kOutput},
    {"replace refused", [](MemoryFileSystem& f) -> std::shared_ptr<void> { f.FailReplaceWith(32); return nullptr; }, 32, std::nullopt},
    {"read-only defaults file", [](MemoryFileSystem& f) -> std::shared_ptr<void> { f.SetReadOnly(kDefaults, true); return nullptr; }, 5, std::nullopt},
};

TEST_F(FirefoxIdentity, AFailureLeavesTheDefaultsFileWholeAndNothingOpen) {
    for (const auto& failure : kFailures) {
        SCOPED_TRACE(failure.name);
        files = MemoryFileSystem();
        files.AddFile(kDefaults, kInput);
        const auto held = failure.arrange(files);
        dialogs.messages.clear();
        EXPECT_EQ(IoErrorCodeOf([&] { Apply(); }), failure.code);
        EXPECT_EQ(dialogs.messages, std::vector<Text>{}) << "no success message";
        EXPECT_EQ(files.ContentOf(kDefaults), kInput);
        EXPECT_EQ(files.ContentOf(kTemporary), failure.temporaryLeft);
        EXPECT_EQ(files.OpenHandles(), 0) << "both files are closed";
    }
}

TEST_F(FirefoxIdentity, ARunAfterAFailedOneSucceeds) {
    files.AddFile(kDefaults, kInput);
    files.SetFreeSpace(300);
    EXPECT_EQ(IoErrorCodeOf([&] { Apply(); }), 112u);
    files.SetFreeSpace(1 << 20);
    Apply();
    EXPECT_EQ(files.ContentOf(kDefaults), kOutput);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
}

TEST_F(FirefoxIdentity, TheErrorBoxNamesTheCause) {
    files.AddFile(kDefaults, kInput);
    files.SetReadOnly(kDefaults, true);
    try {
        Apply();
        FAIL() << "no error";
    } catch (const IoError& error) {
        EXPECT_EQ(ErrorBoxText(error.Message()), "File access denied.");
    }
}

}  // namespace
}  // namespace velmora::testing
