// The display, drawing and screenshots on the null video back end.
#include "platform/display.h"

#include <gtest/gtest.h>
#include <host/sys.h>
#include <host/text.h>
#include <host/video.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "bmp_file.h"

using namespace bv;

namespace {

namespace fs = std::filesystem;
namespace video = host::video;

std::vector<std::string> failures;
bool recordFailure(const char* message) {
  failures.push_back(message);
  return false;
}

// A 24-bit BMP whose pixel (x, y) is colour(x, y) (0xRRGGBB).
template <typename ColourFn>
void writeBmp(const fs::path& path, int w, int h, ColourFn colour) {
  bmptest::writeBmp24(path, w, h, colour);
}

// Sheet fixtures: a left half of cyan (transparent) and a right half of a
// gradient, so copies and keys can be told apart pixel by pixel.
uint32_t sheetColour(int x, int y) {
  if (x < 100) return 0x00FFFF;
  return static_cast<uint32_t>(((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x + y) & 0xFF));
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("bv_display_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    oldDir = fs::current_path();
    fs::current_path(dir);
    writeBmp(dir / "gfx/game32.bmp", 200, 120, sheetColour);
    writeBmp(dir / "gfx/menu32.bmp", 160, 100, [](int x, int y) { return sheetColour(x + 40, y); });
    failures.clear();
    setInitFailHandler(recordFailure);
    ASSERT_TRUE(initDisplay(host::Backend::Null));
    ASSERT_TRUE(loadSheetBitmaps());
  }
  void TearDown() override {
    releaseDisplay();
    setInitFailHandler(nullptr);
    host::sys::setMessageBoxHandler(nullptr);
    fs::current_path(oldDir);
    fs::remove_all(dir);
  }
  fs::path dir, oldDir;
};

TEST_F(DisplayTest, StartsAt1024x768x16With565AndIdentityScale) {
  EXPECT_EQ(display.currentMode, (DisplayMode{1024, 768, 16}));
  EXPECT_EQ(display.format.greenShift, 6);
  EXPECT_EQ(makeColor(255, 255, 255), 0xFFDFu);
  EXPECT_EQ(scale(1014), 1014);
  EXPECT_EQ(display.pageIndex, 0);
  // The key is the surface's own conversion of cyan, equal to the cyan of the
  // converted bitmap (not makeColor's 0x07DF).
  EXPECT_EQ(display.colorKeyValue, 0x07FFu);
  EXPECT_EQ(display.gameBitmap->colorKey(), display.gameBitmap->pixel(0, 0));
  EXPECT_EQ(display.tileSource, display.gameBitmap.get());
  EXPECT_TRUE(failures.empty());
}

TEST_F(DisplayTest, ModeRequestsResolveOrFail) {
  ASSERT_TRUE(setDisplayMode(1000, 700, 16));
  EXPECT_EQ(display.currentMode, (DisplayMode{800, 600, 32}));
  EXPECT_EQ(scale(1014), 792);
  EXPECT_EQ(makeColor(255, 255, 255), 0xFFFFFFu);
  EXPECT_FALSE(setDisplayMode(320, 200, 16));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], "Failed to set display mode.");
}

TEST_F(DisplayTest, ApplyModeKeepsTheSheetsUnlessTheDepthChanges) {
  Surface* game = display.gameBitmap.get();
  EXPECT_FALSE(applyDisplayMode(1024, 768, 16));  // unchanged
  EXPECT_EQ(display.gameBitmap.get(), game);
  EXPECT_TRUE(applyDisplayMode(800, 600, 16));  // only the size
  EXPECT_EQ(display.gameBitmap.get(), game);
  EXPECT_EQ(display.screenWidth, 800);
  EXPECT_TRUE(applyDisplayMode(800, 600, 32));  // the depth: sheets loaded again
  ASSERT_TRUE(display.gameBitmap);
  EXPECT_EQ(display.gameBitmap->depth(), 32);
  EXPECT_EQ(display.menuBitmap->depth(), 32);
  EXPECT_EQ(display.tileSource, display.gameBitmap.get());
  EXPECT_EQ(display.gameBitmap->colorKey(), 0x00FFFFu);
  EXPECT_EQ(display.gameBitmap->pixel(150, 10), sheetColour(150, 10));
  // A request that resolves to the current mode changes nothing.
  EXPECT_FALSE(applyDisplayMode(800, 600, 32));
  EXPECT_TRUE(failures.empty());
}

TEST_F(DisplayTest, FlipTogglesThePageIndex) {
  EXPECT_EQ(flip(), host::kOk);
  EXPECT_EQ(display.pageIndex, 1);
  EXPECT_EQ(flip(), host::kOk);
  EXPECT_EQ(display.pageIndex, 0);
}

TEST_F(DisplayTest, CopyOntoALostPageRestoresReloadsBlanksAndSkipsTheCopy) {
  // Spoil a sheet pixel and draw on both pages.
  display.gameBitmap->setPixel(150, 10, 0x1234);
  fillRect(nullptr, display.back, 0xFFFF);
  fillRect(nullptr, display.primary, 0xFFFF);
  display.device->loseSurfaces();
  display.surfacesRestored = false;
  Rect src{100, 0, 200, 50};
  EXPECT_EQ(bltFast(0, 0, display.gameBitmap.get(), display.back, &src, 0), host::kOk);
  EXPECT_TRUE(display.surfacesRestored);
  EXPECT_FALSE(display.device->surfacesLost());
  EXPECT_EQ(display.back->pixel(10, 10), 0u);  // blanked, the copy was skipped
  EXPECT_EQ(display.primary->pixel(500, 500), 0u);
  EXPECT_NE(display.gameBitmap->pixel(150, 10), 0x1234u);  // reloaded from the file
  // The next copy works.
  EXPECT_EQ(bltFast(0, 0, display.gameBitmap.get(), display.back, &src, 0), host::kOk);
  EXPECT_EQ(display.back->pixel(0, 0), display.gameBitmap->pixel(100, 0));
  EXPECT_EQ(bltFast(0, 0, display.gameBitmap.get(), nullptr, &src, 0), host::E_INVALIDARG);
}

TEST_F(DisplayTest, FlipAndLockOnALostPageRestoreWithoutActing) {
  display.device->loseSurfaces();
  const int page = display.pageIndex;
  EXPECT_EQ(flip(), host::kOk);
  EXPECT_EQ(display.pageIndex, page);  // restored, not flipped
  EXPECT_FALSE(display.device->surfacesLost());
  display.device->loseSurfaces();
  EXPECT_EQ(lock(display.back), host::kOk);
  EXPECT_EQ(display.lockedSurface, nullptr);  // nothing to draw on this frame
  bevel({10, 10, 20, 20}, true, 3, 0xFFFF, 0xFFFF, 0);
  EXPECT_EQ(display.back->pixel(8, 8), 0u);
  ASSERT_EQ(lock(display.back), host::kOk);
  EXPECT_EQ(display.lockedSurface, display.back);
  unlock();
}

TEST_F(DisplayTest, TilingIsAnchoredAtTheSurfaceOrigin) {
  Surface* sheet = display.gameBitmap.get();
  Rect region{100, 20, 200, 70};  // 100 x 50
  Rect part{30, 20, 230, 120};
  fillRect(nullptr, display.back, 0);
  EXPECT_EQ(tile(region, sheet, display.back, &part, false), host::kOk);
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 260; ++x) {
      bool inside = x >= 30 && x < 230 && y >= 20 && y < 120;
      uint32_t expected = inside ? sheet->pixel(100 + x % 100, 20 + y % 50) : 0u;
      ASSERT_EQ(display.back->pixel(x, y), expected) << x << "," << y;
    }
  // Keyed tiling leaves the key pixels out; whole-screen tiling covers the page.
  Rect keyedRegion{50, 0, 150, 10};
  fillRect(nullptr, display.back, 0x1111);
  tile(keyedRegion, sheet, display.back, nullptr, true);
  EXPECT_EQ(display.back->pixel(0, 0), 0x1111u);  // cyan source -> untouched
  EXPECT_EQ(display.back->pixel(60, 0), sheet->pixel(110, 0));
  const uint32_t corner = sheet->pixel(50 + 1023 % 100, 767 % 10);
  EXPECT_EQ(display.back->pixel(1023, 767), corner == sheet->colorKey() ? 0x1111u : corner);
}

TEST_F(DisplayTest, BevelAndBlendGoThroughTheLockedSurface) {
  ASSERT_TRUE(setDisplayMode(1024, 768, 32));
  fillRect(nullptr, display.back, makeColor(100, 100, 100));
  bevel({10, 10, 20, 20}, true, 3, 0, 0, 40);  // nothing locked: nothing drawn
  EXPECT_EQ(display.back->pixel(8, 8), makeColor(100, 100, 100));
  ASSERT_EQ(lock(display.back), host::kOk);
  bevel({10, 10, 20, 20}, true, 3, 0, 0, 40);
  unlock();
  EXPECT_EQ(display.back->pixel(8, 8), makeColor(140, 140, 140));
  EXPECT_EQ(display.back->pixel(21, 21), makeColor(60, 60, 60));
  // Glow with a white source.
  auto white = display.device->createSurface(2, 2);
  video::fill(white.get(), nullptr, 0xFFFFFF);
  Rect all{0, 0, 2, 2};
  EXPECT_EQ(blendGlow(500, 500, display.back, white.get(), all), host::kOk);
  EXPECT_EQ(display.back->pixel(500, 500), makeColor(100 + 155 * 255 / 256, 100 + 155 * 255 / 256, 254));
  EXPECT_FALSE(display.back->isLocked());
  EXPECT_FALSE(white->isLocked());
}

TEST_F(DisplayTest, ScreenshotsTakeTheSmallestFreeNumberAndHoldThePage) {
  fillRect(nullptr, display.primary, 0);
  Rect r{0, 0, 1, 1};
  fillRect(&r, display.primary, 0xF800);  // top-left red
  std::ofstream("snapshot1.bmp") << "x";
  std::ofstream("snapshot3.bmp") << "x";
  EXPECT_EQ(nextScreenshotName(), "snapshot2.bmp");
  EXPECT_EQ(takeScreenshot(), "snapshot2.bmp");
  EXPECT_EQ(takeScreenshot(), "snapshot4.bmp");
  ASSERT_EQ(fs::file_size("snapshot2.bmp"), 54u + 1024u * 3 * 768);
  std::ifstream in("snapshot2.bmp", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // Top-left pixel is in the last stored row.
  size_t topLeft = 54 + size_t(767) * 1024 * 3;
  EXPECT_EQ(bytes[topLeft], 0);
  EXPECT_EQ(bytes[topLeft + 1], 0);
  EXPECT_EQ(bytes[topLeft + 2], 248);
  for (int n = 1; n <= 99; ++n) std::ofstream("snapshot" + std::to_string(n) + ".bmp") << "x";
  EXPECT_EQ(nextScreenshotName(), "snapshot100.bmp");
  EXPECT_EQ(takeScreenshot(), "snapshot100.bmp");
  EXPECT_EQ(takeScreenshot(), "snapshot100.bmp");  // overwritten
  EXPECT_EQ(fs::file_size("snapshot100.bmp"), 54u + 1024u * 3 * 768);
  EXPECT_FALSE(fs::exists("snapshot101.bmp"));
}

TEST_F(DisplayTest, ScreenshotFailuresShowAMessageAndLeaveNoFile) {
  std::vector<std::string> boxes;
  host::sys::setMessageBoxHandler(
      [&](std::string_view text, std::string_view, host::sys::BoxIcon) { boxes.emplace_back(text); });
  EXPECT_FALSE(saveScreenshot(display.primary, "no/such/folder/shot.bmp"));
  EXPECT_FALSE(saveScreenshot(nullptr, "shot.bmp"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Surface - Could not open output file for Bitmap: Screenshot.bmp!");
  EXPECT_EQ(boxes[1], "Couldn't get surface ddsd for bitmap save");
  EXPECT_FALSE(fs::exists("shot.bmp"));
}

TEST_F(DisplayTest, TexturedTextShowsTheTextureInTheGlyphsOnly) {
  ASSERT_TRUE(host::text::setAliasFile(BV_SOURCE_DIR "/host/fonts/brevorn-fonts.conf"));
  host::text::Font font({"verdana", 24, 0, 400});
  ASSERT_TRUE(font.usable());
  // A textured copy and a plain copy of the same text on equal backgrounds:
  // the plain copy shows where the glyphs are.
  auto texture = display.device->createSurface(300, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 300; ++x)
      texture->setPixel(x, y, static_cast<uint32_t>((x * 37 + y * 11) & 0xF7DE) | 1u);
  const uint32_t background = 0x4208;
  fillRect(nullptr, display.back, background);
  auto plain = display.device->createSurface(1024, 768);
  fillRect(nullptr, plain.get(), background);
  const Rect rect{100, 200, 300, 240};
  const uint32_t format = host::text::kAlignCenter | host::text::kAlignVCenter | host::text::kSingleLine;
  TextExtent e = drawTexturedText("Wag", rect, texture.get(), 20, 10, font, format, display.back);
  drawText("Wag", rect, font, {255, 255, 255}, format, plain.get());
  EXPECT_GT(e.cx, 0);
  int glyphPixels = 0;
  for (int y = 190; y < 250; ++y)
    for (int x = 90; x < 310; ++x) {
      const bool glyph = plain->pixel(x, y) != background;
      const uint32_t expected = glyph ? texture->pixel(20 + x - rect.left, 10 + y - rect.top) : background;
      ASSERT_EQ(display.back->pixel(x, y), expected) << x << "," << y;
      glyphPixels += glyph;
    }
  EXPECT_GT(glyphPixels, 50);
  // The work surface is only as large as the text needed (not a page).
  ASSERT_TRUE(display.workSurface);
  EXPECT_EQ(display.workSurface->width(), rect.width());
  EXPECT_EQ(display.workSurface->height(), rect.height());
  // Without a texture nothing is drawn.
  fillRect(nullptr, display.back, background);
  TextExtent none = drawTexturedText("Wag", rect, nullptr, 0, 0, font, format, display.back);
  EXPECT_EQ(none.cx, 0);
  EXPECT_EQ(display.back->pixel(200, 220), background);
}

TEST_F(DisplayTest, TheWorkSurfaceGrowsToTheLargestRequestUpToTheScreen) {
  Surface* small = workSurface(120, 40);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width(), 120);
  EXPECT_EQ(small->height(), 40);
  EXPECT_EQ(small->colorKey(), small->mapRgb(0, 255, 255));
  // A request inside it keeps it; a wider one keeps the height already made.
  EXPECT_EQ(workSurface(100, 30), small);
  Surface* wide = workSurface(300, 10);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->width(), 300);
  EXPECT_EQ(wide->height(), 40);
  // Beyond the screen: the screen's size; the whole one is the same.
  Surface* whole = workSurface(5000, 5000);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->width(), 1024);
  EXPECT_EQ(whole->height(), 768);
  EXPECT_EQ(workSurface(), whole);
  // A mode change drops it.
  ASSERT_TRUE(applyDisplayMode(800, 600, 16));
  EXPECT_FALSE(display.workSurface);
}

TEST_F(DisplayTest, GroupFrameDrawsAGrooveAndItsLabelOverATileStrip) {
  ASSERT_TRUE(applyDisplayMode(1024, 768, 32));
  Surface* label = display.menuBitmap.get();
  const uint32_t grey = makeColor(100, 100, 100);
  fillRect(nullptr, display.back, grey);
  ASSERT_EQ(lock(display.back), host::kOk);
  const Rect labelRect{40, 0, 80, 20};  // left half keyed (cyan), right half opaque
  const Rect tileRect{100, 50, 150, 80};
  groupFrame({100, 100, 300, 200}, label, &labelRect, tileRect, 2, 0, 0, 40);
  EXPECT_EQ(display.lockedSurface, display.back);  // locked again afterwards
  unlock();
  // Sunken outside the edge, raised inside it.
  EXPECT_EQ(display.back->pixel(98, 150), makeColor(60, 60, 60));
  EXPECT_EQ(display.back->pixel(100, 150), makeColor(140, 140, 140));
  EXPECT_EQ(display.back->pixel(301, 150), makeColor(140, 140, 140));
  EXPECT_EQ(display.back->pixel(298, 150), makeColor(60, 60, 60));
  EXPECT_EQ(display.back->pixel(200, 150), grey);
  // Label on (120,90)-(160,110) over a strip (110,90)-(170,110) of the tile.
  for (int y = 90; y < 110; ++y)
    for (int x = 110; x < 170; ++x) {
      const uint32_t tilePixel = label->pixel(100 + x % 50, 50 + y % 30);
      const bool onLabel = x >= 120 && x < 160;
      const uint32_t labelPixel = onLabel ? label->pixel(40 + x - 120, y - 90) : 0;
      const uint32_t expected = onLabel && labelPixel != label->colorKey() ? labelPixel : tilePixel;
      ASSERT_EQ(display.back->pixel(x, y), expected) << x << "," << y;
    }
  EXPECT_EQ(display.back->pixel(109, 95), grey);
}

}  // namespace
