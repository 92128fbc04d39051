#pragma once
// Owners of the kernel objects the driver opens: move-only, closed in the destructor.
#include <windows.h>

#include <cstddef>
#include <utility>

namespace velmora::e2e {

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    HANDLE release() { return std::exchange(handle_, nullptr); }
    void reset(HANDLE handle = nullptr) {
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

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
