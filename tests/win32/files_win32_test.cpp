// Win32FileSystem on real files under Wine: the contract that the in-memory double keeps too,
// and what only the real system decides (paths it refuses, Cyrillic names).
#include "platform/win32/files_win32.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/write_behind.h"

#include "../support/file_system_contract.h"
#include "../support/io_error_code.h"
#include "../support/win32_scratch.h"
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

// A handle of the file at `path` that may only read it: every write to it, and its flush, is
// refused.
win32::UniqueFileHandle OpenForReadingOnly(const Text& path) {
    return win32::UniqueFileHandle(::CreateFileW(win32::WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A write that the system refuses on the writing thread comes back to the queue's owner with the
// system's code, and no write given after it is made. The handle is open for reading only, so
// every write is refused; the first may be made at once, before the thread runs.
TEST(WriteQueue, AFailedWriteIsReportedAndEndsTheWriting) {
    ScratchFolder folder;
    const Text path = folder.Path("refused.bin");
    ScratchFolder::MakeFile(path, "kept");
    win32::UniqueFileHandle file = OpenForReadingOnly(path);
    ASSERT_TRUE(file);
    const std::string block(64 * 1024, 'x');
    win32::WriteQueue writes(file.get());
    const std::optional<std::uint32_t> first = IoErrorCodeOf([&] {
        for (int i = 0; i < 8; ++i) writes.Write(block.data(), block.size());
        writes.Wait(0);
    });
    EXPECT_EQ(first, static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(IoErrorCodeOf([&] { writes.Write(block.data(), block.size()); }), first) << "nothing is queued after it";
    EXPECT_EQ(writes.Finish(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    file.reset();
    EXPECT_EQ(folder.ContentOf(path), "kept");
}

// A flush that the system refuses comes back from FinishFlushed as a failed write does, whichever
// thread makes it: the handle is open for reading only, and nothing was given to write.
TEST(WriteQueue, ARefusedFlushIsReported) {
    ScratchFolder folder;
    const Text path = folder.Path("unflushable.bin");
    ScratchFolder::MakeFile(path, "kept");
    win32::UniqueFileHandle file = OpenForReadingOnly(path);
    ASSERT_TRUE(file);
    // The first queue of the process may find the writing thread not yet running, and flush
    // itself; the later ones give their flush to the thread once it runs.
    for (int i = 0; i < 3; ++i) {
        win32::WriteQueue writes(file.get());
        EXPECT_EQ(writes.FinishFlushed(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << i;
        ::Sleep(20);  // a moment for the thread to start; either way the failure must come back
    }
}

// The writes of several files at once keep each file's order.
TEST(WriteQueue, QueuesOfSeveralFilesKeepTheirOwnOrder) {
    ScratchFolder folder;
    constexpr int kFiles = 3;
    win32::UniqueFileHandle files[kFiles];
    std::string expected[kFiles];
    for (int f = 0; f < kFiles; ++f) {
        files[f].reset(::CreateFileW(win32::WideFromUtf8(folder.Path("out" + std::to_string(f))).c_str(),
                                     GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(files[f]);
    }
    std::vector<std::string> blocks;
    for (int i = 0; i < 60; ++i) blocks.push_back(std::string(3000 + i, static_cast<char>('A' + i % 26)));
    {
        win32::WriteQueue queues[kFiles] = {win32::WriteQueue(files[0].get()), win32::WriteQueue(files[1].get()),
                                            win32::WriteQueue(files[2].get())};
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const int f = static_cast<int>(i * 7 % kFiles);
            queues[f].Write(blocks[i].data(), blocks[i].size());
            expected[f] += blocks[i];
        }
        for (auto& queue : queues) EXPECT_EQ(queue.Finish(), static_cast<DWORD>(ERROR_SUCCESS));
    }
    for (int f = 0; f < kFiles; ++f) {
        files[f].reset();
        EXPECT_EQ(folder.ContentOf(folder.Path("out" + std::to_string(f))), expected[f]) << f;
    }
}

}  // namespace
}  // namespace velmora::testing
