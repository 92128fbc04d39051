// libFuzzer target: the preference reader against a small reference reader written another way.
// The reference first cuts the whole input into tokens, then reads statements from that list,
// recovering from an error by looking for the next ';' in it; the product reads token by token
// as it goes. Both must give the same statements (names, values, types, flags and bytes), the
// same errors and the same stop. Every statement's own bytes, read alone, must give that one
// statement again, and the file read a segment at a time, in reads of a few bytes, must give the
// statements of the file read whole. Firefox 3.6's reader and the text of any value's bytes must take any input.
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firefox/override_rewrite.h"
#include "firefox/preference_reader.h"
#include "platform/text.h"

namespace {

using velmora::PreferenceReading;
using velmora::PreferenceSpecifier;
using velmora::PreferenceStatement;
using velmora::PreferenceType;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "preference reader: %s\n", what);
    std::abort();
}

enum class Kind { End, Punct, Word, String, Number, Bad };

struct Tok {
    Kind kind;
    std::size_t begin;
    char punct = 0;       // ( ) , ; + -
    std::string text;     // a word's spelling, a string's decoded bytes
    std::uint64_t number = 0;
    bool overflow = false;
};

bool IsWord(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
int Hex(unsigned char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void PutUtf8(std::string& s, std::uint32_t c) {
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 63));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 63));
        s += char(0x80 | (c & 63));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 63));
        s += char(0x80 | ((c >> 6) & 63));
        s += char(0x80 | (c & 63));
    }
}

// The input with the NUL that ends it; every index past that is a NUL too.
struct Input {
    std::string_view b;
    unsigned char operator[](std::size_t i) const { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0; }
};

// Reads `count` hex digits at `i`; the digits are consumed only as far as they are hex.
std::optional<unsigned> HexAt(const Input& in, std::size_t& i, int count) {
    unsigned v = 0;
    for (int k = 0; k < count; ++k) {
        const int d = Hex(in[i]);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<unsigned>(d);
        ++i;
    }
    return v;
}

// A string from after its opening quote: false when it is broken. `i` ends after its close, or
// after the NUL that broke it.
bool LexString(const Input& in, std::size_t& i, unsigned char quote, std::string& out) {
    bool ok = true;
    for (;;) {
        const unsigned char c = in[i++];
        if (c == quote) return ok;
        if (c == 0) return false;
        if (c != '\\') {
            out += char(c);
            continue;
        }
        const unsigned char e = in[i++];
        if (e == '"' || e == '\'' || e == '\\') {
            out += char(e);
        } else if (e == 'n') {
            out += '\n';
        } else if (e == 'r') {
            out += '\r';
        } else if (e == 'x') {
            const auto v = HexAt(in, i, 2);
            if (!v || *v == 0) ok = false;
            else out += char(*v);
        } else if (e == 'u') {
            const auto v = HexAt(in, i, 4);
            if (!v) {
                ok = false;
            } else if (*v >= 0xD800 && *v < 0xDC00) {
                std::optional<unsigned> lo;
                if (in[i] == '\\') {
                    ++i;
                    if (in[i] == 'u') {
                        ++i;
                        lo = HexAt(in, i, 4);
                    }
                }
                if (lo && *lo >= 0xDC00 && *lo < 0xE000) PutUtf8(out, 0x10000 + ((*v - 0xD800) << 10) + (*lo - 0xDC00));
                else ok = false;
            } else if ((*v >= 0xDC00 && *v < 0xE000) || *v == 0) {
                ok = false;
            } else {
                PutUtf8(out, *v);
            }
        } else {
            if (e == '\n' || e == '\r') --i;  // read again as part of the string
            ok = false;
        }
    }
}

// Every token up to and including the first end.
std::vector<Tok> Lex(std::string_view bytes) {
    const Input in{bytes};
    std::vector<Tok> tokens;
    std::size_t i = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    for (;;) {
        const std::size_t begin = i;
        const unsigned char c = in[i++];
        Tok t{Kind::Bad, begin};
        if (c == 0) {
            t.kind = Kind::End;
            tokens.push_back(t);
            return tokens;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') continue;
        if (c == '#' || (c == '/' && in[i] == '/')) {
            if (c == '/') ++i;
            while (in[i] != '\n' && in[i] != '\r' && in[i] != 0) ++i;
            if (in[i] != 0 || i < bytes.size()) ++i;  // the line end, or the NUL inside the file
            if (in[i - 1] == '\r' && in[i] == '\n') ++i;
            continue;
        }
        if (c == '/' && in[i] == '*') {
            const std::size_t close = bytes.find("*/", i + 1);
            const std::size_t nul = bytes.find('\0', i + 1);
            if (close != std::string_view::npos && (nul == std::string_view::npos || close < nul)) {
                i = close + 2;
                continue;
            }
            i = (nul == std::string_view::npos ? bytes.size() : nul) + 1;  // past the NUL: an error
        } else if (c == '/') {
            if (in[i] != '\n' && in[i] != '\r') ++i;  // the byte after a lone '/' goes with it
        } else if (c == '(' || c == ')' || c == ',' || c == ';' || c == '+' || c == '-') {
            t.kind = Kind::Punct;
            t.punct = char(c);
        } else if (IsWord(c)) {
            while (IsWord(in[i])) ++i;
            t.kind = Kind::Word;
            t.text = std::string(bytes.substr(begin, i - begin));
        } else if (c == '"' || c == '\'') {
            if (LexString(in, i, c, t.text)) t.kind = Kind::String;
        } else if (IsDigit(c)) {
            std::uint64_t v = c - '0';
            bool over = false;
            while (IsDigit(in[i])) {
                v = v * 10 + (in[i++] - '0');
                if (v > 0xFFFFFFFFu) over = true, v = 0;
            }
            if (!IsWord(in[i]) && !over) {
                t.kind = Kind::Number;
                t.number = v;
            }
        }
        tokens.push_back(t);
    }
}

bool IsPunct(const Tok& t, char c) { return t.kind == Kind::Punct && t.punct == c; }

PreferenceReading Reference(std::string_view bytes) {
    const std::vector<Tok> tokens = Lex(bytes);
    PreferenceReading reading;
    std::size_t k = 0;
    auto fail = [&](std::size_t begin) {
        // up to the next ';' (the statement after it is read next), or to the end
        while (tokens[k].kind != Kind::End && !IsPunct(tokens[k], ';')) ++k;
        if (tokens[k].kind == Kind::End) {
            reading.errors.push_back({begin, std::min(tokens[k].begin, bytes.size()), 1});
        } else {
            reading.errors.push_back({begin, tokens[k].begin + 1, 1});
            ++k;
        }
    };
    while (tokens[k].kind != Kind::End) {
        const Tok& first = tokens[k];
        PreferenceStatement s;
        s.begin = first.begin;
        const std::string word = first.kind == Kind::Word ? first.text : "";
        if (word == "pref") {
        } else if (word == "sticky_pref") {
            s.specifier = PreferenceSpecifier::StickyPref, s.sticky = true;
        } else if (word == "lockPref") {
            s.specifier = PreferenceSpecifier::LockPref, s.locked = true;
        } else if (word == "user_pref") {
            s.specifier = PreferenceSpecifier::UserPref;
        } else {
            fail(first.begin);
            continue;
        }
        ++k;
        if (!IsPunct(tokens[k], '(')) { fail(s.begin); continue; }
        ++k;
        if (tokens[k].kind != Kind::String) { fail(s.begin); continue; }
        s.name = tokens[k++].text;
        if (!IsPunct(tokens[k], ',')) { fail(s.begin); continue; }
        ++k;
        const Tok& v = tokens[k];
        if (v.kind == Kind::String) {
            s.type = PreferenceType::String, s.value = v.text, ++k;
        } else if (v.kind == Kind::Word && (v.text == "true" || v.text == "false")) {
            s.type = PreferenceType::Bool, s.boolean = v.text == "true", ++k;
        } else if (v.kind == Kind::Number && v.number <= 0x7FFFFFFF) {
            s.type = PreferenceType::Int, s.number = std::int32_t(v.number), ++k;
        } else if (IsPunct(v, '-') || IsPunct(v, '+')) {
            const Tok& n = tokens[k + 1];
            const std::uint64_t limit = IsPunct(v, '-') ? 0x80000000u : 0x7FFFFFFFu;
            if (n.kind != Kind::Number || n.number > limit) {
                ++k;
                fail(s.begin);
                continue;
            }
            s.type = PreferenceType::Int;
            s.number = IsPunct(v, '-') ? std::int32_t(-std::int64_t(n.number)) : std::int32_t(n.number);
            k += 2;
        } else {
            fail(s.begin);
            continue;
        }
        bool ok = true;
        while (IsPunct(tokens[k], ',')) {
            const Tok& a = tokens[k + 1];
            if (a.kind == Kind::Word && a.text == "sticky") s.sticky = true;
            else if (a.kind == Kind::Word && a.text == "locked") s.locked = true;
            else { ok = false; ++k; break; }
            k += 2;
        }
        if (!ok || !IsPunct(tokens[k], ')')) { fail(s.begin); continue; }
        ++k;
        if (!IsPunct(tokens[k], ';')) { fail(s.begin); continue; }
        s.end = tokens[k].begin + 1;
        ++k;
        reading.statements.push_back(s);
    }
    reading.stop = std::min(tokens[k].begin, bytes.size());
    return reading;
}

bool Same(const PreferenceStatement& a, const PreferenceStatement& b) {
    return a.specifier == b.specifier && a.name == b.name && a.type == b.type && a.value == b.value &&
           a.number == b.number && a.boolean == b.boolean && a.sticky == b.sticky && a.locked == b.locked &&
           a.begin == b.begin && a.end == b.end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const PreferenceReading product = velmora::ReadPreferences(bytes);
    const PreferenceReading reference = Reference(bytes);

    Check(product.statements.size() == reference.statements.size(), "the number of statements differs");
    for (std::size_t i = 0; i < product.statements.size(); ++i)
        Check(Same(product.statements[i], reference.statements[i]), "a statement differs");
    Check(product.errors.size() == reference.errors.size(), "the number of errors differs");
    for (std::size_t i = 0; i < product.errors.size(); ++i)
        Check(product.errors[i].begin == reference.errors[i].begin && product.errors[i].end == reference.errors[i].end,
              "an error's bytes differ");
    Check(product.stop == reference.stop, "the stop differs");

    std::size_t after = 0;
    for (const auto& s : product.statements) {
        Check(s.begin >= after && s.begin < s.end && s.end <= product.stop, "statements overlap or leave the file");
        after = s.end;
        const PreferenceReading alone = velmora::ReadPreferences(std::string_view(bytes).substr(s.begin, s.end - s.begin));
        Check(alone.statements.size() == 1 && alone.errors.empty(), "a statement's bytes alone are no statement");
        PreferenceStatement moved = alone.statements[0];
        moved.begin += s.begin;
        moved.end += s.begin;
        Check(Same(moved, s), "a statement's bytes alone read otherwise");
    }

    // A segment at a time, in reads of 1 to 4 bytes (from the input's first byte).
    struct Trickle final : velmora::InputFile {
        std::string_view bytes;
        std::size_t at = 0, step = 1;
        std::size_t Read(char* buffer, std::size_t capacity) override {
            const std::size_t n = std::min({capacity, step, bytes.size() - at});
            std::copy_n(bytes.data() + at, n, buffer);
            at += n;
            return n;
        }
        void Close() override {}
    } trickle;
    trickle.bytes = bytes;
    trickle.step = size > 0 ? 1 + data[0] % 4 : 1;
    velmora::PreferenceSegments segments(trickle);
    std::size_t offset = 0, count = 0;
    std::string joined;
    while (segments.Next()) {
        Check(segments.Bytes().size() > 0, "an empty segment");
        joined += segments.Bytes();
        for (const auto& s : segments.Reading().statements) {
            PreferenceStatement moved = s;
            moved.begin += offset;
            moved.end += offset;
            Check(count < product.statements.size() && Same(moved, product.statements[count]),
                  "a segment's statement differs from the file's");
            ++count;
        }
        offset += segments.Bytes().size();
    }
    Check(joined == bytes, "the segments are not the file");
    Check(count == product.statements.size(), "the segments miss statements");

    // Apply's and Reset's rules give the same bytes whether the file is cut into segments or not.
    const std::string overrideLine = "pref(\"general.useragent.override\", \"x\");";
    bool replaced = false, removed = false;
    std::string whole = velmora::RewriteSegment(bytes, product, overrideLine, replaced);
    if (!replaced) whole += velmora::AddedLines(overrideLine);
    Check(velmora::RewriteForOverride(bytes, overrideLine) == whole, "Apply's rule depends on the segments");
    Check(velmora::RemoveOverrideStatements(bytes).bytes == velmora::RemoveFromSegment(bytes, product, removed),
          "Reset's rule depends on the segments");

    const PreferenceReading old = velmora::ReadPreferencesAsFirefox36(bytes);
    Check(old.stop <= bytes.size(), "the old reader stops beyond the file");
    for (const auto& s : old.statements) Check(s.begin < s.end && s.end <= old.stop, "an old statement leaves the file");

    const velmora::Text text = velmora::PreferenceText(bytes);
    for (std::size_t p = 0; p < text.size();) {
        const char32_t c = velmora::NextCodePoint(text, p);
        Check(!(c >= 0xD800 && c < 0xE000), "the text holds a surrogate");
    }
    Check(velmora::PreferenceText(text) == text, "the text is not UTF-8");
    return 0;
}
