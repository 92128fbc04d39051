// Win32FileSystem on real files under Wine: the contract that the in-memory double keeps too,
// and what only the real system decides (paths it refuses, Cyrillic names).
#include "platform/win32/files_win32.h"

#include <optional>
#include <string>
#include <vector>

#include "../support/file_system_contract.h"
#include "../support/io_error_code.h"
#include "../support/win32_scratch.h"
#include "file_system_answers.h"
#include "unix_side.h"

namespace velmora::testing {
namespace {

// The folder part of a path and its last name, as the Unix side takes them.
std::string ReadAll(InputFile& in) {
    std::string bytes;
    char buffer[256];
    while (const std::size_t n = in.Read(buffer, sizeof(buffer))) bytes.append(buffer, n);
    return bytes;
}

std::pair<std::wstring, std::string> FolderAndName(const Text& path) {
    const std::size_t slash = path.rfind('\\');
    return {win32::WideFromUtf8(path.substr(0, slash)), path.substr(slash + 1)};
}

class Win32Environment : public ScratchFolder {
public:
    FileSystem& Files() { return files_; }
    // Links are made on the Unix side, where Wine gives no call to make them.
    void MakeSymlink(const Text& path, const Text& target) {
        const auto [folder, name] = FolderAndName(path);
        links_.push_back(UnixEntry::Symlink(folder, name, win32::WideFromUtf8(target)));
    }
    void MakeHardLink(const Text& path, const Text& existing) {
        const auto [folder, name] = FolderAndName(path);
        links_.push_back(UnixEntry::HardLink(folder, name, win32::WideFromUtf8(existing)));
    }

private:
    win32::Win32FileSystem files_;
    std::vector<UnixEntry> links_;  // removed on the Unix side before the folder goes
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, FileSystemContract, Win32Environment);

// The same files with the answers that a FAT32 or exFAT volume gives on Windows: the contract holds
// there as well.
INSTANTIATE_TYPED_TEST_SUITE_P(Fat, FileSystemContract, OnFat<Win32Environment>);

// On FAT the checks of the temporary file learn what they need from the questions FAT answers, and
// the rename that FAT refuses in its POSIX form goes in the classic form, from the temporary file's
// own handle, relative to the folder.
TEST(Win32FileSystemOnFat, TheChecksAndTheRenameUseWhatFatAnswers) {
    ScratchFolder folder;
    const Text target = folder.Path("firefox.js");
    ScratchFolder::MakeFile(target, "old");
    FileSystemAnswers answers;
    answers.AnswerAsFat();
    win32::Win32FileSystem files;
    ReplaceWhole(files, target + ".tmp", target, "new");
    EXPECT_EQ(ScratchFolder::ContentOf(target), "new");
    EXPECT_EQ(ScratchFolder::ContentOf(target + ".tmp"), std::nullopt);

    EXPECT_FALSE(answers.Calls(false, win32::kFileBasicInformation).empty()) << "the attributes are asked";
    for (const auto& call : answers.calls)
        if (!call.set) EXPECT_GE(call.status, 0) << "a question that FAT refuses: class " << call.informationClass;
    const auto posix = answers.Calls(true, win32::kFileRenameInformationEx);
    ASSERT_EQ(posix.size(), 1u);
    EXPECT_EQ(posix[0].status, kStatusInvalidParameter);
    const auto classic = answers.Calls(true, win32::kFileRenameInformation);
    ASSERT_EQ(classic.size(), 1u);
    EXPECT_TRUE(classic[0].relative);
    EXPECT_EQ(classic[0].newName, L"firefox.js");
    EXPECT_TRUE(classic[0].entry.ends_with(L"\\firefox.js.tmp")) << "the temporary file's own handle";
}

// Another program moves the folder away once the replacement is made, and puts another in its path:
// the replacement reads the target of the folder it was made in, and says where its file went. On
// Windows the rename goes relative to the folder's handle; Wine renames by path, into the folder
// put in its place, or fails when the temporary file is not found there.
TEST(Win32FileSystem, AFolderSwappedAfterTheReplacementWasMadeIsNeverTakenForIt) {
    for (const bool planted : {false, true}) {
        SCOPED_TRACE(planted ? "a temporary file planted in the folder swapped in" : "the folder swapped in alone");
        ScratchFolder scratch;
        const Text pref = scratch.Path("pref");
        ScratchFolder::MakeFolder(pref);
        ScratchFolder::MakeFile(pref + "\\firefox.js", "old");
        win32::Win32FileSystem files;
        auto out = files.CreateReplacement(pref + "\\firefox.js.tmp", pref + "\\firefox.js");
        ASSERT_TRUE(out);
        out->Write("new", 3);
        ASSERT_TRUE(::MoveFileW(win32::WideFromUtf8(pref).c_str(), win32::WideFromUtf8(pref + ".moved").c_str()));
        ScratchFolder::MakeFolder(pref);
        ScratchFolder::MakeFile(pref + "\\firefox.js", "other");
        if (planted) ScratchFolder::MakeFile(pref + "\\firefox.js.tmp", "planted");

        EXPECT_EQ(ReadAll(*out->OpenTarget()), "old") << "the target of the folder it was made in";
        std::optional<bool> inFolder;
        const auto code = IoErrorCodeOf([&] { inFolder = out->PutInPlace(); });
        const auto moved = ScratchFolder::ContentOf(pref + ".moved\\firefox.js");
        EXPECT_EQ(inFolder == true, moved == "new") << "in the folder exactly when it says so";
        if (!inFolder) EXPECT_EQ(moved, "old");
        if (UnderWine()) {
            EXPECT_EQ(moved, "old");
            if (planted) {
                EXPECT_EQ(inFolder, false) << "went into the folder swapped in, and says so";
                EXPECT_EQ(ScratchFolder::ContentOf(pref + "\\firefox.js"), "planted");
            } else {
                EXPECT_EQ(code, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND)) << "the path leads to no file";
                EXPECT_EQ(ScratchFolder::ContentOf(pref + "\\firefox.js"), "other");
            }
        }
        out.reset();
        ::DeleteFileW(win32::WideFromUtf8(pref + ".moved\\firefox.js.tmp").c_str());
    }
}

}  // namespace
}  // namespace velmora::testing
