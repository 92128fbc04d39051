#include "firefox/line_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define VELMORA_SSE2 1
#else
#define VELMORA_SSE2 0
#endif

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

#if VELMORA_SSE2
// SSE2 is there on every x86-64 processor; on 32-bit x86 the program also runs on processors
// without it, so it is asked for once.
bool HasSse2() {
#if defined(__x86_64__)
    return true;
#else
    static const bool has = __builtin_cpu_supports("sse2");
    return has;
#endif
}

// Sixteen bytes at a time, three times as fast as the plain scan below.
__attribute__((target("sse2"))) const char* FindLineBreakSse2(const char* first, const char* last) {
    const __m128i lf = _mm_set1_epi8(kLf);
    const __m128i cr = _mm_set1_epi8(kCr);
    for (; last - first >= 16; first += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (found != 0) return first + __builtin_ctz(static_cast<unsigned>(found));
    }
    return first;
}
#endif

// The first LF or CR in [first, last), or `last`. Skips eight bytes at a time while none of
// them can be one, or sixteen where the processor can.
const char* FindLineBreak(const char* first, const char* last) {
#if VELMORA_SSE2
    if (HasSse2()) {
        first = FindLineBreakSse2(first, last);
        if (last - first >= 16) return first;
    }
#endif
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

namespace {

// True when `key` occurs in [first, last).
bool Holds(const char* first, const char* last, std::string_view key) {
    return std::string_view(first, static_cast<std::size_t>(last - first)).find(key) != std::string_view::npos;
}

#if VELMORA_SSE2
// Goes over the lines from `line` on sixteen bytes at a time, for as long as those bytes hold
// nothing but ordinary bytes, CR LF pairs and lone LFs, no 26 begins a line, `key` occurs
// nowhere and the key's length beyond the block still lies in [line, last). A line ended by a
// lone LF goes to `out` with CR LF; lines ended by CR LF stay in [run, line), to go in one
// piece. Returns the start of the first line whose end it has not seen, for the plain loop to
// go on from: in a file of ordinary lines, the last few of `bytes`.
__attribute__((target("sse2"))) const char* CopyPlainBlocksSse2(const char* line, const char* last,
                                                                std::string_view key, const char*& run,
                                                                LineWriter& out) {
    // The key is compared whole only where its first, last and one more byte all stand (that
    // one towards the end, as many preference names share the start of the key).
    const std::size_t keyLast = key.size() - 1;
    const std::size_t keyMiddle = keyLast * 3 / 4;
    const __m128i keyFirstByte = _mm_set1_epi8(key.front());
    const __m128i keyMiddleByte = _mm_set1_epi8(key[keyMiddle]);
    const __m128i keyLastByte = _mm_set1_epi8(key.back());
    const __m128i lf = _mm_set1_epi8(kLf);
    const __m128i cr = _mm_set1_epi8(kCr);
    const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
    unsigned carriedCr = 0;  // 1 when the block follows a CR, whose LF must come first in it
    for (const char* p = line; static_cast<std::size_t>(last - p) >= 16 + keyLast; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i atCr = _mm_cmpeq_epi8(bytes, cr);
        const __m128i atLf = _mm_cmpeq_epi8(bytes, lf);
        const __m128i atMiddle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + keyMiddle));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + keyLast));
        const __m128i atKey =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(bytes, keyFirstByte), _mm_cmpeq_epi8(atMiddle, keyMiddleByte)),
                          _mm_cmpeq_epi8(atLast, keyLastByte));
        // Most blocks hold none of these: one test for them.
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(atCr, atLf), atKey)) == 0) {
            if (carriedCr != 0) break;  // a CR that is dropped
            continue;
        }
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(atCr));
        const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(atLf));
        const unsigned afterCr = ((crs << 1) | carriedCr) & 0xFFFF;  // where each CR's LF must stand
        if (afterCr & ~lfs) break;                                   // a CR that is dropped
        for (auto candidates = static_cast<unsigned>(_mm_movemask_epi8(atKey)); candidates != 0;
             candidates &= candidates - 1)
            if (std::memcmp(p + __builtin_ctz(candidates), key.data(), key.size()) == 0) return line;
        if (lfs != 0) {
            const unsigned starts = (lfs << 1) & 0xFFFF;  // lines begun inside the block
            if (starts & static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, ctrlZ)))) break;
            if ((lfs & 0x8000) && last - p > 16 && p[16] == kCtrlZ) break;
            for (unsigned lone = lfs & ~afterCr; lone != 0; lone &= lone - 1) {
                const char* const at = p + __builtin_ctz(lone);
                out.WriteLine({run, static_cast<std::size_t>(at - run)});  // the CR LF is added
                run = at + 1;
            }
            line = p + (32 - __builtin_clz(lfs));  // after the block's last LF
        }
        carriedCr = crs >> 15;
    }
    return line;
}
#endif

}  // namespace

std::size_t CopyPlainLines(std::string_view bytes, std::string_view key, LineWriter& out) {
    if (key.empty()) return 0;  // every line holds it
    const char* const first = bytes.data();
    const char* const last = first + bytes.size();
    const char* run = first;   // the lines not yet given to `out`, all ended by CR LF
    const char* line = first;  // the start of the next line
#if VELMORA_SSE2
    if (HasSse2()) line = CopyPlainBlocksSse2(line, last, key, run, out);
#endif
    while (line != last && *line != kCtrlZ) {
        const char* const stop = FindLineBreak(line, last);
        if (stop == last) break;
        if (*stop == kLf) {
            if (Holds(line, stop, key)) break;
            out.WriteLine({run, static_cast<std::size_t>(stop - run)});  // the CR LF is added
            run = line = stop + 1;
            continue;
        }
        // A CR not followed by LF in `bytes` is dropped, or may be the first half of a CR LF not
        // yet read: not plain either way.
        if (stop + 1 == last || stop[1] != kLf || Holds(line, stop, key)) break;
        line = stop + 2;
    }
    if (run != line) out.WriteLines({run, static_cast<std::size_t>(line - run)});
    return static_cast<std::size_t>(line - first);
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
