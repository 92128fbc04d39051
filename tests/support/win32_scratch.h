/*
 * Gives each test a private directory on disk and direct ways to fill, alter and read it.
 * ScratchFolder's constructor composes a path, clears leftovers under that name with RemoveTree
 * and creates the folder; its destructor runs RemoveTree again. Tests build full UTF-8 paths with
 * Path and hand them to the static helpers, which convert them to wide strings for the system
 * call. A helper that fails records a non-fatal gtest failure, so the test carries on and its
 * later checks may fail as a consequence.
 */
#pragma once
// Real files for the Windows tests: a fresh folder below the system's temporary folder, with a
// name of Cyrillic and a character outside Windows-1251, so that every path has to cross the
// UTF-8 conversion unchanged, removed with all
// it holds (read-only files included) when the test ends. The helpers set the scene behind the
// back of the code under test, with plain W calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/text.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide.h"

namespace velmora::testing {

// Works depth first, because RemoveDirectoryW accepts only an empty folder. A folder that does not
// exist yields no search handle, and the calls then fail quietly, so calling this on an unused
// name is harmless.
inline void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    win32::UniqueFindHandle search(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (search) {
        do {
            const std::wstring name = entry.cFileName;
            // Following "." would recurse into this same folder without end, and ".." would climb
            // into the parent and delete there.
            if (name == L"." || name == L"..") continue;
            // DeleteFileW refuses a read-only file, so the attributes are reset before the
            // deletion.
            const std::wstring path = folder + L"\\" + name;
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            // The attributes come from the listing, so the reset just before does not disturb this
            // test.
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                ::DeleteFileW(path.c_str());
        } while (::FindNextFileW(search.get(), &entry));
    }
    // The open search keeps a handle on the folder, which must be closed before the folder can go.
    search.reset();
    ::RemoveDirectoryW(folder.c_str());
}

class ScratchFolder {
public:
    ScratchFolder() {
        // Shared by all ScratchFolder objects of the process: in process 1234 the first name ends
        // in _1234_1 and the second in _1234_2.
        static int counter = 0;
        wchar_t temp[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH + 1, temp);
        ::CreateDirectoryW(temp, nullptr);  // a fresh prefix may not have made it yet
        folder_ = std::wstring(temp) + L"velmora_тест_火_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
                  std::to_wstring(++counter);
        // Process ids are reused, so a run that ended without its destructor may have left this
        // very name behind; CreateDirectoryW would then fail.
        RemoveTree(folder_);
        if (!::CreateDirectoryW(folder_.c_str(), nullptr)) ADD_FAILURE() << "no scratch folder " << ::GetLastError();
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() { RemoveTree(folder_); }

    // The folder itself, without a final backslash, as the program's text.
    Text Root() const { return win32::Utf8FromWide(folder_); }
    Text Path(const std::string& name) const { return Root() + "\\" + name; }

    static void MakeFolder(const Text& path) {
        if (!::CreateDirectoryW(win32::WideFromUtf8(path).c_str(), nullptr))
            ADD_FAILURE() << "CreateDirectory " << path << ": " << ::GetLastError();
    }

    // Replaces the content of an existing file. The parent folder must already exist.
    static void MakeFile(const Text& path, const std::string& bytes) {
        win32::UniqueFileHandle file(::CreateFileW(win32::WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (!file || !::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size())
            ADD_FAILURE() << "writing " << path << ": " << ::GetLastError();
    }

    // nullopt when there is no such file.
    static std::optional<std::string> ContentOf(const Text& path) {
        // Sharing everything lets the read succeed while another handle is open, such as the one
        // from HoldOpenForWriting.
        win32::UniqueFileHandle file(::CreateFileW(win32::WideFromUtf8(path).c_str(), GENERIC_READ,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            // Read at once, before another call can overwrite it. A missing parent folder counts
            // as no file too.
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
                ADD_FAILURE() << "opening " << path << ": " << error;
            return std::nullopt;
        }
        std::string bytes;
        std::string buffer(1 << 20, '\0');
        DWORD read = 0;
        // A successful read of zero bytes marks the end: a file of 1.5 MiB takes reads of 1 MiB,
        // 0.5 MiB and 0.
        while (::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0)
            bytes.append(buffer.data(), read);
        return bytes;
    }

    static void SetReadOnly(const Text& path, bool readOnly) {
        if (!::SetFileAttributesW(win32::WideFromUtf8(path).c_str(),
                                  readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL))
            ADD_FAILURE() << "SetFileAttributes " << path << ": " << ::GetLastError();
    }

    static void SetWriteTime(const Text& path, int year, int month, int day) {
        win32::UniqueFileHandle file(::CreateFileW(win32::WideFromUtf8(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        // The fields left at zero make the time midnight UTC.
        SYSTEMTIME time{};
        time.wYear = static_cast<WORD>(year);
        time.wMonth = static_cast<WORD>(month);
        time.wDay = static_cast<WORD>(day);
        FILETIME fileTime{};
        if (!file || !::SystemTimeToFileTime(&time, &fileTime) ||
            !::SetFileTime(file.get(), nullptr, nullptr, &fileTime))
            ADD_FAILURE() << "SetFileTime " << path << ": " << ::GetLastError();
        // Reads the time back through the path, so a value the file system dropped or rounded is
        // reported here.
        WIN32_FILE_ATTRIBUTE_DATA seen{};
        if (!::GetFileAttributesExW(win32::WideFromUtf8(path).c_str(), GetFileExInfoStandard, &seen) ||
            ::CompareFileTime(&seen.ftLastWriteTime, &fileTime) != 0)
            ADD_FAILURE() << "the time of " << path << " did not stick";
    }

    // Another program's handle: write access, sharing reading and writing but not deletion.
    static win32::UniqueFileHandle HoldOpenForWriting(const Text& path) {
        // The file stays held only as long as the caller keeps the returned handle.
        win32::UniqueFileHandle file(::CreateFileW(win32::WideFromUtf8(path).c_str(), GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) ADD_FAILURE() << "holding " << path << " open: " << ::GetLastError();
        return file;
    }

private:
    std::wstring folder_;
};

}  // namespace velmora::testing
