// Win32Directory on real files under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/win32/directory_win32.h"
#include "platform/win32/wide.h"
#include "test_folder.h"

namespace velmora::test {
namespace {

class Win32DirectoryTest : public ::testing::Test {
protected:
    std::vector<Text> Listed(const Text& pattern) {
        std::vector<Text> names;
        auto search = directory.Search(pattern);
        Text name;
        while (search->Next(name)) names.push_back(name);
        EXPECT_FALSE(search->Next(name)) << "an ended search stays ended";
        std::sort(names.begin(), names.end());
        return names;
    }
    Text Path(const std::wstring& name = L"") const {
        return win32::Utf8FromWide(name.empty() ? folder.Path() : folder.At(name));
    }

    TestFolder folder;
    win32::Win32Directory directory;
};

TEST_F(Win32DirectoryTest, SearchYieldsEveryEntryWhateverItsAttributes) {
    folder.MakeFile(L"plain.txt");
    folder.MakeFile(L"locked", "x", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    folder.MakeFile(L"печенье №1.txt");
    folder.MakeFolder(L"sub");
    folder.MakeFile(L"sub\\inner.txt");
    EXPECT_EQ(Listed(Path() + "\\*"),
              (std::vector<Text>{".", "..", "locked", "plain.txt", "sub", "печенье №1.txt"}));
}

TEST_F(Win32DirectoryTest, SearchOfAMissingFolderYieldsNothing) {
    EXPECT_TRUE(Listed(Path(L"missing") + "\\*").empty());
    auto search = directory.Search(Path(L"missing") + "\\*");
    Text name = "unchanged";
    EXPECT_FALSE(search->Next(name));
    EXPECT_EQ(name, "unchanged");
}

TEST_F(Win32DirectoryTest, ClearAttributesClearsEveryOne) {
    // Not the archive attribute: Wine reports it on every file and cannot clear it.
    const DWORD all = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    folder.MakeFile(L"a", "x", all);
    ASSERT_EQ(folder.Attributes(L"a") & all, all) << "the prefix's file system keeps DOS attributes";
    EXPECT_TRUE(directory.ClearAttributes(Path(L"a")));
    EXPECT_EQ(folder.Attributes(L"a") & all, 0u);
    EXPECT_FALSE(directory.ClearAttributes(Path(L"missing")));
}

TEST_F(Win32DirectoryTest, RemoveFileDeletesOnlyWhatMayBeDeleted) {
    folder.MakeFile(L"plain");
    folder.MakeFile(L"read-only", "x", FILE_ATTRIBUTE_READONLY);
    folder.MakeFile(L"печенье");
    folder.MakeFolder(L"sub");
    EXPECT_TRUE(directory.RemoveFile(Path(L"plain")));
    EXPECT_TRUE(directory.RemoveFile(Path(L"печенье")));
    EXPECT_FALSE(directory.RemoveFile(Path(L"read-only")));
    EXPECT_FALSE(directory.RemoveFile(Path(L"sub")));
    EXPECT_FALSE(directory.RemoveFile(Path(L"missing")));
    EXPECT_FALSE(folder.Exists(L"plain"));
    EXPECT_FALSE(folder.Exists(L"печенье"));
    EXPECT_TRUE(folder.Exists(L"read-only"));
    EXPECT_TRUE(folder.Exists(L"sub"));
}

TEST_F(Win32DirectoryTest, RemoveFileLeavesAFileInUseWithoutDeleteSharing) {
    folder.MakeFile(L"held");
    const HANDLE held = CreateFileW(folder.At(L"held").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(directory.RemoveFile(Path(L"held")));
    CloseHandle(held);
    EXPECT_TRUE(folder.Exists(L"held"));
    EXPECT_TRUE(directory.RemoveFile(Path(L"held")));
}

}  // namespace
}  // namespace velmora::test
