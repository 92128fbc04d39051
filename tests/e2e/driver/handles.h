#pragma once
// The kernel objects the driver opens, owned by the program's own move-only handle template,
// and memory lent inside the program's process.
#include <windows.h>

#include <cstddef>
#include <utility>

#include "platform/win32/unique_handle.h"

namespace velmora::e2e {

using UniqueHandle = win32::UniqueKernelHandle;

// Memory lent inside another process, for the messages whose pointers Windows does not carry
// across processes (the tab control's). Freed in the destructor.
class RemoteBuffer {
public:
    // Opens the process that owns `window` and commits `size` bytes there; raises DriverError.
    RemoteBuffer(HWND window, std::size_t size);
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    ~RemoteBuffer();

    void* address() const { return address_; }
    // Both raise DriverError when fewer than `size` bytes move.
    void Write(const void* data, std::size_t size, std::size_t offset = 0) const;
    void Read(void* data, std::size_t size, std::size_t offset = 0) const;

private:
    UniqueHandle process_;
    void* address_ = nullptr;
};

}  // namespace velmora::e2e
