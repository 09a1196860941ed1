// The regions of the two sheet bitmaps: where every picture the game cuts from
// them lies, how many frames it has and how they are laid out.
#pragma once

#include <span>
#include <string_view>

#include "platform/sheet_regions.h"

namespace assetgen::sheets {

enum class Sheet { Game, Menu };

// How the game copies a region: ground tiles and tiles without colour key,
// keyed sprites, brightness-keyed glows, opaque text textures.
enum class Mode { Opaque, Keyed, Glow, Tile, Texture };

struct Point {
  int x, y;
};

struct RegionDef {
  const char* name;
  Sheet sheet;
  int x1, y1, x2, y2;  // frame 0 of the strip, right/bottom exclusive
  int frames;
  int hotX, hotY;  // hot spot inside a frame (0,0 where the game uses none)
  Mode mode;
  int firstFrame = 0;  // index of this region's frame 0 within the strip it names
  int stackStepY = 0;  // > 0: frames stacked downwards by this step instead of the cell rule
  int w() const { return x2 - x1; }
  int h() const { return y2 - y1; }
};

inline constexpr int kGameSheetWidth = 800;
inline constexpr int kGameSheetHeight = bv::sheetregions::kGameSheetHeight;
inline constexpr int kMenuSheetWidth = 800;
inline constexpr int kMenuSheetHeight = 1400;

// The frame rule of the 800-pixel sheets (40 cells of 20 px): frame n of the
// strip whose frame 0 is (x1, y1)-(x2, y2). Frames fill the first row to the
// right, then continue in rows below starting at column x1 mod 20.
Point sheetFrame(int x1, int y1, int x2, int y2, int n);

// Top-left of frame n (0-based within the region) on its sheet.
Point frameOrigin(const RegionDef& region, int n);

// Every region of both sheets, including our own menu-sheet regions.
std::span<const RegionDef> allRegions();

// The region of that name; aborts on an unknown name (a programming error).
const RegionDef& region(std::string_view name);

}  // namespace assetgen::sheets
