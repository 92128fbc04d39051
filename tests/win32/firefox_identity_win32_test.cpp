// ApplyFirefoxIdentity with Win32FileSystem on real files under Wine: the bytes on disk, the
// paths Windows refuses, files that are read-only or held open by another program, and files
// far larger than any buffer.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <functional>

#include "../support/allocation_limit.h"
#include "../support/firefox_expected.h"
#include "../support/firefox_on_disk.h"
#include "unix_side.h"

namespace velmora::testing {
namespace {

const Text& kSuccess = kFirefoxSuccessMessage;
const std::string& kOverride = kStartupOverrideLine;
const std::string& kFiveLines = kFiveAddedLines;

class FirefoxIdentityOnDisk : public FirefoxPageOnDisk {
public:
    // A link made on the Unix side in firefox.js.tmp's place, leading to `target`.
    std::optional<UnixEntry> PlantLink(UnixEntry (*make)(const std::wstring&, const std::string&, const std::wstring&),
                                       const Text& target) {
        return make(win32::WideFromUtf8(Folder() + "\\defaults\\pref"), "firefox.js.tmp", win32::WideFromUtf8(target));
    }
    using FirefoxPageOnDisk::Defaults;
    using FirefoxPageOnDisk::Folder;
    using FirefoxPageOnDisk::Temporary;

protected:
    FirefoxIdentityOnDisk() { UseFolder(scratch.Path("Mozilla Firefox")); }

    ScratchFolder scratch;
};

TEST_F(FirefoxIdentityOnDisk, ReplacesTheOverrideLineAndLeavesNoTemporaryFile) {
    ScratchFolder::MakeFile(
        Defaults(),
        "// first\npref(\"general.useragent.override\", \"Mozilla/4.0 (Opera 7.0; Linux 2.4.18-3 i686)\");\nlast");
    Apply();
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "// first\r\n" + kOverride + "last\r\n");
    EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
    EXPECT_EQ(edit1.GetText(), scratch.Path("Mozilla Firefox\\"));

    dialogs.messages.clear();
    ScratchFolder::MakeFile(Defaults(), "a\nb\n");
    ScratchFolder::MakeFile(Temporary(), "an old temporary file is emptied first");
    Apply();
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "a\r\nb\r\n" + kFiveLines);
    EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
}

// What a Firefox installation of today looks like: omni.ja, and defaults\pref\ with
// channel-prefs.js alone.
void MakeInstallationWithoutFirefoxJs(const Text& folder) {
    ScratchFolder::MakeFile(folder + "\\omni.ja", "PK\x03\x04");
    ScratchFolder::MakeFile(folder + "\\defaults\\pref\\channel-prefs.js", "pref(\"app.update.channel\", \"esr\");\n");
}

TEST_F(FirefoxIdentityOnDisk, AnInstallationWithoutFirefoxJsGetsOneAndALaterRunReplacesItsLine) {
    MakeInstallationWithoutFirefoxJs(scratch.Path("Mozilla Firefox"));
    Apply();
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), kFiveLines);
    EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});

    ffua.SetText("Mozilla/4.0");
    Apply();
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()),
              kFiveLines.substr(0, kFiveLines.size() - kOverride.size()) +
                  "pref(\"general.useragent.override\", \"Mozilla/4.0 (MSIE 6.0; Windows NT 5.1)\");\r\n");
    EXPECT_EQ(ScratchFolder::ContentOf(scratch.Path("Mozilla Firefox\\defaults\\pref\\channel-prefs.js")),
              "pref(\"app.update.channel\", \"esr\");\n");
    EXPECT_EQ(dialogs.messages, (std::vector<Text>{kSuccess, kSuccess}));
}

void MakeDefaultsPref(const Text& folder) {
    ScratchFolder::MakeFolder(folder + "\\defaults");
    ScratchFolder::MakeFolder(folder + "\\defaults\\pref");
}

TEST_F(FirefoxIdentityOnDisk, FoldersWithoutFirefoxJsThatAreNoInstallationAreAWrongPathAndStayAsTheyWere) {
    const struct {
        const char* name;
        void (*arrange)(const Text& folder);
    } cases[] = {
        {"defaults\\pref alone", [](const Text& folder) { MakeDefaultsPref(folder); }},
        {"omni.ja alone",
         [](const Text& folder) {
             ScratchFolder::MakeFile(folder + "\\omni.ja", "PK");
             ScratchFolder::MakeFolder(folder + "\\defaults");
         }},
        {"omni.ja a folder",
         [](const Text& folder) {
             ScratchFolder::MakeFolder(folder + "\\omni.ja");
             MakeDefaultsPref(folder);
         }},
        {"defaults\\pref a file",
         [](const Text& folder) {
             ScratchFolder::MakeFile(folder + "\\omni.ja", "PK");
             ScratchFolder::MakeFolder(folder + "\\defaults");
             ScratchFolder::MakeFile(folder + "\\defaults\\pref", "");
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Text folder = scratch.Path("case" + std::to_string(++n));
        ScratchFolder::MakeFolder(folder);
        c.arrange(folder);
        edit1.SetText(folder);
        dialogs.messages.clear();
        Apply();
        EXPECT_EQ(dialogs.messages, std::vector<Text>{"Неверный путь к Firefox"});
        EXPECT_EQ(ScratchFolder::ContentOf(folder + "\\defaults\\pref\\firefox.js"), std::nullopt);
        EXPECT_EQ(ScratchFolder::ContentOf(folder + "\\defaults\\pref\\firefox.js.tmp"), std::nullopt);
    }

    // In an installation too, a folder in the place of firefox.js is no defaults file.
    const Text folder = scratch.Path("installation");
    ScratchFolder::MakeFolder(folder);
    MakeDefaultsPref(folder);
    MakeInstallationWithoutFirefoxJs(folder);
    ScratchFolder::MakeFolder(folder + "\\defaults\\pref\\firefox.js");
    edit1.SetText(folder);
    dialogs.messages.clear();
    Apply();
    EXPECT_EQ(dialogs.messages, std::vector<Text>{"Неверный путь к Firefox"});
    EXPECT_EQ(ScratchFolder::ContentOf(folder + "\\defaults\\pref\\firefox.js.tmp"), std::nullopt);
}

// Package stores date their files 1 January 1970; such a file is rewritten like any other.
TEST_F(FirefoxIdentityOnDisk, ADefaultsFileDated1970IsRewritten) {
    ScratchFolder::MakeFile(Defaults(), "a\n");
    ScratchFolder::SetWriteTime(Defaults(), 1970, 1, 1);
    Apply();
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "a\r\n" + kFiveLines);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
}

TEST_F(FirefoxIdentityOnDisk, PathsThatNameNoFileAreAWrongFirefoxFolder) {
    const Text root = scratch.Root();
    ScratchFolder::MakeFolder(root + "\\folder\\");
    ScratchFolder::MakeFolder(root + "\\folder\\defaults");
    ScratchFolder::MakeFolder(root + "\\folder\\defaults\\pref");
    ScratchFolder::MakeFolder(root + "\\folder\\defaults\\pref\\firefox.js");
    const Text folders[] = {
        root + "\\folder",                                                     // firefox.js is a folder there
        root + "\\missing",                                                    // nothing there
        root + "\\a<b",      root + "\\a|b", root + "\\a\"b", root + "\\a:b",  // characters Windows refuses
        root + "\\Mozilla*",                                                   // a wildcard names no folder
    };
    for (const Text& folder : folders) {
        edit1.SetText(folder);
        dialogs.messages.clear();
        Apply();
        EXPECT_EQ(dialogs.messages, std::vector<Text>{"Неверный путь к Firefox"}) << folder;
    }
}

// A path name of `length` characters in total, made of a folder below the scratch folder whose
// name fills up what the fixed part leaves.
Text FolderForDefaultsPathOf(const ScratchFolder& scratch, std::size_t length) {
    const std::size_t fixed =
        Utf16FromText(scratch.Root()).size() + 1 + std::string("\\defaults\\pref\\firefox.js").size();
    return scratch.Root() + "\\" + std::string(length - fixed, 'f');
}

TEST_F(FirefoxIdentityOnDisk, PathsOfMaxPathCharactersAreRefused) {
    // 260 characters: no file for the existence test, even though one is there (made through
    // the \\?\ form, which has no such limit).
    const Text tooLong = FolderForDefaultsPathOf(scratch, 260);
    const Text longForm = "\\\\?\\" + tooLong;
    UseFolder(longForm);
    ScratchFolder::MakeFile(Defaults(), "a\n");
    ASSERT_EQ(ScratchFolder::ContentOf(Defaults()), "a\n");
    EXPECT_FALSE(files.FileExists(tooLong + "\\defaults\\pref\\firefox.js"));
    edit1.SetText(tooLong);
    Apply();
    EXPECT_EQ(dialogs.messages, std::vector<Text>{"Неверный путь к Firefox"});

    // 259 characters: the defaults file is found, but its temporary sibling is four longer.
    dialogs.messages.clear();
    UseFolder(FolderForDefaultsPathOf(scratch, 259));
    ScratchFolder::MakeFile(Defaults(), "a\n");
    ASSERT_EQ(Utf16FromText(Defaults()).size(), 259u);
    EXPECT_EQ(ErrorBoxOfApply(), "Invalid filename.");
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "a\n");
    EXPECT_EQ(dialogs.messages, std::vector<Text>{});
}

TEST_F(FirefoxIdentityOnDisk, AReadOnlyTemporaryFileIsAccessDenied) {
    ScratchFolder::MakeFile(Defaults(), "a\n");
    ScratchFolder::MakeFile(Temporary(), "old");
    ScratchFolder::SetReadOnly(Temporary(), true);
    EXPECT_EQ(ErrorBoxOfApply(), "File access denied.");
    EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), "old");
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "a\n");
    EXPECT_EQ(dialogs.messages, std::vector<Text>{});
}

TEST_F(FirefoxIdentityOnDisk, ADefaultsFileHeldOpenForWritingIsASharingViolation) {
    ScratchFolder::MakeFile(Defaults(), "a\n");
    {
        const auto holder = ScratchFolder::HoldOpenForWriting(Defaults());
        EXPECT_EQ(ErrorBoxOfApply(), "I/O error 32.");
        EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt) << "the temporary file it made is gone";
        EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "a\n");
    }
    // Nothing of the failed run is left open: the next run goes through.
    Apply();
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "a\r\n" + kFiveLines);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
}

TEST_F(FirefoxIdentityOnDisk, AReadOnlyDefaultsFileStaysAsItWasAndTheTemporaryFileGoes) {
    ScratchFolder::MakeFile(Defaults(), "a\n");
    ScratchFolder::SetReadOnly(Defaults(), true);
    EXPECT_EQ(ErrorBoxOfApply(), "File access denied.");
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "a\n");
    EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{});
}

// What a run shows when something else than an old temporary file of its own holds that place.
Text ForeignTemporaryMessage(const Text& temporary) {
    return "На месте временного файла «" + temporary +
           "» находится ссылка, папка или файл с несколькими именами. Ничего не изменено: удалите его и "
           "повторите попытку.";
}

// A file outside the Firefox folder, which no run may write, truncate, move or delete.
const std::string kOutside = "outside\r\nbytes \x01\xff of another program\n";
const std::string kOldDefaults = "pref(\"a\", 1);\n// old firefox.js\n";

// Whatever stands in firefox.js.tmp's place before a run, with and without a failure later in
// the run: nothing outside is touched, and firefox.js is the new content or exactly the old one.
TEST_F(FirefoxIdentityOnDisk, WhateverHoldsTheTemporaryPlaceNothingOutsideIsTouched) {
    enum class Outcome { Success, Refused, Failure, OldReadOnly };
    const struct {
        const char* name;
        std::function<std::optional<UnixEntry>(FirefoxIdentityOnDisk&, const Text& outside)> plant;
        Outcome outcome;
    } entries[] = {
        {"nothing", [](auto&, auto&) { return std::nullopt; }, Outcome::Success},
        {"an old temporary file",
         [](auto& t, auto&) {
             ScratchFolder::MakeFile(t.Temporary(), "left by a killed run");
             return std::nullopt;
         },
         Outcome::Success},
        {"a read-only old temporary file",
         [](auto& t, auto&) {
             ScratchFolder::MakeFile(t.Temporary(), "left by a killed run");
             ScratchFolder::SetReadOnly(t.Temporary(), true);
             return std::nullopt;
         },
         Outcome::OldReadOnly},
        {"a symbolic link to an outside file",
         [](auto& t, auto& outside) { return t.PlantLink(&UnixEntry::Symlink, outside); }, Outcome::Refused},
        {"a symbolic link to firefox.js", [](auto& t, auto&) { return t.PlantLink(&UnixEntry::Symlink, t.Defaults()); },
         Outcome::Refused},
        {"a dangling symbolic link",
         [](auto& t, auto& outside) { return t.PlantLink(&UnixEntry::Symlink, outside + ".gone"); }, Outcome::Refused},
        {"a hard link to an outside file",
         [](auto& t, auto& outside) { return t.PlantLink(&UnixEntry::HardLink, outside); }, Outcome::Refused},
        {"a hard link to firefox.js", [](auto& t, auto&) { return t.PlantLink(&UnixEntry::HardLink, t.Defaults()); },
         Outcome::Refused},
        {"a folder",
         [](auto& t, auto&) {
             ScratchFolder::MakeFolder(t.Temporary());
             ScratchFolder::MakeFile(t.Temporary() + "\\inside.txt", "inside");
             return std::nullopt;
         },
         Outcome::Refused},
    };
    enum class Later { None, ReadOnlyDefaults, HeldDefaults };
    const Text outside = scratch.Path("elsewhere\\victim.txt");
    ScratchFolder::MakeFolder(scratch.Path("elsewhere"));
    int n = 0;
    for (const auto& entry : entries) {
        for (const Later later : {Later::None, Later::ReadOnlyDefaults, Later::HeldDefaults}) {
            SCOPED_TRACE(std::string(entry.name) + ", later failure " + std::to_string(static_cast<int>(later)));
            UseFolder(scratch.Path("Mozilla Firefox " + std::to_string(++n)));
            ScratchFolder::MakeFile(outside, kOutside);
            ScratchFolder::MakeFile(Defaults(), kOldDefaults);
            const auto planted = entry.plant(*this, outside);
            if (later == Later::ReadOnlyDefaults) ScratchFolder::SetReadOnly(Defaults(), true);
            win32::UniqueFileHandle holder;
            if (later == Later::HeldDefaults) holder = ScratchFolder::HoldOpenForWriting(Defaults());
            dialogs.messages.clear();
            const Text error = ErrorBoxOfApply();
            holder.reset();

            EXPECT_EQ(ScratchFolder::ContentOf(outside), kOutside) << "the outside file, byte for byte";
            Outcome outcome = entry.outcome;
            if (outcome == Outcome::Success && later != Later::None) outcome = Outcome::Failure;
            switch (outcome) {
                case Outcome::Success:
                    EXPECT_EQ(error, "");
                    EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
                    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()),
                              "pref(\"a\", 1);\r\n// old firefox.js\r\n" + kFiveLines);
                    EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt);
                    break;
                case Outcome::Failure:
                    EXPECT_EQ(error, later == Later::ReadOnlyDefaults ? "File access denied." : "I/O error 32.");
                    EXPECT_EQ(dialogs.messages, std::vector<Text>{});
                    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), kOldDefaults);
                    EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt) << "the run's own file is gone";
                    break;
                case Outcome::OldReadOnly:
                    EXPECT_EQ(error, "File access denied.");
                    EXPECT_EQ(dialogs.messages, std::vector<Text>{});
                    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), kOldDefaults);
                    EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), "left by a killed run");
                    break;
                case Outcome::Refused:
                    EXPECT_EQ(error, "");
                    EXPECT_EQ(dialogs.messages, std::vector<Text>{ForeignTemporaryMessage(Temporary())});
                    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), kOldDefaults);
                    break;
            }
            if (later == Later::ReadOnlyDefaults) ScratchFolder::SetReadOnly(Defaults(), false);
        }
    }
}

// firefox.js itself a link to an outside file: its content is read through the link, and the new
// file takes the link's place; what the link leads to keeps every byte.
TEST_F(FirefoxIdentityOnDisk, AFirefoxJsThatIsALinkIsReplacedAndWhatItLeadsToStaysAsItWas) {
    const Text outside = scratch.Path("elsewhere\\victim.txt");
    ScratchFolder::MakeFolder(scratch.Path("elsewhere"));
    for (const auto make : {&UnixEntry::Symlink, &UnixEntry::HardLink}) {
        SCOPED_TRACE(make == &UnixEntry::Symlink ? "symbolic link" : "hard link");
        ScratchFolder::MakeFile(outside, kOldDefaults);
        const UnixEntry link =
            make(win32::WideFromUtf8(Folder() + "\\defaults\\pref"), "firefox.js", win32::WideFromUtf8(outside));
        dialogs.messages.clear();
        Apply();
        EXPECT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
        EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), "pref(\"a\", 1);\r\n// old firefox.js\r\n" + kFiveLines);
        EXPECT_EQ(ScratchFolder::ContentOf(outside), kOldDefaults);
    }
}

// The n-th line of a large defaults file: ordinary preferences, one override line among them.
std::string LargeFileLine(std::size_t n) {
    if (n == 1000) return "pref(\"general.useragent.override\", \"old\");";
    return "pref(\"browser.velmora.setting." + std::to_string(n) + "\", \"" + std::string(n % 97, 'v') + "\");";
}

// Writes lines until the file holds at least `size` bytes; returns how many.
std::size_t WriteLargeFile(const Text& path, std::size_t size) {
    win32::UniqueFileHandle file(::CreateFileW(win32::WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string chunk;
    std::size_t written = 0;
    std::size_t lines = 0;
    while (written < size) {
        chunk += LargeFileLine(lines++) + "\n";
        if (chunk.size() >= (1 << 20) || written + chunk.size() >= size) {
            DWORD n = 0;
            ::WriteFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr);
            written += chunk.size();
            chunk.clear();
        }
    }
    return lines;
}

// The largest working set this process has had so far (Wine keeps no true peak of private
// bytes: its PeakPagefileUsage falls again when memory is freed).
std::size_t PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    EXPECT_TRUE(::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)));
    return counters.PeakWorkingSetSize;
}

TEST_F(FirefoxIdentityOnDisk, RewritesA100MiBFileLineForLineInLittleMemory) {
    const std::size_t lines = WriteLargeFile(Defaults(), 100u << 20);
    const std::size_t peakBefore = PeakWorkingSet();
    Apply();
    EXPECT_LT(PeakWorkingSet() - peakBefore, 8u << 20) << "memory follows the lines, not the file";
    ASSERT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
    // Read back piecewise and compared with the lines as they must come out.
    win32::UniqueFileHandle file(::CreateFileW(win32::WideFromUtf8(Defaults()).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    std::string expected;
    std::string actual(1 << 20, '\0');
    std::size_t next = 0;
    std::size_t offset = 0;
    DWORD read = 0;
    while (::ReadFile(file.get(), actual.data(), static_cast<DWORD>(actual.size()), &read, nullptr) && read > 0) {
        while (expected.size() < read && next < lines)
            expected += (next == 1000 ? kOverride : LargeFileLine(next) + "\r\n"), ++next;
        ASSERT_GE(expected.size(), read) << "longer than expected at " << offset;
        ASSERT_EQ(std::string_view(actual.data(), read), std::string_view(expected).substr(0, read)) << "at " << offset;
        expected.erase(0, read);
        offset += read;
    }
    EXPECT_EQ(next, lines);
    EXPECT_EQ(expected, "");
}

// A comment line, which every Firefox reads past.
TEST_F(FirefoxIdentityOnDisk, CopiesA16MiBSingleLine) {
    std::string line(16u << 20, 'x');
    for (std::size_t i = 0; i < line.size(); i += 4099) line[i] = static_cast<char>('a' + i % 26);
    line = "// " + line;
    ScratchFolder::MakeFile(Defaults(), line);
    Apply();
    const auto content = ScratchFolder::ContentOf(Defaults());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->size(), line.size() + 2 + kFiveLines.size());
    EXPECT_TRUE(*content == line + "\r\n" + kFiveLines) << "the bytes differ";
}

// Byte `i` of a long single line: every position its own mix of 32 letters, none of them a line
// end, so that a piece copied to the wrong place shows.
char LongLineByte(std::uint64_t i) { return static_cast<char>('A' + ((i * 2654435761u + (i >> 20)) >> 27 & 31)); }

// Writes a file that is one line of `size` such bytes followed by `end`, in pieces of 1 MiB.
void WriteLongLine(const Text& path, std::size_t size, const std::string& end) {
    win32::UniqueFileHandle file(::CreateFileW(win32::WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    std::string chunk;
    for (std::size_t at = 0; at < size;) {
        chunk.clear();
        for (; chunk.size() < (1u << 20) && at < size; ++at) chunk += LongLineByte(at);
        if (at == size) chunk += end;
        DWORD n = 0;
        ASSERT_TRUE(::WriteFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr));
    }
}

// True when the file is `size` bytes of the long line followed by `end`, read in pieces of 1 MiB.
::testing::AssertionResult HoldsLongLine(const Text& path, std::size_t size, const std::string& end) {
    win32::UniqueFileHandle file(::CreateFileW(win32::WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return ::testing::AssertionFailure() << "cannot open it";
    std::string chunk(1u << 20, '\0');
    std::size_t at = 0;
    DWORD read = 0;
    while (::ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) && read > 0) {
        for (DWORD i = 0; i < read; ++i, ++at) {
            const char expected = at < size ? LongLineByte(at) : at - size < end.size() ? end[at - size] : '?';
            if (chunk[i] != expected || at >= size + end.size())
                return ::testing::AssertionFailure() << "differs at byte " << at;
        }
    }
    if (at != size + end.size()) return ::testing::AssertionFailure() << "ends at byte " << at;
    return ::testing::AssertionSuccess();
}

// A line that holds the key at its very end becomes the override line; none of its bytes reach
// the file, the key cut by the 64 KiB reads at no matter which byte.
TEST_F(FirefoxIdentityOnDisk, ReplacesALongSingleLineThatEndsInTheKey) {
    const std::size_t size = (4u << 20) - 13;
    WriteLongLine(Defaults(), size, "\"general.useragent.override\"\r\nlast");
    Apply();
    ASSERT_EQ(dialogs.messages, std::vector<Text>{kSuccess});
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), kOverride + "last\r\n");
}

// A line that does not fit in the memory there is ends the Apply as running out of memory does,
// which the application's error box reports: firefox.js stays as it was, and the copy that
// already holds the lines before it is removed through its own handle.
TEST_F(FirefoxIdentityOnDisk, ALineTooLongForTheMemoryChangesNothing) {
    const std::size_t size = 4u << 20;
    WriteLongLine(Defaults(), size, "\r\n" + kOverride);
    {
        const AllocationLimit limit(1u << 20);
        EXPECT_THROW(Apply(), std::bad_alloc);
    }
    EXPECT_EQ(dialogs.messages, std::vector<Text>{});
    EXPECT_TRUE(HoldsLongLine(Defaults(), size, "\r\n" + kOverride));
    EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt);
}

}  // namespace
}  // namespace velmora::testing
