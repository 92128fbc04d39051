#pragma once
// An entry opened relative to the handle of its folder, and the checks that the opened entry is
// the entry itself, shared by the cookie cleaner's folders and the Firefox rewrite's temporary
// file. Wine follows a Unix symbolic link even with FILE_OPEN_REPARSE_POINT and marks it as no
// reparse point, but the full name of what it opened is the link's target, which IsNameInFolder
// refuses.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/unique_handle.h"

namespace velmora::win32 {

// What NtCreateFile answers for the entries the callers tell apart.
inline constexpr long kNoSuchFile = static_cast<long>(0xC000000F);
inline constexpr long kObjectNameNotFound = static_cast<long>(0xC0000034);
inline constexpr long kDeletePending = static_cast<long>(0xC0000056);
inline constexpr long kFileIsADirectory = static_cast<long>(0xC00000BA);

// Others may read, write and delete an entry while it is open here: what keeps them off is the
// check of what was opened, not a lock.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The handle's full name in the object namespace ("\Device\HarddiskVolume2\Users\..." on Windows,
// "\??\C:\users\..." under Wine), in `name`, with `buffer` as the memory to ask it in. False,
// `name` unspecified, when the system does not tell it. GetFinalPathNameByHandleW would give the
// same, but Wine's fails for any path longer than MAX_PATH.
bool FullNameOf(HANDLE handle, std::wstring& name, std::vector<unsigned char>& buffer);

// True when `fullName` is `folderName`, a backslash and `name`, compared as the file system
// compares names (ignoring case), since the system may give the folder's part back in another
// case than it was opened with; what differs otherwise is a link's target or another entry.
bool IsNameInFolder(const std::wstring& fullName, const std::wstring& folderName, std::u16string_view name);

// The NTSTATUS of NtCreateFile of `name` directly inside `folder` (`disposition` FILE_OPEN,
// FILE_CREATE...), looked up exactly as given, with no case folding, and without following a
// reparse point (`options` come on top of that); `entry` holds it on success, and is untouched
// otherwise. `name` must not be empty or longer than 32767 units.
long OpenInFolder(HANDLE folder, std::u16string_view name, DWORD access, DWORD share, ULONG disposition, ULONG options,
                  UniqueFileHandle& entry);

// The number of names the opened file has (hard links), 0 when the system does not tell.
DWORD LinkCountOf(HANDLE entry);

// Opens the folder at `path` (a path as the W functions take it) with `access` and SYNCHRONIZE,
// sharing everything, looked up without regard to case as CreateFileW looks up. An entry there
// that is no folder fails the open itself (STATUS_NOT_A_DIRECTORY), so nothing need be asked of
// what was opened to know that it is a folder. The NTSTATUS; `folder` holds the handle on success.
long OpenFolderAt(const std::wstring& path, DWORD access, UniqueFileHandle& folder);

// Marks the opened entry (held with DELETE access) to be removed when its handle closes, and
// answers ERROR_SUCCESS or the system's code (ERROR_ACCESS_DENIED for a read-only file). Where the
// system has POSIX semantics, the name goes as soon as this handle closes, even while others that
// share deletion hold the file; Wine 8 has not, and answers the classic disposition. Wine carries
// either out by path: once the last handle closes, its server removes the path the entry had when
// it was opened, if a look-up of that path still finds the same file at that moment.
DWORD MarkForDeletion(HANDLE entry);

}  // namespace velmora::win32
