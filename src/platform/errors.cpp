/*
 * Turns failures into user wording: IoError's constructor fixes a code's text through TextFor,
 * MessageOf later picks the text out of the caught exception, and ErrorBoxText finishes its
 * punctuation.
 */
#include "platform/errors.h"

#include <new>
#include <string>

namespace velmora {

Text IoError::TextFor(std::uint32_t code) {
    switch (code) {
        case 2: return "File not found";
        case 3: return "Invalid filename";
        case 4: return "Too many open files";
        case 5: return "File access denied";
        case 100: return "Read beyond end of file";
        // The Windows codes of a full disk (ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL) read as the
        // program's own, which the user knows.
        case 39:
        case 101:
        case 112: return "Disk full";
        case 106: return "Invalid numeric input";
        // Unlisted codes keep their number, so 32 gives "I/O error 32".
        default: return "I/O error " + std::to_string(code);
    }
}

Text MessageOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) return own->Message();
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "Out of memory";
    return error.what();
}

Text ErrorBoxText(const Text& message) {
    // Without the casts, a signed char would make a UTF-8 Cyrillic last byte such as 0xD1
    // negative, and its full stop would be lost.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

}  // namespace velmora
