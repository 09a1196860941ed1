// Checks of the e2e harness itself: the BMP reader on hand-made files, and the
// private X server with its screenshot and xdotool plumbing.
#include "harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Writes the low byte first, as BMP stores every number little-endian; bits above 16 are dropped.
void put16(std::vector<std::uint8_t>& d, unsigned v) {
  d.push_back(std::uint8_t(v));
  d.push_back(std::uint8_t(v >> 8));
}
// Two little-endian halves, the low half first, make a little-endian 32-bit value.
void put32(std::vector<std::uint8_t>& d, std::uint32_t v) {
  put16(d, v & 0xFFFF);
  put16(d, v >> 16);
}

// A 3x2 BMP whose pixels are given as 32-bit values, written at `bits` bits
// (16 with 5-6-5 bit fields, 24, 32) bottom-up or top-down.
std::vector<std::uint8_t> makeBmp(int bits, bool topDown, const std::vector<std::uint32_t>& rows) {
  const int w = 3, h = 2;
  const bool fields = bits == 16;
  // The 14-byte file header plus the 40-byte info header, plus three 4-byte masks when the pixels
  // use bit fields.
  const std::uint32_t header = 14 + 40 + (fields ? 12 : 0);
  // Rows are padded to a multiple of 4 bytes: 3 pixels take 6 bytes at 16 bits (padded to 8), 9 at
  // 24 bits (padded to 12) and 12 at 32 bits (no padding).
  const std::uint32_t rowBytes = (w * bits / 8 + 3) & ~3u;
  std::vector<std::uint8_t> d = {'B', 'M'};
  put32(d, header + rowBytes * h);
  put32(d, 0);
  put32(d, header);
  put32(d, 40);
  put32(d, w);
  // A negative height marks top-down rows; a positive one means the last image row comes first in
  // the file.
  put32(d, std::uint32_t(topDown ? -h : h));
  put16(d, 1);
  put16(d, unsigned(bits));
  // Compression 3 means bit fields (16 bits only), 0 means plain; the five zeros that follow fill
  // the rest of the 40-byte header.
  put32(d, fields ? 3 : 0);
  for (int i = 0; i < 5; ++i) put32(d, 0);
  if (fields) {
    // Red, green and blue masks for 5-6-5.
    put32(d, 0xF800);
    put32(d, 0x07E0);
    put32(d, 0x001F);
  }
  for (int fileRow = 0; fileRow < h; ++fileRow) {
    // Maps a file row to an image row: bottom-up with h = 2 puts image row 1 first.
    const int y = topDown ? fileRow : h - 1 - fileRow;
    std::size_t start = d.size();
    for (int x = 0; x < w; ++x) {
      std::uint32_t rgb = rows[std::size_t(y) * w + x];
      std::uint8_t r = std::uint8_t(rgb >> 16), g = std::uint8_t(rgb >> 8), b = std::uint8_t(rgb);
      if (bits == 16) {
        // Keeps the top 5, 6 and 5 bits, so 0xFF0000 becomes 0xF800.
        put16(d, unsigned((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)));
      } else {
        // Stored blue, green, red; 32 bits add a zero fourth byte.
        d.push_back(b);
        d.push_back(g);
        d.push_back(r);
        if (bits == 32) d.push_back(0);
      }
    }
    while (d.size() - start < rowBytes) d.push_back(0);
  }
  return d;
}

fs::path writeTemp(const std::vector<std::uint8_t>& bytes, const char* name) {
  // The process id in the name keeps concurrent test runs from sharing a file.
  fs::path p = fs::temp_directory_path() / (std::string("bv-harness-") + std::to_string(::getpid()) + name);
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return p;
}

}  // namespace

TEST(E2eHarness, ReadsBmpInEveryDepthAndRowOrder) {
  // Full-intensity primaries survive 5-6-5 exactly; 24/32 bits keep any value.
  const std::vector<std::uint32_t> pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFF00FF};
  for (int bits : {16, 24, 32})
    for (bool topDown : {false, true}) {
      fs::path p = writeTemp(makeBmp(bits, topDown, pixels), ".bmp");
      e2e::Image img = e2e::readBmp(p);
      fs::remove(p);
      ASSERT_TRUE(img.valid()) << bits << " bits";
      ASSERT_EQ(img.width, 3);
      ASSERT_EQ(img.height, 2);
      for (int i = 0; i < 6; ++i) {
        e2e::Rgb want{std::uint8_t(pixels[i] >> 16), std::uint8_t(pixels[i] >> 8), std::uint8_t(pixels[i])};
        // Index i walks the list row by row: i % 3 is the column and i / 3 the row.
        EXPECT_EQ(img.at(i % 3, i / 3), want) << bits << " bits, pixel " << i << (topDown ? " top-down" : "");
      }
    }
}

TEST(E2eHarness, RejectsTruncatedBmp) {
  std::vector<std::uint8_t> bmp = makeBmp(24, false, {1, 2, 3, 4, 5, 6});
  // Cutting 4 bytes leaves the last 12-byte row incomplete.
  bmp.resize(bmp.size() - 4);
  fs::path p = writeTemp(bmp, "-cut.bmp");
  EXPECT_FALSE(e2e::readBmp(p).valid());
  fs::remove(p);
}

TEST(E2eHarness, PrivateServerGivesScreenAndTakesInput) {
  e2e::Xvfb x;
  ASSERT_TRUE(x.start());
  ASSERT_FALSE(x.display().empty());
  e2e::Image screen = x.screenshot();
  ASSERT_TRUE(screen.valid());
  EXPECT_EQ(screen.width, 1024);
  EXPECT_EQ(screen.height, 768);
  // With --sync, xdotool waits until the pointer has actually moved, so the query that follows
  // sees the new place.
  ASSERT_EQ(x.xdotool({"mousemove", "--sync", "100", "200"}).exitCode, 0);
  e2e::CommandResult where = x.xdotool({"getmouselocation", "--shell"});
  EXPECT_NE(where.output.find("X=100"), std::string::npos) << where.output;
  EXPECT_NE(where.output.find("Y=200"), std::string::npos) << where.output;
  // A bounded wait gives up on a window that never appears.
  e2e::CommandResult none = x.xdotool({"search", "--sync", "--name", "^NoSuchWindow$"}, e2e::Millis(300));
  // timedOut is set by the harness's own limit, not by xdotool.
  EXPECT_TRUE(none.timedOut);
}
