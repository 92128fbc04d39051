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
class FatEnvironment : public Win32Environment {
public:
    FatEnvironment() { answers_.AnswerAsFat(); }

private:
    FileSystemAnswers answers_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fat, FileSystemContract, FatEnvironment);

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

}  // namespace
}  // namespace velmora::testing
