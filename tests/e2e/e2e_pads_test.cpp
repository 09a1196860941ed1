// Gates and teleports end to end: the real program under a private X server,
// player 1 steering his tank with his keys (numeric pad 8/6/4) on two
// shipped maps whose start points are moved next to the objects.
//
// "fortress": the tank starts on the road north of the fort's north gate (a
// five-cell gate, 594) and turns to face south. It drives in short pushes
// onto the open switch before the gate until the gate shows open. It drives on
// through the gate and over the close switch behind it, and the gate closes
// behind the tank.
//
// "arena": the tank starts inside the west compound just west of its
// teleport, turns east and drives onto the pad. Player 2 waits in the middle
// of the map, so that his view shows both other pads; player 1's tank shows
// up there, on one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <thread>

#include "../../tools/mapc/mapformat.h"
#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "platform/sheet_regions.h"
#include "screens.h"

using namespace bv;

using namespace std::chrono_literals;

namespace {

using e2e::findStrip;
using e2e::Image;
using e2e::near;
using e2e::quantise565;
using e2e::tankStrip;

constexpr const e2e::ViewRect (&kViews)[2] = e2e::kTwoPlayerViews;
constexpr int kTankHotX = 19, kTankHotY = 27;
// The tank's body and turret are drawn 8 pixels below the top of its image
// (the health bar strip).
constexpr int kBodyDrop = 8;
// Direction frames: 0 faces up, counting clockwise; 16 faces right, 32 down.
constexpr int kFacingEast = 16, kFacingSouth = 32;

// How well the picture at (left, top) of the screen matches a sheet
// rectangle, over the rectangle's opaque pixels (every `stride`-th one).
double share(const Image& shot, const Image& sheet, int sx, int sy, int w, int h, int left, int top,
             int stride = 1) {
  int opaque = 0, same = 0;
  for (int y = 0; y < h; y += stride)
    for (int x = 0; x < w; x += stride) {
      const e2e::Rgb s = sheet.at(sx + x, sy + y);
      if (e2e::isKey565(s)) continue;
      const int px = left + x, py = top + y;
      if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) continue;
      ++opaque;
      same += near(shot.at(px, py), quantise565(s));
    }
  return opaque ? double(same) / opaque : 0;
}

// Top-left of direction frame n of player 1's tank strip (his tank in his
// colour): 40 x 40 frames, 20 to a row of the sheet.
struct SheetPos {
  int x, y;
};
SheetPos tankSheetFrame(int n) {
  const sheetregions::Rect first = sheetregions::playerTankFrame0(0);
  return {first.x + 40 * (n % 20), first.y + 40 * (n / 20)};
}

// The direction frame player 1's tank shows, with the share of its pixels
// that matched: each of the 64 body frames with the turret frame of the same
// direction over it (the turret points ahead; turret frames follow the 64
// body frames on the same strip), around where the strip says.
std::pair<int, double> tankFrame(const Image& shot, const Image& sheet, std::pair<int, int> strip) {
  int best = -1;
  double bestShare = 0;
  for (int n = 0; n < 64; ++n) {
    const SheetPos body = tankSheetFrame(n), gun = tankSheetFrame(64 + n);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        int opaque = 0, same = 0;
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 40; ++x) {
            e2e::Rgb s = sheet.at(gun.x + x, gun.y + y);
            if (e2e::isKey565(s)) s = sheet.at(body.x + x, body.y + y);
            if (e2e::isKey565(s)) continue;
            const int px = strip.first + x + dx, py = strip.second + kBodyDrop + y + dy;
            if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) continue;
            ++opaque;
            same += near(shot.at(px, py), quantise565(s));
          }
        const double sh = opaque ? double(same) / opaque : 0;
        if (sh > bestShare) bestShare = sh, best = n;
      }
  }
  return {best, bestShare};
}

class PadsRun : public e2e::GameCase {
 protected:
  // Copies the shipped map with the players' starts moved (and, when asked,
  // some kinds of objects left out and others added) and starts a round on it.
  void StartOn(const std::string& name, const int (&starts)[2][2], std::function<bool(int)> drop = {},
               const std::vector<mapformat::MapRecord>& extra = {}) {
    sheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
    const Image menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
    ASSERT_TRUE(sheet.valid() && menuSheet.valid());
    const std::string path = (scratch.gameDir() / ("map/" + name + ".map")).string();
    mapformat::MapData map;
    std::string error;
    ASSERT_TRUE(mapformat::readMapFile(path, map, error)) << error;
    std::vector<mapformat::MapRecord> kept;
    for (mapformat::MapRecord r : map.records) {
      if (drop && drop(r.typeId)) continue;
      if (r.typeId == 500 || r.typeId == 501) {
        r.col = std::uint8_t(starts[r.typeId - 500][0]);
        r.row = std::uint8_t(starts[r.typeId - 500][1]);
      }
      kept.push_back(r);
    }
    kept.insert(kept.end(), extra.begin(), extra.end());
    map.records = kept;
    ASSERT_TRUE(mapformat::writeMapFile(path, map, error)) << error;
    {
      Settings s;
      s.selectedMaps = {name};
      s.viewOptions[0] = s.viewOptions[1] = s.viewOptions[2] = 0;  // own views, no look-ahead
      s.musicInMenus = 0;
      ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
    }
    ASSERT_TRUE(game.start());
    ASSERT_NE(game.waitForWindow(), 0u);
    ASSERT_TRUE(e2e::reachRound(game, menuSheet)) << game.stderrText();
    const Image first = game.waitForPicture(20s, [&](const Image& img) {
      return findStrip(img, kViews[0], tankStrip(sheet, 0)).first >= 0 &&
             findStrip(img, kViews[1], tankStrip(sheet, 1)).first >= 0;
    });
    ASSERT_TRUE(first.valid()) << "both tanks at full health on screen";
    EXPECT_TRUE(e2e::writeBmp(first, scratch.root() / (name + "_start.bmp")));
    // One press and one release per key: X key repeat off.
    ASSERT_EQ(e2e::runCommand({"xset", "r", "off"}, x.clientEnv(), 10s).exitCode, 0);
  }

  // Holds a key down for `ms` milliseconds: one xdotool run presses, waits
  // and lets go, so the time between does not depend on starting programs.
  bool Hold(const std::string& key, int ms) {
    return x.xdotool({"keydown", key, "sleep", std::to_string(ms / 1000.0), "keyup", key}).exitCode == 0;
  }

  // Turns player 1's tank until it shows direction frame `wanted`, holding
  // its turn keys for about as long as the turn takes, and again to correct.
  bool TurnTo(int wanted) {
    for (int attempt = 0; attempt < 80; ++attempt) {
      const Image shot = x.screenshot();
      const auto strip = findStrip(shot, kViews[0], tankStrip(sheet, 0));
      if (strip.first < 0) continue;
      const auto [frame, matched] = tankFrame(shot, sheet, strip);
      if (matched < 0.8) continue;
      if (frame == wanted) {
        // Held still: the same frame a moment later.
        std::this_thread::sleep_for(300ms);
        const Image again = x.screenshot();
        const auto stripAgain = findStrip(again, kViews[0], tankStrip(sheet, 0));
        if (stripAgain.first < 0 || tankFrame(again, sheet, stripAgain).first != wanted) continue;
        std::cerr << "tank faces frame " << frame << " (match " << matched << ")\n";
        return true;
      }
      const int clockwise = ((wanted - frame) % 64 + 64) % 64;
      // Right turns clockwise (frames up), Left the other way.
      const std::string key = clockwise <= 32 ? "KP_6" : "KP_4";
      const int steps = clockwise <= 32 ? clockwise : 64 - clockwise;
      std::cerr << "tank at frame " << frame << ", " << steps << " to turn with " << key << "\n";
      // About 62 ms per frame: hold the key a little short of that.
      Hold(key, std::max(20, 62 * steps - 60));
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  Image sheet;
};

// ---- fortress: the north gate ------------------------------------------------------

// Gate 594 with its opening at (38..40, 16): hot spot (790, 332), picture
// 100 x 20 from (740, 320), 20 pixels left of the tank's image as it drives
// down the road at x 760; frame 0 (closed) at (300, 600), frame 1 (open) at
// (400, 600) on the game sheet. The best match of each frame near the tank.
struct GateSeen {
  double closed = 0, open = 0;
  int left = 0, top = 0;  // where the better one matched, on screen
};
GateSeen seeGate(const Image& shot, const Image& sheet, std::pair<int, int> strip) {
  GateSeen g;
  for (int frame = 0; frame < 2; ++frame) {
    double best = 0;
    int bx = 0, by = 0;
    for (int top = strip.second - 120; top <= strip.second + 120; ++top)
      for (int left = strip.first - 40; left <= strip.first; ++left) {
        const double s = share(shot, sheet, 300 + 100 * frame, 600, 100, 20, left, top, 3);
        if (s > best) best = s, bx = left, by = top;
      }
    if (frame == 0)
      g.closed = best;
    else
      g.open = best;
    if (best >= std::max(g.closed, g.open)) g.left = bx, g.top = by;
  }
  return g;
}

TEST_F(PadsRun, ATankDrivesOverTheSwitchThroughTheFortressGateWhichClosesBehindIt) {
  // Player 1 on the road at (38, 11), 80 pixels north of the open switch;
  // player 2 stays at his start. The turrets are left out: this round is about
  // the gate, and a damaged tank's health bar no longer marks it.
  const int starts[2][2] = {{38, 11}, {1, 21}};
  StartOn("fortress", starts, [](int id) { return id >= 701 && id <= 704; });
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(TurnTo(kFacingSouth));

  const Image before = x.screenshot();
  const auto strip0 = findStrip(before, kViews[0], tankStrip(sheet, 0));
  const GateSeen closedAtStart = seeGate(before, sheet, strip0);
  std::cerr << "before: closed " << closedAtStart.closed << ", open " << closedAtStart.open << "\n";
  EXPECT_GT(closedAtStart.closed, 0.9) << "the gate stands closed ahead of the tank";
  EXPECT_TRUE(e2e::writeBmp(before, scratch.root() / "gate_before.bmp"));

  // Forward in short pushes (a frame or two each) until the gate shows
  // open: the tank stops over the open switch or in the opening, where the
  // gate stays open while it stands there. Short pushes keep a slow frame
  // from carrying it through the gate and over the close switch unseen.
  Image opened, last;
  bool sawOpen = false;
  for (int push = 0; push < 40 && !sawOpen; ++push) {
    ASSERT_TRUE(Hold("KP_8", 30));
    std::this_thread::sleep_for(200ms);
    const Image shot = last = x.screenshot();
    const auto strip = findStrip(shot, kViews[0], tankStrip(sheet, 0));
    if (strip.first < 0) continue;
    const GateSeen g = seeGate(shot, sheet, strip);
    // The tank's image may hide part of the open gate's bar.
    if (g.open < 0.75 || g.closed > 0.6) continue;
    std::cerr << "open after " << push + 1 << " pushes: closed " << g.closed << ", open " << g.open
              << ", gate at " << g.left - strip.first << "," << g.top - strip.second << " from the tank\n";
    opened = shot;
    sawOpen = true;
  }
  EXPECT_TRUE(sawOpen) << "the gate opened for the tank on the switch";
  if (!sawOpen && last.valid()) e2e::writeBmp(last, scratch.root() / "gate_never_open.bmp");
  if (opened.valid()) {
    EXPECT_TRUE(e2e::writeBmp(opened, scratch.root() / "gate_open.bmp"));
  }

  // Through the gate and over the close switch: the gate shuts behind the tank.
  ASSERT_EQ(x.xdotool({"keydown", "KP_8"}).exitCode, 0);
  Image behind;
  const bool sawClosedBehind = e2e::waitUntil(
      [&] {
        const Image shot = x.screenshot();
        const auto strip = findStrip(shot, kViews[0], tankStrip(sheet, 0));
        if (strip.first < 0) return false;
        const GateSeen g = seeGate(shot, sheet, strip);
        // The gate's picture lies above the tank's image once it has passed.
        if (g.closed < 0.9 || g.top + 20 > strip.second + kBodyDrop) return false;
        std::cerr << "closed behind: closed " << g.closed << ", open " << g.open << ", gate at "
                  << g.left - strip.first << "," << g.top - strip.second << " from the tank\n";
        behind = shot;
        return true;
      },
      20s, 100ms);
  x.xdotool({"keyup", "KP_8"});
  EXPECT_TRUE(sawClosedBehind) << "the gate closed behind the tank";
  if (behind.valid()) {
    EXPECT_TRUE(e2e::writeBmp(behind, scratch.root() / "gate_closed_behind.bmp"));
  }
  game.kill();
}

// ---- arena: the west compound's teleport -------------------------------------------

TEST_F(PadsRun, ATankDrivesOntoTheArenasTeleportAndComesOutOnAnotherPad) {
  // Player 1 inside the west compound at (8, 9), left of the pad at (10, 9):
  // his box (y 198..218) runs along the middle of the pad's (y 190..230), so
  // a heading a little off east still brings it wholly onto the pad. A block
  // of hard wall in the pad's east cell (12, 9) stops the tank wholly on the
  // pad (box x 222..242 of 210..250), so that a slow frame cannot carry it
  // across. Player 2 at (39, 24), whose view then holds both other pads.
  const int starts[2][2] = {{8, 9}, {39, 24}};
  StartOn("arena", starts, {}, {{576, 12, 9}});
  ASSERT_FALSE(HasFatalFailure());
  const Image first = x.screenshot();
  const auto strip2 = findStrip(first, kViews[1], tankStrip(sheet, 1));
  ASSERT_GE(strip2.first, 0);
  // World pixel = screen pixel + offset, in player 2's view.
  const int offX = starts[1][0] * 20 + kTankHotX - kTankHotX - strip2.first;
  const int offY = starts[1][1] * 20 + kTankHotY - kTankHotY - strip2.second;
  ASSERT_TRUE(TurnTo(kFacingEast));

  struct Pad {
    int col, row;
  };
  const Pad others[2] = {{48, 9}, {30, 40}};
  ASSERT_EQ(x.xdotool({"keydown", "KP_8"}).exitCode, 0);
  Image arrived, last;
  int landedOn = -1;
  const bool came = e2e::waitUntil(
      [&] {
        const Image shot = last = x.screenshot();
        const auto seen = findStrip(shot, kViews[1], tankStrip(sheet, 0));
        if (seen.first < 0) return false;
        // The tank's hot spot in the world, against each pad's hot spot (it
        // drives on eastwards until the key is let go).
        const int wx = seen.first + offX + kTankHotX, wy = seen.second + offY + kTankHotY;
        for (int i = 0; i < 2; ++i) {
          const int px = others[i].col * 20 + 29, py = others[i].row * 20 + 29;
          if (std::abs(wy - py) <= 24 && wx - px >= -24 && wx - px <= 120) landedOn = i;
        }
        std::cerr << "player 1's tank seen at " << wx << "," << wy << " in player 2's view\n";
        arrived = shot;
        return true;
      },
      20s, 50ms);
  x.xdotool({"keyup", "KP_8"});
  if (!came && last.valid()) e2e::writeBmp(last, scratch.root() / "teleport_never.bmp");
  ASSERT_TRUE(came) << "the tank never showed up in player 2's view";
  EXPECT_GE(landedOn, 0) << "it came out on one of the other pads";
  EXPECT_TRUE(e2e::writeBmp(arrived, scratch.root() / "teleport_arrived.bmp"));
  game.kill();
}

}  // namespace
