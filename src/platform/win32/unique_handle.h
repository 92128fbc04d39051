#pragma once
// Move-only owners of Win32 handles: copy deleted, closed in the destructor, get/reset/release.
// "Empty" is what the kind of handle uses for none: INVALID_HANDLE_VALUE for files and
// searches.
#include <windows.h>

#include <utility>

namespace velmora::win32 {

template <typename Traits>
class UniqueHandle {
public:
    using Pointer = typename Traits::Pointer;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Pointer handle) noexcept : handle_(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Pointer get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Traits::Empty(); }

    // Closes the handle held, ignoring the result, and takes `handle`.
    void reset(Pointer handle = Traits::Empty()) noexcept {
        const Pointer old = std::exchange(handle_, handle);
        if (old != Traits::Empty()) Traits::Close(old);
    }

    // Gives the handle up without closing it; the caller owns it now.
    [[nodiscard]] Pointer release() noexcept { return std::exchange(handle_, Traits::Empty()); }

private:
    Pointer handle_ = Traits::Empty();
};

struct FileHandleTraits {
    using Pointer = HANDLE;
    static Pointer Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(Pointer handle) noexcept { ::CloseHandle(handle); }
};

struct FindHandleTraits {
    using Pointer = HANDLE;
    static Pointer Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(Pointer handle) noexcept { ::FindClose(handle); }
};

// Processes, threads, jobs: their functions give null, not INVALID_HANDLE_VALUE, for none.
struct KernelHandleTraits {
    using Pointer = HANDLE;
    static Pointer Empty() noexcept { return nullptr; }
    static void Close(Pointer handle) noexcept { ::CloseHandle(handle); }
};

struct RegistryKeyTraits {
    using Pointer = HKEY;
    static Pointer Empty() noexcept { return nullptr; }
    static void Close(Pointer key) noexcept { ::RegCloseKey(key); }
};

using UniqueFileHandle = UniqueHandle<FileHandleTraits>;  // CreateFileW
using UniqueFindHandle = UniqueHandle<FindHandleTraits>;  // FindFirstFileW
using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;  // CreateProcessW, CreateJobObjectW
using UniqueHkey = UniqueHandle<RegistryKeyTraits>;  // RegCreateKeyExW, RegOpenKeyExW

}  // namespace velmora::win32
