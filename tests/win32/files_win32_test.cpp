// Win32FileSystem on real files under Wine: the contract that the in-memory double keeps too,
// and what only the real system decides (paths it refuses, Cyrillic names).
#include "platform/win32/files_win32.h"

#include "../support/file_system_contract.h"
#include "../support/win32_scratch.h"

namespace velmora::testing {
namespace {

class Win32Environment : public ScratchFolder {
public:
    FileSystem& Files() { return files_; }

private:
    win32::Win32FileSystem files_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, FileSystemContract, Win32Environment);

}  // namespace
}  // namespace velmora::testing
