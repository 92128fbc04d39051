// Win32FileSystem on real files under Wine: the contract that the in-memory double keeps too,
// and what only the real system decides (paths it refuses, Cyrillic names).
#include "platform/win32/files_win32.h"

#include <optional>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace velmora::testing
