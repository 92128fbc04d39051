#include "firefox/line_model.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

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

// The buffers of the last readers and writers, kept for the next ones. A rewrite's buffers are
// too large for the heap to keep once freed: under Wine taking them anew costs a page fault for
// each of their pages, a tenth of a millisecond for every rewrite, a sizeable part of a small one.
class SpareBuffers {
public:
    // A buffer of `size` bytes, its content unspecified.
    std::vector<char> Take(std::size_t size) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            for (std::vector<char>& spare : spares_) {
                if (spare.size() == size) return std::move(spare);  // leaves an empty one behind
            }
        }
        return std::vector<char>(size);
    }

    // Keeps `buffer` in place of an empty slot or of the oldest spare.
    void Give(std::vector<char>&& buffer) {
        if (buffer.empty()) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        for (std::vector<char>& spare : spares_) {
            if (spare.empty()) {
                spare = std::move(buffer);
                return;
            }
        }
        std::rotate(std::begin(spares_), std::begin(spares_) + 1, std::end(spares_));
        spares_[kSlots - 1] = std::move(buffer);
    }

private:
    static constexpr std::size_t kSlots = 4;  // a reader's and a writer's, twice over
    std::mutex mutex_;
    std::vector<char> spares_[kSlots];
};

SpareBuffers& Spares() {
    static SpareBuffers spares;
    return spares;
}

}  // namespace

LineReader::LineReader(InputFile& file, std::size_t bufferSize)
    : file_(file), buffer_(Spares().Take(bufferSize)) {}

LineReader::~LineReader() { Spares().Give(std::move(buffer_)); }

bool LineReader::Refill() {
    bufferOffset_ += end_;
    begin_ = end_ = 0;
    if (exhausted_) return false;
    end_ = file_.Read(buffer_.data(), buffer_.size());
    exhausted_ = end_ == 0;
    return !exhausted_;
}

void LineReader::SkipPendingLf() {
    if (!pendingLf_) return;
    pendingLf_ = false;
    if (begin_ == end_ && !Refill()) return;
    if (buffer_[begin_] == kLf) ++begin_;
}

bool LineReader::AtEnd() {
    SkipPendingLf();
    if (begin_ == end_ && !Refill()) return true;
    return buffer_[begin_] == kCtrlZ;
}

LineReader::Piece LineReader::ReadPiece() {
    if (!inLine_) {
        SkipPendingLf();
        lineOffset_ = bufferOffset_ + begin_;
        inLine_ = true;
    }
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
    // A CR ends the line whatever follows; an LF right after it belongs to the same line end,
    // also when it comes only with the next read.
    std::size_t after = 1;
    if (*stop == kCr) {
        if (stop + 1 == to)
            pendingLf_ = true;
        else if (stop[1] == kLf)
            after = 2;
    }
    begin_ = static_cast<std::size_t>(stop + after - buffer_.data());
    inLine_ = false;
    return {bytes, true};
}

void LineReader::SkipLine() {
    while (inLine_) ReadPiece();
}

void LineReader::RereadLine() {
    inLine_ = false;
    pendingLf_ = false;  // the line's end comes again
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
// The 32 bytes at `from`, stored at `to` in two 16-byte loads and stores.
__attribute__((target("sse2"))) inline void Copy32(char* to, const char* from) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16)));
}

// One bit for each of the 32 bytes at `b0` and `b1` that equals the byte of `value`.
__attribute__((target("sse2"))) inline unsigned Matches(__m128i b0, __m128i b1, __m128i value) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b0, value))) |
           static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b1, value))) << 16;
}

// `b0` and `b1` stored at `to`, the 32 bytes they were loaded from.
__attribute__((target("sse2"))) inline void Store32(char* to, __m128i b0, __m128i b1) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), b0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), b1);
}

// Where the key may begin: its first byte, one more byte (`middle` bytes on, towards the end, as
// many preference names share the start of the key) and its last byte (`last` bytes on) all
// stand. Only there is it compared whole.
struct KeyFilter {
    std::size_t middle, last;
    __m128i firstByte, middleByte, lastByte;
};

// One bit for each of the 16 bytes at `at` (already loaded as `bytes`) where the key may begin.
__attribute__((target("sse2"))) inline unsigned KeyCandidates(const char* at, __m128i bytes, const KeyFilter& key) {
    const __m128i atMiddle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + key.middle));
    const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + key.last));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(bytes, key.firstByte), _mm_cmpeq_epi8(atMiddle, key.middleByte)),
                      _mm_cmpeq_epi8(atLast, key.lastByte))));
}

// Goes over the lines from `line` on 32 bytes at a time and copies them straight into the
// writer's buffer, for as long as no 26 begins a line, `key` occurs nowhere, the key's length
// and one more block beyond the block still lie in [line, last) and the line being copied fits
// the writer's buffer. A block whose line ends are all CR LF is copied as it is, in two stores;
// only a lone LF (a CR goes before it) or a lone CR (an LF goes after it) costs work of its own,
// so a file of CR LF lines costs a copy and one of LF lines little more. Returns the start of
// the first line not copied whole, for the plain loop to go on from: in a file of ordinary
// lines, one of the last few of `bytes`. The writer is left between lines, its buffer holding
// every line copied.
__attribute__((target("sse2"))) const char* CopyPlainBlocksSse2(const char* line, const char* last,
                                                                std::string_view key, LineWriter& out) {
    const std::size_t keyLast = key.size() - 1;
    const std::size_t keyMiddle = keyLast * 3 / 4;
    const KeyFilter filter{keyMiddle, keyLast, _mm_set1_epi8(key.front()), _mm_set1_epi8(key[keyMiddle]),
                           _mm_set1_epi8(key.back())};
    const __m128i lf = _mm_set1_epi8(kLf);
    const __m128i cr = _mm_set1_epi8(kCr);
    const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
    // A block's 32 bytes take at most 64 bytes out, and the last run of them is stored as a
    // whole 32-byte copy: 96 bytes of room from `to` on cover both.
    constexpr std::ptrdiff_t kBlockRoom = 96;
    static_assert(LineWriter::kFillRoom >= kBlockRoom);
    char* to = out.FillFrom();  // where the byte at `p` goes
    const char* blockEnd = out.BlockEnd();
    char* lineTo = to;       // where the byte at `line` went
    unsigned carriedCr = 0;  // 1 when the block follows a CR, whose LF then comes first in it
    // Reads reach 64 bytes from the block's start (a run begun at its last byte is copied as 32)
    // and the key's length beyond each of its bytes.
    const std::size_t lookAhead = std::max<std::size_t>(64, keyLast + 32);
    for (const char* p = line; static_cast<std::size_t>(last - p) >= lookAhead; p += 32) {
        if (to >= blockEnd) {
            const std::size_t begun = static_cast<std::size_t>(to - lineTo);
            out.Filled(lineTo, to);
            to = out.FillFrom();
            blockEnd = out.BlockEnd();
            lineTo = to - begun;
            if (out.FillLimit() - to < kBlockRoom) break;  // a line too long to keep back
        }
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const unsigned crs = Matches(b0, b1, cr);
        const unsigned lfs = Matches(b0, b1, lf);
        const unsigned keys = KeyCandidates(p, b0, filter) | KeyCandidates(p + 16, b1, filter) << 16;
        // Most blocks hold none of these: one test for them.
        if ((crs | lfs | keys) == 0) {
            Store32(to, b0, b1);
            to += 32;
            carriedCr = 0;
            continue;
        }
        bool keyFound = false;
        for (unsigned candidates = keys; candidates != 0; candidates &= candidates - 1)
            keyFound = keyFound || std::memcmp(p + __builtin_ctz(candidates), key.data(), key.size()) == 0;
        if (keyFound) break;
        const unsigned lfAfter = (lfs >> 1) | (p[32] == kLf ? 0x80000000u : 0);  // bit i: byte i + 1 is LF
        const unsigned loneCrs = crs & ~lfAfter;
        const unsigned loneLfs = lfs & ~((crs << 1) | carriedCr);
        const unsigned ends = lfs | loneCrs;  // the last byte of each line end
        carriedCr = crs >> 31;
        if (ends != 0) {
            const unsigned starts = ends << 1;  // lines begun inside the block
            if (starts & Matches(b0, b1, ctrlZ)) break;
            if ((ends >> 31) && p[32] == kCtrlZ) break;
            line = p + (32 - __builtin_clz(ends));  // just after the block's last line end
            const unsigned changed = loneLfs | loneCrs;
            if (changed == 0) {
                lineTo = to + (line - p);
            } else {
                char* o = to;
                const char* from = p;
                for (unsigned rest = changed; rest != 0; rest &= rest - 1) {
                    const auto at = static_cast<unsigned>(__builtin_ctz(rest));
                    const char* const end = p + at;
                    Copy32(o, from);
                    if (loneLfs >> at & 1) {
                        o += end - from;
                        o[0] = kCr;
                        o[1] = kLf;
                        o += 2;
                    } else {
                        o += end + 1 - from;
                        *o++ = kLf;
                    }
                    from = end + 1;
                }
                lineTo = o + (line - from);
                Copy32(o, from);
                to = o + (p + 32 - from);
                continue;
            }
        }
        Store32(to, b0, b1);
        to += 32;
    }
    out.Filled(lineTo, lineTo);
    return line;
}
#endif

}  // namespace

std::size_t CopyPlainLines(std::string_view bytes, std::string_view key, LineWriter& out) {
    // With no key every line holds it; a 26 as the first byte ends the input.
    if (key.empty() || bytes.empty() || bytes.front() == kCtrlZ) return 0;
    const char* const first = bytes.data();
    const char* const last = first + bytes.size();
    const char* line = first;  // the start of the next line
#if VELMORA_SSE2
    if (HasSse2()) line = CopyPlainBlocksSse2(line, last, key, out);
#endif
    while (line != last && *line != kCtrlZ) {
        const char* const stop = FindLineBreak(line, last);
        // A CR as the last byte may be the first half of a CR LF not yet read.
        if (stop == last || (*stop == kCr && stop + 1 == last)) break;
        if (Holds(line, stop, key)) break;
        out.WriteLine({line, static_cast<std::size_t>(stop - line)});  // the CR LF is added
        line = stop + (*stop == kCr && stop[1] == kLf ? 2 : 1);
    }
    return static_cast<std::size_t>(line - first);
}

LineWriter::LineWriter(OutputFile& file, std::size_t blockSize)
    : file_(file),
      block_(blockSize),
      span_(2 * blockSize + kFillRoom),
      store_(Spares().Take(kBuffers * span_)),
      buffer_(store_.data()) {}

LineWriter::~LineWriter() {
    // No buffer goes back while the file may still be reading from it.
    try {
        file_.WaitWritten(0);
    } catch (...) {  // the failure was the file's to report, or is of a run already failing
    }
    Spares().Give(std::move(store_));
}

void LineWriter::WriteBehind(std::size_t size) {
    file_.WriteBehind(buffer_, size);
    current_ = (current_ + 1) % kBuffers;
    buffer_ = store_.data() + current_ * span_;
    // The next buffer's block was the last but kBuffers - 1 given to the file.
    file_.WaitWritten(kBuffers - 1);
}

// Keeps the bytes for good below one block: each whole block of them goes to the file, and
// what follows (the line kept back, the start of the next block) moves to the next buffer's
// front.
void LineWriter::WriteBlocks() {
    while (lineStart_ >= block_) {
        const char* const written = buffer_;
        WriteBehind(block_);
        std::memcpy(buffer_, written + block_, used_ - block_);
        used_ -= block_;
        lineStart_ -= block_;
    }
}

bool LineWriter::Hold(std::string_view bytes) {
    if (bytes.size() > block_ - (used_ - lineStart_)) return false;
    CopyShort(buffer_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return true;
}

void LineWriter::DropLine() { used_ = lineStart_; }

void LineWriter::Filled(const char* linesEnd, const char* end) {
    lineStart_ = static_cast<std::size_t>(linesEnd - buffer_);
    used_ = static_cast<std::size_t>(end - buffer_);
    WriteBlocks();
}

void LineWriter::Append(std::string_view bytes) {
    lineStart_ = used_;
    WriteBlocks();
    // Filled up to the block's end and written from there, so a long run is copied only once.
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), block_ - used_);
        std::memcpy(buffer_ + used_, bytes.data(), n);
        used_ += n;
        bytes.remove_prefix(n);
        if (used_ == block_) {
            used_ = 0;
            WriteBehind(block_);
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
        WriteBehind(n);
    }
    file_.Close();
}

}  // namespace velmora
