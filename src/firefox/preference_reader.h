#pragma once
// Firefox's preference files read as Firefox reads them: the statements of one file, with the
// bytes each one spans, and the override that all the files of defaults\pref give Firefox.
//
// Two readers. The current one reads as every Firefox with the preference parser of today does:
// a file is a sequence of tokens (keywords, quoted strings, numbers, ( ) , ; + -), with spaces,
// line ends and comments (//, # and /* */) between them; a statement is
//   pref | sticky_pref | lockPref | user_pref ( "name" , value [, sticky | , locked]... ) ;
// spanning as many lines as it likes; a syntax error loses the statement, and reading goes on
// after the next ';' token. A leading UTF-8 byte-order mark is skipped; a NUL where a token would
// begin ends the file. Firefox up to 3.6 read with a simpler machine: pref and user_pref only,
// no attributes, an unknown escape kept as it stands, and the first error ends the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace velmora {

enum class PreferenceSpecifier { Pref, StickyPref, LockPref, UserPref };
enum class PreferenceType { String, Int, Bool };

// One statement the reader accepted.
struct PreferenceStatement {
    PreferenceSpecifier specifier = PreferenceSpecifier::Pref;
    std::string name;   // the bytes of the name, escapes applied (\u as UTF-8, \x as the byte)
    PreferenceType type = PreferenceType::String;
    std::string value;  // a string's bytes, escapes applied; empty for a number or boolean
    std::int32_t number = 0;
    bool boolean = false;
    bool sticky = false;  // sticky_pref or the sticky attribute
    bool locked = false;  // lockPref or the locked attribute
    std::size_t begin = 0;  // the first byte of its specifier
    std::size_t end = 0;    // one past its ';'
    std::size_t line = 1;   // the line of `begin`, from 1 (CR LF, lone LF and lone CR end a line)
};

// A syntax error: the bytes from the token that broke the statement (or the statement's start,
// when it had begun) to one past the ';' where reading went on, or to the end of the file.
struct PreferenceError {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t line = 1;  // the line of `begin`
    bool toEnd = false;    // no ';' ended it: it runs to where reading stopped
};

// A /* */ comment that is closed: from its '/' to one past its closing '/'.
struct PreferenceComment {
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct PreferenceReading {
    std::vector<PreferenceStatement> statements;  // in the file's order
    std::vector<PreferenceError> errors;          // in the file's order
    std::vector<PreferenceComment> blockComments;  // in the file's order (the current reader only)
    // Where reading stopped: the file's size, or the offset of the NUL (current reader) or of
    // the first error (Firefox 3.6) that ended it.
    std::size_t stop = 0;
};

// Whether the bytes end inside what they left open: a statement, a string or a /* comment (an
// error that runs to where reading stopped).
bool HasOpenError(const PreferenceReading& reading);

// `fileStart`: the bytes begin the file (where a byte-order mark is skipped).
PreferenceReading ReadPreferences(std::string_view bytes, bool fileStart = true);
PreferenceReading ReadPreferencesAsFirefox36(std::string_view bytes);

// Firefox 3.6's reader fed a file piece by piece, in memory that follows its longest statement,
// keeping the statements that name `name` (the others are read, and then go).
class Firefox36Machine;
class Firefox36Reading {
public:
    explicit Firefox36Reading(std::string_view name);
    ~Firefox36Reading();
    Firefox36Reading(const Firefox36Reading&) = delete;
    Firefox36Reading& operator=(const Firefox36Reading&) = delete;
    void Feed(std::string_view bytes);
    // The statements of that name read since the last call (offsets from the file's start; lines
    // unnumbered).
    std::vector<PreferenceStatement> TakeStatements();
    // Where it stopped at an error, once it has; offsets from the first byte fed.
    std::optional<std::size_t> StoppedAt() const;
    // Ends the file: the errors, and where reading stopped.
    PreferenceReading Finish();

private:
    std::unique_ptr<Firefox36Machine> machine_;
};

// A file cut into segments for reading it in memory that follows its longest statement rather
// than its size: each segment is whole lines, line ends included, from a point where Firefox is
// between statements to the next such point at a line end (or the file's end), so that reading
// the segments one by one gives what reading the file whole gives. A segment gathers lines up to
// a few KiB, or more when a statement or comment goes on past them. After a NUL that stops the
// reading, the rest comes line by line, and none of it is read. Failures of the file come through
// as its IoError.
class PreferenceSegments {
public:
    explicit PreferenceSegments(InputFile& file);
    // Moves to the next segment; false at the end of the file.
    bool Next();
    std::string_view Bytes() const { return std::string_view(buffer_).substr(begin_, end_ - begin_); }
    // The segment read as Firefox reads it (nothing after the stop), offsets and lines from the
    // segment's start.
    const PreferenceReading& Reading() const { return reading_; }
    std::size_t FirstLine() const { return firstLine_; }  // the file's line where it begins
    bool Stopped() const { return stoppedBefore_; }        // a NUL before it ended the reading
    bool Last() const { return last_; }

private:
    // The offset one past the first complete line end at or after `from`; npos when the buffer
    // holds none yet.
    std::size_t LineEndFrom(std::size_t from) const;
    bool Fill();

    InputFile& file_;
    std::string buffer_;
    std::size_t begin_ = 0, end_ = 0;  // the current segment in buffer_
    PreferenceReading reading_;
    std::size_t firstLine_ = 1;
    std::size_t lineEnds_ = 0;  // in the current segment
    bool fileStart_ = true;
    bool stopped_ = false;        // a NUL has ended the reading
    bool stoppedBefore_ = false;  // before the current segment
    bool eof_ = false;
    bool last_ = false;
};


inline constexpr std::string_view kOverrideName = "general.useragent.override";

// One file of defaults\pref: its name as listed, and its bytes.
struct PreferenceFile {
    Text name;
    std::string bytes;
};

// Whether Firefox reads a file of defaults\pref: its name ends in ".js", in any case.
bool IsPreferenceFileName(std::string_view name);

// The order Firefox reads the files in: from the name that sorts last, byte by byte, to the one
// that sorts first, so that the first name's statements come last and win.
std::vector<const PreferenceFile*> InReadingOrder(const std::vector<PreferenceFile>& files);

// The override that a set of defaults\pref files gives Firefox, read as it reads them: every
// default statement (not user_pref) that names general.useragent.override, file after file in
// reading order; the first one makes the preference of its type, a later one of another type is
// ignored, and once one is locked none after it counts. Nothing when no statement sets it, and
// when the value it ends with is a number or a boolean (Firefox then sends its own User-Agent).
struct OverrideSetting {
    std::string value;     // the bytes Firefox sends
    Text file;             // the name of the file whose statement set it
    std::size_t line = 1;  // that statement's line
};
// The override Firefox is left with after a sequence of statements, fed in Firefox's reading
// order: see OverrideFirefoxUses.
class OverrideResolver {
public:
    void Feed(const PreferenceStatement& statement, const Text& file, std::size_t line);
    std::optional<OverrideSetting> Result() const;

private:
    bool exists_ = false;
    bool locked_ = false;
    PreferenceType type_ = PreferenceType::String;
    std::string value_;
    Text file_;
    std::size_t line_ = 1;
};

enum class PreferenceDialect { Current, Firefox36 };
std::optional<OverrideSetting> OverrideFirefoxUses(const std::vector<PreferenceFile>& files,
                                                   PreferenceDialect dialect = PreferenceDialect::Current);

// The line of the byte at `offset`, from 1: one more than the line ends (CR LF, lone LF, lone
// CR) before it.
std::size_t LineOf(std::string_view bytes, std::size_t offset);

// The text of a preference value's bytes as Firefox shows it (navigator.userAgent): UTF-8, each
// byte that begins no valid sequence as U+FFFD.
Text PreferenceText(std::string_view bytes);

}  // namespace velmora
