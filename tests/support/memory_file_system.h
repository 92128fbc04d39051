#pragma once
// An in-memory FileSystem for what real files cannot do on demand: a full disk, a close or a
// replace that fails, memory that runs out. It follows the Win32 file system's contract (the same contract tests run
// on both), with Windows' error codes and share rules: an open file shares reading only.
// Paths are compared as bytes; the parent of a path is the text before its last backslash.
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
    void SetReadOnly(const Text& path, bool readOnly) { files_.at(path)->readOnly = readOnly; }
    // Another program's handle with write access, sharing reading and writing but not deletion,
    // until the result is dropped.
    std::shared_ptr<void> HoldOpenForWriting(const Text& path) {
        auto node = files_.at(path);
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
        const auto it = files_.find(path);
        if (it == files_.end()) return std::nullopt;
        return it->second->bytes;
    }
    // Handles of ours still open, files of any path.
    int OpenHandles() const { return openHandles_; }

    // Files keep no time stamps here: no time can make a file missing.
    bool FileExists(const Text& path) override { return files_.count(path) != 0; }

    bool FolderExists(const Text& path) override { return folders_.count(path) != 0; }

    std::unique_ptr<OutputFile> CreateForWriting(const Text& path) override {
        if (folders_.count(path)) throw IoError(kAccessDenied);
        if (!folders_.count(ParentOf(path))) throw IoError(kPathNotFound);
        auto& node = files_[path];
        if (!node) node = std::make_shared<Node>();
        if (node->readOnly) throw IoError(kAccessDenied);
        if (node->readers || node->writers) throw IoError(kSharingViolation);
        node->bytes.clear();
        return std::make_unique<MemoryOutputFile>(*this, node);
    }

    std::unique_ptr<InputFile> OpenForReading(const Text& path) override {
        if (folders_.count(path)) throw IoError(kAccessDenied);
        const auto node = Find(path);
        if (node->writers) throw IoError(kSharingViolation);
        return std::make_unique<MemoryInputFile>(*this, node);
    }

    bool IsReadOnly(const Text& path) override {
        const auto it = files_.find(path);
        return it != files_.end() && it->second->readOnly;
    }

    void Replace(const Text& from, const Text& to) override {
        if (replaceFailure_) throw IoError(*replaceFailure_);
        const auto source = Find(from);
        if (source->InUse()) throw IoError(kSharingViolation);
        if (folders_.count(to)) throw IoError(kAccessDenied);
        if (!folders_.count(ParentOf(to))) throw IoError(kPathNotFound);
        const auto target = files_.find(to);
        if (target != files_.end() && (target->second->readOnly || target->second->InUse()))
            throw IoError(kAccessDenied);
        files_[to] = source;
        files_.erase(from);
    }

    void Delete(const Text& path) override {
        const auto it = files_.find(path);
        if (it != files_.end() && !it->second->readOnly && !it->second->InUse()) files_.erase(it);
    }

private:
    struct Node {
        std::string bytes;
        bool readOnly = false;
        int readers = 0;
        int writers = 0;
        bool InUse() const { return readers || writers; }
    };

    class MemoryOutputFile : public OutputFile {
    public:
        MemoryOutputFile(MemoryFileSystem& files, std::shared_ptr<Node> node) : files_(files), node_(std::move(node)) {
            ++node_->writers;
            ++files_.openHandles_;
        }
        ~MemoryOutputFile() override { Release(); }
        void Write(const char* data, std::size_t size) override {
            if (files_.outOfMemory_) throw std::bad_alloc();
            if (files_.freeSpace_ && *files_.freeSpace_ < size) throw IoError(kDiskFullCode);
            if (files_.freeSpace_) *files_.freeSpace_ -= size;
            node_->bytes.append(data, size);
        }
        void Close() override {
            if (!Release()) return;
            if (files_.closeFailure_) throw IoError(*files_.closeFailure_);
        }

    private:
        bool Release() {
            if (closed_) return false;
            closed_ = true;
            --node_->writers;
            --files_.openHandles_;
            return true;
        }
        MemoryFileSystem& files_;
        std::shared_ptr<Node> node_;
        bool closed_ = false;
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
        void Seek(std::uint64_t offset) override { position_ = offset; }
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
    std::set<Text> folders_;
    std::optional<std::size_t> freeSpace_;
    bool outOfMemory_ = false;
    std::optional<std::uint32_t> closeFailure_;
    std::optional<std::uint32_t> replaceFailure_;
    int openHandles_ = 0;
};

}  // namespace velmora::testing
