// Сбросить Firefox and the shown override with Win32FileSystem and Win32Directory on real files
// under Wine: an installation given back as Velmora found it, a read-only file, a link in the
// place of firefox.js.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "../support/firefox_expected.h"
#include "../support/firefox_on_disk.h"
#include "platform/win32/directory_win32.h"
#include "platform/win32/wide.h"
#include "unix_side.h"

namespace velmora::testing {
namespace {

const Text& kSuccess = kFirefoxSuccessMessage;
const std::string kChannel = "pref(\"app.update.channel\", \"esr\");\n";

class FirefoxResetOnDisk : public FirefoxPageOnDisk {
protected:
    FirefoxResetOnDisk() { UseFolder(scratch.Path("Mozilla Firefox")); }
    void MakeInstallation() {
        ScratchFolder::MakeFile(Folder() + "\\omni.ja", "PK\x03\x04");
        ScratchFolder::MakeFile(Folder() + "\\defaults\\pref\\channel-prefs.js", kChannel);
    }
    void Reset() { ResetFirefoxIdentity(edit1, files, directory, dialogs); }
    Text ErrorBoxOfReset() {
        return ErrorBoxOf([this] { Reset(); });
    }
    // The names in defaults\pref, in the system's order.
    std::vector<std::wstring> PrefNames() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW(win32::WideFromUtf8(Folder() + "\\defaults\\pref\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..")
                names.push_back(found.cFileName);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        return names;
    }

    ScratchFolder scratch;
    win32::Win32Directory directory;
};

TEST_F(FirefoxResetOnDisk, AfterApplyAnInstallationIsAsVelmoraFoundIt) {
    MakeInstallation();
    const auto before = PrefNames();
    Apply();
    ASSERT_EQ(ScratchFolder::ContentOf(Defaults()), kFiveAddedLines);
    EXPECT_EQ(FirefoxUserAgentShown(Folder(), files, directory), "Mozilla/5.0 (MSIE 6.0; Windows NT 5.1)");

    Reset();
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), std::nullopt) << "the file Velmora made is gone";
    EXPECT_EQ(PrefNames(), before);
    EXPECT_EQ(ScratchFolder::ContentOf(Folder() + "\\defaults\\pref\\channel-prefs.js"), kChannel);
    EXPECT_EQ(dialogs.messages, (std::vector<Text>{kSuccess, kSuccess}));
    EXPECT_EQ(FirefoxUserAgentShown(Folder(), files, directory), "встроенный в браузер");
}

TEST_F(FirefoxResetOnDisk, AFileOfTheInstallationsOwnKeepsItsOtherLines) {
    MakeInstallation();
    ScratchFolder::MakeFile(Defaults(), "// mine\npref(\"a\", 1);\n");
    Apply();
    Reset();
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "// mine\r\npref(\"a\", 1);\r\n");
    EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt);
}

// A read-only firefox.js is refused as Apply refuses it, whether it would be rewritten or removed.
TEST_F(FirefoxResetOnDisk, AReadOnlyFileIsRefusedAndStaysWhole) {
    for (const bool installation : {false, true}) {
        SCOPED_TRACE(installation ? "removed when empty" : "rewritten");
        if (installation) MakeInstallation();
        const std::string content = "x\n" + kFiveAddedLines;
        ScratchFolder::MakeFile(Defaults(), installation ? kFiveAddedLines : content);
        ScratchFolder::SetReadOnly(Defaults(), true);
        dialogs.messages.clear();
        EXPECT_EQ(ErrorBoxOfReset(), "File access denied.");
        EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), installation ? kFiveAddedLines : content);
        EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt);
        EXPECT_TRUE(dialogs.messages.empty());
        ScratchFolder::SetReadOnly(Defaults(), false);
    }
}

// A link planted as firefox.js: what it leads to is read, never written nor removed; the link is
// replaced by the file the reset leaves.
TEST_F(FirefoxResetOnDisk, ALinkInPlaceOfTheFileIsNotFollowed) {
    if (!UnderWine()) GTEST_SKIP() << "Unix links are made under Wine";
    MakeInstallation();
    const Text outside = scratch.Path("outside.js");
    ScratchFolder::MakeFile(outside, kFiveAddedLines);
    UnixEntry link = UnixEntry::Symlink(win32::WideFromUtf8(Folder() + "\\defaults\\pref"), "firefox.js",
                                        win32::WideFromUtf8(outside));
    ASSERT_EQ(ScratchFolder::ContentOf(Defaults()), kFiveAddedLines) << "the link leads to the outside file";
    Reset();
    EXPECT_EQ(ScratchFolder::ContentOf(outside), kFiveAddedLines);
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "");
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
}

// The reset's rewrite is Apply's: whatever stands in firefox.js.tmp's place that is not an old
// temporary file of its own is left as it is, nothing outside is written, and firefox.js keeps
// every byte.
TEST_F(FirefoxResetOnDisk, WhatHoldsTheTemporaryPlaceIsNeitherFollowedNorRemoved) {
    const Text outside = scratch.Path("victim.txt");
    const std::string content = "x\n" + kFiveAddedLines;
    const Text message = "На месте временного файла «" + Temporary() +
                         "» находится ссылка, папка или файл с несколькими именами. Ничего не изменено: удалите его "
                         "и повторите попытку.";
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a symbolic link to an outside file" : "a folder");
        if (link && !UnderWine()) continue;
        ScratchFolder::MakeFile(outside, "outside bytes");
        ScratchFolder::MakeFile(Defaults(), content);
        std::optional<UnixEntry> planted;
        if (link)
            planted = UnixEntry::Symlink(win32::WideFromUtf8(Folder() + "\\defaults\\pref"), "firefox.js.tmp",
                                         win32::WideFromUtf8(outside));
        else
            ScratchFolder::MakeFolder(Temporary());
        dialogs.messages.clear();
        Reset();
        EXPECT_EQ(dialogs.messages, std::vector<Text>{message});
        EXPECT_EQ(ScratchFolder::ContentOf(outside), "outside bytes");
        EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), content);
        if (!link) {
            EXPECT_TRUE(::RemoveDirectoryW(win32::WideFromUtf8(Temporary()).c_str())) << "the folder is still there";
        }
    }
}

}  // namespace
}  // namespace velmora::testing
