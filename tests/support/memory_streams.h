#pragma once
// Byte streams in memory for driving the readers of firefox.js directly: an input that hands out
// its bytes in reads of at most a given size (so that lines cross every read boundary) and counts its
// reads and the bytes they gave, and an output that keeps what it is given and the size of each
// write.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"

namespace velmora::testing {

class ChunkedInput : public InputFile {
public:
    ChunkedInput(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(std::max<std::size_t>(chunk, 1)) {}
    std::size_t Read(char* buffer, std::size_t capacity) override {
        const std::size_t n = std::min({capacity, chunk_, bytes_.size() - position_});
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        ++reads;
        bytesRead += n;
        return n;
    }
    void Close() override {}

    int reads = 0;
    std::size_t bytesRead = 0;

private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t position_ = 0;
};

// Keeps the bytes it is given and the size of each write.
class RecordingOutput : public OutputFile {
public:
    void Write(const char* data, std::size_t size) override {
        bytes.append(data, size);
        writes.push_back(size);
    }
    void Close() override { ++closes; }

    std::string bytes;
    std::vector<std::size_t> writes;
    int closes = 0;
};

}  // namespace velmora::testing
