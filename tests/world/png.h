// A minimal PNG writer for test pictures: 8-bit RGB, the image data in
// uncompressed deflate blocks (no compression library needed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace worldtest {
// Writes 0x00RRGGBB pixels, rows top-down; false when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);
}  // namespace worldtest
