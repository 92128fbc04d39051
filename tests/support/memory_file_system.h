#pragma once
// An in-memory FileSystem for what real files cannot do on demand: a full disk, a close or a
// replace that fails, memory that runs out. It follows the Win32 file system's contract (the same
// contract tests run on both), with Windows' error codes and share rules: an open file shares
// reading only. Links are as Wine has them: a symbolic link is followed wherever a path is opened
// or asked about, and a hard link is a second name of the same file. Paths are compared as bytes;
// the parent of a path is the text before its last backslash.
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"

namespace velmora::testing {

class MemoryFileSystem : public FileSystem {
public:
    static constexpr std::uint32_t kFileNotFound = 2;
    static constexpr std::uint32_t kPathNotFound = 3;
    static constexpr std::uint32_t kAccessDenied = 5;
    static constexpr std::uint32_t kSharingViolation = 32;
    static constexpr std::uint32_t kInvalidName = 123;
    static constexpr std::uint32_t kDiskFullCode = 112;  // ERROR_DISK_FULL

    // Setting the scene. A file or folder added brings its parent folders with it.
    void AddFolder(const Text& path) {
        for (Text folder = path; !folder.empty(); folder = ParentOf(folder)) folders_.insert(folder);
    }
    void AddFile(const Text& path, std::string bytes) {
        AddFolder(ParentOf(path));
        auto& node = files_[path];
        if (!node) node = std::make_shared<Node>();
        node->bytes = std::move(bytes);
    }
    // A symbolic link at `path` leading to `target`, which need not exist.
    void AddSymlink(const Text& path, const Text& target) {
        AddFolder(ParentOf(path));
        symlinks_[path] = target;
    }
    // A second name `path` of the file `existing`.
    void AddHardLink(const Text& path, const Text& existing) {
        AddFolder(ParentOf(path));
        files_[path] = files_.at(Resolved(existing));
    }
    void SetReadOnly(const Text& path, bool readOnly) { files_.at(Resolved(path))->readOnly = readOnly; }
    // Another program's handle with write access, sharing reading and writing but not deletion,
    // until the result is dropped.
    std::shared_ptr<void> HoldOpenForWriting(const Text& path) {
        auto node = files_.at(Resolved(path));
        ++node->writers;
        return {node.get(), [node](void*) { --node->writers; }};
    }

    // Faults on demand.
    void SetFreeSpace(std::size_t bytes) { freeSpace_ = bytes; }  // then writes fail: disk full
    void RunOutOfMemoryOnWrite() { outOfMemory_ = true; }         // then writes throw bad_alloc
    void FailCloseWith(std::uint32_t code) { closeFailure_ = code; }
    void FailReplaceWith(std::uint32_t code) { replaceFailure_ = code; }


    // Looking at the outcome.
    std::optional<std::string> ContentOf(const Text& path) const {
        const auto it = files_.find(Resolved(path));
        if (it == files_.end()) return std::nullopt;
        return it->second->bytes;
    }
    // Handles of ours still open, files of any path.
    int OpenHandles() const { return openHandles_; }
    // Whether `path` itself is a symbolic link, and where it leads.
    std::optional<Text> SymlinkAt(const Text& path) const {
        const auto it = symlinks_.find(path);
        if (it == symlinks_.end()) return std::nullopt;
        return it->second;
    }

    // Files keep no time stamps here: no time can make a file missing.
    bool FileExists(const Text& path) override { return files_.count(Resolved(path)) != 0; }

    bool FolderExists(const Text& path) override { return folders_.count(Resolved(path)) != 0; }

    std::unique_ptr<ReplacementFile> CreateReplacement(const Text& temporaryPath, const Text& target) override {
        if (ParentOf(temporaryPath) != ParentOf(target)) throw IoError(kInvalidName);
        if (!folders_.count(ParentOf(temporaryPath))) throw IoError(kPathNotFound);
        if (symlinks_.count(temporaryPath) || folders_.count(temporaryPath)) return nullptr;
        if (const auto stale = files_.find(temporaryPath); stale != files_.end()) {
            if (LinkCount(stale->second) != 1) return nullptr;
            if (stale->second->readOnly) throw IoError(kAccessDenied);
            if (stale->second->InUse()) throw IoError(kSharingViolation);
            files_.erase(stale);
        }
        auto node = std::make_shared<Node>();
        files_[temporaryPath] = node;
        return std::make_unique<MemoryReplacementFile>(*this, std::move(node), temporaryPath, target);
    }

    std::unique_ptr<InputFile> OpenForReading(const Text& path) override {
        if (folders_.count(Resolved(path))) throw IoError(kAccessDenied);
        const auto node = Find(Resolved(path));
        if (node->writers) throw IoError(kSharingViolation);
        return std::make_unique<MemoryInputFile>(*this, node);
    }

private:
    struct Node {
        std::string bytes;
        bool readOnly = false;
        int readers = 0;
        int writers = 0;
        bool InUse() const { return readers || writers; }
    };

    class MemoryReplacementFile : public ReplacementFile {
    public:
        MemoryReplacementFile(MemoryFileSystem& files, std::shared_ptr<Node> node, Text path, Text target)
            : files_(files), node_(std::move(node)), path_(std::move(path)), target_(std::move(target)) {
            ++node_->writers;
            ++files_.openHandles_;
        }
        ~MemoryReplacementFile() override {
            if (!open_) return;
            Release();
            // Removed as itself: only while its name is still this file.
            const auto it = files_.files_.find(path_);
            if (it != files_.files_.end() && it->second == node_) files_.files_.erase(it);
        }
        void Write(const char* data, std::size_t size) override {
            if (files_.outOfMemory_) throw std::bad_alloc();
            if (files_.freeSpace_ && *files_.freeSpace_ < size) throw IoError(kDiskFullCode);
            if (files_.freeSpace_) *files_.freeSpace_ -= size;
            node_->bytes.append(data, size);
        }
        void Close() override {
            if (flushed_) return;
            flushed_ = true;
            closeFailure_ = files_.closeFailure_;
            if (closeFailure_) throw IoError(*closeFailure_);
        }
        std::unique_ptr<InputFile> OpenTarget() override {
            // The folder here is the one its path names: no other program swaps it.
            return files_.OpenForReading(target_);
        }
        bool PutInPlace() override {
            Close();
            if (closeFailure_) throw IoError(*closeFailure_);
            if (files_.replaceFailure_) throw IoError(*files_.replaceFailure_);
            // The target as Wine's rename looks at it, through a link; the link itself is replaced.
            const Text seen = files_.Resolved(target_);
            if (files_.folders_.count(seen)) throw IoError(kAccessDenied);
            const auto existing = files_.files_.find(seen);
            if (existing != files_.files_.end() && existing->second->readOnly) throw IoError(kAccessDenied);
            if (existing != files_.files_.end() && existing->second->InUse()) throw IoError(kSharingViolation);
            files_.symlinks_.erase(target_);
            files_.files_[target_] = node_;
            files_.files_.erase(path_);
            Release();
            return true;  // no other program moves a folder here
        }

    private:
        void Release() {
            open_ = false;
            --node_->writers;
            --files_.openHandles_;
        }
        MemoryFileSystem& files_;
        std::shared_ptr<Node> node_;
        Text path_;
        Text target_;
        bool flushed_ = false;
        std::optional<std::uint32_t> closeFailure_;
        bool open_ = true;
    };

    class MemoryInputFile : public InputFile {
    public:
        MemoryInputFile(MemoryFileSystem& files, std::shared_ptr<Node> node) : files_(files), node_(std::move(node)) {
            ++node_->readers;
            ++files_.openHandles_;
        }
        ~MemoryInputFile() override { Close(); }
        std::size_t Read(char* buffer, std::size_t capacity) override {
            const std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(position_, node_->bytes.size()));
            const std::size_t n = node_->bytes.copy(buffer, capacity, from);
            position_ += n;
            return n;
        }
        void Close() override {
            if (closed_) return;
            closed_ = true;
            --node_->readers;
            --files_.openHandles_;
        }

    private:
        MemoryFileSystem& files_;
        std::shared_ptr<Node> node_;
        std::uint64_t position_ = 0;
        bool closed_ = false;
    };

    // Where `path` leads: a symbolic link's target, anything else itself.
    Text Resolved(const Text& path) const {
        const auto it = symlinks_.find(path);
        return it == symlinks_.end() ? path : it->second;
    }

    int LinkCount(const std::shared_ptr<Node>& node) const {
        int count = 0;
        for (const auto& [path, file] : files_) count += file == node;
        return count;
    }

    static Text ParentOf(const Text& path) {
        const auto slash = path.rfind('\\');
        return slash == Text::npos ? Text() : path.substr(0, slash);
    }

    std::shared_ptr<Node> Find(const Text& path) const {
        const auto it = files_.find(path);
        if (it != files_.end()) return it->second;
        throw IoError(folders_.count(ParentOf(path)) ? kFileNotFound : kPathNotFound);
    }

    std::map<Text, std::shared_ptr<Node>> files_;
    std::map<Text, Text> symlinks_;
    std::set<Text> folders_;
    std::optional<std::size_t> freeSpace_;
    bool outOfMemory_ = false;
    std::optional<std::uint32_t> closeFailure_;
    std::optional<std::uint32_t> replaceFailure_;
    int openHandles_ = 0;
};

}  // namespace velmora::testing
