#pragma once
// The line model of the defaults file, for reading and for writing: bytes in, bytes out. A
// reader holds its read buffer and the current line; memory grows with the longest line only.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace velmora {

// Reads lines: a line is the bytes up to the next line end, which is CR LF, a lone LF or a lone
// CR (one not followed by LF), as Firefox reads them; the line end is not part of the line, and
// every other byte is. Bytes after the last line end form one more line. The input ends when no
// byte is left, or when the next byte at the start of a line is 26 (Ctrl-Z); a 26 inside a line
// is an ordinary byte. Failures of the file come through as its IoError; a line that does not fit
// in the memory there is throws std::bad_alloc.
class LineReader {
public:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Reads from `file` in reads of up to `bufferSize` (> 0) bytes.
    explicit LineReader(InputFile& file, std::size_t bufferSize = kBufferSize);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, without its line end, into `line`; false, with `line` empty, at the end of
    // the input (and at every call after). The view stays valid until the next call.
    bool ReadLine(std::string_view& line);

private:
    bool Refill();
    // Appends [from, to) to line_.
    void Carry(const char* from, const char* to);

    InputFile& file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // first unread byte of buffer_
    std::size_t end_ = 0;    // one past the last byte read into buffer_
    std::string line_;       // a line that did not end in the buffer it began in
    bool pendingLf_ = false;  // the last line ended in a CR that was the buffer's last byte
    bool ended_ = false;
};

// Writes lines, each followed by CR LF, through a buffer of a fixed size. Failures of the file come
// through as its IoError. A writer destroyed without Close drops what is still buffered; the
// file's owner closes it.
class LineWriter {
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    // Writes in writes of up to `blockSize` (> 0) bytes.
    explicit LineWriter(OutputFile& file, std::size_t blockSize = kBlockSize);
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // A whole line and its CR LF.
    void WriteLine(std::string_view line);

    // Writes what is still buffered and closes the file.
    void Close();

private:
    void Put(std::string_view bytes);

    OutputFile& file_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

}  // namespace velmora
