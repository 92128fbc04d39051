#include "platform/win32/directory_win32.h"

#include <winternl.h>

#include <algorithm>
#include <cstddef>

#include "platform/win32/entry_win32.h"
#include "platform/win32/wide.h"

namespace velmora::win32 {

namespace {

constexpr NTSTATUS kObjectPathNotFound = static_cast<NTSTATUS>(0xC000003A);
constexpr NTSTATUS kAccessDenied = static_cast<NTSTATUS>(0xC0000022);

constexpr std::size_t kListingBytes = 64 * 1024;
constexpr std::size_t kLongestName = 32767;  // UTF-16 units a UNICODE_STRING can count

// The name of the folder on its volume: "\" for a volume's root.
bool IsVolumeRoot(HANDLE folder, const std::wstring& fullName) {
    if (!fullName.empty() && fullName.back() == L'\\') return true;
    alignas(FILE_NAME_INFO) unsigned char buffer[sizeof(FILE_NAME_INFO) + 16 * sizeof(WCHAR)];
    auto* info = reinterpret_cast<FILE_NAME_INFO*>(buffer);
    if (!GetFileInformationByHandleEx(folder, FileNameInfo, info, sizeof(buffer)))
        return GetLastError() != ERROR_MORE_DATA;  // a name too long for a root, or unknown: refused
    return info->FileNameLength <= sizeof(WCHAR);
}

bool IsNameByItself(std::u16string_view name) {
    if (name.empty() || name.size() > kLongestName || name == u"." || name == u"..") return false;
    return name.find_first_of(std::u16string_view(u"\\/\0", 3)) == std::u16string_view::npos;
}

// Clears the read-only, hidden, system and archive attributes of an opened entry.
bool ClearThrough(HANDLE entry) {
    FILE_BASIC_INFORMATION basic{};  // times of zero are left as they are
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return NT_SUCCESS(SetInformation(entry, &basic, sizeof(basic), kFileBasicInformation));
}

}  // namespace

Win32Folder::Win32Folder(UniqueFileHandle folder, std::wstring fullName)
    : folder_(std::move(folder)), check_(std::move(fullName)) {}

std::unique_ptr<Win32Folder> Win32Folder::Open(const Text& path) {
    if (path.find('\0') != Text::npos) return nullptr;  // the system would see only its start
    UniqueFileHandle folder;
    if (!NT_SUCCESS(OpenFolderAt(WideFromUtf8(path), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, folder)))
        return nullptr;
    std::wstring fullName;
    std::vector<unsigned char> buffer;
    if (!FullNameOf(folder.get(), fullName, buffer) || fullName.empty() || IsVolumeRoot(folder.get(), fullName))
        return nullptr;
    return std::unique_ptr<Win32Folder>(new Win32Folder(std::move(folder), std::move(fullName)));
}

bool Win32Folder::Next(std::u16string& name) {
    while (!ended_) {
        if (pending_) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(listing_.data());
            const std::size_t capacity = listing_.size() * sizeof(listing_[0]);
            const auto* record = reinterpret_cast<const FILE_FULL_DIR_INFO*>(bytes + position_);
            const std::size_t nameAt = position_ + offsetof(FILE_FULL_DIR_INFO, FileName);
            if (nameAt > capacity || record->FileNameLength > capacity - nameAt) {
                ended_ = true;  // a record that does not fit its buffer: nothing after it is trusted
                break;
            }
            name.assign(reinterpret_cast<const char16_t*>(record->FileName), record->FileNameLength / sizeof(WCHAR));
            const std::size_t next = record->NextEntryOffset;
            if (next == 0 || next > capacity - position_ || next % alignof(FILE_FULL_DIR_INFO) != 0)
                pending_ = false;
            else
                position_ += next;
            return true;
        }
        if (listing_.empty()) listing_.resize(kListingBytes / sizeof(listing_[0]));
        // The first read restarts the listing at the folder's first entry; each later one goes on
        // where the last stopped, and fails (ERROR_NO_MORE_FILES) after the last entry.
        if (!GetFileInformationByHandleEx(folder_.get(),
                                          started_ ? FileFullDirectoryInfo : FileFullDirectoryRestartInfo,
                                          listing_.data(), static_cast<DWORD>(listing_.size() * sizeof(listing_[0])))) {
            ended_ = true;
            listing_ = {};
            break;
        }
        started_ = true;
        position_ = 0;
        pending_ = true;
    }
    return false;
}

void Win32Folder::Restart() {
    started_ = ended_ = pending_ = false;
    position_ = 0;
}

long Win32Folder::OpenEntry(std::u16string_view name, DWORD access, ULONG options, UniqueFileHandle& entry) const {
    return OpenInFolder(folder_.get(), name, access, kShareAll, FILE_OPEN, options, entry);
}

Removal Win32Folder::RemoveFile(std::u16string_view name, ReadOnlyFiles readOnly) {
    if (!IsNameByItself(name)) return Removal::Refused;
    // With the right to clear a read-only file's attributes through the same entry, unless the
    // file grants deletion alone.
    constexpr DWORD kAccess = DELETE | FILE_READ_ATTRIBUTES;
    UniqueFileHandle entry;
    bool mayClear = readOnly == ReadOnlyFiles::Cleared;
    NTSTATUS status = OpenEntry(name, kAccess | (mayClear ? FILE_WRITE_ATTRIBUTES : 0), 0, entry);
    if (status == kAccessDenied && mayClear) {
        mayClear = false;
        status = OpenEntry(name, kAccess, 0, entry);
    }
    if (status == kFileIsADirectory) return Removal::Folder;
    if (!NT_SUCCESS(status)) {
        const bool missing = status == kObjectNameNotFound || status == kObjectPathNotFound || status == kNoSuchFile ||
                             status == kDeletePending;
        return missing ? Removal::Missing : Removal::Refused;
    }
    DWORD attributes = 0;
    switch (check_.Identify(entry.get(), name, Names::Any, &attributes)) {
        case EntryKind::Elsewhere: return Removal::Elsewhere;
        case EntryKind::Folder: return Removal::Folder;  // an empty one would go with the disposition below
        case EntryKind::Unknown: return Removal::Refused;
        case EntryKind::File: break;
    }
    if (readOnly == ReadOnlyFiles::Refused && (attributes & FILE_ATTRIBUTE_READONLY)) return Removal::Refused;
    // Deleted when this handle closes, just below. A read-only file refuses until its attributes
    // are cleared, and keeps them cleared if it refuses still.
    const auto dispose = [&] { return MarkForDeletion(entry.get()) == ERROR_SUCCESS; };
    if (!dispose() && !(mayClear && ClearThrough(entry.get()) && dispose())) return Removal::Refused;
    return Removal::Removed;
}

bool Win32Folder::ClearAttributes(std::u16string_view name) {
    if (!IsNameByItself(name)) return false;
    UniqueFileHandle entry;
    // No delete access: another program's handle that does not share deletion does not stand in
    // the way, as it does not for SetFileAttributesW.
    if (!NT_SUCCESS(OpenEntry(name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0, entry))) return false;
    const EntryKind kind = check_.Identify(entry.get(), name, Names::Any);
    return (kind == EntryKind::File || kind == EntryKind::Folder) && ClearThrough(entry.get());
}

std::unique_ptr<Folder> Win32Folder::OpenSubfolder(std::u16string_view name) {
    if (!IsNameByItself(name)) return nullptr;
    // Opened as a folder, relative to this one and without following a reparse point; then the
    // one entry check: what was opened must be the subfolder itself (under Wine a Unix link to a
    // folder opens as its target, whose full name is another).
    UniqueFileHandle subfolder;
    if (!NT_SUCCESS(OpenEntry(name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_DIRECTORY_FILE, subfolder)))
        return nullptr;
    if (check_.Identify(subfolder.get(), name, Names::Any) != EntryKind::Folder) return nullptr;
    std::wstring fullName;
    std::vector<unsigned char> buffer;
    if (!FullNameOf(subfolder.get(), fullName, buffer)) return nullptr;
    return std::unique_ptr<Win32Folder>(new Win32Folder(std::move(subfolder), std::move(fullName)));
}

std::unique_ptr<Folder> Win32Directory::OpenFolder(const Text& path) { return Win32Folder::Open(path); }

}  // namespace velmora::win32
