#pragma once
// Plain Win32 registry calls for the tests: putting values in place and reading back what the
// code under test stored, without going through it.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

struct RawValue {
    DWORD type = 0;
    std::string bytes;
};

inline HKEY RawRoot(bool machine) { return machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// `view` is 0 (this program's own view), KEY_WOW64_64KEY or KEY_WOW64_32KEY.
inline bool RawKeyExists(HKEY root, const std::wstring& path, REGSAM view = 0) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The key and everything below it; nothing when it is missing.
inline void RawDeleteTree(HKEY root, const std::wstring& path, REGSAM view = 0) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) return;
    RegDeleteTreeW(key, nullptr);
    RegCloseKey(key);
    RegDeleteKeyExW(root, path.c_str(), view, 0);
}

// Creates the key when it is missing.
inline bool RawSet(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type, const std::string& bytes,
                   REGSAM view = 0) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG status = RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                       static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

inline bool RawSetText(HKEY root, const std::wstring& path, const std::wstring& name, const std::wstring& text,
                       DWORD type = REG_SZ, REGSAM view = 0) {
    const std::string bytes(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
    return RawSet(root, path, name, type, bytes, view);
}

inline std::optional<RawValue> RawGet(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view = 0) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return std::nullopt;
    RawValue value;
    DWORD size = 0;
    LONG status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.bytes.resize(size);
        status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type,
                                  reinterpret_cast<BYTE*>(value.bytes.data()), &size);
        value.bytes.resize(size);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
}

// The UTF-16 text of a string value with its terminating NUL, if any, left on.
inline std::optional<std::wstring> RawGetWide(HKEY root, const std::wstring& path, const std::wstring& name,
                                              REGSAM view = 0) {
    const auto value = RawGet(root, path, name, view);
    if (!value) return std::nullopt;
    return std::wstring(reinterpret_cast<const wchar_t*>(value->bytes.data()), value->bytes.size() / sizeof(wchar_t));
}

// A key's values as they were, put back when the test ends: for the program's own fixed keys,
// which the tests change in the private prefix. A key that did not exist is removed again.
class SavedRegistryKey {
public:
    SavedRegistryKey(HKEY root, std::wstring path, REGSAM view = 0) : root_(root), path_(std::move(path)), view_(view) {
        HKEY key = nullptr;
        existed_ = RegOpenKeyExW(root_, path_.c_str(), 0, KEY_READ | view_, &key) == ERROR_SUCCESS;
        if (!existed_) return;
        for (DWORD index = 0;; ++index) {
            wchar_t name[16384];
            DWORD nameLength = 16384;
            DWORD type = 0;
            DWORD size = 0;
            if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
            std::string bytes(size, '\0');
            nameLength = 16384;
            RegEnumValueW(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
            bytes.resize(size);
            values_.push_back({std::wstring(name, nameLength), RawValue{type, bytes}});
        }
        RegCloseKey(key);
    }
    SavedRegistryKey(const SavedRegistryKey&) = delete;
    SavedRegistryKey& operator=(const SavedRegistryKey&) = delete;
    ~SavedRegistryKey() {
        RawDeleteTree(root_, path_, view_);
        if (!existed_) return;
        HKEY key = nullptr;
        RegCreateKeyExW(root_, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_, nullptr, &key, nullptr);
        RegCloseKey(key);
        for (const auto& [name, value] : values_) RawSet(root_, path_, name, value.type, value.bytes, view_);
    }

private:
    HKEY root_;
    std::wstring path_;
    REGSAM view_;
    bool existed_ = false;
    std::vector<std::pair<std::wstring, RawValue>> values_;
};

}  // namespace velmora::test
