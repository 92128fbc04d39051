// Сбросить Firefox and the Firefox line of Показать User-Agent on the in-memory file system: the
// question, the folders they tell apart, what the reset writes and when it writes nothing, and
// the failures it shares with Apply. The removal of the file itself is tested on real files
// (tests/win32/firefox_reset_win32_test.cpp).
#include <gtest/gtest.h>

#include "../support/firefox_expected.h"
#include "../support/io_error_code.h"
#include "../support/memory_directory.h"
#include "../support/memory_file_system.h"
#include "../support/ui_doubles.h"
#include "firefox/firefox_identity.h"

namespace velmora::testing {
namespace {

// Runs ResetFirefoxIdentity and FirefoxUserAgentShown on scenes built in memory and checks what
// they leave behind: file bytes, the temporary file, open handles, dialogs and the folder box. A
// reset asks its question, judges the folder, then rewrites firefox.js or goes on to delete it,
// and shows one message; an I/O failure leaves it as an exception instead. The file system and the
// directory are separate doubles, so a test about deletion describes firefox.js in both.
const Text kFolder = "C:\\Program Files\\Mozilla Firefox";
const Text kDefaults = kFolder + "\\defaults\\pref\\firefox.js";
const Text kTemporary = kDefaults + ".tmp";
const Text kQuestion = "Вернуть Firefox его собственный User-Agent?";
const Text kWrongFolder = "Неверный путь к Firefox";
const Text kBuiltIn = "встроенный в браузер";

class FirefoxReset : public ::testing::Test {
protected:
    // Tests that leave dialogs.answer alone get past the question, so its initial value counts as
    // Yes; a refusal has to be set before this call.
    void Reset() { ResetFirefoxIdentity(edit1, files, directory, dialogs); }

    test::FakeTextBox edit1{kFolder};
    MemoryFileSystem files;
    MemoryDirectory directory;
    test::RecordingDialogs dialogs;
};

TEST_F(FirefoxReset, AsksFirstAndNoLeavesEverythingAsItWas) {
    files.AddFile(kDefaults, "a\n" + kFiveAddedLines);
    dialogs.answer = false;
    Reset();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text, kQuestion);
    EXPECT_EQ(dialogs.questions[0].caption, "Сбросить Firefox");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(files.ContentOf(kDefaults), "a\n" + kFiveAddedLines);
    EXPECT_EQ(edit1.GetText(), kFolder) << "not even the folder box changes";
}

TEST_F(FirefoxReset, TakesOutVelmorasLinesAndKeepsTheFilesOwn) {
    // Both overrides go, the foreign "old" one as well as Velmora's. The LF after "// mine" and
    // after x comes back as CR LF, because kept lines are rewritten with that ending.
    files.AddFile(kDefaults, "// mine\npref(\"general.useragent.override\", \"old\");\nx\n" + kFiveAddedLines);
    files.AddFile(kFolder + "\\omni.ja", "PK");
    Reset();
    EXPECT_EQ(files.ContentOf(kDefaults), "// mine\r\nx\r\n");
    EXPECT_EQ(files.ContentOf(kTemporary), std::nullopt);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kFirefoxSuccessMessage});
    EXPECT_EQ(edit1.GetText(), kFolder + "\\");
    EXPECT_EQ(files.OpenHandles(), 0);
}

// A file that holds none of Velmora's lines is not written at all, not even made anew with the
// same bytes: a read-only one, or one on a read-only folder, gets the success message too.
TEST_F(FirefoxReset, AFileWithoutTheLinesIsLeftUntouched) {
    // The mixed line ends act as a tracer: a rewrite would turn the last LF into CR LF, as in the
    // test above.
    files.AddFile(kDefaults, "pref(\"a\", 1);\r\npref(\"general.useragent.locale\", \"ru\");\n");
    // Rewriting a read-only file raises error 5 in the failure table below, so the success message
    // here shows that no write was tried.
    files.SetReadOnly(kDefaults, true);
    Reset();
    EXPECT_EQ(files.ContentOf(kDefaults), "pref(\"a\", 1);\r\npref(\"general.useragent.locale\", \"ru\");\n");
    EXPECT_EQ(files.ContentOf(kTemporary), std::nullopt);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kFirefoxSuccessMessage});
}

TEST_F(FirefoxReset, TellsTheFoldersApartAsApplyDoes) {
    struct Case {
        const char* name;
        std::vector<Text> files;
        std::vector<Text> folders;
        Text message;
    };
    // With no firefox.js to go by, a folder passes when omni.ja and defaults\pref are both there;
    // either one alone gets the wrong-path message, and so does a folder that bears the file's
    // name.
    const Case cases[] = {
        {"no folder at all", {}, {}, kWrongFolder},
        {"defaults\\pref without omni.ja", {}, {kFolder + "\\defaults\\pref"}, kWrongFolder},
        {"omni.ja without defaults\\pref", {kFolder + "\\omni.ja"}, {kFolder}, kWrongFolder},
        {"a folder where firefox.js should be", {kFolder + "\\omni.ja"}, {kDefaults}, kWrongFolder},
        {"an installation without firefox.js: nothing to take out",
         {kFolder + "\\omni.ja"},
         {kFolder + "\\defaults\\pref"},
         kFirefoxSuccessMessage},
    };
    for (const Case& c : cases) {
        // New doubles for each case keep files and messages from carrying over. edit1 is the
        // fixture's, so what one run writes into the box is the next run's input.
        MemoryFileSystem scene;
        for (const Text& file : c.files) scene.AddFile(file, "PK");
        for (const Text& folder : c.folders) scene.AddFolder(folder);
        test::RecordingDialogs seen;
        ResetFirefoxIdentity(edit1, scene, directory, seen);
        EXPECT_EQ(seen.messages, std::vector<Text>{c.message}) << c.name;
        EXPECT_EQ(scene.ContentOf(kDefaults), std::nullopt) << c.name;
        EXPECT_EQ(scene.ContentOf(kTemporary), std::nullopt) << c.name;
    }
}

TEST_F(FirefoxReset, AFailureLeavesTheFileAsItWasAndNoTemporaryFile) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below can capture nothing; they reach kDefaults
        // because it lives at namespace scope.
        void (*arrange)(MemoryFileSystem&);
        std::uint32_t code;
    };
    const Case cases[] = {
        {"read-only", [](MemoryFileSystem& f) { f.SetReadOnly(kDefaults, true); }, 5},
        {"full disk", [](MemoryFileSystem& f) { f.SetFreeSpace(2); }, 112},
        {"close fails", [](MemoryFileSystem& f) { f.FailCloseWith(1117); }, 1117},
        {"replace refused", [](MemoryFileSystem& f) { f.FailReplaceWith(32); }, 32},
    };
    // The x line gives the rewrite something to write: the result is x CR LF, 3 bytes, which does
    // not fit into the 2 bytes of the full-disk case.
    const std::string before = "x\n" + kFiveAddedLines;
    for (const Case& c : cases) {
        MemoryFileSystem scene;
        scene.AddFile(kDefaults, before);
        c.arrange(scene);
        test::RecordingDialogs seen;
        EXPECT_EQ(IoErrorCodeOf([&] { ResetFirefoxIdentity(edit1, scene, directory, seen); }), c.code) << c.name;
        EXPECT_EQ(scene.ContentOf(kDefaults), before) << c.name;
        EXPECT_EQ(scene.ContentOf(kTemporary), std::nullopt) << c.name;
        EXPECT_TRUE(seen.messages.empty()) << c.name;
        EXPECT_EQ(scene.OpenHandles(), 0) << c.name;
    }
}

// Without omni.ja the folder is an old Firefox that shipped its firefox.js: emptied, not removed.
TEST_F(FirefoxReset, AFileLeftEmptyInAnOldInstallationStaysEmpty) {
    files.AddFile(kDefaults, kFiveAddedLines);
    Reset();
    EXPECT_EQ(files.ContentOf(kDefaults), "");
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kFirefoxSuccessMessage});
}

TEST_F(FirefoxReset, ALinkInPlaceOfTheFileIsReplacedByTheEmptyFileNotFollowed) {
    files.AddFile(kDefaults, kFiveAddedLines);
    files.AddFile(kFolder + "\\omni.ja", "PK");
    directory.AddFolder(kFolder + "\\defaults\\pref");
    // The entry's kind decides here: omni.ja is present and no line is kept, which would otherwise
    // lead to deletion, but for a link the reset writes an empty file instead.
    directory.AddLink(kFolder + "\\defaults\\pref", u"firefox.js", "C:\\elsewhere.js");
    Reset();
    EXPECT_EQ(files.ContentOf(kDefaults), "") << "the rewrite puts an empty file in the link's place";
    EXPECT_NE(directory.Find(kFolder + "\\defaults\\pref", u"firefox.js"), nullptr);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kFirefoxSuccessMessage});
}

TEST_F(FirefoxReset, AFileThatWillNotGoIsReportedAndKept) {
    files.AddFile(kDefaults, kFiveAddedLines);
    files.AddFile(kFolder + "\\omni.ja", "PK");
    directory.AddFolder(kFolder + "\\defaults\\pref");
    directory.AddFile(kFolder + "\\defaults\\pref", u"firefox.js", kFiveAddedLines);
    // Refuses the deletion, which comes back as error 5. The file must still hold its five lines
    // then, so it may not be emptied before the deletion is tried.
    directory.Deny(kFolder + "\\defaults\\pref", u"firefox.js");
    EXPECT_EQ(IoErrorCodeOf([&] { Reset(); }), 5u);
    EXPECT_EQ(files.ContentOf(kDefaults), kFiveAddedLines);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(FirefoxUserAgentShown, IsTheLastOverrideDecodedOrWhatTheFolderIs) {
    struct Case {
        const char* name;
        std::optional<std::string> defaults;  // nothing: no firefox.js
        bool installation;                    // omni.ja and defaults\pref
        Text shown;
    };
    // Raw bytes are read as Windows-1251 (CA E2 E0 ED F2 is Квант), and the surrogate pair D83C
    // DF6A joins into one character, U+1F36A. An escape such as \q makes its line invalid, so the
    // search keeps the earlier "good".
    const Case cases[] = {
        {"Velmora's line", kFiveAddedLines, true, "Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)"},
        {"the last of several lines",
         "pref(\"general.useragent.override\", \"first\");\npref(\"general.useragent.override\", \"last\");\n", false,
         "last"},
        {"a later broken line does not count",
         "pref(\"general.useragent.override\", \"good\");\n// pref(\"general.useragent.override\", \"no\");\n"
         "pref(\"general.useragent.override\", \"\\q\");\n",
         false, "good"},
        {"decoded as Firefox decodes it",
         "pref(\"general.useragent.override\", \"\xCA\xE2\xE0\xED\xF2 \\u65E5 \\uD83C\\uDF6A \\\\ \\\"\");\r\n", false,
         "Квант 日 🍪 \\ \""},
        {"after a lone CR, a line of its own", "// c\rpref(\"general.useragent.override\", \"cr\");\r", false, "cr"},
        {"a file without the line", "pref(\"a\", 1);\n", false, kBuiltIn},
        {"an empty file", "", false, kBuiltIn},
        {"a line after Ctrl-Z is not read", "\x1apref(\"general.useragent.override\", \"x\");\n", false, kBuiltIn},
        {"an installation without firefox.js", std::nullopt, true, kBuiltIn},
        {"no installation", std::nullopt, false, kWrongFolder},
    };
    for (const Case& c : cases) {
        MemoryFileSystem files;
        files.AddFolder(kFolder + "\\defaults\\pref");
        if (c.installation) files.AddFile(kFolder + "\\omni.ja", "PK");
        if (c.defaults) files.AddFile(kDefaults, *c.defaults);
        EXPECT_EQ(FirefoxUserAgentShown(kFolder, files), c.shown) << c.name;
        EXPECT_EQ(FirefoxUserAgentShown(kFolder + "\\", files), c.shown) << c.name << ", with a final backslash";
        EXPECT_EQ(files.OpenHandles(), 0) << c.name;
    }
}

TEST(FirefoxUserAgentShown, AFileThatCannotBeReadRaises) {
    MemoryFileSystem files;
    files.AddFile(kDefaults, kFiveAddedLines);
    // Named so that it lives until the end of the test: while the file is held for writing,
    // reading it fails with 32, and that must not pass for a file without an override.
    const auto holder = files.HoldOpenForWriting(kDefaults);
    EXPECT_EQ(IoErrorCodeOf([&] { FirefoxUserAgentShown(kFolder, files); }), 32u);
}

}  // namespace
}  // namespace velmora::testing
