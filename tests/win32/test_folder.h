/*
 * Gives a test its own folder on disk and clears it away afterwards. The TestFolder constructor
 * derives the path from the process id and the running test's name, wipes leftovers with
 * RemoveTree and creates the folder; the destructor wipes it again. In between, the helpers take
 * names relative to that folder and join them through At.
 */
#pragma once
// A scratch folder of real files in the test prefix's temporary folder, made and inspected with
// plain Win32 calls and removed with everything in it when the test ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace velmora::test {

// Works depth first, since RemoveDirectoryW refuses a folder that still has entries. Failures are
// not reported, so a missing path simply does nothing, which the constructor relies on.
inline void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Following "." would recurse into the same folder without end. In a do-while,
            // continue still evaluates the condition, so the search moves on.
            if (name == L"." || name == L"..") continue;
            const std::wstring child = path + L"\\" + name;
            // DeleteFileW refuses a read-only file, so the attributes are cleared first. The
            // folder check below uses the attributes the search had already returned.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(search, &found));
        // An open search handle can keep the folder from being removed, so it is closed first.
        FindClose(search);
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(path.c_str());
}

class TestFolder {
public:
    // A fresh folder <temp>\VelmoraTests-<pid>\<suite>.<test><suffix>.
    explicit TestFolder(const std::wstring& suffix = L"") {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        // GetTempPathW's result ends in a backslash, so the name is appended without one.
        parent_ = std::wstring(temp, length) + L"VelmoraTests-" + std::to_wstring(GetCurrentProcessId());
        // The result is ignored because the parent already exists when this process makes a second
        // folder.
        CreateDirectoryW(parent_.c_str(), nullptr);
        // Null outside a running test, so a TestFolder cannot be a global object.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(info->test_suite_name()) + "." + info->name();
        path_ = parent_ + L"\\" + std::wstring(name.begin(), name.end()) + suffix;
        // Two folders in one test need different suffixes: with the same one, the second would
        // wipe the first here.
        RemoveTree(path_);
        EXPECT_TRUE(CreateDirectoryW(path_.c_str(), nullptr)) << "cannot make the test folder";
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder() {
        RemoveTree(path_);
        RemoveDirectoryW(parent_.c_str());  // only when no other folder of this process is left
    }

    const std::wstring& Path() const { return path_; }
    const std::wstring& Parent() const { return parent_; }
    std::wstring At(const std::wstring& name) const { return path_ + L"\\" + name; }

    // A file with `content`, then given `attributes` (0 leaves them as made).
    void MakeFile(const std::wstring& name, const std::string& content = "cookie", DWORD attributes = 0) const {
        const HANDLE file =
            CreateFileW(At(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // A failed ASSERT leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot make a test file";
        DWORD written = 0;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
        if (attributes != 0) {
            ASSERT_TRUE(SetFileAttributesW(At(name).c_str(), attributes));
        }
    }
    void MakeFolder(const std::wstring& name) const { ASSERT_TRUE(CreateDirectoryW(At(name).c_str(), nullptr)); }

    bool Exists(const std::wstring& name) const {
        return GetFileAttributesW(At(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    DWORD Attributes(const std::wstring& name) const { return GetFileAttributesW(At(name).c_str()); }
    std::string Content(const std::wstring& name) const {
        const HANDLE file = CreateFileW(At(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                        nullptr);
        // A marker text keeps a file that cannot be opened from looking like an empty one.
        if (file == INVALID_HANDLE_VALUE) return "<cannot open>";
        // At most the first 4096 bytes are returned.
        std::string content(4096, '\0');
        DWORD read = 0;
        ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
        CloseHandle(file);
        content.resize(read);
        return content;
    }

private:
    std::wstring parent_;
    std::wstring path_;
};

}  // namespace velmora::test
