#include "firefox/line_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velmora {

namespace {

constexpr char kLf = 10;
constexpr char kCr = 13;
constexpr char kCtrlZ = 26;

// True when one of the eight bytes at `p` is below 14, as LF and CR are (and almost no byte of
// a preferences file is). Can say true for a byte just above such a byte, never false wrongly.
bool MayHoldLineBreak(const char* p) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return ((word - kOnes * 14) & ~word & kHighBits) != 0;
}

// The first LF or CR in [first, last), or `last`. Skips eight bytes at a time while none of
// them can be one, as this scan is most of what reading costs.
const char* FindLineBreak(const char* first, const char* last) {
    for (;;) {
        while (last - first >= 8 && !MayHoldLineBreak(first)) first += 8;
        const char* const stop = last - first >= 8 ? first + 8 : last;
        for (; first != stop; ++first)
            if (*first == kLf || *first == kCr) return first;
        if (first == last) return last;
    }
}

// memcpy for the short, oddly aligned runs the writer copies: the C library's is a call that
// costs more than such a run (under Wine it doubled the writer's time).
void CopyShort(char* to, const char* from, std::size_t size) {
    for (; size >= 4; size -= 4, to += 4, from += 4) {
        std::uint32_t word;
        std::memcpy(&word, from, 4);
        std::memcpy(to, &word, 4);
    }
    for (; size > 0; --size) *to++ = *from++;
}

}  // namespace

bool LineReader::Refill() {
    begin_ = end_ = 0;
    if (exhausted_) return false;
    end_ = file_.Read(buffer_.data(), buffer_.size());
    exhausted_ = end_ == 0;
    return !exhausted_;
}

bool LineReader::AtEnd() {
    if (begin_ == end_ && !Refill()) return true;
    return buffer_[begin_] == kCtrlZ;
}

std::string_view LineReader::ReadLine() {
    line_.clear();
    bool whole = true;  // the line so far is one run of bytes in the buffer
    for (;;) {
        const char* const from = buffer_.data() + begin_;
        const char* const to = buffer_.data() + end_;
        const char* const stop = FindLineBreak(from, to);
        if (stop == to) {
            line_.append(from, stop);
            whole = false;
            if (!Refill()) return line_;
            continue;
        }
        // A CR LF pair within the buffer ends the line as an LF does; any other CR is dropped.
        const bool crLf = *stop == kCr && stop + 1 != to && stop[1] == kLf;
        const bool lineEnd = *stop == kLf || crLf;
        begin_ = static_cast<std::size_t>(stop + (crLf ? 2 : 1) - buffer_.data());
        if (lineEnd && whole) return {from, static_cast<std::size_t>(stop - from)};  // no copy
        line_.append(from, stop);
        whole = false;
        if (lineEnd) return line_;
    }
}

void LineWriter::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kBufferSize - used_);
        CopyShort(buffer_.data() + used_, bytes.data(), n);
        used_ += n;
        bytes.remove_prefix(n);
        if (used_ == kBufferSize) {
            used_ = 0;
            file_.Write(buffer_.data(), kBufferSize);
        }
    }
}

void LineWriter::WriteLine(std::string_view line) {
    // Most lines fit in what is left of the buffer, line end and all.
    if (line.size() + 2 < kBufferSize - used_) {
        CopyShort(buffer_.data() + used_, line.data(), line.size());
        used_ += line.size();
        buffer_[used_++] = kCr;
        buffer_[used_++] = kLf;
        return;
    }
    Append(line);
    Append("\r\n");
}

void LineWriter::Close() {
    if (used_ > 0) {
        const std::size_t n = used_;
        used_ = 0;
        file_.Write(buffer_.data(), n);
    }
    file_.Close();
}

}  // namespace velmora
