// libFuzzer target: the line model (LineReader, LineWriter) and the rewrite rule against a
// plain reference that reads the whole input at once. The first input byte picks the size of
// the file's reads, so that line ends, CR LF pairs and Ctrl-Z fall on every read boundary; the
// second the sizes of the reader's buffer and the writer's block (the program's own, or a few
// bytes), so that lines outgrow both and the key falls across reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "firefox/defaults_file.h"
#include "firefox/line_model.h"
#include "support/memory_streams.h"

namespace {

const std::string kOverride = "pref(\"general.useragent.override\", \"F (B; T)\");";

// The lines as the model defines them, read byte by byte from the whole input: CR LF, a lone
// LF and a lone CR each end a line.
std::vector<std::string> ReferenceLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string current;
    bool atLineStart = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (atLineStart && c == 26) return lines;
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.push_back(current);
            current.clear();
            atLineStart = true;
            continue;
        }
        atLineStart = false;
        current += c;
    }
    if (!atLineStart) lines.push_back(current);
    return lines;
}

std::string ReferenceRewrite(const std::string& bytes) {
    std::string out;
    bool replaced = false;
    for (const auto& line : ReferenceLines(bytes)) {
        const bool match = line.find("\"general.useragent.override\"") != std::string::npos;
        out += (match ? kOverride : line) + "\r\n";
        replaced = replaced || match;
    }
    if (!replaced) {
        for (const char* name : {"vendor", "appName", "appVersion", "productSub"})
            out += std::string("pref(\"general.useragent.") + name + "\", \"null\");\r\n";
        out += kOverride + "\r\n";
    }
    return out;
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "line model differs from the reference: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t chunk = data[0] == 255 ? size : data[0] + 1u;
    // 255: the program's sizes; otherwise a buffer of 1 to 16 bytes and a block of 1 to 16.
    const bool ownSizes = data[1] == 255;
    const std::size_t buffer = ownSizes ? velmora::LineReader::kBufferSize : (data[1] & 15) + 1u;
    const std::size_t block = ownSizes ? velmora::LineWriter::kBlockSize : (data[1] >> 4) + 1u;
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

    velmora::testing::ChunkedInput in(bytes, chunk);
    velmora::testing::RecordingOutput out;
    velmora::LineReader reader(in, buffer);
    velmora::LineWriter writer(out, block);
    velmora::RewriteDefaultsLines(reader, writer, kOverride);
    writer.Close();

    // The output is only ever appended to: equal bytes also mean that nothing of a replaced
    // line was written.
    Check(out.bytes == ReferenceRewrite(bytes), "bytes written");
    Check(out.closes == 1, "closed once");
    return 0;
}
