#pragma once
// The registry accessor on the Win32 registry functions (the W forms; texts cross through the
// lossless UTF-8 conversion of wide.h, so a value reads and writes exactly, whatever it holds).
#include <windows.h>

#include <memory>

#include "platform/registry.h"
#include "platform/win32/unique_handle.h"

namespace velmora::win32 {

class Win32RegistryAccessor final : public RegistryAccessor {
public:
    void SetRoot(RegistryRoot root) override;
    // KEY_WOW64_64KEY or KEY_WOW64_32KEY added to the access of later opens.
    void SetView(RegistryView view) override;
    bool OpenKey(const Text& path, bool canCreate) override;
    bool OpenKeyReadOnly(const Text& path) override;
    bool ValueExists(const Text& name) override;
    Text ReadString(const Text& name) override;
    void WriteString(const Text& name, const Text& value) override;
    void DeleteValue(const Text& name) override;
    void CloseKey() override;

private:
    HKEY root_ = HKEY_CURRENT_USER;
    REGSAM view_ = 0;
    UniqueHkey key_;
};

// The system registry of the current user and machine.
class Win32Registry final : public Registry {
public:
    std::unique_ptr<RegistryAccessor> CreateAccessor() override;
    // A 32-bit program runs on 64-bit Windows under WoW64 (IsWow64Process).
    bool HasTwoViews() override;
};

}  // namespace velmora::win32
