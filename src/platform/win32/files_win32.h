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
    // CreateFileW: write access, share read, CREATE_ALWAYS, normal attributes.
    std::unique_ptr<OutputFile> CreateForWriting(const Text& path) override;
    // CreateFileW: read access, share read, OPEN_EXISTING, normal attributes.
    std::unique_ptr<InputFile> OpenForReading(const Text& path) override;
    // GetFileAttributesW.
    bool IsReadOnly(const Text& path) override;
    // MoveFileExW with MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH.
    void Replace(const Text& from, const Text& to) override;
    // DeleteFileW, its result ignored.
    void Delete(const Text& path) override;
};

}  // namespace velmora::win32
