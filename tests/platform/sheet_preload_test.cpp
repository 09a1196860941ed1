// The sheets read and converted on a worker thread during start-up: what
// loadSheetBitmaps() takes from the preload is what it would have loaded
// itself, a preload of the wrong depth is dropped, and one never taken is
// joined when the display is released. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "bmp_file.h"

using namespace bv;

namespace {

namespace fs = std::filesystem;

// A 24-bit BMP of w x h whose pixel (x, y) is a gradient with a cyan band on
// the left (the key colour).
void writeSheet(const fs::path& path, int w, int h, int seed) {
  bmptest::writeBmp24(path, w, h, [seed](int x, int y) -> std::uint32_t {
    if (x < 8) return 0x00FFFF;
    const std::uint32_t blue = static_cast<std::uint8_t>(x + y + seed);
    const std::uint32_t green = static_cast<std::uint8_t>(y * 5 + seed);
    const std::uint32_t red = static_cast<std::uint8_t>(x * 7);
    return red << 16 | green << 8 | blue;
  });
}

bool samePixels(const Surface& a, const Surface& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.depth() != b.depth()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

class SheetPreload : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("bv_sheet_preload_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    oldDir = fs::current_path();
    writeSheet(dir / kGameBitmapFile, 96, 64, 0);
    writeSheet(dir / kMenuBitmapFile, 48, 80, 90);
    fs::current_path(dir);
  }
  void TearDown() override {
    releaseDisplay();
    fs::current_path(oldDir);
    fs::remove_all(dir);
  }
  // The display at 1024 x 768 of `depth` bits on the null back end.
  void displayAt(int depth) {
    ASSERT_TRUE(initDisplay(host::Backend::Null));
    ASSERT_TRUE(setDisplayMode(1024, 768, depth));
  }
  fs::path dir, oldDir;
};

TEST_F(SheetPreload, TakenSheetsEqualASynchronousLoadAtEitherDepth) {
  for (int depth : {16, 32}) {
    SCOPED_TRACE(depth);
    // The worker runs while the display is being made, as at start-up.
    preloadSheetBitmaps(depth);
    displayAt(depth);
    ASSERT_TRUE(loadSheetBitmaps());
    const std::unique_ptr<Surface> game = loadBitmap(kGameBitmapFile);
    const std::unique_ptr<Surface> menu = loadBitmap(kMenuBitmapFile);
    ASSERT_TRUE(game && menu);
    EXPECT_TRUE(samePixels(*display.gameBitmap, *game));
    EXPECT_TRUE(samePixels(*display.menuBitmap, *menu));
    EXPECT_EQ(display.tileSource, display.gameBitmap.get());
    EXPECT_EQ(display.gameBitmap->colorKey(), display.gameBitmap->mapRgb(0, 255, 255));
    EXPECT_EQ(display.menuBitmap->colorKey(), display.menuBitmap->mapRgb(0, 255, 255));
    releaseDisplay();
  }
}

TEST_F(SheetPreload, APreloadOfAnotherDepthIsDroppedAndTheSheetsLoadedAgain) {
  preloadSheetBitmaps(32);
  displayAt(16);
  ASSERT_TRUE(loadSheetBitmaps());
  EXPECT_EQ(display.gameBitmap->depth(), 16);
  EXPECT_EQ(display.menuBitmap->depth(), 16);
  const std::unique_ptr<Surface> game = loadBitmap(kGameBitmapFile);
  EXPECT_TRUE(samePixels(*display.gameBitmap, *game));
}

TEST_F(SheetPreload, APreloadThatFoundNoFileLeavesTheLoadToFailAsBefore) {
  fs::remove(dir / kMenuBitmapFile);
  preloadSheetBitmaps(16);
  displayAt(16);
  EXPECT_FALSE(loadSheetBitmaps());
  EXPECT_FALSE(display.menuBitmap);
}

TEST_F(SheetPreload, AnUntakenPreloadIsJoinedOnReleaseAndAStartedOneReplaced) {
  // Started twice: the first one is joined before the second begins; the
  // second is never taken and is joined by the release.
  preloadSheetBitmaps(16);
  preloadSheetBitmaps(32);
  displayAt(32);
  releaseDisplay();
  // Nothing is left over for a later start: this load is synchronous.
  displayAt(16);
  ASSERT_TRUE(loadSheetBitmaps());
  EXPECT_EQ(display.gameBitmap->depth(), 16);
}

}  // namespace
