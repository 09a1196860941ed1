/*
 * Draws map pictures with the world's own drawing code. The game sheet is loaded and a headless
 * World is built from a map file with all four players taking part; it runs one Update and then
 * renders into a 32-bit Surface. Small maps are drawn whole at 20 pixels per cell, larger maps are
 * drawn as a scaled 1280 by 1280 preview, and drawMapWindow draws a chosen block of cells at full
 * size. writeSurface then packs the pixels into RGB, counts the colours and writes the PNG. The
 * sheet must outlive the World, because the services hold only its raw pointer.
 */
#include "map_pictures.h"

#include <host/video.h>

#include <memory>
#include <set>

#include "png.h"
#include "world/world.h"

using namespace bv;

namespace worldtest {

namespace {

// Writes a surface as PNG and counts its colours (up to 100000).
bool writeSurface(Surface& target, const std::string& pngPath, PictureInfo& info, std::string& error) {
  // The width is widened to size_t before multiplying, so large surfaces do not overflow int.
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(target.width()) * target.height());
  std::set<std::uint32_t> colours;
  for (int y = 0; y < target.height(); ++y)
    for (int x = 0; x < target.width(); ++x) {
      std::uint8_t r, g, b;
      target.unmapRgb(target.pixel(x, y), r, g, b);
      // Packed as 0xRRGGBB, row-major.
      const std::uint32_t v = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
      rgb[static_cast<std::size_t>(y) * target.width() + x] = v;
      // Colours past 100000 are not added, so distinctColours stops at that number.
      if (colours.size() < 100000) colours.insert(v);
    }
  // info is filled before writing, so sizes and counts are set even when the PNG write fails.
  info = {target.width(), target.height(), colours.size()};
  if (!writePng(pngPath, target.width(), target.height(), rgb)) {
    error = "cannot write " + pngPath;
    return false;
  }
  return true;
}

std::unique_ptr<Surface> loadSheet(const std::string& gameDir, std::string& error) {
  auto sheet = host::video::loadBmp(gameDir + "/gfx/game32.bmp", 32);
  if (!sheet)
    error = "cannot load the game sheet";
  else
    sheet->setColorKey(sheet->mapRgb(0, 255, 255));
  return sheet;
}

}  // namespace

bool drawMapPicture(const std::string& gameDir, const std::string& mapPath, const std::string& pngPath,
                    PictureInfo& info, std::string& error) {
  auto sheet = loadSheet(gameDir, error);
  if (!sheet) return false;
  WorldServices services = WorldServices::Headless();
  services.sheet = sheet.get();
  World world(mapPath, services, {true, true, true, true});
  world.Update();
  // Worked in 64 bits; 256 by 256 cells is 5120 by 5120 pixels, about 26 million, which is over
  // the limit and goes to the preview, while 100 by 80 cells, 2000 by 1600 pixels, is drawn at
  // full size.
  const std::int64_t fullPixels = static_cast<std::int64_t>(world.cols) * 20 * world.rows * 20;
  std::unique_ptr<Surface> target;
  if (fullPixels <= 2100 * 1700) {
    target = std::make_unique<Surface>(world.cols * 20, world.rows * 20, 32);
    world.Redraw(target.get(), 0, Rect{0, 0, target->width(), target->height()}, 0, 0, true);
  } else {
    target = std::make_unique<Surface>(1280, 1280, 32);
    const Rect used = world.DrawPreview(0, 0, 1280, 1280, target.get());
    // An empty used rectangle means the preview drew nothing.
    if (used.width() <= 0) {
      error = "the map does not fit the picture";
      return false;
    }
  }
  return writeSurface(*target, pngPath, info, error);
}

bool drawMapWindow(const std::string& gameDir, const std::string& mapPath, int col, int row, int cols,
                   int rows, const std::string& pngPath, PictureInfo& info, std::string& error) {
  // These bounds cap the surface at 5120 pixels each way.
  if (cols < 1 || rows < 1 || cols > 256 || rows > 256) {
    error = "the window must be 1 to 256 cells each way";
    return false;
  }
  auto sheet = loadSheet(gameDir, error);
  if (!sheet) return false;
  WorldServices services = WorldServices::Headless();
  services.sheet = sheet.get();
  World world(mapPath, services, {true, true, true, true});
  world.Update();
  Surface target(cols * 20, rows * 20, 32);
  // The scroll offset is given in pixels, so the window starts at cell (col, row).
  world.Redraw(&target, 0, Rect{0, 0, target.width(), target.height()}, col * 20, row * 20, true);
  return writeSurface(target, pngPath, info, error);
}

}  // namespace worldtest
