// Region table of both sheets. Positions and frame counts are those the game's
// classes cut from the sheets; our own menu-sheet regions come from
// platform/sheet_regions.h so the game and the generator share one table.
#include "regions.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sheet_regions.h"

namespace assetgen::sheets {

// Finds frame n on an 800-pixel sheet measured in 20-pixel cells. cw and ch count the cells the
// frame rectangle touches, and first counts the frames that fit from x1's cell to the right edge.
// Frames after those wrap into rows below. Each wrapped row starts at x1's pixel offset within its
// cell and holds perRow frames, and each row is ch cells below the previous one.
Point sheetFrame(int x1, int y1, int x2, int y2, int n) {
  // x2 - 1 is used because the right edge is exclusive. A frame that reaches into a cell takes the
  // whole cell: small trees 544..556 give 27 - 27 + 1 = 1 cell, while 0..40 gives 1 - 0 + 1 = 2
  // cells.
  const int cw = (x2 - 1) / 20 - x1 / 20 + 1;
  const int ch = (y2 - 1) / 20 - y1 / 20 + 1;
  // For the tank body strip (x1 = 0, cw = 2) this gives 20 frames in the first row. For the small
  // trees (x1 = 544, cell 27, cw = 1) it gives 13.
  const int first = (40 - x1 / 20) / cw;
  // First-row frames step right by whole cell widths from x1 itself: small trees frame 5 lies at
  // (644, 190).
  if (n < first) return {x1 + n * cw * 20, y1};
  const int k = n - first;
  const int perRow = 40 / cw;
  // The row is 1-based because row 0 is the first row handled above. For the tank body, n = 25
  // gives k = 5 and row 1, which places the frame at (200, 1880).
  const int row = k / perRow + 1;
  // Only the pixel offset of x1 within its cell carries into wrapped rows, while y keeps y1's full
  // value plus whole rows of ch cells.
  return {(x1 % 20) + (k % perRow) * cw * 20, y1 + ch * 20 * row};
}

// Chooses between two layouts. A positive stackStepY stacks the frames straight down and ignores
// firstFrame: the player marker, with step 4, has frame 2 at (160, 1408).
Point frameOrigin(const RegionDef& r, int n) {
  if (r.stackStepY > 0) return {r.x1, r.y1 + n * r.stackStepY};
  // firstFrame lets a region begin part-way through a strip. The tank turret asks for strip frame
  // 64: first = 20, k = 44, perRow = 20, row 3, which gives (160, 1960).
  return sheetFrame(r.x1, r.y1, r.x2, r.y2, n + r.firstFrame);
}

namespace {

// name, sheet, x1, y1, x2, y2, frames, hotX, hotY, mode[, firstFrame, stackStepY]
constexpr RegionDef kFixedRegions[] = {
    {"ground 100-131", Sheet::Game, 0, 0, 20, 20, 32, 10, 10, Mode::Opaque},
    {"water 132-159", Sheet::Game, 640, 0, 660, 20, 28, 10, 10, Mode::Opaque},
    {"ground 160-243", Sheet::Game, 400, 20, 420, 40, 84, 10, 10, Mode::Opaque},
    {"rock 244-271", Sheet::Game, 480, 60, 500, 80, 28, 10, 10, Mode::Opaque},
    {"ground 272-299", Sheet::Game, 0, 440, 20, 460, 28, 10, 10, Mode::Opaque},
    {"big trees 505-510", Sheet::Game, 245, 100, 295, 159, 6, 25, 50, Mode::Keyed},
    {"bushes 511-516", Sheet::Game, 240, 160, 260, 180, 6, 10, 10, Mode::Keyed},
    {"small trees 517-522", Sheet::Game, 544, 190, 556, 214, 6, 6, 21, Mode::Keyed},
    {"tall tree 523", Sheet::Game, 550, 220, 590, 280, 1, 20, 50, Mode::Keyed},
    {"burnt trunk 524", Sheet::Game, 600, 220, 620, 280, 1, 10, 50, Mode::Keyed},
    {"stump 525-526", Sheet::Game, 660, 180, 680, 220, 2, 10, 30, Mode::Keyed},
    {"boulders 550-552", Sheet::Game, 360, 160, 380, 180, 3, 10, 10, Mode::Keyed},
    {"turret base 553", Sheet::Game, 706, 170, 733, 196, 1, 13, 13, Mode::Keyed},
    {"wreck 554", Sheet::Game, 686, 1046, 714, 1074, 1, 13, 23, Mode::Keyed},
    {"MG tower 555-556", Sheet::Game, 63, 468, 97, 517, 2, 16, 33, Mode::Keyed},
    {"wreck 557", Sheet::Game, 644, 1044, 676, 1076, 1, 13, 23, Mode::Keyed},
    {"walls 560-575", Sheet::Game, 240, 80, 260, 100, 16, 10, 10, Mode::Keyed},
    {"hard walls 576-591", Sheet::Game, 180, 460, 200, 480, 16, 10, 10, Mode::Keyed},
    {"decor 650", Sheet::Game, 200, 520, 240, 580, 1, 20, -20, Mode::Keyed},
    {"decor 651", Sheet::Game, 240, 520, 300, 560, 1, 30, -20, Mode::Keyed},
    {"walls dmg 820-835", Sheet::Game, 480, 960, 500, 980, 16, 10, 10, Mode::Keyed},
    {"walls dmg2 836-851", Sheet::Game, 480, 980, 500, 1000, 16, 10, 10, Mode::Keyed},
    {"markers 800-807", Sheet::Game, 420, 160, 421, 161, 8, 10, 10, Mode::Keyed},
    {"carcass 751", Sheet::Game, 720, 1040, 760, 1080, 1, 20, 20, Mode::Keyed},
    {"tank body", Sheet::Game, 0, 1840, 40, 1880, 64, 19, 19, Mode::Keyed},
    {"tank turret", Sheet::Game, 0, 1840, 40, 1880, 65, 19, 19, Mode::Keyed, 64},
    {"player marker", Sheet::Game, 160, 1400, 200, 1404, 4, 0, 0, Mode::Keyed, 0, 4},
    {"health bar", Sheet::Game, 160, 1416, 200, 1420, 3, 0, 0, Mode::Keyed, 0, 4},
    {"panel label", Sheet::Game, 584, 1040, 626, 1055, 1, 0, 0, Mode::Keyed},
    {"panel health bar", Sheet::Game, 520, 1040, 584, 1053, 3, 0, 0, Mode::Keyed, 0, 13},
    {"effect icon shield", Sheet::Game, 460, 1400, 480, 1420, 1, 0, 0, Mode::Keyed},
    {"effect icon speed", Sheet::Game, 620, 1400, 640, 1420, 1, 0, 0, Mode::Keyed},
    {"effect icon invis", Sheet::Game, 640, 1400, 660, 1420, 1, 0, 0, Mode::Keyed},
    // The wreck overlay is a hatch tiled over a dead player's panel: keyed, so the panel shows through.
    {"wreck overlay", Sheet::Game, 660, 860, 800, 920, 1, 0, 0, Mode::Keyed},
    {"icon cannon", Sheet::Game, 270, 1400, 280, 1410, 1, 0, 0, Mode::Keyed},
    {"icon B cannon", Sheet::Game, 480, 1400, 500, 1420, 1, 0, 0, Mode::Keyed},
    {"icon mine", Sheet::Game, 280, 1400, 300, 1420, 1, 0, 0, Mode::Keyed},
    {"icon plasma", Sheet::Game, 260, 1740, 280, 1760, 1, 0, 0, Mode::Glow},
    {"icon rocket", Sheet::Game, 680, 740, 700, 760, 1, 0, 0, Mode::Keyed},
    {"icon machine gun", Sheet::Game, 520, 1400, 540, 1420, 1, 0, 0, Mode::Keyed},
    {"icon time bomb", Sheet::Game, 500, 460, 520, 480, 1, 0, 0, Mode::Keyed},
    {"icon air strike", Sheet::Game, 560, 460, 580, 480, 1, 0, 0, Mode::Keyed},
    {"icon fireball", Sheet::Game, 100, 2800, 120, 2820, 1, 0, 0, Mode::Glow},
    {"overlay selected", Sheet::Game, 200, 1400, 220, 1420, 1, 0, 0, Mode::Keyed},
    {"overlay highlight", Sheet::Game, 500, 1400, 520, 1420, 1, 0, 0, Mode::Keyed},
    {"overlay empty", Sheet::Game, 560, 1400, 580, 1420, 1, 0, 0, Mode::Keyed},
    {"shell 1200", Sheet::Game, 262, 1402, 268, 1415, 1, 2, 2, Mode::Keyed},
    {"plasma 1201/1209", Sheet::Game, 0, 1740, 20, 1760, 32, 9, 9, Mode::Glow},
    {"plasma2 1202", Sheet::Game, 0, 2380, 20, 2400, 32, 9, 9, Mode::Glow},
    {"rocket 1203-1205", Sheet::Game, 0, 740, 20, 760, 96, 9, 9, Mode::Keyed},
    {"heavy bullet 1206", Sheet::Game, 0, 720, 20, 740, 32, 9, 9, Mode::Keyed},
    {"bullet 1207", Sheet::Game, 647, 727, 653, 733, 1, 2, 2, Mode::Keyed},
    {"fireball 1208", Sheet::Game, 0, 2800, 20, 2820, 96, 9, 9, Mode::Glow},
    {"explosion 1100", Sheet::Game, 0, 360, 180, 540, 16, 89, 89, Mode::Glow},
    {"explosion 1101k1/1106", Sheet::Game, 0, 1080, 100, 1180, 16, 49, 49, Mode::Glow},
    {"explosion 1102/1107/1108", Sheet::Game, 0, 2480, 100, 2580, 16, 49, 49, Mode::Glow},
    {"explosion 1103/1104", Sheet::Game, 0, 1760, 80, 1840, 9, 39, 39, Mode::Glow},
    {"explosion 1105", Sheet::Game, 0, 2400, 80, 2480, 9, 39, 39, Mode::Glow},
    {"explosion 1109", Sheet::Game, 0, 2860, 80, 2940, 10, 39, 39, Mode::Glow},
    {"force field 1120", Sheet::Game, 0, 1700, 40, 1740, 10, 20, 30, Mode::Glow},
    {"flame 1110", Sheet::Game, 5, 660, 55, 720, 9, 25, 70, Mode::Glow},
    {"flame 1111", Sheet::Game, 540, 685, 560, 720, 9, 10, 28, Mode::Glow},
    {"turret 701", Sheet::Game, 160, 1960, 200, 2000, 64, 19, 19, Mode::Keyed},
    {"turret 702", Sheet::Game, 5, 1005, 35, 1035, 32, 14, 14, Mode::Keyed},
    {"turret 703", Sheet::Game, 60, 480, 100, 520, 1, 20, 10, Mode::Keyed},
    {"turret 704", Sheet::Game, 0, 3000, 40, 3040, 64, 19, 20, Mode::Keyed},
    {"F16 722", Sheet::Game, 300, 500, 360, 540, 2, 29, 19, Mode::Keyed},
    {"F16 shadow 723", Sheet::Game, 420, 500, 480, 540, 2, 29, 19, Mode::Keyed},
    {"heli 720", Sheet::Game, 0, 1280, 60, 1340, 24, 29, 29, Mode::Keyed},
    {"heli shadow 721", Sheet::Game, 0, 800, 60, 860, 24, 29, 29, Mode::Keyed},
    {"gunship 710-717", Sheet::Game, 0, 340, 100, 440, 8, 49, 49, Mode::Keyed},
    {"helipad 862", Sheet::Game, 0, 2940, 60, 3000, 9, 29, 29, Mode::Keyed},
    {"mine 1300", Sheet::Game, 300, 1400, 320, 1420, 8, 9, 9, Mode::Keyed},
    {"barrel 1301", Sheet::Game, 780, 110, 800, 140, 1, 10, 20, Mode::Keyed},
    {"time bomb 1302", Sheet::Game, 500, 460, 520, 480, 2, 9, 9, Mode::Keyed},
    {"flag 870", Sheet::Game, 400, 1700, 420, 1740, 10, 1, 30, Mode::Keyed},
    {"flag 871", Sheet::Game, 360, 2080, 380, 2120, 10, 1, 30, Mode::Keyed},
    {"flag 872", Sheet::Game, 580, 2080, 600, 2120, 10, 1, 30, Mode::Keyed},
    {"flag 873", Sheet::Game, 360, 2260, 380, 2300, 10, 1, 30, Mode::Keyed},
    {"flag 874", Sheet::Game, 580, 2260, 600, 2300, 10, 1, 30, Mode::Keyed},
    {"gate 592", Sheet::Game, 300, 560, 360, 580, 2, 30, 12, Mode::Keyed},
    {"gate 593", Sheet::Game, 300, 580, 380, 600, 2, 40, 12, Mode::Keyed},
    {"gate 594", Sheet::Game, 300, 600, 400, 620, 2, 50, 12, Mode::Keyed},
    {"gate 595", Sheet::Game, 540, 500, 560, 560, 2, 10, 32, Mode::Keyed},
    {"gate 596", Sheet::Game, 580, 500, 600, 580, 2, 10, 42, Mode::Keyed},
    {"gate 597", Sheet::Game, 620, 500, 640, 600, 2, 10, 52, Mode::Keyed},
    {"switch 598", Sheet::Game, 380, 540, 400, 560, 1, 10, 10, Mode::Keyed},
    {"switch 599", Sheet::Game, 400, 540, 420, 560, 1, 10, 10, Mode::Keyed},
    {"teleport 860", Sheet::Game, 0, 2680, 60, 2740, 26, 29, 29, Mode::Keyed},
    {"repair 861", Sheet::Game, 660, 1340, 720, 1400, 2, 29, 29, Mode::Keyed},
    {"monster 750", Sheet::Game, 0, 920, 40, 960, 32, 19, 19, Mode::Keyed},
    {"den 749", Sheet::Game, 140, 580, 220, 650, 2, 40, 29, Mode::Keyed},
    {"FB source 705", Sheet::Game, 760, 445, 780, 480, 1, 10, 25, Mode::Keyed},
    {"crates 1311-1322", Sheet::Game, 420, 480, 440, 500, 12, 9, 9, Mode::Keyed},
    {"power-ups 1350-1352", Sheet::Game, 180, 480, 200, 500, 3, 9, 9, Mode::Keyed},
    {"multipliers 1340-1346", Sheet::Game, 280, 480, 300, 500, 7, 9, 9, Mode::Keyed},
    {"pointer 810", Sheet::Game, 360, 2300, 380, 2320, 8, 10, 10, Mode::Keyed},
    {"pointer 811", Sheet::Game, 520, 2300, 540, 2320, 8, 10, 10, Mode::Keyed},
    {"pointer 812", Sheet::Game, 360, 2320, 380, 2340, 8, 10, 10, Mode::Keyed},
    {"pointer 813", Sheet::Game, 520, 2320, 540, 2340, 8, 10, 10, Mode::Keyed},
    {"btn New game", Sheet::Game, 0, 1440, 200, 1570, 1, 0, 0, Mode::Keyed},
    {"btn New game pressed", Sheet::Game, 200, 1440, 400, 1570, 1, 0, 0, Mode::Keyed},
    {"btn Quit", Sheet::Game, 400, 1440, 600, 1570, 1, 0, 0, Mode::Keyed},
    {"btn Quit pressed", Sheet::Game, 600, 1440, 800, 1570, 1, 0, 0, Mode::Keyed},
    {"btn Play", Sheet::Game, 0, 1570, 200, 1700, 1, 0, 0, Mode::Keyed},
    {"btn Play pressed", Sheet::Game, 200, 1570, 400, 1700, 1, 0, 0, Mode::Keyed},
    {"btn Options", Sheet::Game, 400, 1570, 600, 1700, 1, 0, 0, Mode::Keyed},
    {"btn Options pressed", Sheet::Game, 600, 1570, 800, 1700, 1, 0, 0, Mode::Keyed},
    {"btn Help", Sheet::Game, 360, 2120, 560, 2250, 1, 0, 0, Mode::Keyed},
    {"btn Help pressed", Sheet::Game, 560, 2120, 760, 2250, 1, 0, 0, Mode::Keyed},
    {"emblem", Sheet::Game, 0, 2120, 360, 2380, 1, 0, 0, Mode::Keyed},
    {"background tile", Sheet::Menu, 0, 600, 756, 1112, 1, 0, 0, Mode::Tile},
    {"credits strip", Sheet::Menu, 0, 511, 308, 535, 1, 0, 0, Mode::Keyed},
    {"label panel players", Sheet::Menu, 343, 130, 438, 162, 1, 0, 0, Mode::Keyed},
    {"label panel sound", Sheet::Menu, 438, 130, 513, 162, 1, 0, 0, Mode::Keyed},
    {"label panel display", Sheet::Menu, 513, 132, 610, 162, 1, 0, 0, Mode::Keyed},
    {"label panel rules", Sheet::Menu, 681, 234, 752, 265, 1, 0, 0, Mode::Keyed},
    {"checkbox big off", Sheet::Menu, 44, 180, 89, 200, 1, 0, 0, Mode::Keyed},
    {"checkbox big on", Sheet::Menu, 89, 180, 134, 200, 1, 0, 0, Mode::Keyed},
    {"checkbox small off", Sheet::Menu, 134, 180, 154, 200, 1, 0, 0, Mode::Keyed},
    {"checkbox small on", Sheet::Menu, 154, 180, 174, 200, 1, 0, 0, Mode::Keyed},
    {"btn Back", Sheet::Menu, 0, 0, 153, 52, 1, 0, 0, Mode::Keyed},
    {"btn Back pressed", Sheet::Menu, 153, 0, 306, 52, 1, 0, 0, Mode::Keyed},
    {"btn Keys", Sheet::Menu, 306, 0, 459, 52, 1, 0, 0, Mode::Keyed},
    {"btn Keys pressed", Sheet::Menu, 459, 0, 612, 52, 1, 0, 0, Mode::Keyed},
    {"label music in game", Sheet::Menu, 132, 292, 244, 312, 1, 0, 0, Mode::Keyed},
    {"label music in menus", Sheet::Menu, 244, 292, 357, 312, 1, 0, 0, Mode::Keyed},
    {"label music volume", Sheet::Menu, 0, 292, 132, 312, 1, 0, 0, Mode::Keyed},
    {"label effects volume", Sheet::Menu, 0, 246, 113, 269, 1, 0, 0, Mode::Keyed},
    {"label music folder", Sheet::Menu, 0, 269, 141, 292, 1, 0, 0, Mode::Keyed},
    {"label display mode", Sheet::Menu, 168, 200, 294, 223, 1, 0, 0, Mode::Keyed},
    {"label view opt 1", Sheet::Menu, 113, 223, 213, 246, 1, 0, 0, Mode::Keyed},
    {"label view opt 2", Sheet::Menu, 113, 246, 312, 269, 1, 0, 0, Mode::Keyed},
    {"label view opt 3", Sheet::Menu, 141, 269, 360, 292, 1, 0, 0, Mode::Keyed},
    {"label rounds to win", Sheet::Menu, 0, 488, 156, 511, 1, 0, 0, Mode::Keyed},
    {"label vehicle speed", Sheet::Menu, 420, 340, 526, 361, 1, 0, 0, Mode::Keyed},
    {"title options", Sheet::Menu, 610, 130, 767, 180, 1, 0, 0, Mode::Keyed},
    {"title keys", Sheet::Menu, 0, 417, 389, 467, 1, 0, 0, Mode::Keyed},
    {"heading key set 1", Sheet::Menu, 284, 130, 299, 157, 1, 0, 0, Mode::Keyed},
    {"heading key set 2", Sheet::Menu, 299, 130, 320, 157, 1, 0, 0, Mode::Keyed},
    {"heading key set 3", Sheet::Menu, 320, 130, 340, 157, 1, 0, 0, Mode::Keyed},
    {"label forward", Sheet::Menu, 0, 104, 158, 129, 1, 0, 0, Mode::Keyed},
    {"label right", Sheet::Menu, 335, 104, 528, 129, 1, 0, 0, Mode::Keyed},
    {"label back", Sheet::Menu, 158, 104, 335, 129, 1, 0, 0, Mode::Keyed},
    {"label left", Sheet::Menu, 528, 104, 692, 129, 1, 0, 0, Mode::Keyed},
    {"label fire", Sheet::Menu, 692, 104, 757, 129, 1, 0, 0, Mode::Keyed},
    {"label turret", Sheet::Menu, 0, 129, 146, 179, 1, 0, 0, Mode::Keyed},
    {"label weapon", Sheet::Menu, 146, 129, 284, 179, 1, 0, 0, Mode::Keyed},
    {"texture title/keys", Sheet::Menu, 0, 1142, 724, 1166, 1, 0, 0, Mode::Texture},
    {"texture ???", Sheet::Menu, 0, 1166, 141, 1185, 1, 0, 0, Mode::Texture},
    {"texture list item", Sheet::Menu, 0, 1206, 300, 1218, 1, 0, 0, Mode::Texture},
    {"texture list item sel", Sheet::Menu, 0, 1218, 300, 1230, 1, 0, 0, Mode::Texture},
    {"btn add", Sheet::Menu, 290, 162, 335, 197, 1, 0, 0, Mode::Keyed},
    {"btn add pressed", Sheet::Menu, 335, 162, 380, 197, 1, 0, 0, Mode::Keyed},
    {"btn remove", Sheet::Menu, 380, 162, 425, 197, 1, 0, 0, Mode::Keyed},
    {"btn remove pressed", Sheet::Menu, 425, 162, 470, 197, 1, 0, 0, Mode::Keyed},
    {"btn clear", Sheet::Menu, 294, 197, 367, 231, 1, 0, 0, Mode::Keyed},
    {"btn clear pressed", Sheet::Menu, 367, 197, 440, 231, 1, 0, 0, Mode::Keyed},
    {"btn Start", Sheet::Menu, 153, 52, 306, 104, 1, 0, 0, Mode::Keyed},
    {"btn Start pressed", Sheet::Menu, 306, 52, 459, 104, 1, 0, 0, Mode::Keyed},
    {"btn Menu", Sheet::Menu, 459, 52, 612, 104, 1, 0, 0, Mode::Keyed},
    {"btn Menu pressed", Sheet::Menu, 612, 52, 765, 104, 1, 0, 0, Mode::Keyed},
    {"title pregame", Sheet::Menu, 0, 367, 350, 417, 1, 0, 0, Mode::Keyed},
    {"heading play list", Sheet::Menu, 312, 234, 486, 265, 1, 0, 0, Mode::Keyed},
    {"heading map list", Sheet::Menu, 486, 234, 681, 265, 1, 0, 0, Mode::Keyed},
    {"victory picture", Sheet::Menu, 601, 265, 800, 572, 1, 0, 0, Mode::Keyed},
    {"score heading 1", Sheet::Menu, 470, 162, 549, 191, 1, 0, 0, Mode::Keyed},
    {"score heading 2", Sheet::Menu, 440, 197, 503, 222, 1, 0, 0, Mode::Keyed},
    {"win mark", Sheet::Menu, 765, 0, 800, 52, 1, 0, 0, Mode::Keyed},
    {"open win mark", Sheet::Menu, 765, 71, 800, 123, 1, 0, 0, Mode::Keyed},
    {"empty list hint", Sheet::Menu, 0, 467, 226, 488, 1, 0, 0, Mode::Keyed},
    {"btn Back (preview)", Sheet::Menu, 0, 315, 153, 367, 1, 0, 0, Mode::Keyed},
    {"btn Back (preview) pressed", Sheet::Menu, 153, 315, 306, 367, 1, 0, 0, Mode::Keyed},
};

// Builds the full table in a fixed order: the fixed rows, then a body and a turret region for each
// of four players, then the muzzle flash, then the menu regions from the shared header. The order
// matters because region() returns the first match by name. A later entry that repeats an earlier
// name still appears in allRegions() but is never returned by region().
std::vector<RegionDef> buildTable() {
  // The constexpr array is copied so that rows can be appended. Rows that leave out the last two
  // fields get firstFrame 0 and stackStepY 0 from the member defaults.
  std::vector<RegionDef> all(std::begin(kFixedRegions), std::end(kFixedRegions));
  namespace own = bv::sheetregions;
  // RegionDef stores only a pointer to its name. These names are string literals, which have
  // static storage, so the pointers stay valid for as long as the table does.
  static constexpr const char* kBodyNames[4] = {"tank body player 1", "tank body player 2",
                                                "tank body player 3", "tank body player 4"};
  static constexpr const char* kTurretNames[4] = {"tank turret player 1", "tank turret player 2",
                                                  "tank turret player 3", "tank turret player 4"};
  for (int n = 0; n < 4; ++n) {
    const own::Rect f = own::playerTankFrame0(n);
    // Converts the shared x/y/w/h rectangle into the exclusive right and bottom edges that
    // RegionDef uses. It keeps the 64 frames and the (19, 19) hot spot of the fixed tank body row.
    all.push_back({kBodyNames[n], Sheet::Game, f.x, f.y, f.x + f.w, f.y + f.h, 64, 19, 19, Mode::Keyed});
    // The turret shares the body's frame-0 rectangle and differs only in its starting strip index.
    // frameOrigin therefore resolves turret frame n as strip frame n + kPlayerTankTurretFirst of
    // the same strip, just as the fixed turret row does with 64.
    all.push_back({kTurretNames[n], Sheet::Game, f.x, f.y, f.x + f.w, f.y + f.h, 64, 19, 19, Mode::Keyed,
                   own::kPlayerTankTurretFirst});
  }
  const own::Rect& flash = own::kMuzzleFlash;
  // Integer division puts the hot spot at the centre pixel, rounding down for odd sizes: a width
  // of 9 gives hotX = 4.
  all.push_back({"muzzle flash", Sheet::Game, flash.x, flash.y, flash.x + flash.w, flash.y + flash.h,
                 own::kMuzzleFlashFrames, flash.w / 2, flash.h / 2, Mode::Keyed});
  // Each menu region gets one frame and no hot spot. A use of Keyed maps to Mode::Keyed, and any
  // other use maps to Mode::Texture.
  for (const auto& own : bv::sheetregions::kOwnMenuRegions) {
    const auto& r = own.rect;
    all.push_back({own.name, Sheet::Menu, r.x, r.y, r.x + r.w, r.y + r.h, 1, 0, 0,
                   own.use == bv::sheetregions::Use::Keyed ? Mode::Keyed : Mode::Texture});
  }
  return all;
}

}  // namespace

// The table is built on the first call only, because C++ initialises a function-local static once,
// even with concurrent first callers. The vector lives until the program exits, so the returned
// span and references from region() stay valid for the whole run.
std::span<const RegionDef> allRegions() {
  static const std::vector<RegionDef> table = buildTable();
  return table;
}

// A linear scan that returns the first row whose name matches by content, not by pointer. The cost
// grows with the table size, so callers in hot loops can keep the returned reference.
const RegionDef& region(std::string_view name) {
  for (const auto& r : allRegions())
    if (name == r.name) return r;
  // name is copied into a std::string because a string_view need not be null-terminated, and %s
  // needs a terminator. Since abort follows, the function never returns on a miss, and callers
  // need no error check.
  std::fprintf(stderr, "sheets: unknown region '%s'\n", std::string(name).c_str());
  std::abort();
}

}  // namespace assetgen::sheets
