// The text each system code shows in the error box: the program's own table, with Windows'
// codes of a full disk read as "Disk full".
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/errors.h"

namespace velmora {
namespace {

TEST(IoErrorText, EachCodeHasItsTextAndAnyOtherItsNumber) {
    const struct {
        std::uint32_t code;
        const char* shown;
    } cases[] = {
        {2, "File not found."},
        {3, "Invalid filename."},
        {4, "Too many open files."},
        {5, "File access denied."},
        {39, "Disk full."},  // ERROR_HANDLE_DISK_FULL
        {100, "Read beyond end of file."},
        {101, "Disk full."},
        {106, "Invalid numeric input."},
        {112, "Disk full."},  // ERROR_DISK_FULL
        {32, "I/O error 32."},
        {38, "I/O error 38."},
        {111, "I/O error 111."},
        {113, "I/O error 113."},
        {0, "I/O error 0."},
        {4294967295u, "I/O error 4294967295."},
    };
    for (const auto& c : cases) {
        const IoError error(c.code);
        EXPECT_EQ(error.Code(), c.code);
        EXPECT_EQ(ErrorBoxText(error.Message()), c.shown) << c.code;
    }
}

}  // namespace
}  // namespace velmora
