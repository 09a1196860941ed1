// The sheet files the build generated into the game folder: format and sizes,
// the same bytes as fresh generator runs (so runs repeat exactly and a stale
// file is caught), and the window icon.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "sheets_test_util.h"

namespace {

const std::filesystem::path kGfx = std::filesystem::path(BV_GAME_DIR) / "gfx";

std::vector<uint8_t> readAll(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary | std::ios::ate);
  if (!f) return {};
  std::vector<uint8_t> d(static_cast<size_t>(f.tellg()));
  f.seekg(0);
  f.read(reinterpret_cast<char*>(d.data()), static_cast<std::streamsize>(d.size()));
  return d;
}

uint32_t u32(const std::vector<uint8_t>& d, size_t o) {
  return d[o] | d[o + 1] << 8 | d[o + 2] << 16 | d[o + 3] << 24;
}

TEST(SheetFiles, AreUncompressed32BitBottomUpBitmapsOfTheRightSize) {
  struct Expect {
    const char* name;
    uint32_t w, h;
  };
  for (const Expect& e : {Expect{"game32.bmp", 800, assetgen::sheets::kGameSheetHeight},
                          Expect{"menu32.bmp", 800, 1400}, Expect{"icon.bmp", 64, 64}}) {
    const auto d = readAll(kGfx / e.name);
    ASSERT_GE(d.size(), 54u) << e.name;
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(u32(d, 2), d.size()) << e.name;
    EXPECT_EQ(u32(d, 18), e.w) << e.name;
    EXPECT_EQ(u32(d, 22), e.h) << e.name;  // positive: bottom-up
    EXPECT_EQ(d[28] | d[29] << 8, 32) << e.name;
    EXPECT_EQ(u32(d, 30), 0u) << e.name;  // BI_RGB
    EXPECT_EQ(d.size(), 54u + e.w * e.h * 4) << e.name;
  }
}

// Two runs of the generator write byte-identical files, equal to those of the build.
TEST(SheetFiles, TwoGeneratorRunsWriteIdenticalBytes) {
  const auto base = std::filesystem::temp_directory_path() / "sheets_files_test";
  std::filesystem::remove_all(base);
  ASSERT_TRUE(assetgen::sheets::generate(base / "a"));
  ASSERT_TRUE(assetgen::sheets::generate(base / "b"));
  for (const char* name : {"game32.bmp", "menu32.bmp", "icon.bmp"}) {
    const auto a = readAll(base / "a" / "gfx" / name);
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_TRUE(a == readAll(base / "b" / "gfx" / name)) << name;
    EXPECT_TRUE(a == readAll(kGfx / name)) << name;
  }
  std::filesystem::remove_all(base);
}

TEST(SheetFiles, IconIsKeyedAroundAnOpaqueEmblem) {
  const auto icon = assetgen::sheets::readBmp(kGfx / "icon.bmp");
  ASSERT_TRUE(icon);
  EXPECT_TRUE(icon->isKey(0, 0));
  EXPECT_TRUE(icon->isKey(63, 63));
  EXPECT_FALSE(icon->isKey(32, 32));
  int opaque = 0;
  for (uint32_t p : icon->pixels) {
    opaque += p != assetgen::sheets::kKeyColor;
    if (p != assetgen::sheets::kKeyColor) {
      EXPECT_FALSE(sheetstest::inKeyBand16(p));
    }
  }
  EXPECT_GT(opaque, 64 * 64 / 3);
  // The fourth byte carries the key as alpha for readers that use it.
  const auto d = readAll(kGfx / "icon.bmp");
  const size_t topLeft = 54 + static_cast<size_t>(63) * 64 * 4;  // last stored row is the top row
  EXPECT_EQ(d[topLeft + 3], 0);
}

}  // namespace
