#include "firefox/line_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace velmora {

namespace {

constexpr char kLf = 10;
constexpr char kCr = 13;
constexpr char kCtrlZ = 26;

// True when one of the eight bytes at `p` is below 14, as LF and CR are (and almost no byte of a
// preferences file is). May say true for a byte just above such a byte; never false wrongly.
bool MayHoldLineEnd(const char* p) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return ((word - kOnes * 14) & ~word & kHighBits) != 0;
}

// The first LF or CR in [first, last), or `last`: eight bytes at a time while none of them can be
// one, then byte by byte.
const char* FindLineEnd(const char* first, const char* last) {
    for (;;) {
        while (last - first >= 8 && !MayHoldLineEnd(first)) first += 8;
        const char* const stop = last - first >= 8 ? first + 8 : last;
        for (; first != stop; ++first)
            if (*first == kLf || *first == kCr) return first;
        if (first == last) return last;
    }
}

}  // namespace

LineReader::LineReader(InputFile& file, std::size_t bufferSize) : file_(file), buffer_(bufferSize) {}

bool LineReader::Refill() {
    begin_ = 0;
    end_ = file_.Read(buffer_.data(), buffer_.size());
    return end_ > 0;
}

void LineReader::Carry(const char* from, const char* to) {
    // A line longer than a string can hold fails as one longer than the memory there is does,
    // not with a length error whose text would reach the error box.
    const auto size = static_cast<std::size_t>(to - from);
    if (size > line_.max_size() - line_.size()) throw std::bad_alloc();
    line_.append(from, size);
}

bool LineReader::ReadLine(std::string_view& line) {
    line = {};
    if (ended_) return false;
    // An LF right after the CR that ended the last line belongs to the same line end, also when it
    // comes only with the next read.
    if (pendingLf_) {
        pendingLf_ = false;
        if (begin_ < end_ || Refill()) {
            if (buffer_[begin_] == kLf) ++begin_;
        }
    }
    if ((begin_ == end_ && !Refill()) || buffer_[begin_] == kCtrlZ) {
        ended_ = true;
        return false;
    }
    line_.clear();
    for (;;) {
        const char* const from = buffer_.data() + begin_;
        const char* const to = buffer_.data() + end_;
        const char* const stop = FindLineEnd(from, to);
        if (stop == to) {
            // The line goes on in the next read, or the end of the file ends it.
            Carry(from, to);
            if (Refill()) continue;
            ended_ = true;
            line = line_;
            return true;
        }
        begin_ = static_cast<std::size_t>(stop - buffer_.data()) + 1;
        if (*stop == kCr) {
            if (begin_ == end_)
                pendingLf_ = true;
            else if (buffer_[begin_] == kLf)
                ++begin_;
        }
        if (line_.empty()) {
            line = {from, static_cast<std::size_t>(stop - from)};
        } else {
            Carry(from, stop);
            line = line_;
        }
        return true;
    }
}

LineWriter::LineWriter(OutputFile& file, std::size_t blockSize) : file_(file), buffer_(blockSize) {}

void LineWriter::Put(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, bytes.data(), n);
        used_ += n;
        bytes.remove_prefix(n);
        if (used_ == buffer_.size()) {
            file_.Write(buffer_.data(), used_);
            used_ = 0;
        }
    }
}

void LineWriter::WriteLine(std::string_view line) {
    // Most lines fit in what is left of the buffer, line end and all.
    if (line.size() + 2 < buffer_.size() - used_) {
        std::memcpy(buffer_.data() + used_, line.data(), line.size());
        used_ += line.size();
        buffer_[used_++] = '\r';
        buffer_[used_++] = '\n';
        return;
    }
    Put(line);
    Put("\r\n");
}

void LineWriter::Close() {
    if (used_ > 0) file_.Write(buffer_.data(), used_);
    used_ = 0;
    file_.Close();
}

}  // namespace velmora
