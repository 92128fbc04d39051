#include "platform/win32/entry_win32.h"

#include <winternl.h>

#include <algorithm>
#include <bit>
#include <utility>

namespace velmora::win32 {

namespace {

constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
constexpr NTSTATUS kBufferTooSmall = static_cast<NTSTATUS>(0xC0000023);
constexpr NTSTATUS kBufferOverflow = static_cast<NTSTATUS>(0x80000005);
constexpr ULONG kDispositionDelete = 0x1;
constexpr ULONG kDispositionPosixSemantics = 0x2;

// The headers' FILE_INFORMATION_CLASS ends before some of the classes asked for, so a cast would
// give an unspecified value; the bits are what the system reads.
static_assert(sizeof(FILE_INFORMATION_CLASS) == sizeof(int));
FILE_INFORMATION_CLASS ClassOf(int informationClass) { return std::bit_cast<FILE_INFORMATION_CLASS>(informationClass); }

InformationCall queryCall = nullptr;  // null: the system's own
InformationCall setCall = nullptr;

// Case is folded by the system's own table, not the user's locale, and the explicit lengths make a
// terminating null unnecessary.
bool SameNoCase(const wchar_t* a, std::size_t aLength, const wchar_t* b, std::size_t bLength) {
    return CompareStringOrdinal(a, static_cast<int>(aLength), b, static_cast<int>(bLength), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool FullNameOf(HANDLE handle, std::wstring& name, std::vector<unsigned char>& buffer) {
    // A name of at most 32767 units and the structure before it.
    constexpr std::size_t kLargest = sizeof(OBJECT_NAME_INFORMATION) + 65536;
    // The buffer is never shrunk here, so a caller that passes it again skips the growing for
    // names that already fit.
    if (buffer.size() < 1024) buffer.resize(1024);
    for (;;) {
        ULONG needed = 0;
        const NTSTATUS status =
            NtQueryObject(handle, ObjectNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (NT_SUCCESS(status)) {
            const auto* info = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buffer.data());
            const auto* text = reinterpret_cast<const unsigned char*>(info->Name.Buffer);
            if (!text || text < buffer.data() + sizeof(*info) ||
                text + info->Name.Length > buffer.data() + buffer.size())
                return false;  // a name not within the buffer is not trusted
            // Length counts bytes, so 10 bytes make 5 characters. The copy leaves the buffer free
            // for the next query.
            name.assign(info->Name.Buffer, info->Name.Length / sizeof(WCHAR));
            return true;
        }
        const bool tooSmall = status == kInfoLengthMismatch || status == kBufferOverflow || status == kBufferTooSmall;
        if (!tooSmall || buffer.size() >= kLargest) return false;
        // Doubling guarantees progress even if the system reports no useful size: 1024 becomes at
        // least 2048. Growth stops at kLargest, and a query that is still too small there ends the
        // loop with false.
        buffer.resize(std::min(kLargest, std::max<std::size_t>(needed, buffer.size() * 2)));
    }
}

bool IsNameInFolder(const std::wstring& fullName, const std::wstring& folderName, std::u16string_view name) {
    const std::size_t prefix = folderName.size();
    // The length test must come first, as it makes the index and both comparisons stay in bounds.
    // A folder name of 10 units and the name "a.txt" need a full name of 16 units, with the
    // backslash at index 10.
    return fullName.size() == prefix + 1 + name.size() && fullName[prefix] == L'\\' &&
           SameNoCase(fullName.data(), prefix, folderName.data(), prefix) &&
           SameNoCase(fullName.data() + prefix + 1, name.size(), reinterpret_cast<const wchar_t*>(name.data()),
                      name.size());
}

long OpenInFolder(HANDLE folder, std::u16string_view name, DWORD access, DWORD share, ULONG disposition, ULONG options,
                  UniqueFileHandle& entry) {
    UNICODE_STRING unicode;
    unicode.Buffer = const_cast<PWSTR>(reinterpret_cast<const wchar_t*>(name.data()));
    // Length is a 16-bit count of bytes: 32767 units give 65534, which fits, while 32768 would
    // wrap to 0.
    unicode.Length = unicode.MaximumLength = static_cast<USHORT>(name.size() * sizeof(WCHAR));
    OBJECT_ATTRIBUTES attributes;
    // Looked up exactly as listed: no case folding, so "café.txt" is never taken for "CAFÉ.txt".
    InitializeObjectAttributes(&attributes, &unicode, 0, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    const NTSTATUS status = NtCreateFile(
        &handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share, disposition,
        options | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (NT_SUCCESS(status)) entry.reset(handle);
    return status;
}

long OpenNamedInFolder(HANDLE folder, std::u16string_view name, DWORD access, DWORD share, UniqueFileHandle& entry) {
    UNICODE_STRING unicode;
    unicode.Buffer = const_cast<PWSTR>(reinterpret_cast<const wchar_t*>(name.data()));
    unicode.Length = unicode.MaximumLength = static_cast<USHORT>(name.size() * sizeof(WCHAR));
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &unicode, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    const NTSTATUS status =
        NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share, FILE_OPEN,
                     FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (NT_SUCCESS(status)) entry.reset(handle);
    return status;
}

long OpenFolderAt(const std::wstring& path, DWORD access, UniqueFileHandle& folder) {
    constexpr NTSTATUS kObjectPathSyntaxBad = static_cast<NTSTATUS>(0xC000003B);
    UNICODE_STRING ntPath{};
    if (!RtlDosPathNameToNtPathName_U(path.c_str(), &ntPath, nullptr, nullptr)) return kObjectPathSyntaxBad;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &ntPath, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    const NTSTATUS status =
        NtOpenFile(&handle, access | SYNCHRONIZE, &attributes, &io, kShareAll,
                   FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT);
    RtlFreeUnicodeString(&ntPath);
    if (NT_SUCCESS(status)) folder.reset(handle);
    return status;
}

long SystemQueryInformation(HANDLE entry, void* io, void* information, unsigned long length, int informationClass) {
    return NtQueryInformationFile(entry, static_cast<IO_STATUS_BLOCK*>(io), information, length,
                                  ClassOf(informationClass));
}

long SystemSetInformation(HANDLE entry, void* io, void* information, unsigned long length, int informationClass) {
    return NtSetInformationFile(entry, static_cast<IO_STATUS_BLOCK*>(io), information, length,
                                ClassOf(informationClass));
}

long QueryInformation(HANDLE entry, void* information, unsigned long length, int informationClass) {
    IO_STATUS_BLOCK io{};
    return (queryCall ? queryCall : SystemQueryInformation)(entry, &io, information, length, informationClass);
}

long SetInformation(HANDLE entry, void* information, unsigned long length, int informationClass) {
    IO_STATUS_BLOCK io{};
    return (setCall ? setCall : SystemSetInformation)(entry, &io, information, length, informationClass);
}

ReplaceInformationCallsForTesting::ReplaceInformationCallsForTesting(InformationCall query, InformationCall set)
    : query_(std::exchange(queryCall, query)), set_(std::exchange(setCall, set)) {}

ReplaceInformationCallsForTesting::~ReplaceInformationCallsForTesting() {
    queryCall = query_;
    setCall = set_;
}

DWORD AttributesOf(HANDLE entry) {
    FILE_BASIC_INFORMATION basic{};
    if (!NT_SUCCESS(QueryInformation(entry, &basic, sizeof(basic), kFileBasicInformation)))
        return INVALID_FILE_ATTRIBUTES;
    return basic.FileAttributes;
}

DWORD LinkCountOf(HANDLE entry) {
    FILE_STANDARD_INFORMATION standard{};
    if (!NT_SUCCESS(QueryInformation(entry, &standard, sizeof(standard), kFileStandardInformation))) return 0;
    return standard.NumberOfLinks;
}

std::optional<std::uint64_t> FileNumberOf(HANDLE entry) {
    FILE_INTERNAL_INFORMATION internal{};
    if (!NT_SUCCESS(QueryInformation(entry, &internal, sizeof(internal), kFileInternalInformation)))
        return std::nullopt;
    return static_cast<std::uint64_t>(internal.IndexNumber.QuadPart);
}

EntryCheck::EntryCheck(std::wstring folderName) : folderName_(std::move(folderName)) {}

bool EntryCheck::IsNamed(HANDLE entry, std::u16string_view name) {
    return FullNameOf(entry, entryName_, buffer_) && IsNameInFolder(entryName_, folderName_, name);
}

EntryKind EntryCheck::Identify(HANDLE entry, std::u16string_view name, Names names, DWORD* attributes) {
    const DWORD told = AttributesOf(entry);
    if (attributes) *attributes = told == INVALID_FILE_ATTRIBUTES ? 0 : told;
    if (told == INVALID_FILE_ATTRIBUTES) return EntryKind::Unknown;
    if ((told & FILE_ATTRIBUTE_REPARSE_POINT) || !IsNamed(entry, name)) return EntryKind::Elsewhere;
    if (told & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
    if (names == Names::OneOnly && LinkCountOf(entry) != 1) return EntryKind::Elsewhere;
    return EntryKind::File;
}

DWORD MarkForDeletion(HANDLE entry) {
    ULONG flags = kDispositionDelete | kDispositionPosixSemantics;
    NTSTATUS status = SetInformation(entry, &flags, sizeof(flags), kFileDispositionInformationEx);
    if (NT_SUCCESS(status)) return ERROR_SUCCESS;
    // Only a system that does not know the class gets the classic disposition: a refusal of the
    // deletion itself (read-only, a section mapped) would be the same there.
    const DWORD error = RtlNtStatusToDosError(status);
    if (error != ERROR_INVALID_FUNCTION && error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED)
        return error;
    BOOLEAN deleteFile = TRUE;
    status = SetInformation(entry, &deleteFile, sizeof(deleteFile), kFileDispositionInformation);
    return NT_SUCCESS(status) ? ERROR_SUCCESS : RtlNtStatusToDosError(status);
}

}  // namespace velmora::win32
