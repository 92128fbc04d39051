#pragma once
// The registry accessor on the Win32 registry functions (the W forms; texts cross through the
// Windows-1251 conversion of wide.h, so Cyrillic arrives as the right characters).
#include <windows.h>

#include <memory>

#include "platform/registry.h"

namespace velmora::win32 {

// Owns one open registry key; empty means null. Move-only, so a key is closed exactly once.
class UniqueHkey {
public:
    UniqueHkey() noexcept = default;
    explicit UniqueHkey(HKEY key) noexcept : key_(key) {}
    UniqueHkey(UniqueHkey&& other) noexcept : key_(other.release()) {}
    UniqueHkey& operator=(UniqueHkey&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHkey(const UniqueHkey&) = delete;
    UniqueHkey& operator=(const UniqueHkey&) = delete;
    ~UniqueHkey() { reset(); }

    HKEY get() const noexcept { return key_; }
    explicit operator bool() const noexcept { return key_ != nullptr; }
    // Closes the key held (if any) and takes `key`.
    void reset(HKEY key = nullptr) noexcept;
    // Gives up ownership without closing.
    HKEY release() noexcept {
        HKEY key = key_;
        key_ = nullptr;
        return key;
    }

private:
    HKEY key_ = nullptr;
};

// One accessor: a root, at most one open key. Never shared between operations.
class Win32RegistryAccessor final : public RegistryAccessor {
public:
    void SetRoot(RegistryRoot root) override;
    bool OpenKey(const Text& path, bool canCreate) override;
    bool OpenKeyReadOnly(const Text& path) override;
    bool ValueExists(const Text& name) override;
    Text ReadString(const Text& name) override;
    void WriteString(const Text& name, const Text& value) override;
    void CloseKey() override;

private:
    HKEY root_ = HKEY_CURRENT_USER;
    UniqueHkey key_;
};

// The system registry of the current user and machine.
class Win32Registry final : public Registry {
public:
    std::unique_ptr<RegistryAccessor> CreateAccessor() override;
};

}  // namespace velmora::win32
