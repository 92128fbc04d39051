#include "firefox/line_model.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

constexpr char kLf = 10;
constexpr char kCr = 13;
constexpr char kCtrlZ = 26;

// Adds the bytes of [first, last) to `line`, leaving out every CR.
void AppendWithoutCr(Text& line, const char* first, const char* last) {
    while (first != last) {
        const auto* cr = static_cast<const char*>(std::memchr(first, kCr, static_cast<std::size_t>(last - first)));
        const char* stop = cr ? cr : last;
        line.append(first, stop);
        first = cr ? cr + 1 : last;
    }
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
    bool first = true;
    for (;;) {
        const char* from = buffer_.data() + begin_;
        const char* to = buffer_.data() + end_;
        const auto* lf = static_cast<const char*>(std::memchr(from, kLf, static_cast<std::size_t>(to - from)));
        const char* stop = lf ? lf : to;
        // The common line lies whole in the buffer and holds no CR: hand it out without a copy.
        if (lf && first && !std::memchr(from, kCr, static_cast<std::size_t>(stop - from))) {
            begin_ = static_cast<std::size_t>(lf + 1 - buffer_.data());
            return {from, static_cast<std::size_t>(stop - from)};
        }
        AppendWithoutCr(line_, from, stop);
        first = false;
        if (lf) {
            begin_ = static_cast<std::size_t>(lf + 1 - buffer_.data());
            return line_;
        }
        if (!Refill()) return line_;
    }
}

void LineWriter::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kBufferSize - used_);
        std::memcpy(buffer_.data() + used_, bytes.data(), n);
        used_ += n;
        bytes.remove_prefix(n);
        if (used_ == kBufferSize) {
            used_ = 0;
            file_.Write(buffer_.data(), kBufferSize);
        }
    }
}

void LineWriter::WriteLine(std::string_view line) {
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
