#pragma once
// The contract tests' backend for the Win32 registry: Wine's real registry in the private test
// prefix, seeded and read back with plain Win32 calls; the test's keys are removed afterwards.
#include <windows.h>

#include "../support/registry_backend.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/wide.h"
#include "raw_registry.h"

namespace velmora::test {

class Win32RegistryBackend {
public:
    Win32RegistryBackend() { Clean(); }
    ~Win32RegistryBackend() { Clean(); }
    Win32RegistryBackend(const Win32RegistryBackend&) = delete;
    Win32RegistryBackend& operator=(const Win32RegistryBackend&) = delete;

    Registry& Get() { return registry_; }
    const Text& Key() const { return key_; }

    // Strings go in as UTF-16, as the system's own programs store them.
    void SeedText(RegistryRoot root, const Text& path, const Text& name, std::uint32_t type, const Text& text,
                  bool terminated) {
        std::wstring wide = win32::WideFromUtf8(text);
        if (terminated) wide.push_back(L'\0');
        SeedBytes(root, path, name, type,
                  std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t)));
    }
    void SeedBytes(RegistryRoot root, const Text& path, const Text& name, std::uint32_t type,
                   const std::string& bytes) {
        ASSERT_TRUE(RawSet(Hive(root), win32::WideFromUtf8(path), win32::WideFromUtf8(name), type, bytes));
    }
    std::optional<SeenValue> Peek(RegistryRoot root, const Text& path, const Text& name,
                                  RegistryView view = RegistryView::Program) const {
        const auto raw = RawGet(Hive(root), win32::WideFromUtf8(path), win32::WideFromUtf8(name), Sam(view));
        if (!raw) return std::nullopt;
        SeenValue seen{raw->type, raw->bytes, false};
        if (raw->type == REG_SZ || raw->type == REG_EXPAND_SZ) {
            std::wstring wide(reinterpret_cast<const wchar_t*>(raw->bytes.data()), raw->bytes.size() / sizeof(wchar_t));
            if (!wide.empty() && wide.back() == L'\0') {
                wide.pop_back();
                seen.terminated = true;
            }
            seen.text = win32::Utf8FromWide(wide);
        }
        return seen;
    }
    bool KeyExists(RegistryRoot root, const Text& path, RegistryView view = RegistryView::Program) const {
        return RawKeyExists(Hive(root), win32::WideFromUtf8(path), Sam(view));
    }
    // Told by another part of the system than the registry: only 64-bit Windows has a folder
    // of 32-bit system files.
    static bool SystemHasTwoViews() {
        wchar_t folder[MAX_PATH];
        return GetSystemWow64DirectoryW(folder, MAX_PATH) != 0;
    }

private:
    static HKEY Hive(RegistryRoot root) { return RawRoot(root == RegistryRoot::LocalMachine); }
    static REGSAM Sam(RegistryView view) {
        return view == RegistryView::Bits64 ? KEY_WOW64_64KEY : view == RegistryView::Bits32 ? KEY_WOW64_32KEY : 0;
    }
    void Clean() {
        for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY})
                RawDeleteTree(root, win32::WideFromUtf8(key_), view);
        }
    }

    win32::Win32Registry registry_;
    Text key_ = UniqueTestKey("." + std::to_string(GetCurrentProcessId()));
};

}  // namespace velmora::test
