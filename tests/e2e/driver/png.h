#pragma once
// A minimal PNG encoder: 8-bit RGB, the image data in stored (uncompressed) deflate blocks. The
// files are larger than a compressor's but any viewer reads them, and no library is needed.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::e2e {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows top to bottom, 3 bytes per pixel (R, G, B)
};

std::string EncodePng(const RgbImage& image);
// Raises DriverError when the file cannot be written.
void WritePng(const RgbImage& image, const std::filesystem::path& path);

}  // namespace velmora::e2e
