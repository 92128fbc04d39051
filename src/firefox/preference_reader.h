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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

PreferenceReading ReadPreferences(std::string_view bytes);
PreferenceReading ReadPreferencesAsFirefox36(std::string_view bytes);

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
