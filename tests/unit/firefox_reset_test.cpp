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

// The folder has no final backslash, so the box shows whether the reset touched it: after a
// completed rewrite it holds this text plus a backslash, after the answer no exactly this text.
const Text kFolder = "C:\\Program Files\\Mozilla Firefox";
const Text kDefaults = kFolder + "\\defaults\\pref\\firefox.js";
// The rewrite's temporary file lies beside the target, under its full name plus ".tmp". Tests look
// for std::nullopt here, which means no such file, while "" would mean a file that exists and is
// empty.
const Text kTemporary = kDefaults + ".tmp";
const Text kQuestion = "Вернуть Firefox его собственный User-Agent?";
const Text kWrongFolder = "Неверный путь к Firefox";
const Text kBuiltIn = "встроенный в браузер";

// GoogleTest builds a new fixture object for each test, so the box, files, listing and dialogs
// start fresh. The file system and the directory listing are two separate doubles, and a test that
// needs a file in both must add it to both.
class FirefoxReset : public ::testing::Test {
protected:
    // Errors are not caught here, so a test that expects one wraps the call in IoErrorCodeOf.
    void Reset() { ResetFirefoxIdentity(edit1, files, directory, dialogs); }

    test::FakeTextBox edit1{kFolder};
    MemoryFileSystem files;
    MemoryDirectory directory;
    test::RecordingDialogs dialogs;
};

TEST_F(FirefoxReset, AsksFirstAndNoLeavesEverythingAsItWas) {
    // The file holds lines the reset would take out, so unchanged bytes afterwards prove that the
    // answer no stopped it, not that there was nothing to do.
    files.AddFile(kDefaults, "a\n" + kFiveAddedLines);
    dialogs.answer = false;
    Reset();
    // ASSERT rather than EXPECT, because the next lines index questions[0], which must not happen
    // on an empty vector.
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text, kQuestion);
    EXPECT_EQ(dialogs.questions[0].caption, "Сбросить Firefox");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(files.ContentOf(kDefaults), "a\n" + kFiveAddedLines);
    EXPECT_EQ(edit1.GetText(), kFolder) << "not even the folder box changes";
}

TEST_F(FirefoxReset, TakesOutVelmorasLinesAndKeepsTheFilesOwn) {
    // The first override line has the value "old", not the one in kFiveAddedLines, and still goes:
    // the key decides, not the value. Two lines of the file's own remain, with their LF ends.
    files.AddFile(kDefaults, "// mine\npref(\"general.useragent.override\", \"old\");\npref(\"x\", 1);\n" + kFiveAddedLines);
    // With omni.ja present and lines left over, the file is rewritten in place. Only a file that
    // would end up empty raises the question of removing it.
    files.AddFile(kFolder + "\\omni.ja", "PK");
    Reset();
    EXPECT_EQ(files.ContentOf(kDefaults), "// mine\npref(\"x\", 1);\n") << "every other byte as it was";
    EXPECT_EQ(files.ContentOf(kTemporary), std::nullopt);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kFirefoxSuccessMessage});
    EXPECT_EQ(edit1.GetText(), kFolder + "\\");
    EXPECT_EQ(files.OpenHandles(), 0);
}

const Text kAlreadyOwn = "Firefox уже использует собственный User-Agent";

// A file that holds none of Velmora's statements is not written at all, not even made anew with
// the same bytes (a read-only one, or one on a read-only folder, included), and the message says
// that Firefox already uses its own User-Agent, or the one another file gives it.
TEST_F(FirefoxReset, AFileWithoutTheLinesIsLeftUntouched) {
    // CR LF and LF are mixed so that a rewrite which evened out the line ends would show. The
    // locale key shares the "general.useragent." beginning with the override but is not one of the
    // lines to take out.
    files.AddFile(kDefaults, "pref(\"a\", 1);\r\npref(\"general.useragent.locale\", \"ru\");\n");
    // The same flag makes a real rewrite fail with code 5 in the failure test below, so getting a
    // message here instead of an error shows that no write was tried.
    files.SetReadOnly(kDefaults, true);
    Reset();
    EXPECT_EQ(files.ContentOf(kDefaults), "pref(\"a\", 1);\r\npref(\"general.useragent.locale\", \"ru\");\n");
    EXPECT_EQ(files.ContentOf(kTemporary), std::nullopt);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kAlreadyOwn});

    // The second half runs on the same, still read-only firefox.js. Now the listing also has a
    // file that sets the override, so the message must give that value and the name of the file it
    // comes from.
    dialogs.messages.clear();
    const Text pref = kFolder + "\\defaults\\pref";
    directory.AddFolder(pref);
    directory.AddFile(pref, u"firefox.js", "");
    directory.AddFile(pref, u"autoconfig.js", "pref('general.useragent.override', 'Admin/1.0');");
    files.AddFile(pref + "\\autoconfig.js", "pref('general.useragent.override', 'Admin/1.0');");
    Reset();
    EXPECT_EQ(dialogs.messages, std::vector<Text>{"Firefox уже использует User-Agent: Admin/1.0 (файл autoconfig.js)"});
    EXPECT_EQ(files.ContentOf(pref + "\\autoconfig.js"), "pref('general.useragent.override', 'Admin/1.0');")
        << "never a file other than firefox.js";
}

TEST_F(FirefoxReset, TellsTheFoldersApartAsApplyDoes) {
    struct Case {
        const char* name;
        std::vector<Text> files;
        std::vector<Text> folders;
        Text message;
    };
    // When firefox.js is absent, omni.ja and defaults\pref must both be there for the folder to
    // count as an installation; either alone is a wrong path. A folder bearing the name firefox.js
    // is refused even beside omni.ja.
    const Case cases[] = {
        {"no folder at all", {}, {}, kWrongFolder},
        {"defaults\\pref without omni.ja", {}, {kFolder + "\\defaults\\pref"}, kWrongFolder},
        {"omni.ja without defaults\\pref", {kFolder + "\\omni.ja"}, {kFolder}, kWrongFolder},
        {"a folder where firefox.js should be", {kFolder + "\\omni.ja"}, {kDefaults}, kWrongFolder},
        {"an installation without firefox.js: nothing to take out",
         {kFolder + "\\omni.ja"},
         {kFolder + "\\defaults\\pref"},
         kAlreadyOwn},
    };
    for (const Case& c : cases) {
        // A new file system and new dialogs for each case keep one folder layout from leaking into
        // the next; the fixture's listing stays empty throughout.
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
        // A plain function pointer is enough because the lambdas capture nothing: kDefaults is at
        // namespace scope. Each one plants a single fault after the file has been added.
        void (*arrange)(MemoryFileSystem&);
        std::uint32_t code;
    };
    // The last two cases must give back the very code that was planted, 1117 and 32. For the first
    // two the file system picks the code itself, 5 and 112.
    const Case cases[] = {
        {"read-only", [](MemoryFileSystem& f) { f.SetReadOnly(kDefaults, true); }, 5},
        {"full disk", [](MemoryFileSystem& f) { f.SetFreeSpace(2); }, 112},
        {"close fails", [](MemoryFileSystem& f) { f.FailCloseWith(1117); }, 1117},
        {"replace refused", [](MemoryFileSystem& f) { f.FailReplaceWith(32); }, 32},
    };
    // The line "x" survives the reset, so the run takes the rewriting path through the temporary
    // file and not the one for a file left with nothing.
    const std::string before = "x\n" + kFiveAddedLines;
    for (const Case& c : cases) {
        MemoryFileSystem scene;
        scene.AddFile(kDefaults, before);
        c.arrange(scene);
        test::RecordingDialogs seen;
        // The failure leaves ResetFirefoxIdentity as a raised error and not as a message, which is
        // why seen.messages must stay empty below. Handles and the temporary file must be cleaned
        // up on the way out.
        EXPECT_EQ(IoErrorCodeOf([&] { ResetFirefoxIdentity(edit1, scene, directory, seen); }), c.code) << c.name;
        EXPECT_EQ(scene.ContentOf(kDefaults), before) << c.name;
        EXPECT_EQ(scene.ContentOf(kTemporary), std::nullopt) << c.name;
        EXPECT_TRUE(seen.messages.empty()) << c.name;
        EXPECT_EQ(scene.OpenHandles(), 0) << c.name;
    }
}

// Without omni.ja the folder is an old Firefox that shipped its firefox.js: emptied, not removed.
TEST_F(FirefoxReset, AFileLeftEmptyInAnOldInstallationStaysEmpty) {
    // The five lines are the whole content, so nothing is left over. The expected "" means that
    // the file still exists; a removed one would give std::nullopt.
    files.AddFile(kDefaults, kFiveAddedLines);
    Reset();
    EXPECT_EQ(files.ContentOf(kDefaults), "");
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kFirefoxSuccessMessage});
}

// Nothing is left over and omni.ja is present, which would otherwise lead to removal. The listing
// marks the name as a link, and then the reset falls back to writing an empty file under that
// name.
TEST_F(FirefoxReset, ALinkInPlaceOfTheFileIsReplacedByTheEmptyFileNotFollowed) {
    files.AddFile(kDefaults, kFiveAddedLines);
    files.AddFile(kFolder + "\\omni.ja", "PK");
    directory.AddFolder(kFolder + "\\defaults\\pref");
    directory.AddLink(kFolder + "\\defaults\\pref", u"firefox.js", "C:\\elsewhere.js");
    Reset();
    EXPECT_EQ(files.ContentOf(kDefaults), "") << "the rewrite puts an empty file in the link's place";
    EXPECT_NE(directory.Find(kFolder + "\\defaults\\pref", u"firefox.js"), nullptr);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kFirefoxSuccessMessage});
}

// The content must still be complete after the refusal, so removal has to be tried on the
// untouched file. Emptying it first and removing it afterwards would leave "" here.
TEST_F(FirefoxReset, AFileThatWillNotGoIsReportedAndKept) {
    files.AddFile(kDefaults, kFiveAddedLines);
    files.AddFile(kFolder + "\\omni.ja", "PK");
    directory.AddFolder(kFolder + "\\defaults\\pref");
    directory.AddFile(kFolder + "\\defaults\\pref", u"firefox.js", kFiveAddedLines);
    directory.Deny(kFolder + "\\defaults\\pref", u"firefox.js");
    EXPECT_EQ(IoErrorCodeOf([&] { Reset(); }), 5u);
    EXPECT_EQ(files.ContentOf(kDefaults), kFiveAddedLines);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The files of defaults\pref, as the listing (MemoryDirectory) and the files (MemoryFileSystem)
// both show them.
struct PrefFolder {
    // The pref folder is made either way, so omni.ja alone makes the difference: with no files
    // added, true gives the built-in text and false the wrong-folder message.
    explicit PrefFolder(bool installation) {
        files.AddFolder(kPref);
        directory.AddFolder(kPref);
        if (installation) files.AddFile(kFolder + "\\omni.ja", "PK");
    }
    // Listed by `name`; opened by the path of `opened` when given, as Windows opens a name in
    // any case while the listing keeps the case it was made with.
    void Add(const std::u16string& name, const std::string& content, const Text& opened = "") {
        // The same bytes go into both doubles, since the listing supplies the names and the file
        // system the content that is opened.
        directory.AddFile(kPref, name, content);
        files.AddFile(kPref + "\\" + (opened.empty() ? TextFromUtf16(name) : opened), content);
    }
    Text Shown() { return FirefoxUserAgentShown(kFolder, files, directory); }

    static inline const Text kPref = kFolder + "\\defaults\\pref";
    MemoryFileSystem files;
    MemoryDirectory directory;
};

// An open beginning: each case adds the value and the closing, as in kOverride + "\"F\");", or
// "5);" for a number and "\"Z\", locked);" for a locked one.
const std::string kOverride = "pref(\"general.useragent.override\", ";

TEST(FirefoxUserAgentShown, IsTheOverrideFirefoxReadsFromEveryFileOrWhatTheFolderIs) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::u16string, std::string>> files;
        bool installation;  // omni.ja and defaults\pref
        Text shown;
    };
    const Case cases[] = {
        {"Velmora's line", {{u"firefox.js", kFiveAddedLines}}, true, "Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)"},
        {"the last of several lines", {{u"firefox.js", kOverride + "\"first\");\n" + kOverride + "\"last\");\n"}},
         false, "last"},
        {"a later broken statement does not count",
         {{u"firefox.js", kOverride + "\"good\");\n// " + kOverride + "\"no\");\n" + kOverride + "\"\\q\");\n"}},
         false, "good"},
        // Firefox reads a file's bytes as UTF-8: the Windows-1251 bytes of "Квант" are five broken ones.
        {"decoded as Firefox decodes it",
         {{u"firefox.js", kOverride + "\"\xCA\xE2\xE0\xED\xF2 \\u65E5 \\uD83C\\uDF6A \\\\ \\\" \xD0\x96\");\r\n"}},
         false, "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD 日 🍪 \\ \" Ж"},
        {"after a lone CR, a line of its own", {{u"firefox.js", "// c\r" + kOverride + "\"cr\");\r"}}, false, "cr"},
        {"a file without the statement", {{u"firefox.js", "pref(\"a\", 1);\n"}}, false, kBuiltIn},
        {"an empty file", {{u"firefox.js", ""}}, false, kBuiltIn},
        {"a Ctrl-Z is a stray byte: the statement after it is lost, the next one read",
         {{u"firefox.js", "\x1a" + kOverride + "\"lost\");\n" + kOverride + "\"read\");\n"}}, false, "read"},
        {"a statement across lines, the name escaped",
         {{u"firefox.js", "pref(\n'general.useragent.\\u006fverride',\n'esc');"}}, false, "esc"},
        {"inside a block comment", {{u"firefox.js", "/*\n" + kOverride + "\"in\");\n*/\n"}}, false, kBuiltIn},
        {"another file: the name that sorts first wins, and is named",
         {{u"firefox.js", kOverride + "\"F\");"}, {u"autoconfig.js", "\n\n" + kOverride + "\"AC\");"}}, true,
         "AC (файл autoconfig.js)"},
        {"a file that sorts after firefox.js loses", {{u"firefox.js", kOverride + "\"F\");"}, {u"zz.js", kOverride + "\"Z\");"}},
         true, "F"},
        {"a locked one holds against the files read after it",
         {{u"firefox.js", kOverride + "\"F\");"}, {u"zz.js", kOverride + "\"Z\", locked);"}}, true, "Z (файл zz.js)"},
        {"firefox.js by another case is still firefox.js",
         {{u"Firefox.js", kOverride + "\"F\");"}}, true, "F"},
        {"a file not ending in .js is not read", {{u"firefox.js", ""}, {u"a.js.bak", kOverride + "\"B\");"}}, false,
         kBuiltIn},
        {"an installation without firefox.js, set by another file", {{u"policy.js", kOverride + "\"P\");"}}, true,
         "P (файл policy.js)"},
        {"a number sets no override", {{u"firefox.js", kOverride + "5);"}}, false, kBuiltIn},
        {"an installation without firefox.js", {}, true, kBuiltIn},
        {"no installation", {}, false, kWrongFolder},
    };
    for (const Case& c : cases) {
        PrefFolder folder(c.installation);
        // Only the Firefox.js case is listed under one spelling and opened under another; for the
        // others the empty text makes Add use the listed name for both.
        for (const auto& [name, content] : c.files) folder.Add(name, content, name == u"Firefox.js" ? "firefox.js" : "");
        EXPECT_EQ(folder.Shown(), c.shown) << c.name;
        EXPECT_EQ(FirefoxUserAgentShown(kFolder + "\\", folder.files, folder.directory), c.shown)
            << c.name << ", with a final backslash";
        EXPECT_EQ(folder.files.OpenHandles(), 0) << c.name;
    }
}

TEST(FirefoxUserAgentShown, AFolderNamedLikeAFileIsNotRead) {
    PrefFolder folder(true);
    folder.Add(u"firefox.js", kOverride + "\"F\");");
    // The name a.js sorts before firefox.js, so it would have the last word if it were read. It is
    // made a folder in both doubles, so that listing and file system agree.
    folder.directory.AddSubfolder(PrefFolder::kPref, u"a.js", PrefFolder::kPref + "\\a.js");
    folder.files.AddFolder(PrefFolder::kPref + "\\a.js");
    EXPECT_EQ(folder.Shown(), "F");
}

TEST(FirefoxUserAgentShown, AFileThatCannotBeReadRaises) {
    MemoryFileSystem files;
    files.AddFile(kDefaults, kFiveAddedLines);
    // The variable keeps the file held open until the test ends. The conflict must come out as an
    // error with code 32, not as the built-in text, which would be a false answer.
    const auto holder = files.HoldOpenForWriting(kDefaults);
    MemoryDirectory directory;
    directory.AddFolder(kFolder + "\\defaults\\pref");
    directory.AddFile(kFolder + "\\defaults\\pref", u"firefox.js", kFiveAddedLines);
    EXPECT_EQ(IoErrorCodeOf([&] { FirefoxUserAgentShown(kFolder, files, directory); }), 32u);
}

}  // namespace
}  // namespace velmora::testing
