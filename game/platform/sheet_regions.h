// Regions of the menu sheet ("gfx/menu32.bmp") whose place the sheet artwork
// chooses itself: the logo of the three-player strip and the text textures of
// the status panel, the play list and the score table. The sheet generator
// draws these rectangles and the game's drawing code copies from them, so this
// table is the one place both sides read.
#pragma once

namespace bv {

namespace sheetregions {

// A rectangle of the menu sheet: top-left corner and size in pixels.
struct Rect {
  int x, y, w, h;
};

// Game logo shown centred in the three-player strip; copied with the colour
// key, so it must fit the 506x44 strip.
inline constexpr Rect kLogoStrip{0, 1360, 480, 40};

// Text texture of the player name and the weapon name on the status panel;
// it is the key-name / map-title texture, shared.
inline constexpr Rect kPanelTextTexture{0, 1142, 724, 24};

// Play-list text textures (18 rows high): the selected entry, entries already
// played, entries still to come.
inline constexpr Rect kPlayListSelected{0, 1240, 800, 18};
inline constexpr Rect kPlayListPlayed{0, 1258, 800, 18};
inline constexpr Rect kPlayListComing{0, 1276, 800, 18};

// Score textures (30 rows high): win counts and the victory line; the
// highlighted win count of the match winner.
inline constexpr Rect kScoreNormal{0, 1294, 800, 30};
inline constexpr Rect kScoreWinner{0, 1324, 800, 30};

// ---- game sheet ("gfx/game32.bmp") ----------------------------------------------
// The artwork adds its own regions below the rectangles the object classes
// cut, so the sheet is taller than those need.
inline constexpr int kGameSheetHeight = 4300;

// Each player's tank in the player's colour, so that the four tanks tell
// apart at a glance: one strip of 40x40 frames by the sheet's frame rule,
// frames 0-63 the hull and 64-127 the turret (frame 0 points up, then
// clockwise). The wrecked turret stays the neutral one.
inline constexpr int kPlayerTankTop = 3160;
inline constexpr int kPlayerTankStripHeight = 280;  // 128 frames of two cells: 7 rows
inline constexpr int kPlayerTankTurretFirst = 64;
constexpr Rect playerTankFrame0(int player) {
  return {0, kPlayerTankTop + kPlayerTankStripHeight * player, 40, 40};
}

// The flash at a tank's muzzle when it fires: a fresh and a fading frame,
// drawn centred on the muzzle.
inline constexpr Rect kMuzzleFlash{0, 4280, 20, 20};
inline constexpr int kMuzzleFlashFrames = 2;

// Whether a region is copied with the colour key (a picture) or without it
// (an opaque text texture).
enum class Use { Keyed, Texture };

struct Entry {
  const char* name;
  Rect rect;
  Use use;
};

// Every region above, once, for code that walks them all (generator, checks).
inline constexpr Entry kOwnMenuRegions[] = {
    {"logo strip", kLogoStrip, Use::Keyed},
    {"panel text texture", kPanelTextTexture, Use::Texture},
    {"play list selected", kPlayListSelected, Use::Texture},
    {"play list played", kPlayListPlayed, Use::Texture},
    {"play list coming", kPlayListComing, Use::Texture},
    {"score normal", kScoreNormal, Use::Texture},
    {"score winner", kScoreWinner, Use::Texture},
};

}  // namespace sheetregions

}  // namespace bv
