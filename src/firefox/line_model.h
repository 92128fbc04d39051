#pragma once
// The line model of the defaults file, for reading and for writing. Memory is fixed by the two
// buffers, whatever the size of the file or the length of its lines: a line is read in pieces,
// and one too long to be kept back whole is read a second time instead of being held.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace velmora {

// Reads lines: a line is the bytes up to the next line end, which is CR LF, a lone LF or a lone
// CR (one not followed by LF), as Firefox reads them; the line end is not part of the line, and
// every other byte is. Bytes after the last line end form one more line. The input ends when no
// byte is left, or when the next unread byte at the start of a line is 26 (Ctrl-Z); a 26 inside
// a line is an ordinary byte. Failures of the file come through as its IoError.
class LineReader {
public:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Reads from `file` into a buffer of `bufferSize` (> 0) bytes.
    explicit LineReader(InputFile& file, std::size_t bufferSize = kBufferSize);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The end-of-input test, at the start of a line; reads from the file only when no
    // buffered byte is left.
    bool AtEnd();

    // A run of bytes of the current line, in order; `last` says that the line ends after it.
    // The first piece begins the next line (only after AtEnd() was false); the pieces of a
    // line are split where the buffer ran out, and none holds a CR or an LF; only the last may
    // be empty. The view stays valid until the next call on this reader.
    struct Piece {
        std::string_view bytes;
        bool last;
    };
    Piece ReadPiece();

    // Moves past the rest of the current line without handing it out.
    void SkipLine();

    // Goes back to the first byte of the line begun last, so that its pieces come again; from
    // the buffer when that byte is still in it, otherwise by moving the file's read position.
    void RereadLine();

    // Whole lines at a time, for CopyPlainLines: the bytes read but not yet handed out, from
    // the start of a line on (only after AtEnd() was false, so at least one). Skip(n) moves
    // past the first n of them, which must be whole lines.
    std::string_view Buffered() const { return {buffer_.data() + begin_, end_ - begin_}; }
    void Skip(std::size_t size) { begin_ += size; }

private:
    bool Refill();
    // Moves past an LF that completes the CR which ended the last line at the buffer's end.
    void SkipPendingLf();

    InputFile& file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;           // first unread byte of buffer_
    std::size_t end_ = 0;             // one past the last byte read into buffer_
    std::uint64_t bufferOffset_ = 0;  // where in the file buffer_[0] came from
    std::uint64_t lineOffset_ = 0;    // where in the file the line begun last begins
    bool inLine_ = false;             // the last piece handed out did not end its line
    bool pendingLf_ = false;          // that line ended in a CR that was the buffer's last byte
    bool exhausted_ = false;
};

// Writes lines, each followed by CR LF. Output reaches the file in writes of exactly one block
// (the last write at Close excepted). The current line can be kept back while it is built, and
// taken back: bytes of a line that is dropped never reach the file. Failures of the file come
// through as its IoError. A writer destroyed without Close drops what is still buffered; the
// file's owner closes it.
class LineWriter {
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    // Writes in blocks of `blockSize` (> 0) bytes.
    explicit LineWriter(OutputFile& file, std::size_t blockSize = kBlockSize);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Adds `bytes` to the current line and keeps them back, as long as the line kept back
    // stays within one block. False, adding nothing, when it would not.
    bool Hold(std::string_view bytes);

    // Takes back what the current line keeps back.
    void DropLine();

    // Adds `bytes` to the current line for good, with what it keeps back.
    void Append(std::string_view bytes);

    // Ends the current line with CR LF; what it kept back goes out with it.
    void EndLine();

    // A whole line and its CR LF.
    void WriteLine(std::string_view line);

    // Whole lines written straight into the buffer, for CopyPlainLines, only between lines:
    // bytes go from FillFrom() on, never beyond FillLimit(), which lies at least kFillRoom bytes
    // on while FillFrom() is below BlockEnd(). Filled(linesEnd, end) takes the bytes from
    // FillFrom() up to `linesEnd`, whole lines each ended by CR LF, for good, and those from
    // there up to `end` as the start of the next line, kept back as Hold keeps it; whole blocks
    // go to the file, so every pointer into the buffer is stale after it. Filled(p, p) drops
    // that start again.
    static constexpr std::size_t kFillRoom = 96;
    char* FillFrom() { return buffer_ + used_; }
    const char* BlockEnd() const { return buffer_ + block_; }
    const char* FillLimit() const { return buffer_ + span_; }
    void Filled(const char* linesEnd, const char* end);

    // Writes what is still buffered, a line kept back included, and closes the file.
    void Close();

private:
    void WriteBlocks();

    OutputFile& file_;
    std::size_t block_;
    std::size_t span_;          // of each buffer: two blocks and kFillRoom
    std::vector<char> store_;
    char* buffer_;              // its start
    std::size_t used_ = 0;
    std::size_t lineStart_ = 0;  // bytes before it are for good; from it on, the line kept back
};

// Copies lines from `bytes`, which begin a line, as the line model reads and writes them, for as
// long as they are plain: whole in `bytes` (a line ended by a CR only when the byte after that CR
// is in `bytes` too), not begun by 26, and without `key` (which holds no CR or LF) anywhere in
// them. The many ordinary lines of a file go this way, 32 bytes at a time where the
// processor can, straight into the writer's buffer with their line ends made CR LF on the way,
// so that a file of LF or lone CR line ends costs what one of CR LF ends does. Returns how many
// of `bytes` it copied, always whole lines; the line it stopped at is for the caller.
std::size_t CopyPlainLines(std::string_view bytes, std::string_view key, LineWriter& out);

// How CopyPlainLines goes over the bytes: by default the fastest way that the processor has (32
// bytes a step with AVX2, the same in two halves with SSE2, else a line at a time). Tests and the
// fuzz target name each way in turn, so that every one is held to the same tables; a way that the
// processor lacks falls back to the next slower one. For the whole process.
enum class BlockScan { kFastest, kSse2, kPlain };
void SetBlockScan(BlockScan scan);

}  // namespace velmora
