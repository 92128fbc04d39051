#pragma once
// An entry opened relative to the handle of its folder, and the one check that the opened entry is
// the entry itself (EntryCheck), shared by the cookie cleaner's folders and the Firefox rewrite's
// temporary file. Everything the check knows it asks of the opened handle, never of a listing or
// a path read before the open. Wine follows a Unix symbolic link even with FILE_OPEN_REPARSE_POINT
// and marks it as no reparse point, but the full name of what it opened is the link's target,
// which the name check refuses.
//
// Every question and change of an opened entry goes through QueryInformation and SetInformation,
// which tests may replace (ReplaceInformationCallsForTesting) to make the system answer as a
// Windows file system answers where Wine answers otherwise: FAT32 and exFAT know no
// FileAttributeTagInformation (STATUS_INVALID_PARAMETER), Windows 7 no FileRenameInformationEx,
// a network share no rename relative to a folder's handle.
#include <windows.h>

#include <cstdint>
#include <optional>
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

// The NTSTATUS of opening the existing file `name` inside `folder` as a path names it: looked up
// without regard to case, and a link followed to what it leads to. `entry` holds it on success.
long OpenNamedInFolder(HANDLE folder, std::u16string_view name, DWORD access, DWORD share, UniqueFileHandle& entry);

// NtQueryInformationFile and NtSetInformationFile of an opened entry, in the form tests can stand
// in for: `io` is the IO_STATUS_BLOCK, `informationClass` the FILE_INFORMATION_CLASS. The NTSTATUS.
using InformationCall = long (*)(HANDLE entry, void* io, void* information, unsigned long length, int informationClass);
long QueryInformation(HANDLE entry, void* information, unsigned long length, int informationClass);
long SetInformation(HANDLE entry, void* information, unsigned long length, int informationClass);

// The system's own calls, which a test's stand-in passes on to for what it does not change.
long SystemQueryInformation(HANDLE entry, void* io, void* information, unsigned long length, int informationClass);
long SystemSetInformation(HANDLE entry, void* io, void* information, unsigned long length, int informationClass);

// Puts `query` and `set` in the place of the calls above (null: the system's own) until the
// result is dropped, which puts back the ones before. One at a time, on the program's one thread.
class ReplaceInformationCallsForTesting {
public:
    ReplaceInformationCallsForTesting(InformationCall query, InformationCall set);
    ReplaceInformationCallsForTesting(const ReplaceInformationCallsForTesting&) = delete;
    ReplaceInformationCallsForTesting& operator=(const ReplaceInformationCallsForTesting&) = delete;
    ~ReplaceInformationCallsForTesting();

private:
    InformationCall query_;
    InformationCall set_;
};

// The information classes the callers name, by the numbers the system reads.
inline constexpr int kFileBasicInformation = 4;
inline constexpr int kFileStandardInformation = 5;
inline constexpr int kFileInternalInformation = 6;
inline constexpr int kFileRenameInformation = 10;
inline constexpr int kFileDispositionInformation = 13;
inline constexpr int kFileAttributeTagInformation = 35;
inline constexpr int kFileDispositionInformationEx = 64;
inline constexpr int kFileRenameInformationEx = 65;

// What an opened entry is to the one who named it.
enum class EntryKind {
    File,       // a plain file, the entry itself
    Folder,     // a folder, the entry itself
    Elsewhere,  // a link or reparse point, a name that led to anything but the entry itself, or,
                // where one name is asked for, a file with another name besides
    Unknown,    // the system did not tell its attributes
};

// Whether a file with more names than one (hard links) is the entry itself.
enum class Names { Any, OneOnly };

// The one check that an opened entry is the entry `name` directly inside a folder, from what the
// entry's own handle answers: its attributes (FileBasicInformation, which every file system
// answers, FAT's too, and which carries FILE_ATTRIBUTE_REPARSE_POINT), its full name (the folder's
// full name, a backslash and `name`, compared as the file system compares names), and, for
// Names::OneOnly, its number of names (FileStandardInformation, 1 on FAT, which has no hard
// links). Holds the memory it asks in, for reuse.
class EntryCheck {
public:
    // `folderName`: the folder's full name, as FullNameOf gives it for the folder's handle.
    explicit EntryCheck(std::wstring folderName);

    // What `entry` (opened with FILE_READ_ATTRIBUTES) is; `attributes`, when given, gets the
    // attributes it was told (0 for Unknown).
    EntryKind Identify(HANDLE entry, std::u16string_view name, Names names, DWORD* attributes = nullptr);

    // Whether `entry`'s full name is the folder's, a backslash and `name`.
    bool IsNamed(HANDLE entry, std::u16string_view name);

    const std::wstring& FolderName() const { return folderName_; }

private:
    std::wstring folderName_;
    std::wstring entryName_;  // the last entry's, kept to reuse its memory
    std::vector<unsigned char> buffer_;
};

// The attributes of the opened entry (FileBasicInformation), or INVALID_FILE_ATTRIBUTES when the
// system does not tell.
DWORD AttributesOf(HANDLE entry);

// The number of names the opened file has (hard links), 0 when the system does not tell.
DWORD LinkCountOf(HANDLE entry);

// The file system's number of the opened file on its volume (FileInternalInformation), the same
// through every handle and name of the file; nullopt when the system does not tell.
std::optional<std::uint64_t> FileNumberOf(HANDLE entry);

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
