#include "platform/win32/files_win32.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide.h"

namespace velmora::win32 {

namespace {

constexpr std::uint32_t kDiskFull = 101;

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

class Win32OutputFile : public OutputFile {
public:
    explicit Win32OutputFile(UniqueFileHandle file) : file_(std::move(file)) {}

    void Write(const char* data, std::size_t size) override {
        DWORD written = 0;
        if (!::WriteFile(file_.get(), data, static_cast<DWORD>(size), &written, nullptr)) ThrowLastError();
        if (written != size) throw IoError(kDiskFull);
    }

    void Close() override {
        if (!file_) return;
        // Flushed before closing, so that a later replace never puts a file in place whose
        // content is still only in the system's cache.
        DWORD error = ::FlushFileBuffers(file_.get()) ? ERROR_SUCCESS : ::GetLastError();
        if (!::CloseHandle(file_.release()) && error == ERROR_SUCCESS) error = ::GetLastError();
        if (error != ERROR_SUCCESS) throw IoError(error);
    }

private:
    UniqueFileHandle file_;
};

class Win32InputFile : public InputFile {
public:
    explicit Win32InputFile(UniqueFileHandle file) : file_(std::move(file)) {}

    std::size_t Read(char* buffer, std::size_t capacity) override {
        DWORD read = 0;
        if (!::ReadFile(file_.get(), buffer, static_cast<DWORD>(capacity), &read, nullptr)) ThrowLastError();
        return read;
    }

    void Seek(std::uint64_t offset) override {
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        if (!::SetFilePointerEx(file_.get(), position, nullptr, FILE_BEGIN)) ThrowLastError();
    }

    void Close() override {
        if (!file_) return;
        if (!::CloseHandle(file_.release())) ThrowLastError();
    }

private:
    UniqueFileHandle file_;
};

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
    // The entry's attributes as a directory search would list them, without opening the folder
    // for a search: under Wine that is a twentieth of the cost.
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

std::unique_ptr<OutputFile> Win32FileSystem::CreateForWriting(const Text& path) {
    // Windows refuses to empty a read-only file; Wine running as root would empty it, since it
    // keeps the attribute in permission bits that root is not held to. Asked first, answered alike.
    if (IsReadOnly(path)) throw IoError(ERROR_ACCESS_DENIED);
    return std::make_unique<Win32OutputFile>(OpenFile(path, GENERIC_WRITE, CREATE_ALWAYS));
}

std::unique_ptr<InputFile> Win32FileSystem::OpenForReading(const Text& path) {
    return std::make_unique<Win32InputFile>(OpenFile(path, GENERIC_READ, OPEN_EXISTING));
}

bool Win32FileSystem::IsReadOnly(const Text& path) {
    const auto wide = SystemPath(path);
    if (!wide) return false;
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

void Win32FileSystem::Replace(const Text& from, const Text& to) {
    if (!::MoveFileExW(SystemPathOrThrow(from).c_str(), SystemPathOrThrow(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ThrowLastError();
}

void Win32FileSystem::Delete(const Text& path) {
    if (const auto wide = SystemPath(path)) ::DeleteFileW(wide->c_str());
}

}  // namespace velmora::win32
