#pragma once
// The one shape of every handle owner: move-only, closed in the destructor, get/reset/release.
// A Traits type names the handle, its empty value (null for some handles, INVALID_HANDLE_VALUE
// for others) and how it is closed:
//   struct Traits { using Handle = ...; static Handle Empty() noexcept; static void Close(Handle) noexcept; };
namespace velmora::win32 {

template <class Traits>
class UniqueAny {
public:
    using Handle = typename Traits::Handle;

    UniqueAny() noexcept = default;
    explicit UniqueAny(Handle handle) noexcept : handle_(handle) {}
    UniqueAny(UniqueAny&& other) noexcept : handle_(other.release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;
    ~UniqueAny() { reset(); }

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Traits::Empty(); }
    // Closes the handle held, if any, and takes `handle`.
    void reset(Handle handle = Traits::Empty()) noexcept {
        if (handle_ != Traits::Empty()) Traits::Close(handle_);
        handle_ = handle;
    }
    // Gives up ownership without closing.
    Handle release() noexcept {
        const Handle handle = handle_;
        handle_ = Traits::Empty();
        return handle;
    }

private:
    Handle handle_ = Traits::Empty();
};

}  // namespace velmora::win32
