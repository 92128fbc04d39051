#include "firefox/line_model.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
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

LineReader::~LineReader() = default;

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
// The block loop's operations on 32 bytes at a time, for each instruction set: the bytes as
// Load gives them, a byte repeated by Splat, and masks of one bit for each of the 32 bytes.

// Each has a Filter for where the key may begin: its first byte, one more byte (`middle` bytes
// on, towards the end, as many preference names share the start of the key) and its last byte
// (`last` bytes on) all stand. Only there is it compared whole.

// SSE2: two 16-byte halves.
struct Sse2 {
    struct Block {
        __m128i low, high;
    };
    struct Filter {
        std::size_t middle, last;
        __m128i firstByte, middleByte, lastByte;
    };
};

__attribute__((target("sse2"))) inline Sse2::Block Load(Sse2, const char* at) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16))};
}

__attribute__((target("sse2"))) inline void Store(char* to, Sse2::Block block) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), block.low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), block.high);
}

__attribute__((target("sse2"))) inline __m128i Splat(Sse2, char byte) { return _mm_set1_epi8(byte); }

__attribute__((target("sse2"))) inline unsigned Matches(Sse2::Block block, __m128i byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block.low, byte))) |
           static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block.high, byte))) << 16;
}

// One bit for each of the 16 bytes at `at` (already loaded as `bytes`) where the key may begin.
__attribute__((target("sse2"))) inline unsigned KeyCandidates16(const char* at, __m128i bytes,
                                                                const Sse2::Filter& key) {
    const __m128i atMiddle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + key.middle));
    const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + key.last));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(bytes, key.firstByte), _mm_cmpeq_epi8(atMiddle, key.middleByte)),
                      _mm_cmpeq_epi8(atLast, key.lastByte))));
}

__attribute__((target("sse2"))) inline unsigned KeyCandidates(const char* at, Sse2::Block block,
                                                              const Sse2::Filter& key) {
    return KeyCandidates16(at, block.low, key) | KeyCandidates16(at + 16, block.high, key) << 16;
}

// AVX2: one 32-byte register.
struct Avx2 {
    using Block = __m256i;
    struct Filter {
        std::size_t middle, last;
        __m256i firstByte, middleByte, lastByte;
    };
};

__attribute__((target("avx2"))) inline __m256i Load(Avx2, const char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) inline void Store(char* to, __m256i block) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), block);
}

__attribute__((target("avx2"))) inline __m256i Splat(Avx2, char byte) { return _mm256_set1_epi8(byte); }

__attribute__((target("avx2"))) inline unsigned Matches(__m256i block, __m256i byte) {
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, byte)));
}

__attribute__((target("avx2"))) inline unsigned KeyCandidates(const char* at, __m256i block,
                                                              const Avx2::Filter& key) {
    const __m256i atMiddle = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + key.middle));
    const __m256i atLast = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + key.last));
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi8(block, key.firstByte), _mm256_cmpeq_epi8(atMiddle, key.middleByte)),
        _mm256_cmpeq_epi8(atLast, key.lastByte))));
}

#define VELMORA_BLOCKS_ISA Sse2
#define VELMORA_BLOCKS_TARGET "sse2"
#define VELMORA_BLOCKS_NAME CopyPlainBlocksSse2
#include "firefox/line_model_blocks.inc"
#undef VELMORA_BLOCKS_ISA
#undef VELMORA_BLOCKS_TARGET
#undef VELMORA_BLOCKS_NAME

#define VELMORA_BLOCKS_ISA Avx2
#define VELMORA_BLOCKS_TARGET "avx2"
#define VELMORA_BLOCKS_NAME CopyPlainBlocksAvx2
#include "firefox/line_model_blocks.inc"
#undef VELMORA_BLOCKS_ISA
#undef VELMORA_BLOCKS_TARGET
#undef VELMORA_BLOCKS_NAME

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

std::atomic<BlockScan> blockScan{BlockScan::kFastest};

}  // namespace

void SetBlockScan(BlockScan scan) { blockScan.store(scan, std::memory_order_relaxed); }

std::size_t CopyPlainLines(std::string_view bytes, std::string_view key, LineWriter& out) {
    // With no key every line holds it; a 26 as the first byte ends the input.
    if (key.empty() || bytes.empty() || bytes.front() == kCtrlZ) return 0;
    const char* const first = bytes.data();
    const char* const last = first + bytes.size();
    const char* line = first;  // the start of the next line
#if VELMORA_SSE2
    const BlockScan scan = blockScan.load(std::memory_order_relaxed);
    if (scan != BlockScan::kPlain && HasSse2()) {
        if (scan != BlockScan::kSse2 && HasAvx2())
            line = CopyPlainBlocksAvx2(line, last, key, out);
        else
            line = CopyPlainBlocksSse2(line, last, key, out);
    }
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
    : file_(file), block_(blockSize), span_(2 * blockSize + kFillRoom), store_(span_), buffer_(store_.data()) {}

LineWriter::~LineWriter() = default;

// Keeps the bytes for good below one block: each whole block of them goes to the file, and
// what follows (the line kept back, the start of the next block) moves to the buffer's front.
void LineWriter::WriteBlocks() {
    while (lineStart_ >= block_) {
        file_.Write(buffer_, block_);
        std::memmove(buffer_, buffer_ + block_, used_ - block_);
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
            file_.Write(buffer_, block_);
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
        file_.Write(buffer_, n);
    }
    file_.Close();
}

}  // namespace velmora
