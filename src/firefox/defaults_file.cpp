#include "firefox/defaults_file.h"

#include <algorithm>
#include <functional>

namespace velmora {

namespace {

void AppendEscaped(Text& line, const Text& text) {
    for (const char c : text) {
        if (c == '\\' || c == '"') line += '\\';
        line += c;
    }
}

}  // namespace

Text OverrideLineFor(const Text& prefix, const Text& browser, const Text& platformToken) {
    Text line = "pref(\"general.useragent.override\", \"";
    AppendEscaped(line, prefix);
    line += " (";
    AppendEscaped(line, browser);
    line += "; ";
    AppendEscaped(line, platformToken);
    line += ")\");";
    return line;
}

bool HoldsOverrideKey(std::string_view line) {
    // Skips along the line by up to the key's length instead of stopping at every quote.
    static const std::boyer_moore_horspool_searcher key(kOverrideKey.begin(), kOverrideKey.end());
    return std::search(line.begin(), line.end(), key) != line.end();
}

namespace {

// Decides whether a line holds kOverrideKey while it is read in pieces, from the pieces and the
// last bytes before each of them: a key across two pieces begins in the 27 bytes before the
// later one, so nothing more of the line need be kept.
class KeySearch {
public:
    // True when the key occurs in the line read so far, `piece` its latest bytes. `last` says
    // no piece follows, so that the bytes before the next one need not be kept.
    bool FoundWith(std::string_view piece, bool last) {
        if (kept_ > 0 && !piece.empty()) {
            std::array<char, 2 * kTail> joint;
            const std::size_t head = std::min(piece.size(), kTail);
            std::copy_n(tail_.begin(), kept_, joint.begin());
            std::copy_n(piece.begin(), head, joint.begin() + kept_);
            if (HoldsOverrideKey({joint.data(), kept_ + head})) return true;
        }
        if (HoldsOverrideKey(piece)) return true;
        if (!last) Keep(piece);
        return false;
    }

private:
    static constexpr std::size_t kTail = kOverrideKey.size() - 1;

    void Keep(std::string_view piece) {
        if (piece.size() >= kTail) {
            std::copy_n(piece.end() - kTail, kTail, tail_.begin());
            kept_ = kTail;
            return;
        }
        const std::size_t stay = std::min(kept_, kTail - piece.size());
        std::copy_n(tail_.begin() + (kept_ - stay), stay, tail_.begin());
        std::copy(piece.begin(), piece.end(), tail_.begin() + stay);
        kept_ = stay + piece.size();
    }

    std::array<char, kTail> tail_;
    std::size_t kept_ = 0;
};

// Copies the next line, unless it holds the key: then nothing of it is written and the result
// is false. While the line is read its bytes are kept back in the writer; one too long for
// that is read to its end to decide, and only then, when it is to be copied, read again.
bool CopyLineWithoutKey(LineReader& in, LineWriter& out) {
    KeySearch key;
    bool kept = true;  // the writer keeps back all of the line read so far
    for (;;) {
        const LineReader::Piece piece = in.ReadPiece();
        if (key.FoundWith(piece.bytes, piece.last)) {
            out.DropLine();
            if (!piece.last) in.SkipLine();
            return false;
        }
        kept = kept && out.Hold(piece.bytes);
        if (piece.last) break;
    }
    if (!kept) {
        out.DropLine();
        in.RereadLine();
        for (LineReader::Piece piece{{}, false}; !piece.last;) {
            piece = in.ReadPiece();
            out.Append(piece.bytes);
        }
    }
    out.EndLine();
    return true;
}

}  // namespace

void RewriteDefaultsLines(LineReader& in, LineWriter& out, std::string_view overrideLine) {
    bool replaced = false;
    while (!in.AtEnd()) {
        // Plain lines without the key go as they are; the line that stops them goes in pieces.
        const std::size_t copied = CopyPlainLines(in.Buffered(), kOverrideKey, out);
        in.Skip(copied);
        if (copied > 0) continue;
        if (CopyLineWithoutKey(in, out)) continue;
        out.WriteLine(overrideLine);
        replaced = true;
    }
    if (replaced) return;
    for (const std::string_view nullLine : kNullPreferenceLines) out.WriteLine(nullLine);
    out.WriteLine(overrideLine);
}

}  // namespace velmora
