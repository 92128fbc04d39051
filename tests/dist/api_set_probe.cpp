// A program that imports an API set (WaitOnAddress comes from api-ms-win-core-synch-l1-2-0.dll,
// which Windows 8 brought): the kind of program the release's import check must refuse, since
// Windows 7 has no such DLL and would not start it.
#include <windows.h>

#include <synchapi.h>

int main() {
    volatile LONG value = 0;
    LONG compared = 1;
    // Returns at once: the value differs from the one compared with.
    return WaitOnAddress(const_cast<LONG*>(&value), &compared, sizeof(compared), 0) ? 0 : 1;
}
