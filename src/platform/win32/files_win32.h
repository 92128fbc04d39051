#pragma once
// The file operations on the Win32 API: the W functions, with paths converted losslessly from
// the program's UTF-8. Every failure carries GetLastError's code of the call that failed.
#include "platform/files.h"

namespace velmora::win32 {

// Default-constructible and stateless: one instance serves any number of operations.
class Win32FileSystem : public FileSystem {
public:
    // GetFileAttributesExW; false for folders.
    bool FileExists(const Text& path) override;
    // GetFileAttributesW.
    bool FolderExists(const Text& path) override;
    // NtCreateFile relative to a handle of the folder: FILE_CREATE, write and delete access, share
    // read, no reparse point followed; then the checks the cookie cleaner makes of an entry
    // (platform/win32/entry_win32.h: no reparse point, its full name the one asked for) and one
    // name only. The rename goes through the file's handle, to the target's name relative to the
    // folder's handle (FileRenameInformationEx with POSIX semantics, else FileRenameInformation;
    // the target's full name where a share refuses a relative one); the removal a delete
    // disposition through the file's handle. Under Wine both go by the path the file was created
    // at. OpenTarget is NtCreateFile relative to the folder's handle: read access, share read.
    // Close is FlushFileBuffers.
    std::unique_ptr<ReplacementFile> CreateReplacement(const Text& temporaryPath, const Text& target) override;
    // CreateFileW: read access, share read, OPEN_EXISTING, normal attributes.
    std::unique_ptr<InputFile> OpenForReading(const Text& path) override;
};

}  // namespace velmora::win32
