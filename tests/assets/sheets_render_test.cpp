// The sheet artwork rendered in-process and held to what each kind of region
// must be: opaque and seamless ground, rotations drawn from one model, walls
// that reach exactly their connected edges, distinct pressed buttons, glows
// with clear surroundings, invisible markers, no colour a 16-bit display
// would key out, and byte-identical repeated runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/sheet_regions.h"
#include "sheets_test_util.h"

using namespace bv;

namespace {

using namespace sheetstest;
using assetgen::sheets::allRegions;
using assetgen::sheets::frameOrigin;
using assetgen::sheets::Mode;
using assetgen::sheets::region;
using assetgen::sheets::Sheet;

// ---- region table ------------------------------------------------------------

TEST(SheetRegions, FrameRuleGivesTheSharedPositions) {
  struct Case {
    const char* region;
    int frame;
    int x, y;
  };
  // Frames the game also uses as something else, and row wraps of the cell rule.
  const Case cases[] = {
      {"tank turret", 64, 320, 2080},  // wreck turret = frame 128 of the strip at (0, 1840)
      {"tank turret", 0, 160, 1960},       {"turret 701", 0, 160, 1960},
      {"rocket 1203-1205", 34, 680, 740},  {"fireball 1208", 5, 100, 2800},
      {"plasma 1201/1209", 13, 260, 1740}, {"turret 702", 20, 5, 1045},
      {"water 132-159", 8, 0, 20},         {"flame 1110", 8, 485, 660},
      {"heli 720", 13, 0, 1340},           {"panel health bar", 2, 520, 1066},
  };
  for (const Case& c : cases) {
    const auto o = frameOrigin(region(c.region), c.frame);
    EXPECT_EQ(o.x, c.x) << c.region << " frame " << c.frame;
    EXPECT_EQ(o.y, c.y) << c.region << " frame " << c.frame;
  }
}

// Every frame lies on its sheet, and no two regions share pixels except
// where the same picture serves two uses on purpose.
TEST(SheetRegions, FramesFitAndDoNotOverlap) {
  // Never drawn: the unused large explosion would cover 40 regions; turret 703 is invisible.
  const std::set<std::string> undrawn = {"explosion 1100", "turret 703"};
  const std::set<std::pair<std::string, std::string>> sharedStrips = {{"tank turret", "turret 701"},
                                                                      {"turret 701", "tank turret"}};
  struct Owner {
    const RegionDef* region = nullptr;
    int x = 0, y = 0;  // frame origin
  };
  std::vector<Owner> owner[2] = {std::vector<Owner>(800 * assetgen::sheets::kGameSheetHeight),
                                 std::vector<Owner>(800 * 1400)};
  for (const auto& r : allRegions()) {
    const bool menu = r.sheet == Sheet::Menu;
    const int sheetHeight = menu ? 1400 : assetgen::sheets::kGameSheetHeight;
    for (int n = 0; n < r.frames; ++n) {
      const auto o = frameOrigin(r, n);
      ASSERT_GE(o.x, 0) << r.name;
      ASSERT_GE(o.y, 0) << r.name;
      ASSERT_LE(o.x + r.w(), 800) << r.name << " frame " << n;
      ASSERT_LE(o.y + r.h(), sheetHeight) << r.name << " frame " << n;
      if (undrawn.count(r.name)) continue;
      for (int y = o.y; y < o.y + r.h(); ++y)
        for (int x = o.x; x < o.x + r.w(); ++x) {
          Owner& cell = owner[menu][static_cast<size_t>(y) * 800 + x];
          if (!cell.region || cell.region == &r) {
            cell = {&r, o.x, o.y};
            continue;
          }
          // An icon that is exactly a frame of a strip, or two names for one strip.
          const bool samePicture =
              cell.x == o.x && cell.y == o.y && cell.region->w() == r.w() && cell.region->h() == r.h();
          const bool shared = sharedStrips.count({cell.region->name, r.name}) > 0;
          ASSERT_TRUE(samePicture || shared)
              << r.name << " overlaps " << cell.region->name << " at " << x << "," << y;
        }
    }
  }
}

// ---- whole-sheet rules -------------------------------------------------------------

TEST(SheetPixels, SizesAreThoseTheGameCutsFrom) {
  EXPECT_EQ(gameSheet().width, 800);
  EXPECT_EQ(gameSheet().height, assetgen::sheets::kGameSheetHeight);
  EXPECT_EQ(menuSheet().width, 800);
  EXPECT_EQ(menuSheet().height, 1400);
}

TEST(SheetPixels, NoOpaquePixelFallsIntoTheKeyBandOf16BitModes) {
  for (const Image* img : {&gameSheet(), &menuSheet()}) {
    int bad = 0;
    for (uint32_t p : img->pixels)
      if (p != assetgen::sheets::kKeyColor && inKeyBand16(p)) ++bad;
    EXPECT_EQ(bad, 0);
  }
}

TEST(SheetPixels, TwoRendersGiveTheSamePixels) {
  EXPECT_EQ(assetgen::sheets::renderGameSheet().pixels, gameSheet().pixels);
  EXPECT_EQ(assetgen::sheets::renderMenuSheet().pixels, menuSheet().pixels);
  EXPECT_EQ(assetgen::sheets::renderIcon().pixels, assetgen::sheets::renderIcon().pixels);
}

// Ground tiles, tiles and text textures are copied without the key: every
// pixel opaque. Every other drawn frame has something in it.
TEST(SheetPixels, OpaqueRegionsAreFullAndPicturesAreDrawn) {
  const std::set<std::string> empty = {"explosion 1100", "turret 703", "markers 800-807"};
  for (const auto& r : allRegions()) {
    for (int n = 0; n < r.frames; ++n) {
      const int count = opaqueCount(r, n);
      if (r.mode == Mode::Opaque || r.mode == Mode::Tile || r.mode == Mode::Texture) {
        EXPECT_EQ(count, r.w() * r.h()) << r.name << " frame " << n;
      } else if (!empty.count(r.name)) {
        EXPECT_GT(count, 0) << r.name << " frame " << n;
      }
    }
  }
}

TEST(SheetPixels, InvisibleMarkersAndTheShellTailStayTransparent) {
  EXPECT_EQ(opaqueCount(region("markers 800-807"), 0), 0);
  for (int n = 0; n < 8; ++n) EXPECT_EQ(opaqueCount(region("markers 800-807"), n), 0) << n;
  const auto& shell = region("shell 1200");
  for (int y = 0; y < shell.h(); ++y)
    for (int x = 0; x < shell.w(); ++x)
      if (x >= 6 || y >= 6) {
        EXPECT_FALSE(opaqueAt(shell, 0, x, y)) << x << "," << y;
      }
  EXPECT_TRUE(opaqueAt(shell, 0, 2, 2));  // the ball sits on the hot spot
  const auto& bullet = region("bullet 1207");
  EXPECT_TRUE(opaqueAt(bullet, 0, 2, 2));
}

// ---- ground --------------------------------------------------------------------------

struct GroundSet {
  const char* region;
  int first;  // frame of the set's first tile within the region
};
const GroundSet kSets[] = {{"ground 100-131", 4},  {"water 132-159", 0},   {"ground 160-243", 0},
                           {"ground 160-243", 28}, {"ground 160-243", 56}, {"rock 244-271", 0},
                           {"ground 272-299", 0}};

// Grass shows where a family does not cover a tile; it is the only green.
bool isGrass(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return g > r + 10 && g > b + 10;
}

// What an edge of each of the 14 shapes shows, along the edge (left to right,
// top to bottom): F family only, G grass only, gF grass for the first 6
// pixels, Fg family for the first 14. Order: top, right, bottom, left.
enum Edge { F, G, gF, Fg };
constexpr Edge kEdges[14][4] = {
    {F, F, F, F},   {F, F, F, F},   {G, gF, F, gF}, {G, G, Fg, gF}, {Fg, G, Fg, F},
    {Fg, G, G, Fg}, {F, Fg, G, Fg}, {gF, Fg, G, G}, {gF, F, gF, G}, {G, gF, gF, G},
    {F, F, gF, Fg}, {gF, F, F, gF}, {Fg, gF, F, F}, {F, Fg, Fg, F},
};

bool expectedGrass(Edge e, int i) {
  switch (e) {
    case F:
      return false;
    case G:
      return true;
    case gF:
      return i < 6;
    case Fg:
      return i >= 14;
  }
  return false;
}

// The two pixels on either side of where a boundary crosses an edge are a
// blend of grass and family (edges are anti-aliased): either may read as grass.
bool blendAt(Edge e, int i) {
  return (e == gF && (i == 5 || i == 6)) || (e == Fg && (i == 13 || i == 14));
}

uint32_t tilePixel(const GroundSet& s, int tile, int x, int y) {
  const auto& r = region(s.region);
  const auto o = frameOrigin(r, s.first + tile);
  return gameSheet().at(o.x + x, o.y + y);
}

// Pixel i along edge e (0 top, 1 right, 2 bottom, 3 left) of a tile.
uint32_t edgePixel(const GroundSet& s, int tile, int edge, int i) {
  switch (edge) {
    case 0:
      return tilePixel(s, tile, i, 0);
    case 1:
      return tilePixel(s, tile, 19, i);
    case 2:
      return tilePixel(s, tile, i, 19);
    default:
      return tilePixel(s, tile, 0, i);
  }
}

TEST(GroundTiles, EveryEdgeShowsTheShapesBoundary) {
  for (const GroundSet& s : kSets)
    for (int tile = 0; tile < 28; ++tile)
      for (int edge = 0; edge < 4; ++edge)
        for (int i = 0; i < 20; ++i)
          if (!blendAt(kEdges[tile / 2][edge], i)) {
            ASSERT_EQ(isGrass(edgePixel(s, tile, edge, i)), expectedGrass(kEdges[tile / 2][edge], i))
              << s.region << "+" << s.first << " tile " << tile << " edge " << edge << " pixel " << i;
          }
}

int colourStep(uint32_t a, uint32_t b) {
  int d = 0;
  for (int c = 0; c < 24; c += 8) d += std::abs(int((a >> c) & 0xFF) - int((b >> c) & 0xFF));
  return d;
}

// Tiles that may lie side by side (matching edge kinds) join without a seam:
// the colour step across their shared edge is what the repeating texture has
// there anyway (measured on the full grass and full family tiles).
TEST(GroundTiles, NeighbouringTilesJoinWithoutASeam) {
  const GroundSet grass{"ground 100-131", 0};
  for (const GroundSet& s : kSets) {
    for (int a = 0; a < 28; ++a)
      for (int b = 0; b < 28; ++b)
        for (int dir = 0; dir < 2; ++dir) {  // a left of b, or a above b
          const int edgeA = dir == 0 ? 1 : 2, edgeB = dir == 0 ? 3 : 0;
          if (kEdges[a / 2][edgeA] != kEdges[b / 2][edgeB]) continue;
          double step = 0, reference = 0;
          for (int i = 0; i < 20; ++i) {
            const uint32_t pa = edgePixel(s, a, edgeA, i), pb = edgePixel(s, b, edgeB, i);
            if (!blendAt(kEdges[a / 2][edgeA], i)) {
              ASSERT_EQ(isGrass(pa), isGrass(pb)) << s.region << "+" << s.first << " tiles " << a << "," << b;
            }
            const GroundSet& ref = isGrass(pb) ? grass : s;
            step += colourStep(pa, pb);
            reference += colourStep(edgePixel(ref, 0, edgeA, i), edgePixel(ref, 0, edgeB, i));
          }
          EXPECT_LE(step / 20, reference / 20 + 12)
              << s.region << "+" << s.first << " tiles " << a << "," << b;
        }
  }
}

TEST(GroundTiles, BaseGrassTilesJoinTheFamilyFreeEdges) {
  // Grass tiles 100-103 sit next to every all-grass edge: their own edges are grass.
  const GroundSet grass{"ground 100-131", 0};
  for (int v = 0; v < 4; ++v)
    for (int edge = 0; edge < 4; ++edge)
      for (int i = 0; i < 20; ++i) EXPECT_TRUE(isGrass(edgePixel(grass, v, edge, i))) << v << " " << edge;
}

// Green against red and blue: darkening keeps it, a blend of grass with
// another ground moves it between the two grounds' own values.
double greenRatio(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return double(g) / std::max(1, std::max(r, b));
}

// Edges of patches are anti-aliased: every row or column of a transition tile
// that starts on grass and ends on the family (or the other way) passes
// through pixels that are neither, but a blend of the two.
TEST(GroundTiles, TransitionsBlendAcrossTheirBoundary) {
  double grassMin = 1e9;
  for (int look = 0; look < 3; ++look)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) grassMin = std::min(grassMin, greenRatio(tilePixel({"ground 100-131", 0}, look, x, y)));
  for (const GroundSet& s : kSets) {
    double familyMax = 0;
    for (int look = 0; look < 3; ++look)
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) familyMax = std::max(familyMax, greenRatio(tilePixel(s, look, x, y)));
    ASSERT_LT(familyMax + 0.1, grassMin) << s.region << "+" << s.first;
    const auto kind = [&](uint32_t p) {  // -1 family, 1 grass, 0 a blend
      const double g = greenRatio(p);
      return g <= familyMax + 0.03 ? -1 : g >= grassMin - 0.03 ? 1 : 0;
    };
    int crossings = 0;
    for (int tile = 4; tile < 28; ++tile)
      for (int line = 0; line < 20; ++line)
        for (int vertical = 0; vertical < 2; ++vertical) {
          const auto at = [&](int i) {
            return vertical ? tilePixel(s, tile, line, i) : tilePixel(s, tile, i, line);
          };
          if (kind(at(0)) * kind(at(19)) != -1) continue;
          ++crossings;
          int blends = 0;
          for (int i = 1; i < 19; ++i) blends += kind(at(i)) == 0;
          EXPECT_GT(blends, 0) << s.region << "+" << s.first << " tile " << tile << (vertical ? " column " : " row ")
                               << line;
        }
    EXPECT_GT(crossings, 100) << s.region << "+" << s.first;
  }
}

// The three plain looks of a full tile differ inside and share their outer
// pixels, so any look joins any other; the decal look is the first plain look
// with a picture in its middle.
TEST(GroundTiles, FullTileLooksDifferInsideAndShareTheirEdges) {
  std::vector<GroundSet> sets(std::begin(kSets), std::end(kSets));
  sets.push_back({"ground 100-131", 0});
  for (const GroundSet& s : sets) {
    for (int look = 1; look < 4; ++look) {
      int inside = 0;
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
          const bool edge = x == 0 || y == 0 || x == 19 || y == 19;
          const uint32_t a = tilePixel(s, 0, x, y), b = tilePixel(s, look, x, y);
          if (edge)
            ASSERT_EQ(a, b) << s.region << "+" << s.first << " look " << look << " at " << x << "," << y;
          else
            inside += colourStep(a, b) > 16;
        }
      EXPECT_GT(inside, look == 3 ? 15 : 60) << s.region << "+" << s.first << " look " << look;
    }
  }
}

// ---- rotations --------------------------------------------------------------------------------

struct Rotation {
  const char* region;
  int base;   // the frame the others are compared with
  int count;  // frames base .. base + count - 1
  double stepDeg;
};
const Rotation kRotations[] = {
    {"tank body", 0, 64, 5.625},         {"tank turret", 0, 64, 5.625},
    {"turret 702", 0, 32, 11.25},        {"turret 704", 0, 64, 5.625},
    {"heli 720", 0, 16, 22.5},           {"heli 720", 16, 8, 11.25},
    {"heli shadow 721", 0, 16, 22.5},    {"heli shadow 721", 16, 8, 11.25},
    {"gunship 710-717", 0, 8, 45},       {"F16 722", 0, 2, 180},
    {"F16 shadow 723", 0, 2, 180},       {"heavy bullet 1206", 0, 32, 11.25},
    {"rocket 1203-1205", 0, 32, 11.25},  {"rocket 1203-1205", 32, 32, 11.25},
    {"rocket 1203-1205", 64, 32, 11.25}, {"plasma 1201/1209", 0, 32, 11.25},
    {"plasma2 1202", 0, 32, 11.25},      {"fireball 1208", 0, 32, 11.25},
    {"fireball 1208", 32, 32, 11.25},    {"fireball 1208", 64, 32, 11.25},
    {"monster 750", 0, 8, 45},           {"monster 750", 8, 8, 45},
    {"monster 750", 16, 8, 45},          {"monster 750", 24, 8, 45},
    {"pointer 810", 0, 8, 45},           {"pointer 811", 0, 8, 45},
    {"pointer 812", 0, 8, 45},           {"pointer 813", 0, 8, 45},
};

TEST(Rotations, EveryFrameIsTheFirstTurnedAboutTheHotSpot) {
  for (const Rotation& rot : kRotations) {
    const auto& r = region(rot.region);
    for (int k = 1; k < rot.count; ++k) {
      const double overlap = rotatedOverlap(r, rot.base, rot.base + k, k * rot.stepDeg);
      EXPECT_GE(overlap, 0.9) << rot.region << " frame " << rot.base + k;
    }
  }
}

// The check above tells directions apart: turning the wrong way does not match
// for objects that are not symmetric.
TEST(Rotations, TurningTheWrongWayDoesNotMatch) {
  struct Case {
    const char* region;
    int frame;
    double angleDeg;
  };
  for (const Case& c : {Case{"tank turret", 8, 45}, Case{"turret 704", 8, 45}, Case{"pointer 810", 1, 45},
                        Case{"heli 720", 2, 45}}) {
    const auto& r = region(c.region);
    EXPECT_GE(rotatedOverlap(r, 0, c.frame, c.angleDeg), 0.9) << c.region;
    EXPECT_LT(rotatedOverlap(r, 0, c.frame, -c.angleDeg), 0.9) << c.region;
  }
}

// Frame 0 of guns and pointers faces up: most of the picture (barrels, launch
// box, arrow head) lies above the pivot, balanced left and right.
TEST(Rotations, GunsAndPointersFaceUpInFrameZero) {
  for (const char* name : {"tank turret", "turret 702", "turret 704", "pointer 810"}) {
    const auto& r = region(name);
    int above = 0, below = 0, left = 0, right = 0;
    for (int y = 0; y < r.h(); ++y)
      for (int x = 0; x < r.w(); ++x) {
        if (!opaqueAt(r, 0, x, y)) continue;
        above += y < r.hotY;
        below += y > r.hotY;
        left += x < r.hotX;
        right += x > r.hotX;
      }
    EXPECT_GT(above, below * 13 / 10) << name;
    EXPECT_LT(std::abs(left - right), (left + right) / 5) << name;
  }
}

// ---- walls ------------------------------------------------------------------------------------

TEST(Walls, FramesReachExactlyTheEdgesTheirBitsName) {
  for (const char* name :
       {"walls 560-575", "hard walls 576-591", "walls dmg 820-835", "walls dmg2 836-851"}) {
    const auto& r = region(name);
    for (int bits = 0; bits < 16; ++bits) {
      // Bits: 1 up, 2 right, 4 down, 8 left.
      int onEdge[4] = {0, 0, 0, 0};
      for (int i = 0; i < 20; ++i) {
        onEdge[0] += opaqueAt(r, bits, i, 0);
        onEdge[1] += opaqueAt(r, bits, 19, i);
        onEdge[2] += opaqueAt(r, bits, i, 19);
        onEdge[3] += opaqueAt(r, bits, 0, i);
      }
      for (int side = 0; side < 4; ++side) {
        if (bits & (1 << side)) {
          EXPECT_GE(onEdge[side], 12) << name << " frame " << bits << " side " << side;
        } else {
          EXPECT_EQ(onEdge[side], 0) << name << " frame " << bits << " side " << side;
        }
      }
      EXPECT_TRUE(opaqueAt(r, bits, 10, 10)) << name << " frame " << bits;  // the block itself
    }
  }
}

TEST(Walls, DamageStagesLookDifferent) {
  const char* stages[] = {"walls 560-575", "walls dmg 820-835", "walls dmg2 836-851"};
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) {
      int differ = 0;
      const auto &ra = region(stages[a]), &rb = region(stages[b]);
      const auto oa = frameOrigin(ra, 15), ob = frameOrigin(rb, 15);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
          differ += gameSheet().at(oa.x + x, oa.y + y) != gameSheet().at(ob.x + x, ob.y + y);
      EXPECT_GT(differ, 80) << stages[a] << " vs " << stages[b];
    }
}

// ---- buttons ------------------------------------------------------------------------------

TEST(Buttons, PressedPicturesDifferAndCornersShowTheBackground) {
  for (const auto& r : allRegions()) {
    const std::string name = r.name;
    if (name.rfind("btn ", 0) != 0 || name.find(" pressed") != std::string::npos) continue;
    const auto& pressed = region(name + " pressed");
    ASSERT_EQ(pressed.w(), r.w());
    ASSERT_EQ(pressed.h(), r.h());
    const auto& img = sheetOf(r);
    const auto a = frameOrigin(r, 0), b = frameOrigin(pressed, 0);
    int differ = 0;
    for (int y = 0; y < r.h(); ++y)
      for (int x = 0; x < r.w(); ++x) differ += img.at(a.x + x, a.y + y) != img.at(b.x + x, b.y + y);
    EXPECT_GT(differ, r.w() * r.h() / 4) << name;
    for (const auto* reg : {&r, &pressed}) {
      EXPECT_FALSE(opaqueAt(*reg, 0, 0, 0)) << reg->name;
      EXPECT_FALSE(opaqueAt(*reg, 0, reg->w() - 1, reg->h() - 1)) << reg->name;
      EXPECT_TRUE(opaqueAt(*reg, 0, reg->w() / 2, reg->h() / 2)) << reg->name;
    }
  }
}

// ---- glows ------------------------------------------------------------------------------------

TEST(Glows, SurroundedByTheKey) {
  for (const auto& r : allRegions()) {
    if (r.mode != Mode::Glow || std::string(r.name) == "explosion 1100") continue;
    const bool rising = std::string(r.name).rfind("flame", 0) == 0;  // flames stand on the frame's foot
    for (int n = 0; n < r.frames; ++n) {
      int borderOpaque = 0;
      for (int x = 0; x < r.w(); ++x)
        borderOpaque += opaqueAt(r, n, x, 0) + (rising ? 0 : opaqueAt(r, n, x, r.h() - 1));
      for (int y = 0; y < r.h(); ++y) borderOpaque += opaqueAt(r, n, 0, y) + opaqueAt(r, n, r.w() - 1, y);
      EXPECT_EQ(borderOpaque, 0) << r.name << " frame " << n;
      EXPECT_LT(opaqueCount(r, n), r.w() * r.h() * 3 / 4) << r.name << " frame " << n;
    }
  }
}

TEST(Glows, ExplosionsDimAsTheyAge) {
  for (const char* name : {"explosion 1101k1/1106", "explosion 1102/1107/1108", "explosion 1103/1104",
                           "explosion 1105", "explosion 1109"}) {
    const auto& r = region(name);
    auto brightness = [&](int n) {
      double sum = 0;
      const auto o = frameOrigin(r, n);
      for (int y = 0; y < r.h(); ++y)
        for (int x = 0; x < r.w(); ++x) {
          const uint32_t p = gameSheet().at(o.x + x, o.y + y);
          if (p == assetgen::sheets::kKeyColor) continue;
          sum += std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
        }
      return sum / opaqueCount(r, n);
    };
    EXPECT_GT(brightness(1), brightness(r.frames - 1) * 2) << name;
  }
}

// ---- colours ------------------------------------------------------------------------------------

TEST(Colours, PlayerMarkersAreFourDistinctColours) {
  const auto& r = region("player marker");
  std::vector<uint32_t> mids;
  for (int n = 0; n < 4; ++n) {
    const auto o = frameOrigin(r, n);
    mids.push_back(gameSheet().at(o.x + 20, o.y + 2));
  }
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      int d = 0;
      for (int c = 0; c < 24; c += 8) d += std::abs(int((mids[a] >> c) & 0xFF) - int((mids[b] >> c) & 0xFF));
      EXPECT_GT(d, 150) << a << " vs " << b;
    }
}

namespace {
// Hue in degrees, saturation and value (0..1) of a 0x00RRGGBB colour.
struct Hsv {
  double h, s, v;
};
Hsv hsv(uint32_t rgb) {
  const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  double h = 0;
  if (d > 0) {
    if (mx == r)
      h = 60 * std::fmod((g - b) / d + 6, 6);
    else if (mx == g)
      h = 60 * ((b - r) / d + 2);
    else
      h = 60 * ((r - g) / d + 4);
  }
  return {h, mx > 0 ? d / mx : 0, mx};
}
double hueDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 360 - d);
}
double luma(uint32_t rgb) {
  return 0.299 * ((rgb >> 16) & 0xFF) + 0.587 * ((rgb >> 8) & 0xFF) + 0.114 * (rgb & 0xFF);
}
}  // namespace

// Every frame of a player's hull and turret has the neutral tank's outline
// and shows his colour over much of it: red, blue, yellow, green.
TEST(Colours, EachPlayersTankIsTheNeutralTankInHisColour) {
  const double hues[4] = {2, 223, 50, 125};
  struct Part {
    const char* neutral;
    const char* own;
    int neutralFirst;  // the neutral strip's frame for frame 0
    double minShare;   // of the opaque pixels in the player's hue
  };
  const Part parts[] = {{"tank body", "tank body player ", 0, 0.45},
                        {"tank turret", "tank turret player ", 0, 0.6}};
  for (const Part& part : parts)
    for (int p = 0; p < 4; ++p) {
      const auto& own = region(std::string(part.own) + std::to_string(p + 1));
      const auto& neutral = region(part.neutral);
      for (int n = 0; n < 64; ++n) {
        const auto o = frameOrigin(own, n);
        int opaque = 0, coloured = 0, outline = 0;
        for (int y = 0; y < own.h(); ++y)
          for (int x = 0; x < own.w(); ++x) {
            const bool here = opaqueAt(own, n, x, y);
            outline += here != opaqueAt(neutral, part.neutralFirst + n, x, y);
            if (!here) continue;
            ++opaque;
            const Hsv c = hsv(gameSheet().at(o.x + x, o.y + y));
            coloured += c.s >= 0.5 && c.v >= 0.3 && hueDistance(c.h, hues[p]) <= 15;
          }
        EXPECT_EQ(outline, 0) << own.name << " frame " << n;
        EXPECT_GE(coloured, part.minShare * opaque) << own.name << " frame " << n;
      }
    }
}

// Shells and bullets: a white-hot core inside a dark rim, so they stand out on
// light and dark ground alike; every pixel at a shot's edge belongs to the rim.
TEST(Colours, ShotsHaveABrightCoreInADarkRim) {
  for (const char* name : {"shell 1200", "bullet 1207", "heavy bullet 1206"}) {
    const auto& r = region(name);
    for (int n = 0; n < r.frames; ++n) {
      const auto o = frameOrigin(r, n);
      int bright = 0, edge = 0, darkEdge = 0;
      for (int y = 0; y < r.h(); ++y)
        for (int x = 0; x < r.w(); ++x) {
          if (!opaqueAt(r, n, x, y)) continue;
          const double l = luma(sheetOf(r).at(o.x + x, o.y + y));
          bright += l >= 220;
          if (!opaqueAt(r, n, x - 1, y) || !opaqueAt(r, n, x + 1, y) || !opaqueAt(r, n, x, y - 1) ||
              !opaqueAt(r, n, x, y + 1)) {
            ++edge;
            darkEdge += l <= 60;
          }
        }
      EXPECT_GE(bright, 3) << name << " frame " << n;
      EXPECT_GT(edge, 0) << name << " frame " << n;
      EXPECT_EQ(darkEdge, edge) << name << " frame " << n;
    }
  }
}

TEST(Colours, OwnMenuRegionsAreDrawnAsTheirUse) {
  for (const auto& e : sheetregions::kOwnMenuRegions) {
    const auto& r = region(e.name);
    EXPECT_EQ(r.x1, e.rect.x);
    EXPECT_EQ(r.y1, e.rect.y);
    const int count = opaqueCount(r, 0);
    if (e.use == sheetregions::Use::Texture) {
      EXPECT_EQ(count, e.rect.w * e.rect.h) << e.name;
    } else {
      EXPECT_GT(count, 0) << e.name;
    }
  }
  const auto& logo = sheetregions::kLogoStrip;
  EXPECT_LE(logo.w, 500);
  EXPECT_LE(logo.h, 40);
}

// ---- BMP ------------------------------------------------------------------------------------

TEST(Bmp, WritesA32BitBottomUpFileThatReadsBack) {
  Image img;
  img.width = 3;
  img.height = 2;
  img.pixels = {0x112233, assetgen::sheets::kKeyColor, 0xABCDEF, 0x000000, 0xFFFFFF, 0x808080};
  const auto file = std::filesystem::temp_directory_path() / "sheets_bmp_test.bmp";
  ASSERT_TRUE(assetgen::sheets::writeBmp(file, img, true));
  std::ifstream f(file, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_EQ(d.size(), 54u + 3 * 2 * 4);
  EXPECT_EQ(d[0], 'B');
  EXPECT_EQ(d[1], 'M');
  EXPECT_EQ(d[10], 54);  // pixel data offset
  EXPECT_EQ(d[14], 40);  // info header size
  EXPECT_EQ(d[22], 2);   // positive height: rows stored bottom-up
  EXPECT_EQ(d[28], 32);  // bits per pixel
  EXPECT_EQ(d[30], 0);   // BI_RGB
  const std::vector<uint8_t> bottomFirst(d.begin() + 54, d.begin() + 58);
  EXPECT_EQ(bottomFirst, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0xFF}));
  const std::vector<uint8_t> topFirst(d.begin() + 66, d.begin() + 70);
  EXPECT_EQ(topFirst, (std::vector<uint8_t>{0x33, 0x22, 0x11, 0xFF}));
  const std::vector<uint8_t> topKey(d.begin() + 70, d.begin() + 74);
  EXPECT_EQ(topKey, (std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0x00}));  // key pixel: fourth byte 0
  const auto back = assetgen::sheets::readBmp(file);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->pixels, img.pixels);
  std::filesystem::remove(file);
}

}  // namespace
