#pragma once
// Folders held by a handle of the folder itself. The listing reads that handle, and every entry is
// opened relative to it by its UTF-16 name as listed (NtCreateFile with the folder as root: no
// path is built, so no name can reach a parent or a subfolder), without following a reparse
// point. Before anything is changed, the opened entry must be the entry itself, as its own handle
// tells (platform/win32/entry_win32.h's EntryCheck): no reparse point, and its full name the
// folder's own plus "\" and the name; what the listing said of it counts for nothing. Wine follows a Unix symbolic link
// even then and marks it as no reparse point, but the full name of what it opened is the link's
// target, which that check refuses. The change goes through the same handle; under Wine a
// deletion set through it is still carried out by path once the handle closes (see
// platform/win32/entry_win32.h), so only a later listing tells whether it happened.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "platform/win32/entry_win32.h"
#include "platform/win32/unique_handle.h"

namespace velmora::win32 {

class Win32Folder final : public Folder {
public:
    // The folder at `path`, or null (see Directory::OpenFolder).
    static std::unique_ptr<Win32Folder> Open(const Text& path);

    bool Next(std::u16string& name) override;
    void Restart() override;
    using Folder::RemoveFile;
    Removal RemoveFile(std::u16string_view name, ReadOnlyFiles readOnly) override;
    bool ClearAttributes(std::u16string_view name) override;
    std::unique_ptr<Folder> OpenSubfolder(std::u16string_view name) override;

private:
    Win32Folder(UniqueFileHandle folder, std::wstring fullName);
    // STATUS of opening `name` directly inside the folder (with NtCreateFile's `options` besides
    // those that keep it from following a reparse point); `entry` holds it on success.
    long OpenEntry(std::u16string_view name, DWORD access, ULONG options, UniqueFileHandle& entry) const;

    UniqueFileHandle folder_;
    EntryCheck check_;                         // of entries against the folder's name in the system's object namespace
    std::vector<unsigned long long> listing_;  // FILE_FULL_DIR_INFO records, 8-byte aligned
    std::size_t position_ = 0;                 // byte offset of the next record not yet handed out
    bool pending_ = false;                     // listing_ holds records from position_ on
    bool started_ = false;
    bool ended_ = false;
};

class Win32Directory final : public Directory {
public:
    std::unique_ptr<Folder> OpenFolder(const Text& path) override;
};

}  // namespace velmora::win32
