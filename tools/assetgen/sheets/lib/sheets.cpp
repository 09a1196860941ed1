/*
 * Renders the asset sheets and icons with cairo into 0x00RRGGBB images in which each pixel is
 * either opaque or exactly the key colour, and reads and writes them as BMP and PNG files. Each
 * render call draws into an ARGB32 surface through the drawing functions, thresholds the result
 * into an Image, then drops cairo's and fontconfig's caches. generate() runs the whole job: it
 * creates gfx/, writes the three bitmaps in a fixed order, then writes the desktop icons, and
 * stops at the first failure. readBmp and writePreviewPng read and display the same pixel format.
 */
#include "sheets.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "art.h"
#include "regions.h"

namespace assetgen::sheets {

// Splits the packed value into its three bytes and tests them against the bounds stated in the
// header.
bool nearKey(uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r < 8 && g >= 248 && b >= 248;
}

namespace {

// Edge pixels that are at least half covered become opaque: their colour is
// the drawn colour over this neutral dark, so no edge ever blends with cyan.
constexpr uint32_t kNeutral = 0x141414;

// Cairo's ARGB32 pixels are premultiplied and held in native 32-bit words with alpha in the top
// byte, so each channel is read by shifting the word rather than by byte offset.
Image threshold(cairo_surface_t* surface) {
  // Flushing first makes sure cairo has finished writing the surface before its memory is read
  // directly.
  cairo_surface_flush(surface);
  Image img;
  img.width = cairo_image_surface_get_width(surface);
  img.height = cairo_image_surface_get_height(surface);
  img.pixels.resize(static_cast<size_t>(img.width) * img.height);
  const auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < img.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < img.width; ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      uint32_t out = kKeyColor;
      // Pixels with alpha below 128 stay the key colour; the rest become fully opaque.
      if (a >= 128) {
        uint32_t c[3];
        for (int i = 0; i < 3; ++i) {
          const uint32_t premul = (p >> (16 - 8 * i)) & 0xFF;
          const uint32_t neutral = (kNeutral >> (16 - 8 * i)) & 0xFF;
          // Premultiplied colour plus (255 - a) parts of the neutral is "drawn colour over
          // neutral". For example, a = 200 and premultiplied red 150 give 150 + 55 * 20 / 255 =
          // 154.
          c[i] = std::min<uint32_t>(255, premul + (255 - a) * neutral / 255);
        }
        out = c[0] << 16 | c[1] << 8 | c[2];
        // Forcing red to 8 moves a near-cyan result just outside nearKey's range while keeping its
        // green and blue, so a 16-bit display cannot turn it into the key.
        if (nearKey(out)) out = (8u << 16) | (out & 0xFFFF);
      }
      img.pixels[static_cast<size_t>(y) * img.width + x] = out;
    }
  }
  return img;
}

template <typename Fn>
Image render(int w, int h, Fn draw) {
  // draw gets a blank, fully transparent surface, so anything it leaves undrawn thresholds to the
  // key colour.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  draw(cr);
  // The context is destroyed before thresholding, and the surface after it, so no cairo object is
  // alive when the static data is reset.
  cairo_destroy(cr);
  Image img = threshold(s);
  cairo_surface_destroy(s);
  // Captions load fonts through cairo and fontconfig, which keep process-wide
  // caches; with no cairo object left, drop them so a render leaves nothing
  // allocated behind (the next render loads them again).
  cairo_debug_reset_static_data();
  FcFini();
  return img;
}

// Appends the low byte first, which is the little-endian order BMP headers use.
void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
// Writes the low 16 bits and then the high 16 bits, giving four little-endian bytes.
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

}  // namespace

Image renderGameSheet() {
  // The draw calls run in this order on one context, so a later group is painted over any earlier
  // group it overlaps.
  return render(kGameSheetWidth, kGameSheetHeight, [](cairo_t* cr) {
    drawGroundTiles(cr);
    drawTerrainPieces(cr);
    drawVehicles(cr);
    drawEffects(cr);
    drawPickupsAndPanel(cr);
    drawMainMenuArt(cr);
  });
}

Image renderMenuSheet() {
  return render(kMenuSheetWidth, kMenuSheetHeight, [](cairo_t* cr) { drawMenuSheet(cr); });
}

Image renderIcon() {
  // A 64-pixel canvas with the emblem centred at (32, 32); writeDesktopIcons' scale formula gives
  // the same 31 / 92 at size 64.
  return render(64, 64, [](cairo_t* cr) { drawEmblemBadge(cr, 32, 32, 31.0 / 92.0, false); });
}

bool writeBmp(const std::filesystem::path& file, const Image& image, bool keyAlpha) {
  // At 4 bytes per pixel every row is already a multiple of 4 bytes, so no row padding is needed.
  // For example, an 800 x 1400 sheet gives 4,480,000 data bytes and a 4,480,054-byte file.
  const uint32_t dataSize = static_cast<uint32_t>(image.width) * image.height * 4;
  std::vector<uint8_t> out;
  out.reserve(54 + dataSize);
  out.push_back('B');
  out.push_back('M');
  put32(out, 54 + dataSize);
  put32(out, 0);
  // Pixel data starts at 54: a 14-byte file header plus a 40-byte info header.
  put32(out, 54);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(image.width));
  put32(out, static_cast<uint32_t>(image.height));  // positive: bottom-up rows
  put16(out, 1);
  put16(out, 32);
  put32(out, 0);  // BI_RGB
  put32(out, dataSize);
  put32(out, 2835);  // 72 dpi
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  out.resize(54 + dataSize);
  uint8_t* px = out.data() + 54;
  // The rows are written bottom-up to match the positive height, starting with the image's last
  // row.
  for (int y = image.height - 1; y >= 0; --y) {
    const uint32_t* row = image.pixels.data() + static_cast<size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x, px += 4) {
      const uint32_t p = row[x];
      // The bytes go out as blue, green, red, then the fourth byte.
      px[0] = p & 0xFF;
      px[1] = (p >> 8) & 0xFF;
      px[2] = (p >> 16) & 0xFF;
      px[3] = keyAlpha && p == kKeyColor ? 0 : 0xFF;
    }
  }
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // The stream is false if opening or writing failed, so one test covers both cases.
  return static_cast<bool>(f);
}

std::optional<Image> readBmp(const std::filesystem::path& file) {
  // Opening at the end lets tellg() report the file size, which sets the buffer size before the
  // whole file is read.
  std::ifstream f(file, std::ios::binary | std::ios::ate);
  if (!f) return std::nullopt;
  std::vector<uint8_t> d(static_cast<size_t>(f.tellg()));
  f.seekg(0);
  f.read(reinterpret_cast<char*>(d.data()), static_cast<std::streamsize>(d.size()));
  if (!f) return std::nullopt;
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return std::nullopt;
  // Little-endian field readers at byte offsets in the header: 10 is the pixel offset, 18 the
  // width, 22 the signed height, 28 the bits per pixel and 30 the compression.
  auto u16 = [&](size_t o) { return static_cast<uint32_t>(d[o] | d[o + 1] << 8); };
  auto u32 = [&](size_t o) { return u16(o) | u16(o + 2) << 16; };
  const uint32_t offset = u32(10);
  const int32_t w = static_cast<int32_t>(u32(18));
  const int32_t hRaw = static_cast<int32_t>(u32(22));
  const uint32_t bpp = u16(28), compression = u32(30);
  // Only uncompressed 24- or 32-bit files with each dimension from 1 to 16384 are accepted; any
  // other file yields nullopt.
  if (w <= 0 || hRaw == 0 || w > 16384 || hRaw > 16384 || hRaw < -16384 || compression != 0 ||
      (bpp != 24 && bpp != 32))
    return std::nullopt;
  const int h = hRaw < 0 ? -hRaw : hRaw;
  const size_t bytesPer = bpp / 8;
  // Rows are padded to 4 bytes. For example, a 3-pixel-wide 24-bit row holds 9 bytes and is
  // rounded up to 12.
  const size_t rowSize = (static_cast<size_t>(w) * bytesPer + 3) & ~size_t{3};
  // Rejects files too short to hold every row, so the loop below stays inside the buffer.
  if (offset > d.size() || d.size() - offset < rowSize * h) return std::nullopt;
  Image img;
  img.width = w;
  img.height = h;
  img.pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    // A positive height means the first row in the file is the image's bottom row, so image row y
    // comes from file row h - 1 - y; a negative height keeps the order.
    const size_t row = offset + rowSize * (hRaw > 0 ? h - 1 - y : y);
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &d[row + x * bytesPer];
      // Only the blue, green and red bytes are read, so a 32-bit file's fourth byte is ignored;
      // key pixels written with keyAlpha come back as plain cyan.
      img.pixels[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
  }
  return img;
}

bool writePreviewPng(const std::filesystem::path& file, const Image& image, int zoom, int x0, int y0, int w,
                     int h) {
  // A width or height of zero or less means "to the image's right or bottom edge from x0 or y0".
  if (w <= 0) w = image.width - x0;
  if (h <= 0) h = image.height - y0;
  // RGB24 stores 0x00RRGGBB in 32-bit words, the same layout as Image, so pixels are copied over
  // as they are.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w * zoom, h * zoom);
  cairo_surface_flush(s);
  auto* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h * zoom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w * zoom; ++x) {
      // Integer division by zoom repeats each source pixel zoom times in each direction.
      const int sx = x0 + x / zoom, sy = y0 + y / zoom;
      uint32_t p = image.at(sx, sy);
      // The key colour is drawn as a checker board of 4 x 4 source-pixel squares. For example, sx
      // = 5, sy = 2 gives (1 + 0) % 2 = 1, so the darker grey.
      if (p == kKeyColor) p = ((sx / 4 + sy / 4) % 2) ? 0x9A9A9A : 0xC8C8C8;
      row[x] = p;
    }
  }
  // This tells cairo that the surface memory was changed directly, which must happen before it
  // writes the PNG.
  cairo_surface_mark_dirty(s);
  const bool ok = cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

bool writeDesktopIcons(const std::filesystem::path& folder) {
  for (int size : kDesktopIconSizes) {
    const std::string n = std::to_string(size);
    const auto dir = folder / "hicolor" / (n + "x" + n) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "sheets: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
      return false;
    }
    // These icons skip threshold(), so their antialiased edges and transparency go into the PNG as
    // drawn.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(s);
    // The same emblem as the 64-pixel window icon, scaled to the size.
    drawEmblemBadge(cr, size / 2.0, size / 2.0, (size / 2.0 - size / 64.0) / 92.0, false);
    cairo_destroy(cr);
    const auto file = dir / "brevorn.png";
    const bool ok = cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok) {
      std::fprintf(stderr, "sheets: cannot write %s\n", file.c_str());
      return false;
    }
  }
  // The caches are dropped once, after the last size has been drawn.
  cairo_debug_reset_static_data();
  FcFini();
  return true;
}

bool generate(const std::filesystem::path& gameDir) {
  const auto gfx = gameDir / "gfx";
  std::error_code ec;
  std::filesystem::create_directories(gfx, ec);
  if (ec) {
    std::fprintf(stderr, "sheets: cannot create %s: %s\n", gfx.c_str(), ec.message().c_str());
    return false;
  }
  struct Out {
    const char* name;
    Image (*render)();
    bool keyAlpha;
  };
  // Each entry pairs an output name with its renderer. Only the icon is written with keyAlpha, so
  // only it gets the alpha byte.
  for (const Out& o : {Out{"game32.bmp", renderGameSheet, false}, Out{"menu32.bmp", renderMenuSheet, false},
                       Out{"icon.bmp", renderIcon, true}}) {
    if (!writeBmp(gfx / o.name, o.render(), o.keyAlpha)) {
      std::fprintf(stderr, "sheets: cannot write %s\n", (gfx / o.name).c_str());
      return false;
    }
  }
  // The desktop icons are written only after all three bitmaps have succeeded.
  return writeDesktopIcons(gameDir / "icons");
}

}  // namespace assetgen::sheets
