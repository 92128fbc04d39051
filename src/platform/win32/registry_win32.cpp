/*
 * Reads, writes and deletes string values under one open registry key at a time. SetRoot and
 * SetView only store what the next open will use, so they have to be called before OpenKey or
 * OpenKeyReadOnly. The opened key then serves the value methods until it is closed or another open
 * replaces it. Without a key, ValueExists and ReadString give false and an empty text, while
 * WriteString and DeleteValue throw.
 */
#include "platform/win32/registry_win32.h"

#include <string>

#include "platform/errors.h"
#include "platform/win32/wide.h"

namespace velmora::win32 {

namespace {

RegistryError ValueError(const char* what, const Text& name) {
    return RegistryError(Text(what) + " '" + name + "'");
}

}  // namespace

void Win32RegistryAccessor::SetRoot(RegistryRoot root) {
    root_ = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

void Win32RegistryAccessor::SetView(RegistryView view) {
    switch (view) {
        // No flag: the system picks the view that matches the program's own bitness.
        case RegistryView::Program: view_ = 0; break;
        case RegistryView::Bits64: view_ = KEY_WOW64_64KEY; break;
        case RegistryView::Bits32: view_ = KEY_WOW64_32KEY; break;
    }
}

bool Win32RegistryAccessor::OpenKey(const Text& path, bool canCreate) {
    // The earlier key is closed first, so after a failed open there is no key at all and later
    // calls cannot reach the old one by mistake.
    key_.reset();
    const std::wstring widePath = WideFromUtf8(path);
    // A failed call promises nothing about its out parameter, so the key is taken only on success.
    HKEY opened = nullptr;
    // Creating also opens a key that exists already, and makes missing parent keys on the way.
    // Both calls ask for full access, so a key the user may only read gives false here.
    const LONG status = canCreate ? RegCreateKeyExW(root_, widePath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                    KEY_ALL_ACCESS | view_, nullptr, &opened, nullptr)
                                  : RegOpenKeyExW(root_, widePath.c_str(), 0, KEY_ALL_ACCESS | view_, &opened);
    if (status != ERROR_SUCCESS) return false;
    key_.reset(opened);
    return true;
}

bool Win32RegistryAccessor::OpenKeyReadOnly(const Text& path) {
    key_.reset();
    HKEY opened = nullptr;
    // Read access is enough for ValueExists and ReadString; WriteString throws on a key opened
    // this way.
    if (RegOpenKeyExW(root_, WideFromUtf8(path).c_str(), 0, KEY_READ | view_, &opened) != ERROR_SUCCESS) return false;
    key_.reset(opened);
    return true;
}

bool Win32RegistryAccessor::ValueExists(const Text& name) {
    if (!key_) return false;
    // Asks for neither type nor data, so a value of any type counts.
    return RegQueryValueExW(key_.get(), WideFromUtf8(name).c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

Text Win32RegistryAccessor::ReadString(const Text& name) {
    if (!key_) return {};
    const std::wstring wideName = WideFromUtf8(name);
    DWORD type = 0;
    DWORD size = 0;
    // A missing value and one of zero bytes both give an empty text; ValueExists tells them apart.
    if (RegQueryValueExW(key_.get(), wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        size == 0)
        return {};
    std::wstring data;
    for (;;) {
        // The size is in bytes and need not be even, nor include a terminating NUL: round up to
        // whole UTF-16 units and only ever look at the bytes the call reports as filled.
        data.assign((static_cast<std::size_t>(size) + 1) / sizeof(wchar_t), L'\0');
        // A size of 5 bytes gives (5 + 1) / 2 = 3 units, so 6 bytes are offered.
        DWORD filled = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        const LONG status = RegQueryValueExW(key_.get(), wideName.c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(data.data()), &filled);
        // Only a larger size leads to another round, so the buffer grows each time.
        if (status == ERROR_MORE_DATA && filled > size) {
            // Another program made the value longer since the size was asked: ask again.
            size = filled;
            continue;
        }
        if (status != ERROR_SUCCESS || filled > data.size() * sizeof(wchar_t))
            throw ValueError("Failed to get data for", name);
        // Drops an odd last byte: 5 filled bytes leave 2 whole units.
        data.resize(filled / sizeof(wchar_t));
        break;
    }
    // Checked after the loop, on the type that came with the data actually read. The variables in
    // a REG_EXPAND_SZ are returned unexpanded.
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw ValueError("Invalid data type for", name);
    // Cuts at the first NUL, which removes the terminator and whatever follows it.
    const std::size_t end = data.find(L'\0');
    if (end != std::wstring::npos) data.resize(end);
    return Utf8FromWide(data);
}

void Win32RegistryAccessor::WriteString(const Text& name, const Text& value) {
    const std::wstring wideValue = WideFromUtf8(value);
    // With its terminating NUL, as the registry's readers expect of REG_SZ.
    const auto bytes = static_cast<DWORD>((wideValue.size() + 1) * sizeof(wchar_t));
    if (!key_ || RegSetValueExW(key_.get(), WideFromUtf8(name).c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(wideValue.c_str()), bytes) != ERROR_SUCCESS)
        throw ValueError("Failed to set data for", name);
}

void Win32RegistryAccessor::DeleteValue(const Text& name) {
    if (!key_) throw ValueError("Failed to delete data for", name);
    const LONG status = RegDeleteValueW(key_.get(), WideFromUtf8(name).c_str());
    // A value that is already absent counts as deleted.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) throw ValueError("Failed to delete data for", name);
}

void Win32RegistryAccessor::CloseKey() { key_.reset(); }

std::unique_ptr<RegistryAccessor> Win32Registry::CreateAccessor() {
    return std::make_unique<Win32RegistryAccessor>();
}

bool Win32Registry::HasTwoViews() {
#ifdef _WIN64
    return true;
#else
    BOOL wow64 = FALSE;
    // A 32-bit program sees two views only on 64-bit Windows, where it runs under WOW64; a failed
    // query counts as one view.
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

}  // namespace velmora::win32
