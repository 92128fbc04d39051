#pragma once
// Byte streams in memory for driving the line model directly: an input that hands out its bytes
// in reads of at most a given size (so that lines cross every read boundary), reads ahead as late
// as it may, and counts its reads, the bytes they gave and its seeks, and an output that keeps what it is given, as late as it may, and the size of each write.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"

namespace velmora::testing {

// Reads in the background as late as a file may: the bytes of StartRead go into the buffer only
// at FinishRead. A call between the two is a fault of the caller, counted in `misuses`.
class ChunkedInput : public InputFile {
public:
    ChunkedInput(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(std::max<std::size_t>(chunk, 1)) {}
    std::size_t Read(char* buffer, std::size_t capacity) override {
        if (started_) ++misuses;
        const std::size_t n = std::min({capacity, chunk_, bytes_.size() - position_});
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        ++reads;
        bytesRead += n;
        return n;
    }
    void Seek(std::uint64_t offset) override {
        if (started_) ++misuses;
        position_ = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes_.size()));
        ++seeks;
    }
    bool StartRead(char* buffer, std::size_t capacity) override {
        if (!readAhead) return false;
        if (started_) ++misuses;
        started_ = true;
        startedBuffer_ = buffer;
        startedCapacity_ = capacity;
        return true;
    }
    std::size_t FinishRead() override {
        if (!started_) {
            if (!closed_) ++misuses;
            return 0;
        }
        started_ = false;
        return Read(startedBuffer_, startedCapacity_);
    }
    void Close() override {
        started_ = false;
        closed_ = true;
    }

    bool readAhead = true;  // false: reads only when asked
    int reads = 0;
    std::size_t bytesRead = 0;
    int seeks = 0;
    int misuses = 0;

private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t position_ = 0;
    bool started_ = false;
    bool closed_ = false;
    char* startedBuffer_ = nullptr;
    std::size_t startedCapacity_ = 0;
};

// Takes the bytes of WriteBehind as late as a file writing in the background may: only when
// WaitWritten, Write or Close says they must be written. A writer that changes a buffer before
// its bytes are written shows in `bytes`.
class RecordingOutput : public OutputFile {
public:
    void Write(const char* data, std::size_t size) override {
        WaitWritten(0);
        bytes.append(data, size);
        writes.push_back(size);
    }
    void WriteBehind(const char* data, std::size_t size) override {
        pending_.push_back({data, size});
        writes.push_back(size);
        mostPending = std::max(mostPending, pending_.size());
    }
    void WaitWritten(std::size_t pending) override {
        std::size_t taken = 0;
        for (; pending_.size() - taken > pending; ++taken) bytes.append(pending_[taken].data, pending_[taken].size);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
    }
    void Close() override {
        WaitWritten(0);
        ++closes;
    }

    std::string bytes;
    std::vector<std::size_t> writes;
    std::size_t mostPending = 0;  // WriteBehind calls not yet written, at most
    int closes = 0;

private:
    struct Pending {
        const char* data;
        std::size_t size;
    };
    std::vector<Pending> pending_;
};

}  // namespace velmora::testing
