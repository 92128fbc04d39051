#include "firefox/defaults_file.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace velmora {

namespace {

// The characters of Windows-1251's upper half, by byte (0x80 + index); 0x98 has none.
constexpr char16_t kUpperHalf1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415,
    0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431,
    0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F,
};

void AppendUnitEscape(Text& bytes, char32_t unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    bytes += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) bytes += kHex[(unit >> shift) & 0xF];
}

}  // namespace

std::optional<char> Windows1251ByteFor(char32_t c) {
    // Below 0x20 are the controls a line must never carry raw (CR, LF, Ctrl-Z).
    if (c >= 0x20 && c < 0x80) return static_cast<char>(c);
    if (c < 0x80 || c > 0xFFFF) return std::nullopt;
    for (std::size_t i = 0; i < std::size(kUpperHalf1251); ++i)
        if (kUpperHalf1251[i] == c) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

void AppendPreferenceString(Text& bytes, std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        const char32_t c = NextCodePoint(text, position);
        if (c == '\\' || c == '"') {
            bytes += '\\';
            bytes += static_cast<char>(c);
        } else if (const auto byte = Windows1251ByteFor(c)) {
            bytes += *byte;
        } else if (c >= 0x10000) {
            AppendUnitEscape(bytes, 0xD800 + ((c - 0x10000) >> 10));
            AppendUnitEscape(bytes, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            AppendUnitEscape(bytes, c);
        }
    }
}

Text OverrideLineFor(const Text& prefix, const Text& browser, const Text& platformToken) {
    Text line = "pref(\"general.useragent.override\", \"";
    AppendPreferenceString(line, prefix);
    line += " (";
    AppendPreferenceString(line, browser);
    line += "; ";
    AppendPreferenceString(line, platformToken);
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

// The longest of the null preference lines: a longer line is none of them.
constexpr std::size_t kLongestNullLine = [] {
    std::size_t longest = 0;
    for (const std::string_view line : kNullPreferenceLines) longest = std::max(longest, line.size());
    return longest;
}();

bool IsNullPreferenceLine(std::string_view line) {
    return std::find(kNullPreferenceLines.begin(), kNullPreferenceLines.end(), line) != kNullPreferenceLines.end();
}

// Copies the next line, unless it holds the key, or, with `dropNullLines`, is one of the null
// preference lines: then nothing of it is written and the result is false. While the line is
// read its bytes are kept back in the writer; one too long for that is read to its end to
// decide, and only then, when it is to be copied, read again.
bool CopyLineUnlessDropped(LineReader& in, LineWriter& out, bool dropNullLines) {
    KeySearch key;
    bool kept = true;  // the writer keeps back all of the line read so far
    std::array<char, kLongestNullLine> start;
    std::size_t length = 0;  // of the line so far, counted as far as one past the longest null line
    for (;;) {
        const LineReader::Piece piece = in.ReadPiece();
        if (key.FoundWith(piece.bytes, piece.last)) {
            out.DropLine();
            if (!piece.last) in.SkipLine();
            return false;
        }
        if (dropNullLines && length <= kLongestNullLine) {
            if (piece.bytes.size() <= kLongestNullLine - length)
                std::copy(piece.bytes.begin(), piece.bytes.end(), start.begin() + length);
            length = std::min(length + piece.bytes.size(), kLongestNullLine + 1);
        }
        kept = kept && out.Hold(piece.bytes);
        if (piece.last) break;
    }
    if (dropNullLines && length <= kLongestNullLine && IsNullPreferenceLine({start.data(), length})) {
        out.DropLine();
        return false;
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
        if (CopyLineUnlessDropped(in, out, false)) continue;
        out.WriteLine(overrideLine);
        replaced = true;
    }
    if (replaced) return;
    for (const std::string_view nullLine : kNullPreferenceLines) out.WriteLine(nullLine);
    out.WriteLine(overrideLine);
}

RemovedLines RemoveIdentityLines(LineReader& in, LineWriter& out) {
    RemovedLines result;
    while (!in.AtEnd()) {
        // Every line taken out holds the branch's name, so the lines without it go as they are.
        const std::size_t copied = CopyPlainLines(in.Buffered(), kUserAgentBranch, out);
        in.Skip(copied);
        if (copied > 0) {
            result.kept = true;
            continue;
        }
        if (CopyLineUnlessDropped(in, out, true))
            result.kept = true;
        else
            ++result.removed;
    }
    return result;
}

namespace {

std::optional<unsigned> HexValue(std::string_view digits) {
    unsigned value = 0;
    for (const char c : digits) {
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value |= static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return value;
}

bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit < 0xE000; }

// Steps over the syntax's spaces and comments; false for a comment left open.
bool SkipBlanks(std::string_view line, std::size_t& at) {
    while (at < line.size()) {
        const char c = line[at];
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            ++at;
        } else if (line.compare(at, 2, "/*") == 0) {
            const std::size_t end = line.find("*/", at + 2);
            if (end == std::string_view::npos) return false;
            at = end + 2;
        } else if (line.compare(at, 2, "//") == 0 || c == '#') {
            at = line.size();
        } else {
            break;
        }
    }
    return true;
}

bool SkipBlanksAndTake(std::string_view line, std::size_t& at, char expected) {
    if (!SkipBlanks(line, at) || at == line.size() || line[at] != expected) return false;
    ++at;
    return true;
}

// A quoted string from `at` on, decoded; `at` moves past its closing quote.
std::optional<Text> TakeString(std::string_view line, std::size_t& at) {
    if (!SkipBlanks(line, at) || at == line.size() || (line[at] != '"' && line[at] != '\'')) return std::nullopt;
    const char quote = line[at];
    std::size_t end = at + 1;
    while (end < line.size() && line[end] != quote) end += line[end] == '\\' ? 2 : 1;
    if (end >= line.size()) return std::nullopt;
    auto text = DecodePreferenceString(line.substr(at + 1, end - at - 1), quote);
    at = end + 1;
    return text;
}

}  // namespace

std::optional<Text> DecodePreferenceString(std::string_view inside, char quote) {
    std::u16string units;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        const auto byte = static_cast<unsigned char>(inside[i]);
        if (byte == 0 || byte == static_cast<unsigned char>(quote)) return std::nullopt;
        if (byte != '\\') {
            if (byte < 0x80)
                units += static_cast<char16_t>(byte);
            else
                units += kUpperHalf1251[byte - 0x80] != 0 ? kUpperHalf1251[byte - 0x80] : u'\uFFFD';
            continue;
        }
        if (++i == inside.size()) return std::nullopt;
        switch (inside[i]) {
            case '\\':
            case '"':
            case '\'': units += static_cast<char16_t>(inside[i]); break;
            case 'n': units += u'\n'; break;
            case 'r': units += u'\r'; break;
            case 'x':
            case 'u': {
                const std::size_t digits = inside[i] == 'x' ? 2 : 4;
                if (inside.size() - i - 1 < digits) return std::nullopt;
                const auto unit = HexValue(inside.substr(i + 1, digits));
                if (!unit || *unit == 0 || IsLowSurrogate(*unit)) return std::nullopt;
                i += digits;
                units += static_cast<char16_t>(*unit);
                if (!IsHighSurrogate(*unit)) break;
                // The low half must follow at once, as its own \u escape.
                if (inside.size() - i - 1 < 6 || inside.compare(i + 1, 2, "\\u") != 0) return std::nullopt;
                const auto low = HexValue(inside.substr(i + 3, 4));
                if (!low || !IsLowSurrogate(*low)) return std::nullopt;
                units += static_cast<char16_t>(*low);
                i += 6;
                break;
            }
            default: return std::nullopt;
        }
    }
    return TextFromUtf16(units);
}

std::optional<Text> OverrideValueOf(std::string_view line) {
    std::size_t at = 0;
    if (!SkipBlanks(line, at)) return std::nullopt;
    for (const std::string_view statement : {std::string_view("sticky_pref"), std::string_view("pref")}) {
        if (line.compare(at, statement.size(), statement) == 0) {
            at += statement.size();
            break;
        }
        if (statement == "pref") return std::nullopt;
    }
    if (!SkipBlanksAndTake(line, at, '(')) return std::nullopt;
    const auto name = TakeString(line, at);
    if (!name || *name != kOverrideKey.substr(1, kOverrideKey.size() - 2)) return std::nullopt;
    if (!SkipBlanksAndTake(line, at, ',')) return std::nullopt;
    auto value = TakeString(line, at);
    if (!value || !SkipBlanksAndTake(line, at, ')') || !SkipBlanksAndTake(line, at, ';')) return std::nullopt;
    return value;
}

std::optional<Text> LastOverrideValue(LineReader& in) {
    std::optional<Text> value;
    Text line;
    while (!in.AtEnd()) {
        KeySearch key;
        bool found = false;
        for (LineReader::Piece piece{{}, false}; !piece.last && !found;) {
            piece = in.ReadPiece();
            found = key.FoundWith(piece.bytes, piece.last);
        }
        if (!found) continue;
        in.RereadLine();
        line.clear();
        for (LineReader::Piece piece{{}, false}; !piece.last;) {
            piece = in.ReadPiece();
            line.append(piece.bytes);
        }
        if (auto set = OverrideValueOf(line)) value = std::move(set);
    }
    return value;
}

}  // namespace velmora
