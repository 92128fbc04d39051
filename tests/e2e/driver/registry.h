#pragma once
// The registry as a scenario prepares and inspects it, with raw Win32 calls (not the program's
// own accessor, which is what is under test). String values are UTF-8 text.
#include <windows.h>

#include <optional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace velmora::e2e {

struct RegistryKey {
    HKEY root;
    std::wstring path;
    // Added to every access: 0 for the driver's own view, KEY_WOW64_64KEY or KEY_WOW64_32KEY
    // for one view of the registry of 64-bit Windows.
    REGSAM view = 0;
};

// The keys the program reads and writes.
RegistryKey IeUserAgentKey();     // HKLM ...\Internet Settings\5.0\User Agent
RegistryKey IeInternationalKey(); // HKCU ...\Internet Explorer\International
// The same key in another view (KEY_WOW64_64KEY or KEY_WOW64_32KEY).
RegistryKey InView(RegistryKey key, REGSAM view);

// The REG_SZ value, or nullopt when the key or the value is missing; `name` empty means the
// unnamed value. Raises DriverError for any other failure or a value of another type.
// A restorer (below) puts back REG_SZ values only: it is for values the program writes as text.
std::optional<velmora::Text> ReadRegistryString(const RegistryKey& key, const std::wstring& name);
// Creates the key when needed; raises DriverError.
void WriteRegistryString(const RegistryKey& key, const std::wstring& name, const velmora::Text& value);
// A REG_DWORD value, for the values the program must refuse to read as text.
void WriteRegistryDword(const RegistryKey& key, const std::wstring& name, DWORD value);
// A missing key or value is no error.
void DeleteRegistryValue(const RegistryKey& key, const std::wstring& name);

}  // namespace velmora::e2e

namespace velmora::e2e {

// Puts the listed values of a key back as they were (or absent) when it goes out of scope, so
// a scenario that prepares or writes them leaves the prefix as it found it.
class RegistryValuesRestorer {
public:
    RegistryValuesRestorer(RegistryKey key, std::initializer_list<std::wstring> names);
    RegistryValuesRestorer(const RegistryValuesRestorer&) = delete;
    RegistryValuesRestorer& operator=(const RegistryValuesRestorer&) = delete;
    ~RegistryValuesRestorer();

private:
    RegistryKey key_;
    std::vector<std::pair<std::wstring, std::optional<velmora::Text>>> saved_;
};

}  // namespace velmora::e2e
