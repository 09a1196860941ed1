/*
 * Writes an 8-bit RGB image as a PNG file without a compression library. The pixels become
 * scanlines with filter byte 0, wrapped in a zlib stream of stored (uncompressed) deflate blocks
 * that ends with an Adler-32 checksum. The file then gets the PNG signature and the IHDR, IDAT and
 * IEND chunks. `chunk` frames each chunk with a big-endian length and a CRC-32 from `crc32`.
 */
#include "png.h"

#include <array>
#include <fstream>

namespace worldtest {
namespace {
std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
  // The 256-entry table is built once, on the first call, because it is a function-local static.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // The register is inverted on entry and on exit, so the default `crc` of 0 starts a fresh
  // checksum.
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Writes the most significant byte first, so 0x01020304 becomes 01 02 03 04.
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void chunk(std::ofstream& f, const char* type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> head;
  put32(head, static_cast<std::uint32_t>(data.size()));
  f.write(reinterpret_cast<const char*>(head.data()), 4);
  // The CRC covers the four type bytes and the data but not the length, so those two are joined
  // into one buffer.
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  f.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
  std::vector<std::uint8_t> crc;
  put32(crc, crc32(body.data(), body.size()));
  f.write(reinterpret_cast<const char*>(crc.data()), 4);
}
}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
  // Pixels beyond width * height are ignored.
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height) return false;
  std::vector<std::uint8_t> raw;
  // Each row is one filter byte plus three bytes per pixel, so a 2 x 2 image takes 2 * (1 + 6) =
  // 14 bytes.
  raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      raw.push_back(static_cast<std::uint8_t>(p >> 16));
      raw.push_back(static_cast<std::uint8_t>(p >> 8));
      raw.push_back(static_cast<std::uint8_t>(p));
    }
  }
  std::vector<std::uint8_t> z{0x78, 0x01};
  for (std::size_t off = 0; off < raw.size() || off == 0;) {
    // A stored block holds at most 65535 bytes, so 100000 raw bytes become blocks of 65535 and
    // 34465, and only the second is marked last.
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - off);
    const bool last = off + n >= raw.size();
    // After the header byte come LEN and its one's complement, both little-endian, unlike the
    // big-endian PNG fields.
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(off),
             raw.begin() + static_cast<std::ptrdiff_t>(off + n));
    off += n;
    if (last) break;
  }
  // The Adler-32 sums run over the uncompressed bytes, and `a` starts at 1.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  f.write(reinterpret_cast<const char*>(signature), 8);
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, static_cast<std::uint32_t>(width));
  put32(ihdr, static_cast<std::uint32_t>(height));
  // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace methods 0.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(f, "IHDR", ihdr);
  chunk(f, "IDAT", z);
  chunk(f, "IEND", {});
  // The stream state reflects a failure in any of the earlier writes.
  return static_cast<bool>(f);
}
}  // namespace worldtest
