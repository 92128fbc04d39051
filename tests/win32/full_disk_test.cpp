// ApplyFirefoxIdentity on a disk that really fills up: a small file system of its own, which
// tests/win32/full_disk.sh mounts in the build tree and names in VELMORA_FULL_DISK_FOLDER (a
// Windows path). Run alone, without that variable, the suite skips.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "../support/firefox_expected.h"
#include "../support/firefox_on_disk.h"

namespace velmora::testing {
namespace {

std::wstring FullDiskFolder() {
    wchar_t value[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"VELMORA_FULL_DISK_FOLDER", value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

// What the volume still gives a program, in bytes.
ULONGLONG FreeBytes(const std::wstring& folder) {
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr))
        ADD_FAILURE() << "GetDiskFreeSpaceEx: " << ::GetLastError();
    return available.QuadPart;
}

// Fills the volume with one file until the system takes no more, then gives `leave` bytes back.
void FillDiskLeaving(const std::wstring& path, LONGLONG leave) {
    win32::UniqueFileHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file) << "ballast: " << ::GetLastError();
    const std::string chunk(4096, 'b');
    LONGLONG size = 0;
    for (;;) {
        DWORD written = 0;
        const BOOL ok = ::WriteFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr);
        size += written;
        if (!ok || written < chunk.size()) break;
    }
    if (leave == 0) return;
    LARGE_INTEGER end{};
    end.QuadPart = size > leave ? size - leave : 0;
    ASSERT_TRUE(::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(::SetEndOfFile(file.get()));
}

class FullDisk : public FirefoxPageOnDisk {
protected:
    void SetUp() override {
        disk_ = FullDiskFolder();
        if (disk_.empty()) GTEST_SKIP() << "needs the small file system that full_disk.sh mounts";
        const Text folder = win32::Utf8FromWide(disk_) + "\\Mozilla Firefox";
        RemoveTree(win32::WideFromUtf8(folder));
        UseFolder(folder);
    }
    void TearDown() override {
        if (disk_.empty()) return;
        ::DeleteFileW(Ballast().c_str());
        RemoveTree(win32::WideFromUtf8(Folder()));
    }

    std::wstring Ballast() const { return disk_ + L"\\ballast"; }

    std::wstring disk_;
};

// The copy stops at the full disk; what it had taken is given back, so the disk is exactly as
// full as before and the user can free space and run again.
TEST_F(FullDisk, ARewriteThatFillsTheDiskGivesBackWhatItTook) {
    std::string content;
    for (int i = 0; content.size() < 96 * 1024; ++i)
        content += "pref(\"velmora.line." + std::to_string(i) + "\", 1);\n";
    ScratchFolder::MakeFile(Defaults(), content);
    FillDiskLeaving(Ballast(), 16 * 1024);
    const ULONGLONG before = FreeBytes(disk_);
    ASSERT_LT(before, content.size()) << "the copy must not fit";

    EXPECT_EQ(ErrorBoxOfApply(), "Disk full.");
    EXPECT_TRUE(ScratchFolder::ContentOf(Defaults()) == content) << "the defaults file changed";
    EXPECT_FALSE(ScratchFolder::ContentOf(Temporary()).has_value()) << "a temporary file is left";
    EXPECT_EQ(FreeBytes(disk_), before);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{});

    ASSERT_TRUE(::DeleteFileW(Ballast().c_str()));
    EXPECT_EQ(ErrorBoxOfApply(), "");
    EXPECT_EQ(dialogs.messages, std::vector<Text>{kFirefoxSuccessMessage});
    std::string expected;
    for (const char c : content) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_TRUE(ScratchFolder::ContentOf(Defaults()) == expected + kFiveAddedLines) << "the bytes differ";
}

TEST_F(FullDisk, CreatingFirefoxJsOnAFullDiskLeavesNeitherFile) {
    ScratchFolder::MakeFile(Folder() + "\\omni.ja", "PK");
    FillDiskLeaving(Ballast(), 0);
    EXPECT_EQ(ErrorBoxOfApply(), "Disk full.");
    EXPECT_EQ(ScratchFolder::ContentOf(Defaults()), std::nullopt);
    EXPECT_EQ(ScratchFolder::ContentOf(Temporary()), std::nullopt);
    EXPECT_EQ(dialogs.messages, std::vector<Text>{});
}

}  // namespace
}  // namespace velmora::testing
