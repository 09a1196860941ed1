// Writes small 24-bit bitmap files for the display and sheet tests: a
// bottom-up picture whose pixel (x, y) is colour(x, y) as 0xRRGGBB, rows
// padded to four bytes, the folder made first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace bmptest {

template <typename ColourFn>
void writeBmp24(const std::filesystem::path& path, int w, int h, ColourFn colour) {
  const int row = (w * 3 + 3) & ~3;
  std::vector<std::uint8_t> d(54 + static_cast<std::size_t>(row) * h, 0);
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  d[0] = 'B';
  d[1] = 'M';
  put32(2, static_cast<std::uint32_t>(d.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  d[26] = 1;
  d[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = colour(x, y);
      std::uint8_t* p = &d[54 + static_cast<std::size_t>(h - 1 - y) * row + x * 3];
      p[0] = static_cast<std::uint8_t>(c);
      p[1] = static_cast<std::uint8_t>(c >> 8);
      p[2] = static_cast<std::uint8_t>(c >> 16);
    }
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), d.size());
}

}  // namespace bmptest
