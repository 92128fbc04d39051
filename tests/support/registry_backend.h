#pragma once
// What the registry contract tests need of a registry besides the accessor: a key of their own,
// and a way around the accessor to put values in and look at what was stored. One backend per
// registry: MemoryRegistryBackend here, Win32RegistryBackend in tests/win32.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "memory_registry.h"

namespace velmora::test {

// A stored value as a reader outside the accessor sees it. For the string types `text` is the
// data decoded to the program's text without its terminating NUL, and `terminated` says whether there
// was one; for the other types `text` is the raw bytes.
struct SeenValue {
    std::uint32_t type = 0;
    Text text;
    bool terminated = false;
};

// A key path below both roots that no other test uses: Software\VelmoraTests.<suite>.<test>.
// It has no parent key of the tests' own: tests that run at once in one registry would share that
// parent, and one test's clean-up could remove it while another test's key was being created below
// it, which the system does one missing key of the path at a time.
inline Text UniqueTestKey(const Text& suffix = {}) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Text name = Text(info->test_suite_name()) + "." + info->name() + suffix;
    for (char& c : name)
        if (c == '/' || c == '\\') c = '.';
    return "Software\\VelmoraTests." + name;
}

class MemoryRegistryBackend {
public:
    Registry& Get() { return registry_; }
    MemoryRegistry& Memory() { return registry_; }
    const Text& Key() const { return key_; }

    void SeedText(RegistryRoot root, const Text& path, const Text& name, std::uint32_t type, const Text& text,
                  bool terminated) {
        registry_.SetValue(root, path, name, StoredValue{type, terminated ? text + '\0' : text});
    }
    void SeedBytes(RegistryRoot root, const Text& path, const Text& name, std::uint32_t type,
                   const std::string& bytes) {
        registry_.SetValue(root, path, name, StoredValue{type, bytes});
    }
    std::optional<SeenValue> Peek(RegistryRoot root, const Text& path, const Text& name,
                                  RegistryView view = RegistryView::Program) const {
        const auto stored = registry_.GetValue(root, path, name, view);
        if (!stored) return std::nullopt;
        SeenValue seen{stored->type, stored->data, false};
        if ((seen.type == kRegSz || seen.type == kRegExpandSz) && !seen.text.empty() && seen.text.back() == '\0') {
            seen.text.pop_back();
            seen.terminated = true;
        }
        return seen;
    }
    bool KeyExists(RegistryRoot root, const Text& path, RegistryView view = RegistryView::Program) const {
        return registry_.KeyExists(root, path, view);
    }
    bool SystemHasTwoViews() const { return false; }

private:
    MemoryRegistry registry_;
    Text key_ = UniqueTestKey();
};

// The double as the registry of 64-bit Windows.
class MemoryRegistryBackendTwoViews : public MemoryRegistryBackend {
public:
    MemoryRegistryBackendTwoViews() { Memory().SetTwoViews(true); }
    bool SystemHasTwoViews() const { return true; }
};

}  // namespace velmora::test
