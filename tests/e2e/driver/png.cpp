/*
 * Turns an RGB image into the bytes of a PNG file and writes them out. The rows, each led by a
 * filter byte, are wrapped in an uncompressed zlib stream, which goes into the IDAT chunk between
 * the header and end chunks. Two checksums are involved: Adler-32 closes the zlib stream over the
 * raw rows, and CRC-32 closes each chunk.
 */
#include "png.h"

#include <array>
#include <fstream>

#include "wait.h"

namespace velmora::e2e {

namespace {

constexpr std::size_t kStoredBlockLimit = 65535;

// The table holds the effect of eight single-bit steps for each byte value, so the loop below
// needs one lookup per byte. It is built once, on the first call.
std::uint32_t Crc32(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const std::string& bytes) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    // Both sums start over from the modulus 65521, so each fits 16 bits. For the single byte 'a'
    // (97), a and b both end as 98 and the result is 0x00620062.
    for (const char byte : bytes) {
        a = (a + static_cast<std::uint8_t>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void AppendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void AppendChunk(std::string& out, const char* type, const std::string& data) {
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length written before them.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    AppendBigEndian(out, Crc32(typed));
}

// A zlib stream of stored blocks: no compression, each block at most 65535 bytes.
std::string StoredZlib(const std::string& raw) {
    std::string out{'\x78', '\x01'};
    std::size_t offset = 0;
    // The body runs once even for empty data, because the stream needs a final block. With 65536
    // bytes it writes a block of 65535 marked 0, then a block of 1 marked 1.
    do {
        const std::size_t size = std::min(kStoredBlockLimit, raw.size() - offset);
        const bool last = offset + size == raw.size();
        out.push_back(last ? '\x01' : '\x00');
        const auto length = static_cast<std::uint16_t>(size);
        out.push_back(static_cast<char>(length & 0xFF));
        out.push_back(static_cast<char>(length >> 8));
        // The length is followed by its complement, both low byte first: a size of 5 gives 05 00
        // FA FF.
        out.push_back(static_cast<char>(~length & 0xFF));
        out.push_back(static_cast<char>((~length >> 8) & 0xFF));
        out.append(raw, offset, size);
        offset += size;
    } while (offset < raw.size());
    AppendBigEndian(out, Adler32(raw));
    return out;
}

}  // namespace

std::string EncodePng(const RgbImage& image) {
    const auto stride = static_cast<std::size_t>(image.width) * 3;
    std::string raw;
    raw.reserve((stride + 1) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back('\0');  // filter type None
        raw.append(reinterpret_cast<const char*>(image.pixels.data()) + static_cast<std::size_t>(y) * stride, stride);
    }
    std::string header;
    AppendBigEndian(header, static_cast<std::uint32_t>(image.width));
    AppendBigEndian(header, static_cast<std::uint32_t>(image.height));
    header += std::string{'\x08', '\x02', '\x00', '\x00', '\x00'};  // 8 bits, RGB, deflate, no filter, no interlace

    std::string png = "\x89PNG\r\n\x1A\n";
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", StoredZlib(raw));
    AppendChunk(png, "IEND", {});
    return png;
}

void WritePng(const RgbImage& image, const std::filesystem::path& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string png = EncodePng(image);
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    if (!file.flush()) throw DriverError("could not write " + path.string());
}

}  // namespace velmora::e2e
