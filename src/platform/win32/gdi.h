#pragma once
// Owners of GDI objects and the screen DC for measuring text.
#include <windows.h>

#include "platform/win32/unique_handle.h"

namespace velmora::win32 {

template <typename Object>
struct GdiObjectTraits {
    using Pointer = Object;
    static Pointer Empty() noexcept { return nullptr; }
    static void Close(Pointer object) noexcept { DeleteObject(object); }
};
using UniqueFont = UniqueHandle<GdiObjectTraits<HFONT>>;

// The screen's device context, for measuring text.
class ScreenDC {
public:
    ScreenDC() noexcept : dc_(GetDC(nullptr)) {}
    ~ScreenDC() {
        if (dc_) ReleaseDC(nullptr, dc_);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC get() const noexcept { return dc_; }

private:
    HDC dc_;
};

}  // namespace velmora::win32
