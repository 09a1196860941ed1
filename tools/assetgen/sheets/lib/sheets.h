// The sheet generator's public face: renders the game sheet, the menu sheet
// and the window icon as colour-keyed images, and reads/writes them as BMP.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace assetgen::sheets {

// Transparent pixels are exactly this colour (cyan), as 0x00RRGGBB.
inline constexpr uint32_t kKeyColor = 0x00FFFF;

// An opaque-or-key image, one 0x00RRGGBB value per pixel, rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool isKey(int x, int y) const { return at(x, y) == kKeyColor; }
};

// True for a colour that a 16-bit display (5-6-5 or 5-5-5) turns into the
// same value as the key, so it would vanish: red < 8, green >= 248, blue >= 248.
bool nearKey(uint32_t rgb);

Image renderGameSheet();  // 800 x kGameSheetHeight
Image renderMenuSheet();  // 800 x 1400
Image renderIcon();       // 64 x 64 window icon, keyed

// 32-bit BI_RGB bottom-up BMP. With keyAlpha the unused fourth byte is 0 for
// key pixels and 255 elsewhere (an alpha channel for readers that want one);
// otherwise it is 255 everywhere.
bool writeBmp(const std::filesystem::path& file, const Image& image, bool keyAlpha = false);

// Reads a 24- or 32-bit BI_RGB BMP (bottom-up or top-down).
std::optional<Image> readBmp(const std::filesystem::path& file);

// Writes a PNG for people to look at: key pixels shown as a grey checker
// board, each pixel enlarged `zoom` times, optionally only a part of the image.
bool writePreviewPng(const std::filesystem::path& file, const Image& image, int zoom = 1, int x = 0,
                     int y = 0, int w = 0, int h = 0);

// The sizes of the desktop icons (the hicolor theme's usual application sizes).
inline constexpr int kDesktopIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
// Writes the desktop icon, the window icon's emblem drawn anew at each size
// with smooth edges on a transparent ground, as
// <folder>/hicolor/<n>x<n>/apps/brevorn.png.
bool writeDesktopIcons(const std::filesystem::path& folder);

// Writes gfx/game32.bmp, gfx/menu32.bmp and gfx/icon.bmp below gameDir, and
// the desktop icons below gameDir/icons.
bool generate(const std::filesystem::path& gameDir);

}  // namespace assetgen::sheets
