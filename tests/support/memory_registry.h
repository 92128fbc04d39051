#pragma once
// An in-memory registry behind the accessor interface, for the faults the real registry cannot
// produce on demand: a key the user may read but not open with full access, a write that fails,
// a read that fails after the size query. It passes the same contract tests as the Win32
// registry (registry_contract.h), so what the operations' tests learn from it holds there too.
//
// Strings are kept as the program's text (UTF-8), with the terminating NUL when stored with
// one. Key paths and value names compare without regard to
// ASCII case, as the registry's do.
//
// With two views (SetTwoViews), it is the registry of 64-bit Windows as a 32-bit program sees
// it: HKLM\SOFTWARE\... of the 32-bit view (the program's own) is kept where Windows keeps it,
// at HKLM\SOFTWARE\WOW6432Node\..., and every other key is the same in both views.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/registry.h"

namespace velmora::test {

// The registry's own type numbers.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

struct StoredValue {
    std::uint32_t type = kRegSz;
    std::string data;  // the value's bytes; for the string types the text and its NUL, if any
};

inline Text RootName(RegistryRoot root) { return root == RegistryRoot::LocalMachine ? "HKLM" : "HKCU"; }

class MemoryRegistry final : public Registry {
public:
    std::unique_ptr<RegistryAccessor> CreateAccessor() override;
    bool HasTwoViews() override { return twoViews_; }
    void SetTwoViews(bool twoViews) { twoViews_ = twoViews; }

    // Set-up and read-back for tests; they go around the accessor and its faults.
    void CreateKey(RegistryRoot root, const Text& path, RegistryView view = RegistryView::Program) {
        Text full = Canonical(root, path, view);
        keys_[full];
        // Creating a key creates every missing key above it, as RegCreateKeyEx does.
        for (std::size_t at = full.rfind('\\'); at != Text::npos && at > 4; at = full.rfind('\\', at - 1))
            keys_[full.substr(0, at)];
    }
    void SetValue(RegistryRoot root, const Text& path, const Text& name, StoredValue value,
                  RegistryView view = RegistryView::Program) {
        CreateKey(root, path, view);
        keys_[Canonical(root, path, view)][Fold(name)] = std::move(value);
    }
    std::optional<StoredValue> GetValue(RegistryRoot root, const Text& path, const Text& name,
                                        RegistryView view = RegistryView::Program) const {
        const auto key = keys_.find(Canonical(root, path, view));
        if (key == keys_.end()) return std::nullopt;
        const auto value = key->second.find(Fold(name));
        if (value == key->second.end()) return std::nullopt;
        return value->second;
    }
    bool KeyExists(RegistryRoot root, const Text& path, RegistryView view = RegistryView::Program) const {
        return keys_.count(Canonical(root, path, view)) != 0;
    }

    // Faults. A denied key cannot be opened (nor created) with full access; a read-only open of
    // it works when it exists.
    void DenyFullAccess(RegistryRoot root, const Text& path, RegistryView view = RegistryView::Program) {
        denied_.insert(Canonical(root, path, view));
    }
    void FailWrites(RegistryRoot root, const Text& path, const Text& name, RegistryView view = RegistryView::Program) {
        failingWrites_.insert(Canonical(root, path, view) + '|' + Fold(name));
    }
    // The size query of the value succeeds, the data query fails.
    void FailDataReads(RegistryRoot root, const Text& path, const Text& name,
                       RegistryView view = RegistryView::Program) {
        failingReads_.insert(Canonical(root, path, view) + '|' + Fold(name));
    }

    // What the accessors did, in order: "create", "root HKLM", "view 64" (or 32, or program),
    // "open HKLM\<path>" (a successful full-access open), "open read-only HKLM\<path>",
    // "open failed HKLM\<path>", "write <name>" and "delete <name>" (each attempt, also one that
    // fails; a failing write makes the value's deletion fail too), "close",
    // "release".
    const std::vector<Text>& Journal() const { return journal_; }
    int LiveAccessors() const { return live_; }

private:
    friend class MemoryRegistryAccessor;
    using Values = std::map<Text, StoredValue>;

    static Text Fold(Text text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        return text;
    }
    // The 32-bit view's copy of HKLM\SOFTWARE\<rest> is HKLM\SOFTWARE\WOW6432Node\<rest>.
    Text Canonical(RegistryRoot root, const Text& path, RegistryView view) const {
        Text folded = Fold(path);
        const Text software = "software";
        if (twoViews_ && root == RegistryRoot::LocalMachine && view != RegistryView::Bits64 &&
            folded.compare(0, software.size(), software) == 0 &&
            (folded.size() == software.size() || folded[software.size()] == '\\'))
            folded.insert(software.size(), "\\wow6432node");
        return RootName(root) + '\\' + folded;
    }

    std::map<Text, Values> keys_;
    std::set<Text> denied_;
    std::set<Text> failingWrites_;
    std::set<Text> failingReads_;
    std::vector<Text> journal_;
    int live_ = 0;
    bool twoViews_ = false;
};

class MemoryRegistryAccessor final : public RegistryAccessor {
public:
    explicit MemoryRegistryAccessor(MemoryRegistry& registry) : registry_(registry) {
        ++registry_.live_;
        registry_.journal_.push_back("create");
    }
    ~MemoryRegistryAccessor() override {
        --registry_.live_;
        registry_.journal_.push_back("release");
    }
    MemoryRegistryAccessor(const MemoryRegistryAccessor&) = delete;
    MemoryRegistryAccessor& operator=(const MemoryRegistryAccessor&) = delete;

    void SetRoot(RegistryRoot root) override {
        root_ = root;
        registry_.journal_.push_back("root " + RootName(root));
    }

    void SetView(RegistryView view) override {
        view_ = view;
        registry_.journal_.push_back(view == RegistryView::Bits64   ? "view 64"
                                     : view == RegistryView::Bits32 ? "view 32"
                                                                    : "view program");
    }

    bool OpenKey(const Text& path, bool canCreate) override {
        key_.reset();
        const Text shown = RootName(root_) + '\\' + path;
        const Text full = registry_.Canonical(root_, path, view_);
        const bool exists = registry_.keys_.count(full) != 0;
        if (registry_.denied_.count(full) != 0 || (!exists && !canCreate)) {
            registry_.journal_.push_back("open failed " + shown);
            return false;
        }
        if (!exists) registry_.CreateKey(root_, path, view_);
        key_ = full;
        readOnly_ = false;
        registry_.journal_.push_back("open " + shown);
        return true;
    }

    bool OpenKeyReadOnly(const Text& path) override {
        key_.reset();
        const Text shown = RootName(root_) + '\\' + path;
        const Text full = registry_.Canonical(root_, path, view_);
        if (registry_.keys_.count(full) == 0) {
            registry_.journal_.push_back("open failed " + shown);
            return false;
        }
        key_ = full;
        readOnly_ = true;
        registry_.journal_.push_back("open read-only " + shown);
        return true;
    }

    bool ValueExists(const Text& name) override { return Find(name) != nullptr; }

    Text ReadString(const Text& name) override {
        const StoredValue* value = Find(name);
        if (value == nullptr || value->data.empty()) return {};
        if (registry_.failingReads_.count(*key_ + '|' + MemoryRegistry::Fold(name)) != 0)
            throw RegistryError("Failed to get data for '" + name + "'");
        if (value->type != kRegSz && value->type != kRegExpandSz)
            throw RegistryError("Invalid data type for '" + name + "'");
        return value->data.substr(0, value->data.find('\0'));
    }

    void WriteString(const Text& name, const Text& value) override {
        registry_.journal_.push_back("write " + name);
        const auto key = key_ ? registry_.keys_.find(*key_) : registry_.keys_.end();
        if (key == registry_.keys_.end() || readOnly_ ||
            registry_.failingWrites_.count(*key_ + '|' + MemoryRegistry::Fold(name)) != 0)
            throw RegistryError("Failed to set data for '" + name + "'");
        key->second[MemoryRegistry::Fold(name)] = StoredValue{kRegSz, value + '\0'};
    }

    void DeleteValue(const Text& name) override {
        registry_.journal_.push_back("delete " + name);
        const auto key = key_ ? registry_.keys_.find(*key_) : registry_.keys_.end();
        if (key == registry_.keys_.end() || readOnly_ ||
            registry_.failingWrites_.count(*key_ + '|' + MemoryRegistry::Fold(name)) != 0)
            throw RegistryError("Failed to delete data for '" + name + "'");
        key->second.erase(MemoryRegistry::Fold(name));
    }

    void CloseKey() override {
        key_.reset();
        registry_.journal_.push_back("close");
    }

private:
    const StoredValue* Find(const Text& name) const {
        if (!key_) return nullptr;
        const auto key = registry_.keys_.find(*key_);
        if (key == registry_.keys_.end()) return nullptr;
        const auto value = key->second.find(MemoryRegistry::Fold(name));
        return value == key->second.end() ? nullptr : &value->second;
    }

    MemoryRegistry& registry_;
    RegistryRoot root_ = RegistryRoot::CurrentUser;
    RegistryView view_ = RegistryView::Program;
    std::optional<Text> key_;  // canonical path of the open key
    bool readOnly_ = false;
};

inline std::unique_ptr<RegistryAccessor> MemoryRegistry::CreateAccessor() {
    return std::make_unique<MemoryRegistryAccessor>(*this);
}

}  // namespace velmora::test
