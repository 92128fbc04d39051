#include "firefox/preference_reader.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace velmora {

namespace {

// The UTF-8 of one UTF-16 unit or of a surrogate pair.
Text Utf8Of(std::u16string units) { return TextFromUtf16(units); }

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

std::optional<unsigned> HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

// Whether the byte at `at` ends a line: an LF, or a CR that no LF follows.
bool EndsLine(std::string_view bytes, std::size_t at) {
    return bytes[at] == '\n' || (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n'));
}

// Sets the line of each item, given in the order of their first bytes: 1 + the line ends (CR LF,
// lone LF, lone CR) before it.
template <typename Items>
void NumberInOrder(std::string_view bytes, Items& items) {
    std::size_t line = 1, at = 0;
    for (auto& item : items) {
        for (const std::size_t until = std::min(item.begin, bytes.size()); at < until; ++at)
            if (EndsLine(bytes, at)) ++line;
        item.line = line;
    }
}

void NumberLines(std::string_view bytes, PreferenceReading& reading) {
    NumberInOrder(bytes, reading.statements);
    NumberInOrder(bytes, reading.errors);
}

// ---- The current reader: tokens, and statements made of them ----

enum class CharKind { Single, SpaceNl, Keyword, Quote, Slash, Digit, Hash, Cr, Other };

CharKind KindOf(unsigned char c) {
    switch (c) {
        case 0:
        case '(':
        case ')':
        case '+':
        case ',':
        case '-':
        case ';': return CharKind::Single;
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case ' ': return CharKind::SpaceNl;
        case '"':
        case '\'': return CharKind::Quote;
        case '/': return CharKind::Slash;
        case '#': return CharKind::Hash;
        case '\r': return CharKind::Cr;
        default: break;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return CharKind::Keyword;
    if (c >= '0' && c <= '9') return CharKind::Digit;
    return CharKind::Other;
}

enum class Tok { Single, Pref, StickyPref, LockPref, UserPref, True, False, Sticky, Locked, String, Int, Error };

struct Token {
    Tok kind = Tok::Error;
    unsigned char single = 0;  // for Tok::Single; 0 is the end of the file
    std::uint32_t number = 0;  // for Tok::Int
    std::size_t begin = 0;     // its first byte
    bool Is(unsigned char c) const { return kind == Tok::Single && single == c; }
    bool AtEnd() const { return Is(0); }
};

class CurrentReader {
public:
    CurrentReader(std::string_view bytes, bool fileStart) : bytes_(bytes) {
        if (fileStart && bytes_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
    }

    PreferenceReading Read() {
        PreferenceReading reading;
        std::string name, value, none;
        Token token = Next(none);
        for (;;) {
            PreferenceStatement statement;
            statement.begin = token.begin;
            switch (token.kind) {
                case Tok::Pref: statement.specifier = PreferenceSpecifier::Pref; break;
                case Tok::StickyPref:
                    statement.specifier = PreferenceSpecifier::StickyPref;
                    statement.sticky = true;
                    break;
                case Tok::LockPref:
                    statement.specifier = PreferenceSpecifier::LockPref;
                    statement.locked = true;
                    break;
                case Tok::UserPref: statement.specifier = PreferenceSpecifier::UserPref; break;
                default:
                    if (token.AtEnd()) {
                        reading.stop = std::min(token.begin, bytes_.size());
                        reading.blockComments = std::move(blockComments_);
                        NumberLines(bytes_, reading);
                        return reading;
                    }
                    token = Recover(reading, token, token.begin);
                    continue;
            }
            token = Next(none);
            if (!token.Is('(')) {
                token = Recover(reading, token, statement.begin);
                continue;
            }
            token = Next(name);
            if (token.kind != Tok::String) {
                token = Recover(reading, token, statement.begin);
                continue;
            }
            token = Next(none);
            if (!token.Is(',')) {
                token = Recover(reading, token, statement.begin);
                continue;
            }
            token = Next(value);
            if (!TakeValue(token, statement, value, none)) {
                token = Recover(reading, token, statement.begin);
                continue;
            }
            // Attributes: (, sticky | , locked)*
            bool attributesRead = true;
            for (;;) {
                token = Next(none);
                if (!token.Is(',')) break;
                token = Next(none);
                if (token.kind == Tok::Sticky) {
                    statement.sticky = true;
                } else if (token.kind == Tok::Locked) {
                    statement.locked = true;
                } else {
                    attributesRead = false;
                    break;
                }
            }
            if (!attributesRead || !token.Is(')')) {
                token = Recover(reading, token, statement.begin);
                continue;
            }
            token = Next(none);
            if (!token.Is(';')) {
                token = Recover(reading, token, statement.begin);
                continue;
            }
            statement.name = name;
            statement.end = token.begin + 1;
            reading.statements.push_back(std::move(statement));
            token = Next(none);
        }
    }

private:
    // The value token (and the number after a sign); false for anything else, `token` then
    // being the one that broke the statement.
    bool TakeValue(Token& token, PreferenceStatement& statement, const std::string& value, std::string& none) {
        constexpr std::uint32_t kMax = std::numeric_limits<std::int32_t>::max();
        switch (token.kind) {
            case Tok::True:
            case Tok::False:
                statement.type = PreferenceType::Bool;
                statement.boolean = token.kind == Tok::True;
                return true;
            case Tok::String:
                statement.type = PreferenceType::String;
                statement.value = value;
                return true;
            case Tok::Int:
                if (token.number > kMax) {
                    token.kind = Tok::Error;
                    return false;
                }
                statement.type = PreferenceType::Int;
                statement.number = static_cast<std::int32_t>(token.number);
                return true;
            case Tok::Single:
                if (token.single == '-' || token.single == '+') {
                    const bool negative = token.single == '-';
                    token = Next(none);
                    if (token.kind != Tok::Int || token.number > kMax + (negative ? 1u : 0u)) {
                        if (token.kind == Tok::Int) token.kind = Tok::Error;
                        return false;
                    }
                    statement.type = PreferenceType::Int;
                    statement.number = negative ? static_cast<std::int32_t>(0u - token.number)
                                                : static_cast<std::int32_t>(token.number);
                    return true;
                }
                return false;
            default: return false;
        }
    }

    // Panic mode: tokens are taken up to the next ';' (the token after it is returned) or the
    // end of the file (returned).
    Token Recover(PreferenceReading& reading, Token token, std::size_t begin) {
        std::string scratch;
        for (;;) {
            if (token.Is(';')) {
                reading.errors.push_back({begin, token.begin + 1, 1});
                return Next(scratch);
            }
            if (token.AtEnd()) {
                reading.errors.push_back({begin, std::min(token.begin, bytes_.size()), 1, true});
                return token;
            }
            token = Next(scratch);
        }
    }

    // The file's bytes with the NUL that ends them; past it, NUL again without moving on.
    unsigned char Get() {
        if (at_ > bytes_.size()) return 0;
        const unsigned char c = at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_]) : 0;
        ++at_;
        return c;
    }
    void Unget() { --at_; }
    unsigned char Peek() const { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_]) : 0; }
    bool Match(unsigned char c) {
        if (at_ > bytes_.size() || Peek() != c) return false;
        ++at_;
        return true;
    }

    void LineComment() {
        for (;;) {
            const unsigned char c = Get();
            if (c == '\n' || c == 0) return;
            if (c == '\r') {
                Match('\n');
                return;
            }
        }
    }

    bool BlockComment() {
        for (;;) {
            const unsigned char c = Get();
            if (c == '*' && Match('/')) return true;
            if (c == 0) return false;
        }
    }

    std::optional<unsigned> HexDigits(int count) {
        unsigned value = 0;
        for (int k = 0; k < count; ++k) {
            const auto digit = HexDigit(Get());
            if (!digit) {
                Unget();
                return std::nullopt;
            }
            value = (value << 4) | *digit;
        }
        return value;
    }

    Token Next(std::string& text) {
        for (;;) {
            Token token;
            token.begin = at_;
            const unsigned char c = Get();
            switch (KindOf(c)) {
                case CharKind::Single:
                    token.kind = Tok::Single;
                    token.single = c;
                    return token;
                case CharKind::SpaceNl: continue;
                case CharKind::Keyword: {
                    while (KindOf(Get()) == CharKind::Keyword) {
                    }
                    Unget();
                    const std::string_view word = bytes_.substr(token.begin, at_ - token.begin);
                    static constexpr std::pair<std::string_view, Tok> kKeywords[] = {
                        {"pref", Tok::Pref},         {"true", Tok::True},     {"false", Tok::False},
                        {"user_pref", Tok::UserPref}, {"sticky", Tok::Sticky}, {"locked", Tok::Locked},
                        {"sticky_pref", Tok::StickyPref}, {"lockPref", Tok::LockPref},
                    };
                    token.kind = Tok::Error;
                    for (const auto& [spelling, kind] : kKeywords)
                        if (word == spelling) token.kind = kind;
                    return token;
                }
                case CharKind::Quote: return StringToken(c, text, token);
                case CharKind::Slash: {
                    const unsigned char after = Get();
                    if (after == '/') {
                        LineComment();
                    } else if (after == '*') {
                        if (!BlockComment()) return token;  // Tok::Error: an unterminated /* comment
                        blockComments_.push_back({token.begin, at_});
                    } else {
                        if (after == '\n' || after == '\r') Unget();
                        return token;
                    }
                    continue;
                }
                case CharKind::Digit: {
                    std::uint64_t value = c - '0';
                    bool overflow = false;
                    for (;;) {
                        const unsigned char d = Get();
                        const CharKind kind = KindOf(d);
                        if (kind == CharKind::Digit) {
                            value = value * 10 + (d - '0');
                            if (value > std::numeric_limits<std::uint32_t>::max()) {
                                overflow = true;
                                value = 0;
                            }
                        } else {
                            Unget();
                            if (kind == CharKind::Keyword) return token;  // "123foo"
                            break;
                        }
                    }
                    if (overflow) return token;
                    token.kind = Tok::Int;
                    token.number = static_cast<std::uint32_t>(value);
                    return token;
                }
                case CharKind::Hash: LineComment(); continue;
                case CharKind::Cr: Match('\n'); continue;
                case CharKind::Other: return token;
            }
        }
    }

    // A string from after its opening quote to its closing one; a bad escape, a raw NUL or the
    // end of the file make it an error, read on to its end all the same.
    Token StringToken(unsigned char quote, std::string& text, Token token) {
        text.clear();
        bool broken = false;
        for (;;) {
            const unsigned char c = Get();
            if (c == quote) break;
            if (c == 0) {
                broken = true;
                break;
            }
            if (c != '\\') {
                // The characters up to the closing quote, an escape or a NUL, at once.
                const std::size_t begin = at_ - 1;
                while (at_ < bytes_.size() && bytes_[at_] != static_cast<char>(quote) && bytes_[at_] != '\\' &&
                       bytes_[at_] != '\0')
                    ++at_;
                text.append(bytes_.substr(begin, at_ - begin));
                continue;
            }
            const unsigned char e = Get();
            switch (e) {
                case '"':
                case '\'':
                case '\\': text += static_cast<char>(e); break;
                case 'n': text += '\n'; break;
                case 'r': text += '\r'; break;
                case 'x': {
                    const auto value = HexDigits(2);
                    if (!value || *value == 0)
                        broken = true;
                    else
                        text += static_cast<char>(*value);
                    break;
                }
                case 'u': {
                    const auto unit = HexDigits(4);
                    if (!unit) {
                        broken = true;
                        break;
                    }
                    if ((*unit & 0xFC00) == 0xD800) {
                        std::optional<unsigned> low;
                        if (Match('\\') && Match('u')) {
                            low = HexDigits(4);
                            if (low && (*low & 0xFC00) != 0xDC00) {
                                broken = true;
                                break;
                            }
                        }
                        if (!low) {
                            broken = true;
                            break;
                        }
                        text += Utf8Of({static_cast<char16_t>(*unit), static_cast<char16_t>(*low)});
                    } else if ((*unit & 0xFC00) == 0xDC00 || *unit == 0) {
                        broken = true;
                    } else {
                        text += Utf8Of({static_cast<char16_t>(*unit)});
                    }
                    break;
                }
                default:
                    if (e == '\n' || e == '\r') Unget();
                    broken = true;
                    break;
            }
        }
        token.kind = broken ? Tok::Error : Tok::String;
        return token;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    std::vector<PreferenceComment> blockComments_;
};

// ---- Firefox 3.6: a character machine that stops at the first error ----

}  // namespace

class Firefox36Machine {
public:
    Firefox36Machine() = default;
    explicit Firefox36Machine(std::string_view only) : only_(only) {}

    // Reads the next bytes of the file; false once it has stopped at an error.
    bool Feed(std::string_view bytes) {
        if (stopped_) return false;
        const std::size_t base = base_;
        base_ += bytes.size();
        auto fail = [&](std::size_t at) {
            reading_.errors.push_back({started ? begin : base + at, 0, 1, true});
            reading_.stop = base + at;
            stopped_ = true;
        };
        auto put = [&](char c) { (inValue ? value : name) += c; };

        for (std::size_t at = 0; at < bytes.size(); ++at) {
            const char c = bytes[at];
            const auto u = static_cast<unsigned char>(c);
            const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
            switch (state) {
                case State::Init:
                    started = false;
                    if (c == '/') {
                        next = State::Init;
                        state = State::CommentMaybeStart;
                    } else if (c == '#') {
                        next = State::Init;
                        state = State::UntilEol;
                    } else if (c == 'u' || c == 'p') {
                        user = c == 'u';
                        match = user ? "user_pref" : "pref";
                        matchIndex = 1;
                        begin = base + at;
                        started = true;
                        name.clear();
                        value.clear();
                        integer.clear();
                        inValue = false;
                        next = State::UntilOpenParen;
                        state = State::MatchString;
                    }
                    break;
                case State::MatchString:
                    if (c != match[matchIndex++]) {
                        fail(at);
                        return false;
                    }
                    if (matchIndex == match.size()) state = next;
                    break;
                case State::QuotedString:
                    if (c == '\\') {
                        state = State::Escape;
                    } else if (c == quote) {
                        state = next;
                    } else {
                        // The characters up to the closing quote or an escape, at once.
                        std::size_t end = at + 1;
                        while (end < bytes.size() && bytes[end] != quote && bytes[end] != '\\') ++end;
                        (inValue ? value : name).append(bytes.substr(at, end - at));
                        at = end - 1;
                    }
                    break;
                case State::UntilName:
                case State::UntilComma:
                case State::UntilValue:
                case State::UntilOpenParen:
                case State::UntilCloseParen:
                case State::UntilSemicolon:
                    if (c == '/') {
                        next = state;
                        state = State::CommentMaybeStart;
                        break;
                    }
                    if (state == State::UntilName && (c == '"' || c == '\'')) {
                        quote = c;
                        next = State::UntilComma;
                        state = State::QuotedString;
                    } else if (state == State::UntilComma && c == ',') {
                        inValue = true;
                        state = State::UntilValue;
                    } else if (state == State::UntilValue && (c == '"' || c == '\'')) {
                        type = PreferenceType::String;
                        quote = c;
                        next = State::UntilCloseParen;
                        state = State::QuotedString;
                    } else if (state == State::UntilValue && (c == 't' || c == 'f')) {
                        type = PreferenceType::Bool;
                        value = c == 't' ? "true" : "false";
                        match = value;
                        matchIndex = 1;
                        next = State::UntilCloseParen;
                        state = State::MatchString;
                    } else if (state == State::UntilValue && ((c >= '0' && c <= '9') || c == '-' || c == '+')) {
                        type = PreferenceType::Int;
                        integer = c;
                        state = State::IntValue;
                    } else if (state == State::UntilOpenParen && c == '(') {
                        state = State::UntilName;
                    } else if (state == State::UntilCloseParen && c == ')') {
                        state = State::UntilSemicolon;
                    } else if (state == State::UntilSemicolon && c == ';') {
                        if (type == PreferenceType::Int && integer.size() == 1 && (integer[0] == '-' || integer[0] == '+')) {
                            fail(at);
                            return false;
                        }
                        // Names and values are C strings: a NUL ends each.
                        const std::string_view named = std::string_view(name).substr(0, name.find('\0'));
                        if (!only_ || named == *only_) {
                            PreferenceStatement statement;
                            statement.specifier = user ? PreferenceSpecifier::UserPref : PreferenceSpecifier::Pref;
                            statement.name = named;
                            statement.type = type;
                            if (type == PreferenceType::String) statement.value = value.substr(0, value.find('\0'));
                            if (type == PreferenceType::Bool) statement.boolean = value == "true";
                            if (type == PreferenceType::Int)
                                statement.number = static_cast<std::int32_t>(std::atol(integer.c_str()));
                            statement.begin = begin;
                            statement.end = base + at + 1;
                            reading_.statements.push_back(std::move(statement));
                        }
                        state = State::Init;
                    } else if (!space) {
                        fail(at);
                        return false;
                    }
                    break;
                case State::IntValue:
                    if (c >= '0' && c <= '9') {
                        integer += c;
                    } else if (c == ')') {
                        state = State::UntilSemicolon;
                    } else if (c == '/') {
                        next = State::UntilCloseParen;
                        state = State::CommentMaybeStart;
                    } else if (space) {
                        state = State::UntilCloseParen;
                    } else {
                        fail(at);
                        return false;
                    }
                    break;
                case State::CommentMaybeStart:
                    if (c == '*') {
                        state = State::CommentBlock;
                    } else if (c == '/') {
                        state = State::UntilEol;
                    } else {
                        fail(at);
                        return false;
                    }
                    break;
                case State::CommentBlock:
                    if (c == '*') state = State::CommentBlockMaybeEnd;
                    break;
                case State::CommentBlockMaybeEnd:
                    if (c == '/') {
                        state = next;
                        next = State::Init;
                    } else if (c != '*') {
                        state = State::CommentBlock;
                    }
                    break;
                case State::Escape:
                    switch (c) {
                        case '"':
                        case '\'':
                        case '\\': put(c); break;
                        case 'r': put('\r'); break;
                        case 'n': put('\n'); break;
                        case 'x':
                        case 'u':
                            escapeKept.assign(1, c);
                            escapeValue = 0;
                            escapeDigits = c == 'x' ? 2 : 4;
                            state = State::HexEscape;
                            continue;
                        default:
                            // An unknown escape stays as it was written.
                            put('\\');
                            put(c);
                            break;
                    }
                    state = State::QuotedString;
                    break;
                case State::HexEscape: {
                    const auto digit = HexDigit(u);
                    if (!digit) {
                        // A broken escape is kept as written; its next character is read again.
                        put('\\');
                        for (const char kept : escapeKept) put(kept);
                        --at;
                        state = State::QuotedString;
                        continue;
                    }
                    escapeKept += c;
                    escapeValue = (escapeValue << 4) | *digit;
                    if (--escapeDigits > 0) break;
                    state = State::QuotedString;
                    if (highSurrogate != 0) {
                        std::string utf8;
                        if ((escapeValue & 0xFC00) == 0xDC00)
                            utf8 = Utf8Of({static_cast<char16_t>(highSurrogate), static_cast<char16_t>(escapeValue)});
                        // A high half with a following unit that is no low half: both go, as the
                        // conversion of an invalid pair yields nothing.
                        highSurrogate = 0;
                        for (const char b : utf8) put(b);
                    } else if ((escapeValue & 0xFC00) == 0xD800) {
                        highSurrogate = escapeValue;
                        lowStep = 0;
                        state = State::LowSurrogate;
                    } else if ((escapeValue & 0xFC00) == 0xDC00) {
                        // a lone low half converts to nothing
                    } else {
                        for (const char b : Utf8Of({static_cast<char16_t>(escapeValue)})) put(b);
                    }
                    break;
                }
                case State::LowSurrogate:
                    if (lowStep == 0 && c == '\\') {
                        lowStep = 1;
                    } else if (lowStep == 1 && c == 'u') {
                        escapeKept.assign(1, 'u');
                        escapeValue = 0;
                        escapeDigits = 4;
                        state = State::HexEscape;
                    } else {
                        // No low half: the high one is dropped and this character read again.
                        highSurrogate = 0;
                        --at;
                        state = lowStep == 1 ? State::Escape : State::QuotedString;
                    }
                    break;
                case State::UntilEol:
                    if (c == '\r' || c == '\n' || c == 0x1A) {
                        state = next;
                        next = State::Init;
                    }
                    break;
            }
        }
        return true;
    }

    // The end of the file: a statement it ended inside counts for nothing. The reading, its
    // offsets from the first byte fed; lines are the caller's to number.
    PreferenceReading Finish() {
        if (!stopped_) {
            reading_.stop = base_;
            if (state != State::Init && started) reading_.errors.push_back({begin, base_, 1, true});
        }
        for (auto& error : reading_.errors)
            if (error.end == 0) error.end = base_;
        return std::move(reading_);
    }

    std::optional<std::size_t> StoppedAt() const {
        if (!stopped_) return std::nullopt;
        return reading_.stop;
    }

    // The statements read so far, taken out of the reading.
    std::vector<PreferenceStatement> TakeStatements() { return std::exchange(reading_.statements, {}); }

private:
    enum class State {
        Init,
        MatchString,
        UntilName,
        QuotedString,
        UntilComma,
        UntilValue,
        IntValue,
        CommentMaybeStart,
        CommentBlock,
        CommentBlockMaybeEnd,
        Escape,
        HexEscape,
        LowSurrogate,
        UntilOpenParen,
        UntilCloseParen,
        UntilSemicolon,
        UntilEol,
    };

    std::optional<std::string> only_;  // the one name whose statements are kept
    PreferenceReading reading_;
    std::size_t base_ = 0;  // the offset of the next byte fed
    bool stopped_ = false;
    State state = State::Init;
    State next = State::Init;
    std::string_view match;
    std::size_t matchIndex = 0;
    std::size_t begin = 0;
    bool started = false;
    bool user = false;
    char quote = 0;
    bool inValue = false;
    std::string name, value, integer;
    PreferenceType type = PreferenceType::String;
    unsigned escapeValue = 0;
    int escapeDigits = 0;
    std::string escapeKept;  // the escape as written so far, kept when it breaks
    unsigned highSurrogate = 0;
    int lowStep = 0;
};

PreferenceReading ReadPreferences(std::string_view bytes, bool fileStart) {
    return CurrentReader(bytes, fileStart).Read();
}

Firefox36Reading::Firefox36Reading(std::string_view name) : machine_(std::make_unique<Firefox36Machine>(name)) {}
Firefox36Reading::~Firefox36Reading() = default;
void Firefox36Reading::Feed(std::string_view bytes) { machine_->Feed(bytes); }
std::vector<PreferenceStatement> Firefox36Reading::TakeStatements() { return machine_->TakeStatements(); }
PreferenceReading Firefox36Reading::Finish() { return machine_->Finish(); }
std::optional<std::size_t> Firefox36Reading::StoppedAt() const { return machine_->StoppedAt(); }

PreferenceSegments::PreferenceSegments(InputFile& file) : file_(file) {}

bool PreferenceSegments::Fill() {
    if (eof_) return false;
    const std::size_t old = buffer_.size();
    buffer_.resize(old + 64 * 1024);
    const std::size_t read = file_.Read(buffer_.data() + old, buffer_.size() - old);
    buffer_.resize(old + read);
    if (read == 0) eof_ = true;
    return read > 0;
}

std::size_t PreferenceSegments::LineEndFrom(std::size_t from) const {
    for (std::size_t at = from; at < buffer_.size(); ++at) {
        if (buffer_[at] == '\n') return at + 1;
        if (buffer_[at] == '\r') {
            if (at + 1 < buffer_.size()) return buffer_[at + 1] == '\n' ? at + 2 : at + 1;
            return eof_ ? at + 1 : std::string::npos;  // an LF may follow in the next read
        }
    }
    return std::string::npos;
}

bool PreferenceSegments::Next() {
    if (last_) return false;
    if (end_ > begin_) {
        firstLine_ += lineEnds_;
        begin_ = end_;
        fileStart_ = false;
    }
    // The bytes before the segment go once they are many, not with every segment.
    if (begin_ >= 64 * 1024 || begin_ == buffer_.size()) {
        buffer_.erase(0, begin_);
        begin_ = end_ = 0;
    }
    std::size_t scan = begin_, checked = 0;
    lineEnds_ = 0;
    for (;;) {
        std::size_t end = LineEndFrom(scan);
        if (end == std::string::npos) {
            if (Fill()) continue;
            if (buffer_.size() == begin_) return false;
            end = buffer_.size();
            last_ = true;
        } else {
            ++lineEnds_;
        }
        // Whether more follows is known only once a read has said so.
        while (end == buffer_.size() && !eof_ && !Fill()) {
        }
        if (eof_ && end == buffer_.size()) last_ = true;
        scan = end;
        if (stopped_) {
            reading_ = {};
            end_ = end;
            stoppedBefore_ = true;
            return true;
        }
        // Lines are gathered up to kGather bytes before they are read; a segment still open is
        // read again only once it has doubled, so that a long one costs reads of the file's
        // size, not its square.
        constexpr std::size_t kGather = 16 * 1024;
        const std::size_t size = end - begin_;
        if (!last_ && size < std::max(2 * checked, kGather)) continue;
        reading_ = ReadPreferences(std::string_view(buffer_).substr(begin_, size), fileStart_);
        checked = size;
        if (reading_.stop < size) stopped_ = true;  // a NUL: Firefox reads no further
        if (last_ || stopped_ || !HasOpenError(reading_)) {
            end_ = end;
            return true;
        }
    }
}

bool HasOpenError(const PreferenceReading& reading) {
    return std::any_of(reading.errors.begin(), reading.errors.end(), [](const PreferenceError& e) { return e.toEnd; });
}

void OverrideResolver::Feed(const PreferenceStatement& statement, const Text& file, std::size_t line) {
    if (statement.name != kOverrideName || statement.specifier == PreferenceSpecifier::UserPref) return;
    if (exists_ && (locked_ || statement.type != type_)) return;
    exists_ = true;
    type_ = statement.type;
    locked_ = locked_ || statement.locked;
    value_ = statement.value;
    file_ = file;
    line_ = line;
}

std::optional<OverrideSetting> OverrideResolver::Result() const {
    if (!exists_ || type_ != PreferenceType::String) return std::nullopt;
    return OverrideSetting{value_, file_, line_};
}

PreferenceReading ReadPreferencesAsFirefox36(std::string_view bytes) {
    Firefox36Machine machine;
    machine.Feed(bytes);
    PreferenceReading reading = machine.Finish();
    NumberLines(bytes, reading);
    return reading;
}

bool IsPreferenceFileName(std::string_view name) {
    if (name.size() < 3) return false;
    const std::string_view tail = name.substr(name.size() - 3);
    return tail[0] == '.' && (tail[1] == 'j' || tail[1] == 'J') && (tail[2] == 's' || tail[2] == 'S');
}

std::vector<const PreferenceFile*> InReadingOrder(const std::vector<PreferenceFile>& files) {
    std::vector<const PreferenceFile*> order;
    for (const auto& file : files)
        if (IsPreferenceFileName(file.name)) order.push_back(&file);
    std::stable_sort(order.begin(), order.end(),
                     [](const PreferenceFile* a, const PreferenceFile* b) { return a->name > b->name; });
    return order;
}

std::optional<OverrideSetting> OverrideFirefoxUses(const std::vector<PreferenceFile>& files,
                                                   PreferenceDialect dialect) {
    OverrideResolver resolver;
    for (const PreferenceFile* file : InReadingOrder(files)) {
        const PreferenceReading reading = dialect == PreferenceDialect::Current
                                              ? ReadPreferences(file->bytes)
                                              : ReadPreferencesAsFirefox36(file->bytes);
        for (const auto& statement : reading.statements) resolver.Feed(statement, file->name, statement.line);
    }
    return resolver.Result();
}

std::size_t LineOf(std::string_view bytes, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t at = 0, until = std::min(offset, bytes.size()); at < until; ++at)
        if (EndsLine(bytes, at)) ++line;
    return line;
}

Text PreferenceText(std::string_view bytes) {
    // UTF-8 as a browser decodes it: each maximal part of a broken sequence becomes one U+FFFD.
    Text text;
    std::size_t needed = 0, seen = 0, start = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            start = i++;
            if (b < 0x80) {
                text += static_cast<char>(b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                needed = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                if (b == 0xE0) lower = 0xA0;
                if (b == 0xED) upper = 0x9F;
                needed = 2;
            } else if (b >= 0xF0 && b <= 0xF4) {
                if (b == 0xF0) lower = 0x90;
                if (b == 0xF4) upper = 0x8F;
                needed = 3;
            } else {
                text += kReplacement;
            }
            continue;
        }
        const bool fits = b >= lower && b <= upper;
        lower = 0x80;
        upper = 0xBF;
        if (!fits) {
            needed = seen = 0;
            text += kReplacement;
            continue;  // the byte is read again
        }
        ++i;
        if (++seen == needed) {
            text.append(bytes.substr(start, i - start));  // a whole sequence: its own bytes
            needed = seen = 0;
        }
    }
    if (needed != 0) text += kReplacement;
    return text;
}

}  // namespace velmora
