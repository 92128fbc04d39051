// ApplyFirefoxIdentity on the in-memory file system: the choices it refuses, the folder it
// amends, what it writes, and the failures that real files cannot produce on demand (a full
// disk, a close or a replace that fails). Real files: tests/win32/firefox_identity_win32_test.cpp.
#include "firefox/firefox_identity.h"

#include <gtest/gtest.h>

#include "../support/allocation_limit.h"
#include "../support/ui_doubles.h"
#include "../support/firefox_expected.h"
#include "../support/io_error_code.h"
#include "../support/memory_directory.h"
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
    void Apply() { ApplyFirefoxIdentity(page, files, directory, dialogs); }

    test::FakeTextBox edit1{kFolder};
    test::FakeTextBox ffua{"Mozilla/5.0"};
    test::FakeTextBox ffos{"Windows XP"};
    test::FakeTextBox ffbr{"MSIE 6.0"};
    FirefoxPage page{edit1, ffua, ffos, ffbr};
    MemoryFileSystem files;
    MemoryDirectory directory;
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

TEST_F(FirefoxIdentity, ReportsOnlyTheFirstMissingOrUnwritableChoiceAndTouchesNothing) {
    struct Case {
        Text ua, os, br, message;
    };
    const Case cases[] = {
        {"", "", "", "Вы забыли указать User-Agent"},
        {"", "Windows XP", "MSIE 6.0", "Вы забыли указать User-Agent"},
        {"Mozilla/5.0", "", "", "Вы забыли указать Операционную Систему"},
        {"Mozilla/5.0", "", "MSIE 6.0", "Вы забыли указать Операционную Систему"},
        {"Mozilla/5.0", "Windows XP", "", "Вы забыли указать версию браузера"},
        // A line end, a Ctrl-Z or half a surrogate pair, which any program can put into a box
        // with WM_SETTEXT, would split the override line, end the file for its next reader or
        // make Firefox drop the line: refused with the box's name.
        {"Mozilla/5.0\r\npref(\"x\", 1);", "Windows XP", "MSIE 6.0", "Недопустимый символ в поле «User-Agent»"},
        {"Mozilla/5.0", "Windows\x1a XP", "MSIE 6.0", "Недопустимый символ в поле «Операционная система»"},
        {"Mozilla/5.0", "Windows XP", "MSIE\t6.0", "Недопустимый символ в поле «Версия Браузера»"},
        {"Mozilla/5.0", "Windows XP", std::string("MSIE\0", 5), "Недопустимый символ в поле «Версия Браузера»"},
        {"Mozilla\n", "Windows\n", "MSIE\n", "Недопустимый символ в поле «User-Agent»"},
        {"", "Windows\n", "MSIE\n", "Вы забыли указать User-Agent"},
        {"Mozilla/5.0 \xed\xa0\xbc", "Windows XP", "MSIE 6.0", "Недопустимый символ в поле «User-Agent»"},
        {"Mozilla/5.0", "\xed\xb0\x80", "MSIE 6.0", "Недопустимый символ в поле «Операционная система»"},
        // DEL and the C1 controls would go into the file raw or as an escape of a control.
        {"Mozilla/5.0\x7f", "Windows XP", "MSIE 6.0", "Недопустимый символ в поле «User-Agent»"},
        {"Mozilla/5.0", "Windows\xC2\x85XP", "MSIE 6.0", "Недопустимый символ в поле «Операционная система»"},
        {"Mozilla/5.0", "Windows XP", "\xC2\x80MSIE", "Недопустимый символ в поле «Версия Браузера»"},
        {"Mozilla/5.0", "Windows XP", "MSIE\xC2\x9F", "Недопустимый символ в поле «Версия Браузера»"},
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

// Each box is read once by an Apply, whatever it ends in: under Wine every read of a box that
// completes typing costs round trips to the wineserver.
TEST_F(FirefoxIdentity, ReadsEachBoxOnce) {
    struct Case {
        Text ua, os, br, folder;
        int uaReads, osReads, brReads, folderReads;
    };
    const Case cases[] = {
        {"Mozilla/5.0", "Windows XP", "MSIE 6.0", kFolder, 1, 1, 1, 1},          // rewritten
        {"Mozilla/5.0", "Windows XP", "MSIE 6.0", "C:\\elsewhere", 1, 1, 1, 1},  // a wrong path
        {"Mozilla/5.0", "Windows\n", "MSIE 6.0", kFolder, 1, 1, 1, 0},           // an unwritable choice
        {"Mozilla/5.0", "", "MSIE 6.0", kFolder, 1, 1, 0, 0},                    // a missing one
    };
    files.AddFile(kDefaults, "a\n");
    for (const auto& c : cases) {
        test::FakeTextBox ua{c.ua}, os{c.os}, br{c.br}, folder{c.folder};
        FirefoxPage counted{folder, ua, os, br};
        ApplyFirefoxIdentity(counted, files, directory, dialogs);
        EXPECT_EQ(ua.Reads(), c.uaReads) << c.ua << " " << c.os << " " << c.br << " " << c.folder;
        EXPECT_EQ(os.Reads(), c.osReads) << c.ua << " " << c.os << " " << c.br << " " << c.folder;
        EXPECT_EQ(br.Reads(), c.brReads) << c.ua << " " << c.os << " " << c.br << " " << c.folder;
        EXPECT_EQ(folder.Reads(), c.folderReads) << c.ua << " " << c.os << " " << c.br << " " << c.folder;
    }
}

// Everything outside ASCII reaches the file as Firefox's escapes, never as '?' or a look-alike,
// Cyrillic included: Firefox reads a file's bytes as UTF-8.
TEST_F(FirefoxIdentity, WritesTextsOutsideAsciiAsEscapes) {
    ffua.SetText("Mozilla/5.0 火狐");
    ffos.SetText("Ｗｉｎｄｏｗｓ XP");
    ffbr.SetText("Квант 🍪 ö");
    files.AddFile(kDefaults, "pref(\"general.useragent.override\", \"old\");\n");
    Apply();
    EXPECT_EQ(files.ContentOf(kDefaults),
              "pref(\"general.useragent.override\", \"Mozilla/5.0 \\u706B\\u72D0 (\\u041A\\u0432\\u0430\\u043D\\u0442 \\uD83C\\uDF6A "
              "\\u00F6; \\uFF37\\uFF49\\uFF4E\\uFF44\\uFF4F\\uFF57\\uFF53 XP)\");\r\n");
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
}

// Windows-1251's letters and signs at 0x80..0x9F (… is 0x85, where Latin-1 has NEL) are no
// controls: written as escapes of the characters, never as the code page's bytes.
TEST_F(FirefoxIdentity, WritesTheCodePagesUpperHalfAsEscapes) {
    ffua.SetText("Ђ‚€…");
    ffos.SetText("Windows XP");
    ffbr.SetText("„†‡™");
    files.AddFile(kDefaults, "pref(\"general.useragent.override\", \"old\");\n");
    Apply();
    EXPECT_EQ(files.ContentOf(kDefaults),
              "pref(\"general.useragent.override\", \"\\u0402\\u201A\\u20AC\\u2026 (\\u201E\\u2020\\u2021\\u2122; Windows NT 5.1)\");\r\n");
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
}

TEST_F(FirefoxIdentity, BlanksAndTextsOutsideTheListsPass) {
    ffua.SetText(" ");
    ffos.SetText("Квант");
    ffbr.SetText("My Browser");
    files.AddFile(kDefaults, "");
    Apply();
    EXPECT_EQ(files.ContentOf(kDefaults).value_or("").substr(kFiveLines.size() - kOverride.size()),
              "pref(\"general.useragent.override\", \"  (My Browser; \\u041A\\u0432\\u0430\\u043D\\u0442)\");\r\n");
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
}

TEST_F(FirefoxIdentity, WritesThePlatformTokenAndEscapesTheChosenTexts) {
    ffua.SetText("Mozilla/5.0 \"evil\"");
    ffos.SetText("Windows 2003");
    ffbr.SetText("C:\\Browser\\");
    files.AddFile(kDefaults, "pref(\"general.useragent.override\", \"old\");\n");
    Apply();
    EXPECT_EQ(
        files.ContentOf(kDefaults),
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

TEST_F(FirefoxIdentity, AFolderNamedFirefoxJsIsNoDefaultsFile) {
    files.AddFolder(kDefaults);
    Apply();
    EXPECT_EQ(dialogs.messages, std::vector<Text>{"Неверный путь к Firefox"});
    EXPECT_EQ(files.ContentOf(kTemporary), std::nullopt) << "nothing on disk is touched";
}

// Today's Firefox ships no firefox.js: its defaults are inside omni.ja, and it reads every *.js
// file of defaults\pref\. There the file is made, with the five lines, and a later run finds
// the override line it wrote.
TEST_F(FirefoxIdentity, AnInstallationWithoutFirefoxJsGetsOneWithTheFiveLines) {
    files.AddFile(kFolder + "\\omni.ja", "PK");
    files.AddFile(kFolder + "\\defaults\\pref\\channel-prefs.js", "pref(\"app.update.channel\", \"esr\");\n");
    Apply();
    EXPECT_EQ(files.ContentOf(kDefaults), kFiveLines);
    EXPECT_EQ(files.ContentOf(kTemporary), std::nullopt);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
    EXPECT_EQ(files.ContentOf(kFolder + "\\defaults\\pref\\channel-prefs.js"),
              "pref(\"app.update.channel\", \"esr\");\n");
    EXPECT_EQ(files.OpenHandles(), 0);

    ffbr.SetText("Firefox 153.0");
    Apply();
    EXPECT_EQ(files.ContentOf(kDefaults),
              kFiveLines.substr(0, kFiveLines.size() - kOverride.size()) +
                  "pref(\"general.useragent.override\", \"Mozilla/5.0 (Firefox 153.0; Windows NT 5.1)\");\r\n");
    EXPECT_EQ(dialogs.messages, (std::vector<Text>{kSuccess, kSuccess}));
}

TEST_F(FirefoxIdentity, AFolderWithoutFirefoxJsThatIsNoInstallationIsAWrongPath) {
    struct Case {
        const char* name;
        void (*arrange)(MemoryFileSystem&);
    };
    const Case cases[] = {
        {"an empty folder", [](MemoryFileSystem& f) { f.AddFolder(kFolder); }},
        {"omni.ja without defaults\\pref",
         [](MemoryFileSystem& f) {
             f.AddFile(kFolder + "\\omni.ja", "PK");
             f.AddFolder(kFolder + "\\defaults");
         }},
        {"defaults\\pref without omni.ja", [](MemoryFileSystem& f) { f.AddFolder(kFolder + "\\defaults\\pref"); }},
        {"omni.ja a folder",
         [](MemoryFileSystem& f) {
             f.AddFolder(kFolder + "\\omni.ja");
             f.AddFolder(kFolder + "\\defaults\\pref");
         }},
        {"defaults\\pref a file",
         [](MemoryFileSystem& f) {
             f.AddFile(kFolder + "\\omni.ja", "PK");
             f.AddFile(kFolder + "\\defaults\\pref", "");
         }},
        {"firefox.js a folder",
         [](MemoryFileSystem& f) {
             f.AddFile(kFolder + "\\omni.ja", "PK");
             f.AddFolder(kDefaults);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files = MemoryFileSystem();
        c.arrange(files);
        dialogs.messages.clear();
        Apply();
        EXPECT_EQ(dialogs.messages, std::vector<Text>{"Неверный путь к Firefox"});
        EXPECT_EQ(files.ContentOf(kDefaults), std::nullopt);
        EXPECT_EQ(files.ContentOf(kTemporary), std::nullopt);
    }
}

struct Failure {
    const char* name;
    void (*arrange)(MemoryFileSystem&);
    std::uint32_t code;
    std::optional<std::string> temporaryLeft;  // what the temporary file holds afterwards
    // A holder of a file that another program keeps open; kept until the run ends.
    std::shared_ptr<void> (*hold)(MemoryFileSystem&) = nullptr;
};

const std::string kInput = std::string(300, 'x') + "\n";
const std::string kOutput = std::string(300, 'x') + "\r\n" + kFiveLines;

// A temporary file that the run created never outlives a failure; only one it could not
// create (a read-only one of an earlier program) stays as it was.
const Failure kFailures[] = {
    {"read-only temporary file",
     [](MemoryFileSystem& f) {
         f.AddFile(kTemporary, "old");
         f.SetReadOnly(kTemporary, true);
     },
     5, "old"},
    {"defaults file held open for writing", [](MemoryFileSystem&) {}, 32, std::nullopt,
     [](MemoryFileSystem& f) { return f.HoldOpenForWriting(kDefaults); }},
    {"disk full while writing", [](MemoryFileSystem& f) { f.SetFreeSpace(300); }, 112, std::nullopt},
    {"disk full at the first write", [](MemoryFileSystem& f) { f.SetFreeSpace(0); }, 112, std::nullopt},
    {"close fails", [](MemoryFileSystem& f) { f.FailCloseWith(1117); }, 1117, std::nullopt},
    {"replace refused", [](MemoryFileSystem& f) { f.FailReplaceWith(32); }, 32, std::nullopt},
    {"read-only defaults file", [](MemoryFileSystem& f) { f.SetReadOnly(kDefaults, true); }, 5, std::nullopt},
};

TEST_F(FirefoxIdentity, AFailureLeavesTheDefaultsFileWholeAndNothingOpen) {
    for (const auto& failure : kFailures) {
        SCOPED_TRACE(failure.name);
        files = MemoryFileSystem();
        files.AddFile(kDefaults, kInput);
        failure.arrange(files);
        const auto held = failure.hold ? failure.hold(files) : nullptr;
        dialogs.messages.clear();
        EXPECT_EQ(IoErrorCodeOf([&] { Apply(); }), failure.code);
        EXPECT_EQ(dialogs.messages, std::vector<Text>{}) << "no success message";
        EXPECT_EQ(files.ContentOf(kDefaults), kInput);
        EXPECT_EQ(files.ContentOf(kTemporary), failure.temporaryLeft);
        EXPECT_EQ(files.OpenHandles(), 0) << "both files are closed";
    }
}

// Something in the temporary file's place that the run may not remove as itself: the message names
// it, and neither it, what it leads to, nor the defaults file changes.
TEST_F(FirefoxIdentity, ALinkOrFolderInTheTemporaryPlaceIsRefusedWithNothingTouched) {
    const Text outside = "C:\\Users\\Пётр\\secret.txt";
    const Text message = "На месте временного файла «" + kTemporary +
                         "» находится ссылка, папка или файл с несколькими именами. Ничего не изменено: удалите "
                         "его и повторите попытку.";
    const struct {
        const char* name;
        void (*plant)(MemoryFileSystem&, const Text& outside);
    } cases[] = {
        {"symbolic link", [](MemoryFileSystem& f, const Text& o) { f.AddSymlink(kTemporary, o); }},
        {"hard link", [](MemoryFileSystem& f, const Text& o) { f.AddHardLink(kTemporary, o); }},
        {"folder", [](MemoryFileSystem& f, const Text&) { f.AddFolder(kTemporary); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files = MemoryFileSystem();
        files.AddFile(kDefaults, kInput);
        files.AddFile(outside, "secret");
        c.plant(files, outside);
        dialogs.messages.clear();
        Apply();
        EXPECT_EQ(dialogs.messages, std::vector<Text>{message});
        EXPECT_EQ(files.ContentOf(kDefaults), kInput);
        EXPECT_EQ(files.ContentOf(outside), "secret");
        EXPECT_EQ(files.OpenHandles(), 0);
    }
}

// Running out of memory is no file failure, and the temporary file goes all the same.
TEST_F(FirefoxIdentity, RunningOutOfMemoryLeavesNoTemporaryFile) {
    files.AddFile(kDefaults, kInput);
    files.RunOutOfMemoryOnWrite();
    EXPECT_THROW(Apply(), std::bad_alloc);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{});
    EXPECT_EQ(files.ContentOf(kDefaults), kInput);
    EXPECT_EQ(files.ContentOf(kTemporary), std::nullopt);
    EXPECT_EQ(files.OpenHandles(), 0);
}

// A line that does not fit in the memory there is ends the Apply as running out of memory does,
// which the application's error box reports: firefox.js stays as it was and the half-written
// copy goes. The line before it has already reached the copy when memory runs out.
TEST_F(FirefoxIdentity, ALineTooLongForTheMemoryChangesNothing) {
    const std::string input = "pref(\"a\", 1);\n" + std::string(1 << 20, 'x') + "\n" + kOverride;
    files.AddFile(kDefaults, input);
    {
        const AllocationLimit limit(512 * 1024);
        EXPECT_THROW(Apply(), std::bad_alloc);
        EXPECT_GT(limit.Refused(), 0);
    }
    EXPECT_EQ(dialogs.messages, std::vector<Text>{});
    EXPECT_EQ(files.ContentOf(kDefaults), input);
    EXPECT_EQ(files.ContentOf(kTemporary), std::nullopt);
    EXPECT_EQ(files.OpenHandles(), 0);

    // With the memory the line needs, the same file is rewritten.
    {
        const AllocationLimit limit(8 << 20);
        Apply();
    }
    // Firefox skips the line of x's up to the next ';', the old override line's: so that line is
    // left, and the five lines go at the end, where Firefox reads them.
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
    EXPECT_EQ(files.ContentOf(kDefaults),
              "pref(\"a\", 1);\r\n" + std::string(1 << 20, 'x') + "\r\n" + kOverride + kFiveLines);
}

// A failed creation of firefox.js in an installation that has none leaves none behind either.
TEST_F(FirefoxIdentity, AFullDiskWhileCreatingFirefoxJsLeavesNeitherFile) {
    files.AddFile(kFolder + "\\omni.ja", "PK");
    files.AddFolder(kFolder + "\\defaults\\pref");
    files.SetFreeSpace(200);
    try {
        Apply();
        ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
        EXPECT_EQ(ErrorBoxText(error.Message()), "Disk full.");
    }
    EXPECT_EQ(files.ContentOf(kDefaults), std::nullopt);
    EXPECT_EQ(files.ContentOf(kTemporary), std::nullopt);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{});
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

struct ApplyCheckCase {
    const char* name;
    std::vector<std::pair<std::u16string, std::string>> files;  // of defaults\pref
    bool omni;     // an installation of Firefox 4.0 or later
    Text message;  // empty: written, and the success message
};

// Each case's files in kFolder's defaults\pref, then an Apply of the usual choices: written with
// the success message, and what Показать User-Agent shows then, or refused with the case's
// message, every file as it was and no temporary file left; no handle open either way.
template <std::size_t N>
void ExpectApplyOutcomes(const ApplyCheckCase (&cases)[N]) {
    const Text pref = kFolder + "\\defaults\\pref";
    for (const ApplyCheckCase& c : cases) {
        MemoryFileSystem files;
        MemoryDirectory directory;
        files.AddFolder(pref);
        directory.AddFolder(pref);
        if (c.omni) files.AddFile(kFolder + "\\omni.ja", "PK");
        for (const auto& [name, content] : c.files) {
            files.AddFile(pref + "\\" + TextFromUtf16(name), content);
            directory.AddFile(pref, name, content);
        }
        test::FakeTextBox edit1{kFolder}, ffua{"Mozilla/5.0"}, ffos{"Windows XP"}, ffbr{"MSIE 6.0"};
        FirefoxPage page{edit1, ffua, ffos, ffbr};
        test::RecordingDialogs dialogs;
        ApplyFirefoxIdentity(page, files, directory, dialogs);
        if (c.message.empty()) {
            EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess}) << c.name;
            EXPECT_EQ(FirefoxUserAgentShown(kFolder, files, directory), "Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)")
                << c.name;
        } else {
            EXPECT_EQ(dialogs.messages, std::vector<Text>{c.message}) << c.name;
            for (const auto& [name, content] : c.files)
                EXPECT_EQ(files.ContentOf(pref + "\\" + TextFromUtf16(name)), content) << c.name;
            EXPECT_EQ(files.ContentOf(pref + "\\firefox.js.tmp"), std::nullopt) << c.name;
        }
        EXPECT_EQ(files.OpenHandles(), 0) << c.name;
    }
}

// Apply reads the new firefox.js with the other files of defaults\pref as Firefox does: where
// Firefox would not use exactly the chosen text, the defaults file stays as it was, no temporary
// file is left, and one message says why, naming the file and line.
TEST(FirefoxApplyCheck, RefusesWhatFirefoxWouldNotReadAndWritesNothing) {
    const Text pref = kFolder + "\\defaults\\pref";
    const std::string set = "pref(\"general.useragent.override\", ";
    const Text unchanged = " Ничего не изменено.";
    const ApplyCheckCase cases[] = {
        {"another file that sorts first wins",
         {{u"firefox.js", ""}, {u"autoconfig.js", "// admin\n" + set + "\"Admin\");"}}, true,
         "Firefox возьмёт User-Agent из файла «autoconfig.js» (строка 2), а Velmora меняет только firefox.js." +
             unchanged},
        {"a file read before firefox.js locks it",
         {{u"firefox.js", ""}, {u"zz.js", set + "\"Z\", locked);"}}, true,
         "Firefox возьмёт User-Agent из файла «zz.js» (строка 1), а Velmora меняет только firefox.js." + unchanged},
        {"a file read before firefox.js makes it a number",
         {{u"firefox.js", ""}, {u"zz.js", "\n\n" + set + "5);"}}, true,
         "Firefox возьмёт User-Agent из файла «zz.js» (строка 3), а Velmora меняет только firefox.js." + unchanged},
        // A statement left open takes only the first added line with it: Firefox still reads the
        // override line, and so the file is written.
        {"a statement left open before", {{u"firefox.js", "pref(\"a\", 1);\npref(\"b\",\n"}}, true, ""},
        {"a block comment left open before", {{u"firefox.js", "pref(\"a\", 1);\n/* open\n"}}, true,
         "Firefox не прочтёт новый User-Agent: запись файла «firefox.js» со строки 2 не закрыта." + unchanged},
        {"a string left open before", {{u"firefox.js", "// c\n\npref(\"b\", \"open);\n"}}, true,
         "Firefox не прочтёт новый User-Agent: запись файла «firefox.js» со строки 3 не закрыта." + unchanged},
        {"a NUL before", {{u"firefox.js", std::string("pref(\"a\", 1);\n\0\n", 16)}}, true,
         "Firefox не прочтёт новый User-Agent: для него файл «firefox.js» кончается нулевым байтом в строке 2." +
             unchanged},
        {"an old Firefox stops at an attribute", {{u"firefox.js", "pref(\"a\", 1, locked);\n"}}, false,
         "Firefox до версии 3.6 прочтёт файл «firefox.js» иначе (строка 1)." + unchanged},
        {"the same file in a Firefox of today", {{u"firefox.js", "pref(\"a\", 1, locked);\n"}}, true, ""},
        {"a file that sorts after firefox.js loses to it", {{u"firefox.js", ""}, {u"zz.js", set + "\"Z\");"}}, true,
         ""},
        {"an escaped override in firefox.js is replaced",
         {{u"firefox.js", "pref(\"general.useragent.\\u006fverride\", \"x\");\n"}}, true, ""},
        {"a user_pref in another file is no obstacle", {{u"firefox.js", ""}, {u"a.js", "user_" + set + "\"U\");"}},
         true, ""},
    };
    ExpectApplyOutcomes(cases);
}

// The line a refusal names is the line of what Firefox would read otherwise, also deep in a file
// far larger than what is read at once; a statement that goes on past a line is read again
// after the rewrite, which turns every line end into CR LF.
TEST(FirefoxApplyCheck, NamesTheLineOfTheTroubleDeepInALargeFile) {
    std::string filler;
    constexpr std::size_t kFillerLines = 3000;
    for (std::size_t n = 0; n < kFillerLines; ++n) filler += "pref(\"filler." + std::to_string(n) + "\", " + std::to_string(n) + ");\n";
    ASSERT_GT(filler.size(), 64u * 1024);
    const Text line = std::to_string(kFillerLines + 1), unchanged = " Ничего не изменено.";
    const auto defaults = [&](const std::string& tail) {
        return std::vector<std::pair<std::u16string, std::string>>{{u"firefox.js", filler + tail}};
    };
    const ApplyCheckCase cases[] = {
        {"a string holding a raw LF would hold CR LF", defaults("pref(\"a\", \"x\ny\");\n"), true,
         "Firefox прочёл бы другие настройки файла «firefox.js» иначе (строка " + line + ")." + unchanged},
        {"a lone CR in a string", defaults("pref(\"a\", \"x\ry\");\n"), true,
         "Firefox прочёл бы другие настройки файла «firefox.js» иначе (строка " + line + ")." + unchanged},
        {"a string holding CR LF reads as it did", defaults("pref(\"a\", \"x\r\ny\");\n"), true, ""},
        {"a statement over two lines reads as it did", defaults("pref(\"a\",\n  \"x\");\n"), true, ""},
        // Firefox reads what comes before the NUL on its line, and nothing after it: the override
        // is replaced there, and the NUL stays.
        {"a NUL after the override on its line",
         defaults(std::string("pref(\"general.useragent.override\", \"old\"); \0\npref(\"x\", 1);\n", 59)),
         true, ""},
        {"a NUL", defaults(std::string("pref(\"a\", 1);\n\0\n", 16)), true,
         "Firefox не прочтёт новый User-Agent: для него файл «firefox.js» кончается нулевым байтом в строке " +
             std::to_string(kFillerLines + 2) + "." + unchanged},
        {"a string left open", defaults("pref(\"b\", \"open);\n"), true,
         "Firefox не прочтёт новый User-Agent: запись файла «firefox.js» со строки " + line + " не закрыта." +
             unchanged},
        {"an attribute that stops Firefox 3.6", defaults("pref(\"a\", 1, locked);\n"), false,
         "Firefox до версии 3.6 прочтёт файл «firefox.js» иначе (строка " + line + ")." + unchanged},
    };
    ExpectApplyOutcomes(cases);
}

}  // namespace
}  // namespace velmora::testing
