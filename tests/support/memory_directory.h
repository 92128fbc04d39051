#pragma once
// An in-memory Directory for what real files cannot do on demand (access denied to a root user
// under Wine) and for the portable tests. It keeps the contract that the Win32 folders keep on real
// files (tests/support/directory_contract.h runs on both): names are UTF-16 and compared exactly,
// a link is never followed, and a name that cannot name an entry by itself is refused.
// Folder paths are compared as bytes, after dropping trailing separators.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/directory.h"

namespace velmora::testing {

class MemoryDirectory : public Directory {
public:
    static constexpr unsigned kReadOnly = 1, kHidden = 2, kSystem = 4;

    struct Entry {
        enum class Kind { File, Folder, Link } kind = Kind::File;
        std::string content;
        unsigned attributes = 0;
        Text target;           // a link's: the path it leads to, outside this double's folders;
                               // a subfolder's: its own path, a folder of this double
        int holders = 0;       // other programs' handles that do not share deletion
        int sharers = 0;       // other programs' handles that share deletion
        bool deleted = false;  // marked for deletion: goes when the last sharer closes it
        bool denied = false;
    };

    // Setting the scene.
    void AddFolder(const Text& path) { folders_[Key(path)]; }
    void AddVolumeRoot(const Text& path) {
        AddFolder(path);
        roots_.insert(Key(path));
    }
    void AddFile(const Text& folder, const std::u16string& name, std::string content = "cookie",
                 unsigned attributes = 0) {
        Entry entry;
        entry.content = std::move(content);
        entry.attributes = attributes;
        folders_[Key(folder)][name] = std::move(entry);
    }
    // A subfolder, which is a folder of this double too, at `folder` + "\" + the name in UTF-8.
    void AddSubfolder(const Text& folder, const std::u16string& name, const Text& path, unsigned attributes = 0) {
        Entry entry;
        entry.kind = Entry::Kind::Folder;
        entry.attributes = attributes;
        entry.target = Key(path);
        folders_[Key(folder)][name] = std::move(entry);
        AddFolder(path);
    }
    void AddLink(const Text& folder, const std::u16string& name, Text target) {
        Entry entry;
        entry.kind = Entry::Kind::Link;
        entry.target = std::move(target);
        folders_[Key(folder)][name] = std::move(entry);
    }
    void Deny(const Text& folder, const std::u16string& name) { At(folder, name).denied = true; }
    // Another program's handle that does not share deletion, until the result is dropped.
    std::shared_ptr<void> HoldWithoutDeleteSharing(const Text& folder, const std::u16string& name) {
        ++At(folder, name).holders;
        const Text key = Key(folder);
        return {this, [this, key, name](void*) { --folders_.at(key).at(name).holders; }};
    }

    // Another program's handle that shares deletion, until the result is dropped. As under Wine, a
    // file deleted meanwhile goes only when its last handle closes: it is listed until then.
    std::shared_ptr<void> HoldSharingDeletion(const Text& folder, const std::u16string& name) {
        ++At(folder, name).sharers;
        const Text key = Key(folder);
        return {this, [this, key, name](void*) {
                    auto& entries = folders_.at(key);
                    const auto it = entries.find(name);
                    if (--it->second.sharers == 0 && it->second.deleted) entries.erase(it);
                }};
    }

    // Looking at the outcome.
    const Entry* Find(const Text& folder, const std::u16string& name) const {
        const auto it = folders_.find(Key(folder));
        if (it == folders_.end()) return nullptr;
        const auto entry = it->second.find(name);
        return entry == it->second.end() ? nullptr : &entry->second;
    }
    std::vector<std::u16string> Names(const Text& folder) const {
        std::vector<std::u16string> names;
        for (const auto& [name, entry] : folders_.at(Key(folder))) names.push_back(name);
        return names;
    }
    // Every name a folder was asked to remove or change, in order.
    const std::vector<std::u16string>& Touched() const { return touched_; }
    const std::vector<Text>& Opened() const { return opened_; }
    int LiveFolders() const { return live_; }

    std::unique_ptr<Folder> OpenFolder(const Text& path) override {
        opened_.push_back(path);
        const Text key = Key(path);
        if (!folders_.count(key) || roots_.count(key) || path.find('\0') != Text::npos) return nullptr;
        return std::make_unique<MemoryFolder>(*this, key);
    }

private:
    using Entries = std::map<std::u16string, Entry>;

    static Text Key(Text path) {
        while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
        return path;
    }
    Entry& At(const Text& folder, const std::u16string& name) { return folders_.at(Key(folder)).at(name); }

    static bool IsNameByItself(std::u16string_view name) {
        if (name.empty() || name == u"." || name == u"..") return false;
        return name.find_first_of(std::u16string_view(u"\\/\0", 3)) == std::u16string_view::npos;
    }

    class MemoryFolder final : public Folder {
    public:
        MemoryFolder(MemoryDirectory& owner, Text key) : owner_(owner), key_(std::move(key)) { ++owner_.live_; }
        ~MemoryFolder() override { --owner_.live_; }

        bool Next(std::u16string& name) override {
            if (!started_) {
                // Like the system's listing of a folder that is no root: "." and ".." first.
                listing_ = {u".", u".."};
                for (const auto& [entryName, entry] : owner_.folders_.at(key_)) listing_.push_back(entryName);
                started_ = true;
            }
            if (next_ >= listing_.size()) return false;
            name = listing_[next_++];
            return true;
        }

        void Restart() override {
            started_ = false;
            next_ = 0;
        }

        using Folder::RemoveFile;
        Removal RemoveFile(std::u16string_view name, ReadOnlyFiles readOnly) override {
            owner_.touched_.emplace_back(name);
            if (!IsNameByItself(name)) return Removal::Refused;
            auto& entries = owner_.folders_.at(key_);
            const auto it = entries.find(std::u16string(name));
            if (it == entries.end()) return Removal::Missing;
            const Entry& entry = it->second;
            if (entry.kind == Entry::Kind::Link) return Removal::Elsewhere;
            if (entry.denied || entry.holders > 0) return Removal::Refused;
            if (entry.kind == Entry::Kind::Folder) return Removal::Folder;
            if (readOnly == ReadOnlyFiles::Refused && (entry.attributes & kReadOnly)) return Removal::Refused;
            if (entry.sharers > 0) {
                it->second.deleted = true;  // listed until the last sharer closes it
                return Removal::Removed;
            }
            entries.erase(it);  // a read-only one too: its attributes are cleared first
            return Removal::Removed;
        }

        bool ClearAttributes(std::u16string_view name) override {
            owner_.touched_.emplace_back(name);
            if (!IsNameByItself(name)) return false;
            auto& entries = owner_.folders_.at(key_);
            const auto it = entries.find(std::u16string(name));
            if (it == entries.end() || it->second.kind == Entry::Kind::Link || it->second.denied) return false;
            it->second.attributes = 0;
            return true;
        }

        std::unique_ptr<Folder> OpenSubfolder(std::u16string_view name) override {
            owner_.touched_.emplace_back(name);
            if (!IsNameByItself(name)) return nullptr;
            auto& entries = owner_.folders_.at(key_);
            const auto it = entries.find(std::u16string(name));
            if (it == entries.end() || it->second.kind != Entry::Kind::Folder || it->second.denied) return nullptr;
            owner_.opened_.push_back(it->second.target);
            return std::make_unique<MemoryFolder>(owner_, it->second.target);
        }

    private:
        MemoryDirectory& owner_;
        Text key_;
        std::vector<std::u16string> listing_;
        std::size_t next_ = 0;
        bool started_ = false;
    };

    std::map<Text, Entries> folders_;
    std::set<Text> roots_;
    std::vector<std::u16string> touched_;
    std::vector<Text> opened_;
    int live_ = 0;
};

}  // namespace velmora::testing
