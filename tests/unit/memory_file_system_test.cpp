// The in-memory double of the file system keeps the contract that Win32FileSystem keeps on
// real files (tests/win32/files_win32_test.cpp runs the same suite).
#include "../support/file_system_contract.h"
#include "../support/memory_file_system.h"

namespace velmora::testing {
namespace {

class MemoryEnvironment {
public:
    MemoryEnvironment() { files_.AddFolder(kScratch); }
    FileSystem& Files() { return files_; }
    Text Path(const std::string& name) { return kScratch + ("\\" + name); }
    void MakeFolder(const Text& path) { files_.AddFolder(path); }
    void MakeFile(const Text& path, const std::string& bytes) { files_.AddFile(path, bytes); }
    std::optional<std::string> ContentOf(const Text& path) { return files_.ContentOf(path); }
    void SetReadOnly(const Text& path, bool readOnly) { files_.SetReadOnly(path, readOnly); }
    void SetWriteTime(const Text&, int, int, int) {}  // the double keeps no times
    auto HoldOpenForWriting(const Text& path) { return files_.HoldOpenForWriting(path); }
    void MakeSymlink(const Text& path, const Text& target) { files_.AddSymlink(path, target); }
    void MakeHardLink(const Text& path, const Text& existing) { files_.AddHardLink(path, existing); }

private:
    static constexpr const char* kScratch = "C:\\scratch";
    MemoryFileSystem files_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Memory, FileSystemContract, MemoryEnvironment);

}  // namespace
}  // namespace velmora::testing
