/*
 * Reads, writes and deletes single registry values, and puts a group of them back afterwards. Each
 * operation opens the key for itself with just the access it needs plus the key's view bits, and
 * closes it on return or throw. The restorer is built on the same functions: it reads the values
 * when constructed, then writes or deletes them when destroyed, so it has to exist before a
 * scenario changes anything.
 */
#include "registry.h"

#include "platform/win32/wide.h"
#include "wait.h"

namespace velmora::e2e {

namespace {

// Closes the key on every way out, including a throw from Check. The pointer stays null when
// opening failed, and then nothing is closed.
class OpenKey {
public:
    ~OpenKey() {
        if (key != nullptr) RegCloseKey(key);
    }
    HKEY key = nullptr;
};

// Registry calls return their error code instead of setting the thread's last error, so
// RaiseLastError would not serve here.
void Check(LSTATUS status, const std::string& call) {
    if (status != ERROR_SUCCESS) throw DriverError(call + " failed, system error " + std::to_string(status));
}

}  // namespace

RegistryKey IeUserAgentKey() {
    return {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\5.0\\User Agent"};
}

RegistryKey IeInternationalKey() {
    return {HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\International"};
}

RegistryKey InView(RegistryKey key, REGSAM view) {
    key.view = view;
    return key;
}

std::optional<velmora::Text> ReadRegistryString(const RegistryKey& key, const std::wstring& name) {
    OpenKey open;
    LSTATUS status = RegOpenKeyExW(key.root, key.path.c_str(), 0, KEY_QUERY_VALUE | key.view, &open.key);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    Check(status, "RegOpenKeyExW");
    DWORD type = 0;
    DWORD size = 0;
    // With no buffer given, this call only reports the type and the size in bytes.
    status = RegQueryValueExW(open.key, name.c_str(), nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    Check(status, "RegQueryValueExW");
    if (type != REG_SZ) throw DriverError("the registry value is not REG_SZ");
    // One character more than the stored size. "ab" stored with its terminator takes 6 bytes, so
    // the buffer gets 4 characters; the second query sets size back to 6, which leaves 3, and the
    // loop strips the terminator to give "ab". Data stored without a terminator comes out the
    // same.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    Check(RegQueryValueExW(open.key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size),
          "RegQueryValueExW");
    value.resize(size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return win32::Utf8FromWide(value);
}

void WriteRegistryString(const RegistryKey& key, const std::wstring& name, const velmora::Text& value) {
    OpenKey open;
    Check(RegCreateKeyExW(key.root, key.path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | key.view, nullptr, &open.key,
                          nullptr),
          "RegCreateKeyExW");
    const std::wstring wide = win32::WideFromUtf8(value);
    // The size is in bytes and includes the terminating null.
    Check(RegSetValueExW(open.key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                         static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))),
          "RegSetValueExW");
}

void WriteRegistryDword(const RegistryKey& key, const std::wstring& name, DWORD value) {
    OpenKey open;
    Check(RegCreateKeyExW(key.root, key.path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | key.view, nullptr, &open.key,
                          nullptr),
          "RegCreateKeyExW");
    Check(RegSetValueExW(open.key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
          "RegSetValueExW");
}

void DeleteRegistryValue(const RegistryKey& key, const std::wstring& name) {
    OpenKey open;
    // Opens and does not create, so deleting from a missing key leaves no empty key behind.
    LSTATUS status = RegOpenKeyExW(key.root, key.path.c_str(), 0, KEY_SET_VALUE | key.view, &open.key);
    if (status == ERROR_FILE_NOT_FOUND) return;
    Check(status, "RegOpenKeyExW");
    status = RegDeleteValueW(open.key, name.c_str());
    if (status == ERROR_FILE_NOT_FOUND) return;
    Check(status, "RegDeleteValueW");
}

}  // namespace velmora::e2e

namespace velmora::e2e {

RegistryValuesRestorer::RegistryValuesRestorer(RegistryKey key, std::initializer_list<std::wstring> names)
    : key_(std::move(key)) {
    // A missing value is saved as nullopt, which the destructor turns into a deletion. A value
    // that is not REG_SZ makes the constructor throw.
    for (const std::wstring& name : names) saved_.emplace_back(name, ReadRegistryString(key_, name));
}

RegistryValuesRestorer::~RegistryValuesRestorer() {
    // The try block is inside the loop, so one value that cannot be restored does not keep the
    // others from being put back.
    for (const auto& [name, value] : saved_) {
        try {
            if (value) {
                WriteRegistryString(key_, name, *value);
            } else {
                DeleteRegistryValue(key_, name);
            }
        } catch (const DriverError&) {
            // A destructor must not throw; the next scenario prepares its own values anyway.
        }
    }
}

}  // namespace velmora::e2e
