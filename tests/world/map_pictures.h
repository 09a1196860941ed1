// Pictures of maps drawn by the world's own drawing code: the whole map at
// full size (smaller maps) or scaled like the map preview (larger ones).
#pragma once

#include <cstdint>
#include <string>

namespace worldtest {
struct PictureInfo {
  int width = 0, height = 0;
  std::size_t distinctColours = 0;
};
// Loads "gfx/game32.bmp" from the game folder, builds the world of the map
// file (all four players taking part) and writes a PNG. False with a reason.
bool drawMapPicture(const std::string& gameDir, const std::string& mapPath, const std::string& pngPath,
                    PictureInfo& info, std::string& error);
// The same at full size for a window of cells (col, row, cols x rows) of the
// map: the way to look at a part of a map too large for a whole picture.
bool drawMapWindow(const std::string& gameDir, const std::string& mapPath, int col, int row, int cols,
                   int rows, const std::string& pngPath, PictureInfo& info, std::string& error);
}  // namespace worldtest
