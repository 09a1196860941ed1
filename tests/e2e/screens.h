// What the e2e cases know about the game's screens: colour comparisons that
// allow for a 16-bit display, the two-player round layout (views, the tanks'
// health strips, the panels' health bars), pictures of the menu sheet on the
// screen, and the way from the main menu into a round.
#pragma once

#include <utility>
#include <vector>

#include "harness.h"

namespace e2e {

// Channels within `tol` of each other.
bool near(Rgb a, Rgb b, int tol = 8);
// The colour as a 5-6-5 display shows it.
Rgb quantise565(Rgb c);
// The sheets' transparent cyan, also after 5-6-5.
bool isKey565(Rgb c);

// A view of a two-player round on 1024 x 768.
struct ViewRect {
  int left, top, right, bottom;
};
inline constexpr ViewRect kTwoPlayerViews[2] = {{3, 3, 509, 705}, {515, 3, 1021, 705}};

// The 40 x 4 strip over a tank at full health (its health bar over the
// player's marker), with its top-left at the tank image's top-left.
std::vector<Rgb> tankStrip(const Image& gameSheet, int player);
// Where the strip stands in the view (top-left), or (-1, -1).
std::pair<int, int> findStrip(const Image& shot, const ViewRect& view, const std::vector<Rgb>& strip);
// Width (0..64) of a player's health bar on its panel in a two-player round:
// the leading pixels of the bar row that show one of the bar's pictures.
int healthBarWidth(const Image& shot, const Image& gameSheet, int player);

// Share of the opaque pixels of a menu-sheet picture (left, top, right,
// bottom on the sheet) shown with its top-left at (x, y).
double menuPictureShare(const Image& shot, const Image& menuSheet, int left, int top, int right, int bottom,
                        int x, int y);
// The pre-game screen's title picture is on the screen.
bool preGameShown(const Image& shot, const Image& menuSheet);
// The map preview's back button is on the screen.
bool previewShown(const Image& shot, const Image& menuSheet);
// A round's time bar is on the screen.
bool roundShown(const Image& shot);

// Main menu to a running round as a player goes: Return in the menu reaches
// the pre-game screen, Return there the preview of the play list's first
// map, Return there (after its countdown) the round. Each Return is repeated
// until its screen shows; false when one never does.
bool reachRound(Game& game, const Image& menuSheet);

}  // namespace e2e
