// Apply and Сбросить Firefox on real files where Windows answers otherwise than Wine, made to answer
// as Windows does (file_system_answers.h): a FAT32 or exFAT volume, Windows 7, a network share, a
// firefox.js that another program holds; and a pref folder that another program swaps while the
// file is rewritten.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>

#include "../support/firefox_expected.h"
#include "../support/firefox_on_disk.h"
#include "file_system_answers.h"
#include "platform/win32/directory_win32.h"
#include "platform/win32/wide.h"
#include "unix_side.h"

namespace velmora::testing {
namespace {

const Text& kSuccess = kFirefoxSuccessMessage;
const std::string& kFiveLines = kFiveAddedLines;

class FirefoxOnWindows : public FirefoxPageOnDisk {
protected:
    FirefoxOnWindows() { UseFolder(scratch.Path("Mozilla Firefox")); }
    void MakeInstallation() {
        ScratchFolder::MakeFile(Folder() + "\\omni.ja", "PK\x03\x04");
        ScratchFolder::MakeFile(Folder() + "\\defaults\\pref\\channel-prefs.js", "pref(\"a\", 1);\n");
    }
    void Reset() { ResetFirefoxIdentity(edit1, files, directory, dialogs); }
    Text ErrorBoxOfReset() {
        return ErrorBoxOf([this] { Reset(); });
    }
    Text Pref() const { return Folder() + "\\defaults\\pref"; }

    // Every rename was made through the temporary file's own handle.
    void ExpectRenamesOfTheTemporaryFile() const {
        for (const int informationClass : {win32::kFileRenameInformation, win32::kFileRenameInformationEx})
            for (const auto& call : answers.Calls(true, informationClass))
                EXPECT_TRUE(call.entry.ends_with(L"\\firefox.js.tmp")) << Utf8(call.entry);
    }
    // The last rename, which put the file in place.
    std::optional<RecordedCall> LastRename() const {
        for (auto call = answers.calls.rbegin(); call != answers.calls.rend(); ++call)
            if (call->set && (call->informationClass == win32::kFileRenameInformation ||
                              call->informationClass == win32::kFileRenameInformationEx))
                return *call;
        return std::nullopt;
    }
    static Text Utf8(const std::wstring& wide) { return win32::Utf8FromWide(wide); }

    ScratchFolder scratch;
    win32::Win32Directory directory;
    FileSystemAnswers answers;
};

// On a FAT volume Apply, Reset and every refusal are what they are on NTFS.
TEST_F(FirefoxOnWindows, ApplyAndResetOnFatAreAsOnNtfs) {
    answers.AnswerAsFat();
    ScratchFolder::MakeFile(Defaults(), "a\n");
    ScratchFolder::MakeFile(Temporary(), "left by a killed run");
    Apply();
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "a\r\n" + kFiveLines);
    EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});

    ScratchFolder::SetReadOnly(Defaults(), true);
    EXPECT_EQ(ErrorBoxOfApply(), "File access denied.");
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "a\r\n" + kFiveLines);
    ScratchFolder::SetReadOnly(Defaults(), false);

    // An installation that ships no firefox.js gets one, and a reset takes it away again.
    ::DeleteFileW(win32::WideFromUtf8(Defaults()).c_str());
    MakeInstallation();
    dialogs.messages.clear();
    Apply();
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), kFiveLines);
    ScratchFolder::SetReadOnly(Defaults(), true);
    EXPECT_EQ(ErrorBoxOfReset(), "File access denied.") << "a read-only file is not removed";
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), kFiveLines);
    ScratchFolder::SetReadOnly(Defaults(), false);
    Reset();
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), std::nullopt);
    EXPECT_EQ(dialogs.messages, (std::vector<Text>{kSuccess, kSuccess}));

    ScratchFolder::MakeFolder(Temporary());
    dialogs.messages.clear();
    Apply();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("ссылка, папка или файл с несколькими именами"), Text::npos);
    EXPECT_TRUE(::RemoveDirectoryW(win32::WideFromUtf8(Temporary()).c_str()));

    EXPECT_FALSE(answers.Calls(true, win32::kFileDispositionInformation).empty()) << "the classic deletion";
    EXPECT_FALSE(answers.Calls(true, win32::kFileRenameInformation).empty()) << "the classic rename";
    ExpectRenamesOfTheTemporaryFile();
}

// Where the system does not know the POSIX rename, or takes no name relative to a folder's handle,
// the rename goes in the form it knows, and Apply succeeds.
TEST_F(FirefoxOnWindows, TheRenameTakesTheFormTheSystemKnows) {
    const struct {
        const char* name;
        std::function<void(FileSystemAnswers&)> answer;
        bool relative;  // the rename that put the file in place
    } cases[] = {
        {"Windows 7", [](auto& a) { a.setAnswers[win32::kFileRenameInformationEx] = kStatusInvalidInfoClass; }, true},
        {"no POSIX semantics", [](auto& a) { a.setAnswers[win32::kFileRenameInformationEx] = kStatusNotSupported; },
         true},
        {"FAT", [](auto& a) { a.setAnswers[win32::kFileRenameInformationEx] = kStatusInvalidParameter; }, true},
        {"a share", [](auto& a) { a.relativeRenameAnswer = kStatusInvalidParameter; }, false},
        {"a share without POSIX semantics",
         [](auto& a) {
             a.setAnswers[win32::kFileRenameInformationEx] = kStatusNotSupported;
             a.relativeRenameAnswer = kStatusInvalidParameter;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers.Clear();
        c.answer(answers);
        ScratchFolder::MakeFile(Defaults(), "a\n");
        dialogs.messages.clear();
        Apply();
        EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "a\r\n" + kFiveLines);
        EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt);
        EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
        const auto last = LastRename();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->status, 0);
        EXPECT_EQ(last->relative, c.relative);
        const std::wstring expected = c.relative ? L"firefox.js" : win32::WideFromUtf8("\\defaults\\pref\\firefox.js");
        EXPECT_TRUE(last->newName.ends_with(expected)) << Utf8(last->newName);
        if (!c.relative) EXPECT_GT(last->newName.size(), expected.size()) << "the full name";
        ExpectRenamesOfTheTemporaryFile();
    }
}

// Windows refuses to replace a file that another program holds open (without sharing its deletion,
// in the POSIX form): firefox.js stays whole, the temporary file goes, and the message is that of a
// file in use.
TEST_F(FirefoxOnWindows, ARenameRefusedForAHeldFileLeavesItWholeAndSaysItIsInUse) {
    for (const long refusal : {kStatusAccessDenied, kStatusSharingViolation}) {
        SCOPED_TRACE(refusal);
        answers.Clear();
        answers.setAnswers[win32::kFileRenameInformationEx] = refusal;
        answers.setAnswers[win32::kFileRenameInformation] = refusal;
        ScratchFolder::MakeFile(Defaults(), "a\n");
        dialogs.messages.clear();
        EXPECT_EQ(ErrorBoxOfApply(), "I/O error 32.");
        EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "a\n");
        EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

// A program that reads firefox.js and shares everything (a virus scanner): Wine refuses to replace
// a file that is open at all, Windows 10 replaces it in the POSIX form.
TEST_F(FirefoxOnWindows, AReaderThatSharesEverythingIsAFileInUseOnlyWhereTheSystemRefuses) {
    ScratchFolder::MakeFile(Defaults(), "a\n");
    win32::UniqueFileHandle reader(::CreateFileW(win32::WideFromUtf8(Defaults()).c_str(), GENERIC_READ,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(reader);
    const Text shown = ErrorBoxOfApply();
    const auto last = LastRename();
    ASSERT_TRUE(last);
    if (last->status == 0) {
        EXPECT_EQ(shown, "");
        EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "a\r\n" + kFiveLines);
        EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
    } else {
        EXPECT_EQ(shown, "I/O error 32.");
        EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "a\n");
        EXPECT_TRUE(dialogs.messages.empty());
    }
    if (UnderWine()) EXPECT_NE(last->status, 0) << "Wine replaces no open file";
    EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt);
}

// What a racing program does: moves the pref folder away (with everything in it, the temporary
// file too) and puts another in its path, holding `bytes` as firefox.js.
void SwapPrefFolder(const Text& pref, const std::string& bytes, bool withTemporaryFile) {
    EXPECT_TRUE(::MoveFileW(win32::WideFromUtf8(pref).c_str(), win32::WideFromUtf8(pref + ".moved").c_str()));
    ScratchFolder::MakeFolder(pref);
    ScratchFolder::MakeFile(pref + "\\firefox.js", bytes);
    if (withTemporaryFile) ScratchFolder::MakeFile(pref + "\\firefox.js.tmp", "planted");
}

// The pref folder swapped for another while Apply runs: the old file is read from the folder the
// temporary file was made in, and the success message comes only when the new file is there. Under
// Wine, which renames by path, the rename lands in the folder swapped in: Velmora says so.
TEST_F(FirefoxOnWindows, APrefFolderSwappedDuringApplyIsNeverReportedAsSuccess) {
    const struct {
        const char* name;
        bool beforeTheRead;      // swapped once the temporary file is made, before the old file is read
        bool withTemporaryFile;  // the folder swapped in holds a firefox.js.tmp
    } cases[] = {
        {"before the old file is read", true, false},
        {"at the rename", false, false},
        {"at the rename, with a temporary file planted", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Text moved = Pref() + ".moved\\firefox.js";
        const Text movedAway = "Папку файла «" + Defaults() +
                               "» подменили во время записи: новый файл оказался в другой папке. Проверьте папку "
                               "и повторите попытку.";
        answers.Clear();
        ScratchFolder::MakeFile(Defaults(), "a\n");
        const auto swap = [&] { SwapPrefFolder(Pref(), "other\n", c.withTemporaryFile); };
        if (c.beforeTheRead)
            answers.beforeQuery[win32::kFileBasicInformation] = swap;
        else
            answers.beforeSet[win32::kFileRenameInformationEx] = swap;
        dialogs.messages.clear();
        const Text shown = ErrorBoxOfApply();

        const auto inMoved = ScratchFolder::ContentOf(moved);
        const auto inSwapped = ScratchFolder::ContentOf(Defaults());
        // The content of the folder that was read: never the one swapped in.
        EXPECT_NE(inSwapped, "other\r\n" + kFiveLines);
        EXPECT_NE(inMoved, "other\r\n" + kFiveLines);
        const bool placed = inMoved == "a\r\n" + kFiveLines;
        EXPECT_TRUE(placed || inMoved == "a\n") << "the user's own file is new or as it was";
        EXPECT_EQ(dialogs.messages == std::vector<Text>{kSuccess}, placed) << "success only when it is there";
        if (UnderWine()) {
            // The rename went by path: into the folder swapped in, or nowhere.
            EXPECT_FALSE(placed);
            if (shown.empty()) {
                EXPECT_EQ(dialogs.messages, std::vector<Text>{movedAway});
            } else {
                EXPECT_TRUE(dialogs.messages.empty()) << shown;
            }
            if (c.withTemporaryFile) EXPECT_EQ(dialogs.messages, std::vector<Text>{movedAway});
        }
        // The next case starts from a folder of its own.
        UseFolder(scratch.Path(std::string("Mozilla Firefox ") + std::to_string(&c - cases)));
    }
}

}  // namespace
}  // namespace velmora::testing
