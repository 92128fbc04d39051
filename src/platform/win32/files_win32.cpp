#include "platform/win32/files_win32.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/win32/entry_win32.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide.h"

namespace velmora::win32 {

namespace {

constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035);
constexpr NTSTATUS kSharingViolation = static_cast<NTSTATUS>(0xC0000043);
constexpr DWORD kDiskFull = 101;
constexpr NTSTATUS kAccessDenied = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS kInvalidParameter = static_cast<NTSTATUS>(0xC000000D);
constexpr NTSTATUS kInvalidInfoClass = static_cast<NTSTATUS>(0xC0000003);
constexpr NTSTATUS kNotImplemented = static_cast<NTSTATUS>(0xC0000002);
constexpr NTSTATUS kNotSupported = static_cast<NTSTATUS>(0xC00000BB);

[[noreturn]] void ThrowLastError() { throw IoError(::GetLastError()); }

// The path as the W functions take it, or nothing when Windows would refuse it for its length:
// a program that has not declared itself long-path aware gets at most MAX_PATH - 1 characters
// of full path there. Wine takes longer ones, so the limit is kept here, as Windows keeps it.
// A path given in the \\?\ form is exempt there too.
std::optional<std::wstring> SystemPath(const Text& path) {
    std::wstring wide = WideFromUtf8(path);
    if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);  // with its NUL
    if (size > MAX_PATH) return std::nullopt;
    return wide;
}

// For the operations that report failure: a refused path fails as CreateFileW fails on Windows.
std::wstring SystemPathOrThrow(const Text& path) {
    auto wide = SystemPath(path);
    if (!wide) throw IoError(ERROR_PATH_NOT_FOUND);
    return std::move(*wide);
}

[[noreturn]] void ThrowStatus(NTSTATUS status) { throw IoError(RtlNtStatusToDosError(status)); }

std::u16string Utf16Of(const std::wstring& wide, std::size_t from) {
    return std::u16string(reinterpret_cast<const char16_t*>(wide.data()) + from, wide.size() - from);
}

class Win32InputFile : public InputFile {
public:
    explicit Win32InputFile(UniqueFileHandle file) : file_(std::move(file)) {}

    std::size_t Read(char* buffer, std::size_t capacity) override {
        DWORD read = 0;
        if (!::ReadFile(file_.get(), buffer, static_cast<DWORD>(capacity), &read, nullptr)) ThrowLastError();
        return read;
    }

    void Close() override {
        if (!file_) return;
        if (!::CloseHandle(file_.release())) ThrowLastError();
    }

private:
    UniqueFileHandle file_;
};

// The file that takes the target's place, with the folder that holds both: the rename goes through
// the file's own handle to a name relative to that folder's handle, and so does the removal.
class Win32ReplacementFile final : public ReplacementFile {
public:
    Win32ReplacementFile(UniqueFileHandle folder, EntryCheck check, UniqueFileHandle file, std::u16string target)
        : folder_(std::move(folder)),
          check_(std::move(check)),
          file_(std::move(file)),
          target_(std::move(target)) {}

    ~Win32ReplacementFile() override {
        // Removed when the handle closes, right after. Under Wine that goes by the path the file
        // was created at, and only while that path still leads to this very file.
        if (file_) MarkForDeletion(file_.get());
    }

    void Write(const char* data, std::size_t size) override {
        DWORD written = 0;
        if (!::WriteFile(file_.get(), data, static_cast<DWORD>(size), &written, nullptr)) ThrowLastError();
        if (written != size) throw IoError(kDiskFull);
    }

    void Close() override {
        if (closed_) return;
        closed_ = true;
        // Flushed before the rename, so that no file is ever put in place whose content is still
        // only in the system's cache.
        if (!::FlushFileBuffers(file_.get())) {
            closeError_ = ::GetLastError();
            throw IoError(closeError_);
        }
    }

    std::unique_ptr<InputFile> OpenTarget() override {
        UniqueFileHandle target;
        const NTSTATUS status = OpenNamedInFolder(folder_.get(), target_, GENERIC_READ, FILE_SHARE_READ, target);
        if (!NT_SUCCESS(status)) ThrowStatus(status);
        return std::make_unique<Win32InputFile>(std::move(target));
    }

    bool PutInPlace() override {
        Close();
        if (closeError_ != ERROR_SUCCESS) throw IoError(closeError_);  // never put in place unflushed
        // Windows will not replace a read-only file but Wine would, so the target's own handle is
        // asked first; it is closed again before the rename, which Wine refuses while any handle
        // of the target is open.
        const bool replaces = RefuseReadOnlyTarget();
        const NTSTATUS status = Rename();
        if (!NT_SUCCESS(status)) {
            // The target is a file that may be replaced, so what refuses is another program's
            // handle of it (a virus scanner, an editor).
            if (replaces && (status == kAccessDenied || status == kSharingViolation))
                throw IoError(ERROR_SHARING_VIOLATION);
            ThrowStatus(status);
        }
        // In place: the file is the target now, and is no longer removed. A failing close changes
        // nothing of that.
        const bool inFolder = IsInFolder();
        file_.reset();
        return inFolder;
    }

private:
    // Throws IoError(5) when the target is read-only or a folder; true when it is a file there.
    bool RefuseReadOnlyTarget() {
        UniqueFileHandle target;
        const NTSTATUS status =
            OpenInFolder(folder_.get(), target_, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0, target);
        if (!NT_SUCCESS(status)) return false;  // nothing there to replace, or nothing the rename would take
        // Under Wine a link is opened as what it leads to, which is what Wine's rename looks at.
        const DWORD attributes = AttributesOf(target.get());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
            throw IoError(ERROR_ACCESS_DENIED);
        return true;
    }

    // One rename of the file's own handle to `name`, relative to `root` (null: `name` is a full
    // name), replacing what is there: with POSIX semantics (FileRenameInformationEx), which also
    // replaces a target that others hold open sharing its deletion, and where the system does not
    // know that class (Windows before 10, FAT, some shares) the classic rename.
    NTSTATUS RenameTo(HANDLE root, std::u16string_view name) {
        constexpr ULONG kReplaceIfExists = 0x1;
        constexpr ULONG kPosixSemantics = 0x2;
        // FILE_RENAME_INFORMATION and its Ex form differ only in their first member, a BOOLEAN
        // ReplaceIfExists or ULONG Flags: the layout is the same, and the Flags 1 the BOOLEAN TRUE.
        std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFORMATION) + name.size() * sizeof(WCHAR));
        auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
        rename->RootDirectory = root;
        rename->FileNameLength = static_cast<ULONG>(name.size() * sizeof(WCHAR));
        std::copy(name.begin(), name.end(), reinterpret_cast<char16_t*>(rename->FileName));
        const ULONG flags = kReplaceIfExists | kPosixSemantics;
        std::memcpy(buffer.data(), &flags, sizeof(flags));
        const NTSTATUS status =
            SetInformation(file_.get(), buffer.data(), static_cast<ULONG>(buffer.size()), kFileRenameInformationEx);
        if (status != kInvalidInfoClass && status != kNotSupported && status != kInvalidParameter &&
            status != kNotImplemented)
            return status;
        const ULONG replace = kReplaceIfExists;
        std::memcpy(buffer.data(), &replace, sizeof(replace));
        return SetInformation(file_.get(), buffer.data(), static_cast<ULONG>(buffer.size()), kFileRenameInformation);
    }

    // To the target's name relative to the folder's handle; where the system refuses a name
    // relative to a handle (a network share), to the target's full name below the folder's.
    NTSTATUS Rename() {
        const NTSTATUS status = RenameTo(folder_.get(), target_);
        if (status != kInvalidParameter) return status;
        std::u16string fullName = Utf16Of(check_.FolderName(), 0);
        fullName += u'\\';
        fullName += target_;
        return RenameTo(nullptr, fullName);
    }

    // Whether the renamed file is the target in the folder it was made in: its own handle's full
    // name is the folder's and the target's, and the target's name, looked up in the folder's
    // handle, opens this very file. Under Wine a rename goes by the folder's path, which another
    // program may have made lead elsewhere; the look-up through the folder's handle does not.
    bool IsInFolder() {
        if (!check_.IsNamed(file_.get(), target_)) return false;
        UniqueFileHandle target;
        if (!NT_SUCCESS(OpenInFolder(folder_.get(), target_, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0, target)))
            return false;
        const auto placed = FileNumberOf(file_.get());
        const auto found = FileNumberOf(target.get());
        return !placed || !found || *placed == *found;  // a system that tells no number is taken at its name
    }

    UniqueFileHandle folder_;
    EntryCheck check_;  // of the folder's full name
    UniqueFileHandle file_;
    std::u16string target_;
    bool closed_ = false;
    DWORD closeError_ = ERROR_SUCCESS;
};

// Whether the opened entry is a plain file named `name` directly inside the checked folder, with
// no other name: no link, no reparse point, no folder, no hard link.
bool IsOwnFile(EntryCheck& check, HANDLE entry, std::u16string_view name) {
    return check.Identify(entry, name, Names::OneOnly) == EntryKind::File;
}

enum class Stale { Removed, Foreign };

// Removes the entry `name` of `folder` through a handle of its own, when it is a plain file with
// one name; anything else is Foreign and stays as it is. Throws IoError when the system refuses
// (a read-only file, one that another program holds without sharing its deletion).
Stale RemoveStale(HANDLE folder, EntryCheck& check, std::u16string_view name) {
    UniqueFileHandle entry;
    const NTSTATUS status = OpenInFolder(folder, name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0, entry);
    if (status == kObjectNameNotFound) return Stale::Removed;  // gone since: nothing to remove
    // Under Wine a dangling link is a name that opens as no file at all.
    if (status == kNoSuchFile || status == kFileIsADirectory) return Stale::Foreign;
    if (status == kSharingViolation) {
        // Held by another program; what it is decides between refusing the entry and the holder.
        if (NT_SUCCESS(OpenInFolder(folder, name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0, entry)) &&
            !IsOwnFile(check, entry.get(), name))
            return Stale::Foreign;
        ThrowStatus(status);
    }
    if (!NT_SUCCESS(status)) ThrowStatus(status);
    if (!IsOwnFile(check, entry.get(), name)) return Stale::Foreign;
    if (const DWORD error = MarkForDeletion(entry.get())) throw IoError(error);
    return Stale::Removed;
}

UniqueFileHandle OpenFile(const Text& path, DWORD access, DWORD disposition) {
    UniqueFileHandle file(::CreateFileW(SystemPathOrThrow(path).c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ThrowLastError();
    return file;
}

}  // namespace

bool Win32FileSystem::FileExists(const Text& path) {
    // No file is called by a wildcard, whatever the system would make of one. The "\\?\"
    // that starts a path in the long form is no wildcard.
    const std::size_t name = path.rfind("\\\\?\\", 0) == 0 ? 4 : 0;
    if (path.find_first_of("*?", name) != Text::npos) return false;
    const auto wide = SystemPath(path);
    if (!wide) return false;
    // The entry's attributes as a directory search would list them, in one call, without opening,
    // reading and closing a search of the folder.
    WIN32_FILE_ATTRIBUTE_DATA entry{};
    if (!::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &entry)) return false;
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::FolderExists(const Text& path) {
    const auto wide = SystemPath(path);
    if (!wide) return false;
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::unique_ptr<ReplacementFile> Win32FileSystem::CreateReplacement(const Text& temporaryPath, const Text& target) {
    const std::wstring temporary = SystemPathOrThrow(temporaryPath);
    const std::wstring targetPath = SystemPathOrThrow(target);
    const std::size_t slash = temporary.rfind(L'\\');
    if (slash == std::wstring::npos || slash + 1 == temporary.size() || targetPath.rfind(L'\\') != slash ||
        slash + 1 == targetPath.size() || temporary.compare(0, slash, targetPath, 0, slash) != 0)
        throw IoError(ERROR_INVALID_NAME);
    std::wstring folderPath = temporary.substr(0, slash);
    if (folderPath.back() == L':') folderPath += L'\\';  // "C:" alone is the drive's current folder
    UniqueFileHandle folder;
    if (const NTSTATUS status = OpenFolderAt(folderPath, FILE_LIST_DIRECTORY | FILE_TRAVERSE, folder);
        !NT_SUCCESS(status)) {
        // A folder that is not there, or a file in its place, is a path that leads nowhere.
        const DWORD error = RtlNtStatusToDosError(status);
        throw IoError(error == ERROR_FILE_NOT_FOUND || error == ERROR_DIRECTORY ? ERROR_PATH_NOT_FOUND : error);
    }
    std::wstring folderName;
    std::vector<unsigned char> buffer;
    if (!FullNameOf(folder.get(), folderName, buffer)) throw IoError(ERROR_PATH_NOT_FOUND);
    if (!folderName.empty() && folderName.back() == L'\\') folderName.pop_back();  // a volume's root
    EntryCheck check(std::move(folderName));

    // Created new, so that it can never be an entry that was there: not a link followed, not
    // another file emptied. Nothing but this handle writes it, renames it or removes it.
    const std::u16string name = Utf16Of(temporary, slash + 1);
    UniqueFileHandle file;
    const auto create = [&] {
        return OpenInFolder(folder.get(), name, GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                            FILE_CREATE, FILE_NON_DIRECTORY_FILE, file);
    };
    NTSTATUS status = create();
    if (status == kNameCollision) {
        if (RemoveStale(folder.get(), check, name) == Stale::Foreign) return nullptr;
        status = create();
        // An old file that another program holds open, sharing its deletion, goes only when that
        // program lets it go.
        if (status == kNameCollision || status == kDeletePending) throw IoError(ERROR_SHARING_VIOLATION);
    }
    if (!NT_SUCCESS(status)) ThrowStatus(status);
    if (!IsOwnFile(check, file.get(), name)) {
        // Made new but not found where it was asked for: the folder's path leads elsewhere now.
        MarkForDeletion(file.get());
        return nullptr;
    }
    return std::make_unique<Win32ReplacementFile>(std::move(folder), std::move(check), std::move(file),
                                                  Utf16Of(targetPath, slash + 1));
}

std::unique_ptr<InputFile> Win32FileSystem::OpenForReading(const Text& path) {
    return std::make_unique<Win32InputFile>(OpenFile(path, GENERIC_READ, OPEN_EXISTING));
}

}  // namespace velmora::win32
