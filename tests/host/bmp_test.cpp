/*
 * Checks the BMP decoder and the surface loaders against files built in memory by makeBmp. makeBmp
 * lays out a 14-byte file header, a 40-byte info header, then either three bit-field masks or a
 * palette, then pixel rows padded to four bytes, bottom-up unless asked for top-down. decodeBmp
 * must yield top-down 0xRRGGBB pixels in img.rgb, and it must fail on each spoiled header with
 * img.rgb left empty. loadBmp and reloadBmp are checked through surface pixels compared with the
 * surface's own mapRgb, using /tmp files named with the process id and removed at the end.
 */
#include <gtest/gtest.h>
#include <host/video.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace host;
using namespace host::video;

namespace {

// Little-endian 16-bit store, as BMP header fields use.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = v & 255;
  b[at + 1] = (v >> 8) & 255;
}
// Little-endian 32-bit store.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 255;
}

// A BMP of `rows` (top-down 0xRRGGBB values) at `bpp` with a 40-byte header;
// 8-bit files get a palette of the distinct colours, 16/32-bit use bit fields.
std::vector<uint8_t> makeBmp(const std::vector<std::vector<uint32_t>>& rows, int bpp, bool topDown = false) {
  // Every row is taken to be as long as the first, and rows[0] must exist.
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  std::vector<uint32_t> palette;
  // Palette order is order of first appearance, so kPicture's six colours get indexes 0..5 in
  // reading order.
  if (bpp == 8)
    for (const auto& r : rows)
      for (uint32_t c : r)
        if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
  const bool fields = bpp == 16 || bpp == 32;
  // With bit fields, three 4-byte masks follow the header; otherwise the palette's 4-byte entries
  // sit there, and none at all for 24 bits.
  const size_t extra = fields ? 12 : palette.size() * 4;
  const size_t off = 14 + 40 + extra;
  // Rows round up to whole 32-bit words. Three pixels at 24 bits are 72 bits, and (72 + 31) / 32 =
  // 3 words, or 12 bytes with 3 bytes of padding. At 8 bits the same row fits one 4-byte word.
  const size_t rowSize = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  std::vector<uint8_t> b(off + rowSize * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<uint32_t>(b.size()));
  put32(b, 10, static_cast<uint32_t>(off));
  put32(b, 14, 40);
  put32(b, 18, static_cast<uint32_t>(w));
  // A negative height marks a top-down file.
  put32(b, 22, static_cast<uint32_t>(topDown ? -h : h));
  put16(b, 26, 1);
  put16(b, 28, static_cast<uint32_t>(bpp));
  // Compression 3 selects bit fields and 0 selects plain data.
  put32(b, 30, fields ? 3 : 0);
  // This is the colours-used count, which gives the decoder the palette length.
  put32(b, 46, static_cast<uint32_t>(palette.size()));
  if (bpp == 16) {
    // 5-6-5 masks: red in the top 5 bits, green in the middle 6 and blue in the low 5.
    put32(b, 54, 0xF800);
    put32(b, 58, 0x07E0);
    put32(b, 62, 0x001F);
  } else if (bpp == 32) {
    put32(b, 54, 0xFF0000);
    put32(b, 58, 0x00FF00);
    put32(b, 62, 0x0000FF);
  }
  // Each entry written little-endian gives the bytes blue, green, red, 0, which is BMP palette
  // order. At 16 and 32 bits the palette is empty, so the masks above stay intact.
  for (size_t i = 0; i < palette.size(); ++i) put32(b, 54 + i * 4, palette[i]);
  for (int y = 0; y < h; ++y) {
    // A bottom-up file stores the last picture row first.
    const int fileRow = topDown ? y : h - 1 - y;
    uint8_t* p = b.data() + off + rowSize * fileRow;
    for (int x = 0; x < w; ++x) {
      const uint32_t c = rows[y][x];
      switch (bpp) {
        case 8:
          p[x] = static_cast<uint8_t>(std::find(palette.begin(), palette.end(), c) - palette.begin());
          break;
        case 16: {
          // Keeps the top bits of each channel; for example, 0x00FFFF packs to 0 << 11 | 63 << 5 |
          // 31 = 0x07FF.
          const uint32_t v = ((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31);
          p[2 * x] = v & 255;
          p[2 * x + 1] = v >> 8;
          break;
        }
        case 24:
          p[3 * x] = c & 255;
          p[3 * x + 1] = (c >> 8) & 255;
          p[3 * x + 2] = (c >> 16) & 255;
          break;
        case 32:
          // Four bytes little-endian: blue, green, red and a zero top byte, matching the 32-bit
          // masks.
          for (int i = 0; i < 4; ++i) p[4 * x + i] = (c >> (8 * i)) & 255;
          break;
      }
    }
  }
  return b;
}

// Six distinct colours, so the 8-bit file gets a six-entry palette.
const std::vector<std::vector<uint32_t>> kPicture = {
    {0xFF0000, 0x00FF00, 0x0000FF},
    {0x00FFFF, 0xFFFFFF, 0x000000},
};

}  // namespace

TEST(Bmp, DecodesEveryDepthAndOrientation) {
  // img.rgb is row-major and top-down whatever row order the file uses.
  for (int bpp : {8, 24, 32})
    for (bool topDown : {false, true}) {
      const auto bytes = makeBmp(kPicture, bpp, topDown);
      Image img;
      std::string err;
      ASSERT_TRUE(decodeBmp(bytes.data(), bytes.size(), img, &err)) << bpp << " " << err;
      ASSERT_EQ(img.width, 3);
      ASSERT_EQ(img.height, 2);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
          EXPECT_EQ(img.rgb[y * 3 + x], kPicture[y][x]) << bpp << " " << x << "," << y;
    }
  // 5-6-5 bit fields: channels expanded by replicating their bits.
  const auto bytes = makeBmp(kPicture, 16);
  Image img;
  ASSERT_TRUE(decodeBmp(bytes.data(), bytes.size(), img));
  EXPECT_EQ(img.rgb[0], 0xFF0000u);
  EXPECT_EQ(img.rgb[3], 0x00FFFFu);
  // White comes back as full 0xFF in every channel from 31, 63 and 31.
  EXPECT_EQ(img.rgb[4], 0xFFFFFFu);
}

TEST(Bmp, CyanLoadsAsTheKeyOfEveryDepth) {
  // The key of a sheet is the surface's own conversion of cyan; a loaded cyan
  // pixel must equal it, or the sheet's background would stay opaque.
  const auto bytes = makeBmp(kPicture, 24);
  // The process id keeps concurrent runs from sharing a file.
  const std::string path = "/tmp/host_bmp_key_" + std::to_string(::getpid()) + ".bmp";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (int32_t depth : {16, 32}) {
    auto s = loadBmp(path, depth);
    ASSERT_NE(s, nullptr);
    const uint32_t key = s->mapRgb(0, 255, 255);
    // Cyan is kPicture's pixel (0, 1).
    EXPECT_EQ(s->pixel(0, 1), key);
    if (depth == 16) {
      // At 16 bits cyan maps to 0x07FF, the same value makeBmp's 5-6-5 packing gives.
      EXPECT_EQ(key, 0x07FFu);
    }
    s->setColorKey(key);
    Surface dst(3, 2, depth);
    // The destination starts filled with 0x42, so a key pixel that was skipped shows through.
    fill(&dst, nullptr, 0x42);
    ASSERT_EQ(bltFast(&dst, 0, 0, s.get(), nullptr, kBltSrcColorKey), kOk);
    EXPECT_EQ(dst.pixel(0, 1), 0x42u);
    EXPECT_EQ(dst.pixel(1, 1), s->mapRgb(255, 255, 255));
  }
  // Reloading stretches the file over the whole existing surface.
  Surface big(6, 4, 32);
  // The 3 x 2 picture is spread over 6 x 4, so each source pixel covers a 2 x 2 block. (1, 1) is
  // still red, and (3, 2) maps to source (1, 1), white.
  ASSERT_EQ(reloadBmp(big, path), kOk);
  EXPECT_EQ(big.pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(big.pixel(1, 1), 0xFF0000u);
  EXPECT_EQ(big.pixel(5, 3), 0x000000u);
  EXPECT_EQ(big.pixel(3, 2), 0xFFFFFFu);
  // A missing file fails both ways: reloadBmp returns E_FAIL and loadBmp returns null.
  EXPECT_EQ(reloadBmp(big, path + ".missing"), E_FAIL);
  EXPECT_EQ(loadBmp(path + ".missing", 16), nullptr);
  std::filesystem::remove(path);
}

// Each case spoils one field of a valid 24-bit file of two 12-byte rows, so a height of 3 asks for
// 36 bytes of pixel data against the 24 present.
TEST(Bmp, MalformedHeadersAreRejected) {
  const auto good = makeBmp(kPicture, 24);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  const Case cases[] = {
      {"bad magic", [](auto& b) { b[0] = 'X'; }},
      {"truncated header", [](auto& b) { b.resize(30); }},
      {"unknown header size", [](auto& b) { put32(b, 14, 41); }},
      {"zero width", [](auto& b) { put32(b, 18, 0); }},
      {"negative width", [](auto& b) { put32(b, 18, static_cast<uint32_t>(-3)); }},
      {"huge width", [](auto& b) { put32(b, 18, 1u << 30); }},
      {"zero height", [](auto& b) { put32(b, 22, 0); }},
      {"most negative height", [](auto& b) { put32(b, 22, 0x80000000u); }},
      {"two planes", [](auto& b) { put16(b, 26, 2); }},
      {"odd depth", [](auto& b) { put16(b, 28, 7); }},
      {"run-length compression", [](auto& b) { put32(b, 30, 1); }},
      {"pixel offset past the end", [](auto& b) { put32(b, 10, static_cast<uint32_t>(b.size() + 1)); }},
      {"pixel offset inside the header", [](auto& b) { put32(b, 10, 2); }},
      {"one byte of pixels missing", [](auto& b) { b.pop_back(); }},
      {"taller than the data", [](auto& b) { put32(b, 22, 3); }},
  };
  for (const auto& c : cases) {
    auto bytes = good;
    c.spoil(bytes);
    Image img;
    EXPECT_FALSE(decodeBmp(bytes.data(), bytes.size(), img)) << c.what;
    // A failed decode leaves no half-filled pixel buffer behind.
    EXPECT_TRUE(img.rgb.empty()) << c.what;
  }
  // A 1-bit picture of 16384 x 4096 would fit in 8 MB of file but not in memory.
  std::vector<std::vector<uint32_t>> wide(1, std::vector<uint32_t>(16384, 0));
  // The file is built as one 24-bit row, then relabelled as 1-bit with height 4096 and given 16384
  // / 8 * 4096 = 8388608 more bytes. The data is then long enough, so only the pixel count can
  // make the decode fail.
  auto mono = makeBmp(wide, 24);
  put32(mono, 22, 4096);
  put16(mono, 28, 1);
  mono.resize(mono.size() + 16384 / 8 * 4096);
  Image big;
  std::string why;
  EXPECT_FALSE(decodeBmp(mono.data(), mono.size(), big, &why));
  EXPECT_EQ(why, "too many pixels");
  auto pal = makeBmp(kPicture, 8);
  put32(pal, 46, 257);  // more colours than 8 bits can index
  Image img;
  EXPECT_FALSE(decodeBmp(pal.data(), pal.size(), img));
  auto fields = makeBmp(kPicture, 32);
  put32(fields, 54, 0xF0F000);  // a mask with a gap
  EXPECT_FALSE(decodeBmp(fields.data(), fields.size(), img));
  put32(fields, 54, 0);
  EXPECT_FALSE(decodeBmp(fields.data(), fields.size(), img));
  // No data at all must also fail.
  EXPECT_FALSE(decodeBmp(nullptr, 0, img));
}

TEST(Bmp, PaletteIndexPastThePaletteIsBlack) {
  auto bytes = makeBmp(kPicture, 8);  // 6 palette entries
  // The pixel offset fits in its two low bytes: 14 + 40 + 6 * 4 = 78.
  const size_t off = bytes[10] | (bytes[11] << 8);
  bytes[off] = 200;  // bottom-left pixel points past the palette
  Image img;
  ASSERT_TRUE(decodeBmp(bytes.data(), bytes.size(), img));
  // The bottom-left pixel is picture row 1, column 0, which is index 3 of img.rgb.
  EXPECT_EQ(img.rgb[3], 0u);
}

TEST(Bmp, EveryLoadedPixelIsTheSurfacesOwnConversionOfTheFilesColour) {
  // Mixed channels, so a shift or mask of one channel into another shows.
  std::vector<std::vector<uint32_t>> picture(5, std::vector<uint32_t>(7));
  // Each channel uses different multipliers of x and y, taken mod 256.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      picture[y][x] = (uint32_t((x * 41 + y * 7) & 0xFF) << 16) | (uint32_t((x * 13 + y * 59) & 0xFF) << 8) |
                      uint32_t((x * 97 + y * 31) & 0xFF);
  const std::string path = "/tmp/host_bmp_mixed_" + std::to_string(::getpid()) + ".bmp";
  for (int bpp : {24, 32}) {
    const auto bytes = makeBmp(picture, bpp);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (int32_t depth : {16, 32}) {
      auto s = loadBmp(path, depth);
      ASSERT_NE(s, nullptr);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
          const uint32_t c = picture[y][x];
          // Comparing against mapRgb instead of fixed numbers makes one check hold for both 16-
          // and 32-bit surfaces.
          ASSERT_EQ(s->pixel(x, y), s->mapRgb(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)))
              << bpp << " bpp into " << depth << " at " << x << "," << y;
        }
    }
  }
  std::filesystem::remove(path);
}
