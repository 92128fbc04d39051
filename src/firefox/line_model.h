#pragma once
// The line model of the defaults file, for reading and for writing. Memory is bounded by the
// longest line (plus fixed buffers), never by the size of the file.
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace velmora {

// Reads lines: a line is the bytes up to the next LF, the LF excluded. A CR right before that
// LF belongs to the line end and any other CR is dropped, so no line read holds a CR. Bytes
// after the last LF form one more line. The input ends when no byte is left, or when the next
// unread byte at the start of a line is 26 (Ctrl-Z); a 26 inside a line is an ordinary byte.
// Failures of the file come through as its IoError.
class LineReader {
public:
    explicit LineReader(InputFile& file) : file_(file) {}

    // The end-of-input test; reads from the file only when no buffered byte is left.
    bool AtEnd();

    // The next line, without its line end, and moves past that end. Only after AtEnd() was
    // false. The view stays valid until the next call on this reader.
    std::string_view ReadLine();

private:
    bool Refill();

    InputFile& file_;
    std::vector<char> buffer_ = std::vector<char>(kBufferSize);
    std::size_t begin_ = 0;  // first unread byte of buffer_
    std::size_t end_ = 0;    // one past the last byte read into buffer_
    bool exhausted_ = false;
    Text line_;

    static constexpr std::size_t kBufferSize = 64 * 1024;
};

// Writes lines, each followed by CR LF, through a buffer of 128 bytes that reaches the file
// each time it is full and at Close. Failures of the file come through as its IoError. A
// writer destroyed without Close drops what is still buffered; the file's owner closes it.
class LineWriter {
public:
    static constexpr std::size_t kBufferSize = 128;

    explicit LineWriter(OutputFile& file) : file_(file) {}

    void WriteLine(std::string_view line);

    // Writes what is still buffered and closes the file.
    void Close();

private:
    void Append(std::string_view bytes);

    OutputFile& file_;
    std::array<char, kBufferSize> buffer_{};
    std::size_t used_ = 0;
};

}  // namespace velmora
