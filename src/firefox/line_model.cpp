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
// costs more than such a run (under Wine it doubled the writer's time). Long runs still go to
// the C library's, which is faster there.
void CopyShort(char* to, const char* from, std::size_t size) {
    if (size >= 256) {
        std::memcpy(to, from, size);
        return;
    }
    for (; size >= 4; size -= 4, to += 4, from += 4) {
        std::uint32_t word;
        std::memcpy(&word, from, 4);
        std::memcpy(to, &word, 4);
    }
    for (; size > 0; --size) *to++ = *from++;
}

}  // namespace

LineReader::LineReader(InputFile& file, std::size_t bufferSize) : file_(file), buffer_(bufferSize) {}

bool LineReader::Refill() {
    bufferOffset_ += end_;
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

LineReader::Piece LineReader::ReadPiece() {
    if (!inLine_) {
        lineOffset_ = bufferOffset_ + begin_;
        inLine_ = true;
    }
    for (;;) {
        if (begin_ == end_ && !Refill()) {
            inLine_ = false;  // the end of the file ends the line
            return {{}, true};
        }
        const char* const from = buffer_.data() + begin_;
        const char* const to = buffer_.data() + end_;
        const char* const stop = FindLineBreak(from, to);
        const std::string_view bytes(from, static_cast<std::size_t>(stop - from));
        if (stop == to) {
            begin_ = end_;
            return {bytes, false};
        }
        // A CR LF pair within the buffer ends the line as an LF does; any other CR is dropped
        // (one at the end of the buffer too: an LF after it ends the line all the same).
        const bool crLf = *stop == kCr && stop + 1 != to && stop[1] == kLf;
        begin_ = static_cast<std::size_t>(stop + (crLf ? 2 : 1) - buffer_.data());
        if (*stop == kLf || crLf) {
            inLine_ = false;
            return {bytes, true};
        }
        if (!bytes.empty()) return {bytes, false};
    }
}

void LineReader::SkipLine() {
    while (inLine_) ReadPiece();
}

void LineReader::RereadLine() {
    inLine_ = false;
    if (lineOffset_ >= bufferOffset_) {
        begin_ = static_cast<std::size_t>(lineOffset_ - bufferOffset_);
        return;
    }
    file_.Seek(lineOffset_);
    bufferOffset_ = lineOffset_;
    begin_ = end_ = 0;
    exhausted_ = false;
}

LineWriter::LineWriter(OutputFile& file, std::size_t blockSize)
    : file_(file), block_(blockSize), buffer_(2 * blockSize + 2) {}

// Keeps the bytes for good below one block: each whole block of them goes to the file, and
// what follows (the line kept back, the start of the next block) moves to the front.
void LineWriter::WriteBlocks() {
    while (lineStart_ >= block_) {
        file_.Write(buffer_.data(), block_);
        std::memmove(buffer_.data(), buffer_.data() + block_, used_ - block_);
        used_ -= block_;
        lineStart_ -= block_;
    }
}

bool LineWriter::Hold(std::string_view bytes) {
    if (bytes.size() > block_ - (used_ - lineStart_)) return false;
    CopyShort(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return true;
}

void LineWriter::DropLine() { used_ = lineStart_; }

void LineWriter::Append(std::string_view bytes) {
    lineStart_ = used_;
    WriteBlocks();
    // Filled up to the block's end and written from there, so a long run is copied only once.
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), block_ - used_);
        std::memcpy(buffer_.data() + used_, bytes.data(), n);
        used_ += n;
        bytes.remove_prefix(n);
        if (used_ == block_) {
            file_.Write(buffer_.data(), block_);
            used_ = 0;
        }
    }
    lineStart_ = used_;
}

void LineWriter::EndLine() {
    buffer_[used_++] = kCr;
    buffer_[used_++] = kLf;
    lineStart_ = used_;
    WriteBlocks();
}

void LineWriter::WriteLine(std::string_view line) {
    // Most lines fit beside what is kept back, line end and all.
    if (Hold(line)) return EndLine();
    Append(line);
    EndLine();
}

void LineWriter::Close() {
    lineStart_ = used_;
    if (used_ > 0) {
        const std::size_t n = used_;
        used_ = lineStart_ = 0;
        file_.Write(buffer_.data(), n);
    }
    file_.Close();
}

}  // namespace velmora
