/*
 * Recognises the game's screens by comparing screenshots with pictures from its sprite sheets.
 * Sheet colours are reduced with quantise565 and compared with near, so a screen drawn at 16 bits
 * still matches. tankStrip builds a reference strip that findStrip searches for in a view;
 * healthBarWidth measures a panel bar against its three pictures; menuPictureShare scores a menu
 * picture for the screen tests. reachRound uses those tests to drive the game from the main menu
 * into a round with Return presses.
 */
#include "screens.h"

#include <algorithm>
#include <functional>

using namespace std::chrono_literals;

namespace e2e {

bool near(Rgb a, Rgb b, int tol) {
  auto d = [](int u, int v) { return u > v ? u - v : v - u; };
  // Strict less-than: with the default tol of 8, each channel may differ by at most 7.
  return d(a.r, b.r) < tol && d(a.g, b.g) < tol && d(a.b, b.b) < tol;
}

Rgb quantise565(Rgb c) {
  // Clearing the low bits leaves 0xF8 where a display may show 0xFF; the difference of 7 still
  // passes near.
  return {std::uint8_t(c.r & 0xF8), std::uint8_t(c.g & 0xFC), std::uint8_t(c.b & 0xF8)};
}

bool isKey565(Rgb c) {
  // Pure cyan after reduction: red 0, green at its 6-bit maximum 63, blue at its 5-bit maximum 31.
  return (c.r >> 3) == 0 && (c.g >> 2) == 63 && (c.b >> 3) == 31;
}

std::vector<Rgb> tankStrip(const Image& gameSheet, int player) {
  std::vector<Rgb> strip;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 40; ++x)
      strip.push_back(quantise565(x < 35 ? gameSheet.at(160 + x, 1416 + y)
                                         : gameSheet.at(160 + x, 1400 + 4 * player + y)));
  return strip;
}

std::pair<int, int> findStrip(const Image& shot, const ViewRect& v, const std::vector<Rgb>& strip) {
  // Scans top-left corners where the 40 x 4 strip fits inside the view, row by row, and returns
  // the first full match.
  for (int y = v.top; y + 4 <= v.bottom; ++y)
    for (int x = v.left; x + 40 <= v.right; ++x) {
      bool all = true;
      // A coarse pass first: most places fail within a few pixels.
      for (int k = 0; k < 160 && all; k += 3)
        all = near(shot.at(x + k % 40, y + k / 40), strip[std::size_t(k)]);
      if (!all) continue;
      for (int k = 0; k < 160 && all; ++k) all = near(shot.at(x + k % 40, y + k / 40), strip[std::size_t(k)]);
      if (all) return {x, y};
    }
  return {-1, -1};
}

int healthBarWidth(const Image& shot, const Image& gameSheet, int player) {
  constexpr int kBarX[2] = {442, 954};
  constexpr int kBarY = 720;
  // The bar is green above two thirds of full health, yellow above one third, red below.
  int widest = 0;
  // Tries each of the three bar pictures, 13 sheet rows apart, and keeps the longest run, so the
  // bar's current colour need not be known.
  for (int band : {0, 13, 26}) {
    int w = 0;
    while (w < 64 && near(shot.at(kBarX[player] + w, kBarY), quantise565(gameSheet.at(520 + w, 1046 + band))))
      ++w;
    widest = std::max(widest, w);
  }
  return widest;
}

double menuPictureShare(const Image& shot, const Image& menuSheet, int left, int top, int right, int bottom,
                        int x, int y) {
  int opaque = 0, same = 0;
  for (int sy = top; sy < bottom; ++sy)
    for (int sx = left; sx < right; ++sx) {
      const Rgb c = menuSheet.at(sx, sy);
      // Transparent pixels are left out of both counts; a picture with none opaque scores 0.
      if (isKey565(c)) continue;
      ++opaque;
      same += near(shot.at(x + sx - left, y + sy - top), quantise565(c));
    }
  return opaque ? double(same) / opaque : 0;
}

bool preGameShown(const Image& shot, const Image& menuSheet) {
  return menuPictureShare(shot, menuSheet, 0, 367, 350, 417, 337, 15) > 0.97;
}

bool previewShown(const Image& shot, const Image& menuSheet) {
  return menuPictureShare(shot, menuSheet, 0, 315, 153, 367, 312, 696) > 0.97;
}

bool roundShown(const Image& shot) {
  // A single pixel within 11 of near-white on each channel.
  return near(shot.at(60, 763), {250, 250, 250}, 12);
}

bool reachRound(Game& game, const Image& menuSheet) {
  // Presses Return, then gives the screen 1.5 s to appear; this repeats every 100 ms until the
  // screen shows or 30 s have passed.
  auto next = [&](const std::function<bool(const Image&)>& shown) {
    return waitUntil(
        [&] {
          game.key("Return");
          return game.waitForPicture(1500ms, shown).valid();
        },
        30s, 100ms);
  };
  // The chain stops at the first screen that never shows.
  return next([&](const Image& img) { return preGameShown(img, menuSheet); }) &&
         next([&](const Image& img) { return previewShown(img, menuSheet); }) && next(roundShown);
}

}  // namespace e2e
