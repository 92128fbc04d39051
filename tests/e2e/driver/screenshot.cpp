/*
 * Copies a window's rectangle from the screen into a memory bitmap, then repacks the pixels as RGB
 * for the PNG encoder. The GDI objects belong to one guard object, so a throw at any step still
 * releases what was obtained up to then.
 */
#include "screenshot.h"

namespace velmora::e2e {

namespace {

// Releases the GDI objects of one capture however it ends.
struct ScreenCapture {
    // Initialised in the order declared: the memory context is made from the screen context and
    // must follow it.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    ~ScreenCapture() {
        // A bitmap cannot be deleted while it is selected into a context, so the earlier object
        // goes back in first.
        if (previous != nullptr) SelectObject(memory, previous);
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (memory != nullptr) DeleteDC(memory);
        if (screen != nullptr) ReleaseDC(nullptr, screen);
    }
};

}  // namespace

RgbImage CaptureWindow(const Window& window) {
    const Rect r = window.ScreenRect();
    if (r.width <= 0 || r.height <= 0) throw DriverError("nothing to capture of " + window.Describe());
    ScreenCapture capture;
    if (capture.screen == nullptr || capture.memory == nullptr) RaiseLastError("GetDC");

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = r.width;
    info.bmiHeader.biHeight = -r.height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    capture.bitmap = CreateDIBSection(capture.screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (capture.bitmap == nullptr) RaiseLastError("CreateDIBSection");
    capture.previous = SelectObject(capture.memory, capture.bitmap);
    if (!BitBlt(capture.memory, 0, 0, r.width, r.height, capture.screen, r.left, r.top, SRCCOPY)) {
        RaiseLastError("BitBlt");
    }
    // GDI may batch its drawing, so it must be flushed before the bitmap's memory is read
    // directly.
    GdiFlush();

    RgbImage image{r.width, r.height, {}};
    image.pixels.resize(static_cast<std::size_t>(r.width) * r.height * 3);
    const auto* source = static_cast<const std::uint8_t*>(bits);
    for (std::size_t i = 0, n = static_cast<std::size_t>(r.width) * r.height; i < n; ++i) {
        // The source has 4 bytes per pixel in the order blue, green, red, unused. At 32 bits the
        // rows need no padding, so one index runs through the whole picture.
        image.pixels[i * 3 + 0] = source[i * 4 + 2];
        image.pixels[i * 3 + 1] = source[i * 4 + 1];
        image.pixels[i * 3 + 2] = source[i * 4 + 0];
    }
    return image;
}

void SaveWindowPicture(const Window& window, const std::filesystem::path& path) {
    WritePng(CaptureWindow(window), path);
}

}  // namespace velmora::e2e
