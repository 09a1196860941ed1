// A fight end to end: the real program under a private X server. Player 1
// starts on an air-strike crate beside a x10 multiplier, 50 cells from player
// 2 on an open field; he steps to the Air Strike with his weapon key (Right
// Ctrl) and holds his fire key (Return). Jets cross the map at player 2's
// height and their rockets hit him until his health bar is empty, while player
// 1 keeps his. The round then ends and the pre-game screen comes back.
#include <gtest/gtest.h>

#include <iostream>

#include "../../tools/mapc/mapformat.h"
#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "screens.h"

using namespace bv;

using namespace std::chrono_literals;

namespace {

// An 80 x 30 field of grass: player 1 on the crate at (10, 15) with the
// multiplier above it, player 2 at (60, 15).
mapformat::MapData fightMap() {
  mapformat::MapData map;
  map.cols = 80;
  map.rows = 30;
  map.timeLimitSeconds = 300;
  map.author = "e2e";
  for (int row = 0; row < 30; ++row)
    for (int col = 0; col < 80; ++col)
      map.records.push_back(
          {static_cast<std::int16_t>(100 + (col * 7 + row * 3) % 4), std::uint8_t(col), std::uint8_t(row)});
  map.records.push_back({500, 10, 15});
  map.records.push_back({501, 60, 15});
  map.records.push_back({1322, 10, 15});  // air strike crate
  map.records.push_back({1342, 10, 14});  // x10
  return map;
}

class FightRun : public e2e::GameCase {};

}  // namespace

TEST_F(FightRun, AirStrikesShootTheOtherPlayerToDeathAndTheRoundEnds) {
  const e2e::Image sheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
  const e2e::Image menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
  ASSERT_TRUE(sheet.valid() && menuSheet.valid());
  std::string error;
  ASSERT_TRUE(mapformat::writeMapFile((scratch.gameDir() / "map/fight.map").string(), fightMap(), error))
      << error;
  {
    Settings s;
    s.selectedMaps = {"fight"};
    s.viewOptions[0] = s.viewOptions[1] = s.viewOptions[2] = 0;  // own views, no look-ahead
    s.musicInMenus = 0;
    ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
  }
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u);
  ASSERT_TRUE(e2e::reachRound(game, menuSheet)) << game.stderrText();
  const e2e::Image start = game.waitForPicture(20s, [&](const e2e::Image& img) {
    return e2e::healthBarWidth(img, sheet, 0) == 64 && e2e::healthBarWidth(img, sheet, 1) == 64;
  });
  ASSERT_TRUE(start.valid()) << "both players at full health";
  EXPECT_TRUE(e2e::writeBmp(start, scratch.root() / "fight_start.bmp"));

  // One press and one release per key: X key repeat off.
  ASSERT_EQ(e2e::runCommand({"xset", "r", "off"}, x.clientEnv(), 10s).exitCode, 0);
  ASSERT_EQ(x.xdotool({"key", "Control_R"}).exitCode, 0);  // Turbo Cannon -> Air Strike
  ASSERT_EQ(x.xdotool({"keydown", "Return"}).exitCode, 0);

  // Player 2 is hit...
  e2e::Image hit = game.waitForPicture(
      40s, [&](const e2e::Image& img) { return e2e::healthBarWidth(img, sheet, 1) < 64; });
  ASSERT_TRUE(hit.valid()) << "player 2 was never hit";
  EXPECT_TRUE(e2e::writeBmp(hit, scratch.root() / "fight_hit.bmp"));
  // ...until his health is gone; player 1 is untouched.
  e2e::Image dead = game.waitForPicture(90s, [&](const e2e::Image& img) {
    return e2e::healthBarWidth(img, sheet, 1) == 0 && e2e::roundShown(img);
  });
  ASSERT_EQ(x.xdotool({"keyup", "Return"}).exitCode, 0);
  ASSERT_TRUE(dead.valid()) << "player 2 survived";
  EXPECT_TRUE(e2e::writeBmp(dead, scratch.root() / "fight_dead.bmp"));
  EXPECT_EQ(e2e::healthBarWidth(dead, sheet, 0), 64);

  // The round ends (seven seconds after the death) and the pre-game screen returns.
  const e2e::Image after =
      game.waitForPicture(30s, [&](const e2e::Image& img) { return e2e::preGameShown(img, menuSheet); });
  ASSERT_TRUE(after.valid()) << "the pre-game screen did not come back";
  EXPECT_TRUE(e2e::writeBmp(after, scratch.root() / "fight_result.bmp"));
  game.kill();
}
