#pragma once
// The errors that operations raise and the application object shows in its error box.
#include <cstdint>
#include <exception>

#include "platform/text.h"

namespace velmora {

// Base of every error the program raises; its message is the program's (UTF-8) text.
class Error : public std::exception {
public:
    explicit Error(Text message) : message_(std::move(message)) {}
    const Text& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    Text message_;
};

// A registry accessor failure: "Failed to set data for '%s'" and its two siblings.
class RegistryError : public Error {
public:
    using Error::Error;
};

// A file failure, carrying the system error code of the call that failed.
class IoError : public Error {
public:
    explicit IoError(std::uint32_t code) : Error(TextFor(code)), code_(code) {}
    std::uint32_t Code() const noexcept { return code_; }

    // "File not found" for 2, "File access denied" for 5, "Disk full" for 39, 101 and 112, ...,
    // "I/O error %d" otherwise.
    static Text TextFor(std::uint32_t code);

private:
    std::uint32_t code_;
};

// The message the error box shows for an error that escaped a handler: an Error's own message,
// "Out of memory" when memory ran out (not the library's "std::bad_alloc"), else what() says.
Text MessageOf(const std::exception& error);

// The text of the error box for an error message: a full stop is added when the message is not
// empty and its last byte, taken unsigned, is above '.' (so "...denied" gets one and "'Version'"
// does not).
Text ErrorBoxText(const Text& message);

}  // namespace velmora
