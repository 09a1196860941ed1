// Computer players end to end: the real program under a private X server.
// On "arena" player 1 is a person (keys through xdotool) and player 2 the
// computer: its tank comes into the person's view and its fire takes his
// health. Then a match of two computer players (one round wins it, on a
// small map of our own) runs from the first round to the announcement of the
// winner with nobody at the keyboard.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../tools/mapc/mapformat.h"
#include "core/settings.h"
#include "game_case.h"
#include "harness.h"
#include "screens.h"

using namespace bv;

using namespace std::chrono_literals;

namespace {

// A 30 x 20 field of grass with the two tanks 20 cells apart.
mapformat::MapData smallMap() {
  mapformat::MapData map;
  map.cols = 30;
  map.rows = 20;
  map.timeLimitSeconds = 120;
  map.author = "e2e";
  for (int row = 0; row < 20; ++row)
    for (int col = 0; col < 30; ++col)
      map.records.push_back(
          {static_cast<std::int16_t>(100 + (col * 7 + row * 3) % 4), std::uint8_t(col), std::uint8_t(row)});
  map.records.push_back({500, 4, 10});
  map.records.push_back({501, 24, 10});
  return map;
}

// The match winner's picture on the pre-game screen (menu sheet, centred on (774, 464)).
bool victoryShown(const e2e::Image& img, const e2e::Image& menuSheet) {
  return e2e::preGameShown(img, menuSheet) &&
         e2e::menuPictureShare(img, menuSheet, 601, 265, 800, 572, 675, 311) >= 0.97;
}

class ComputerRun : public e2e::GameCase {
 protected:
  // Kept beside the build's game folder, to be looked at by hand.
  void Save(const e2e::Image& img, const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::path(BV_GAME_DIR).parent_path() / "e2e-shots" / "computer";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(e2e::writeBmp(img, dir / name));
  }
};

}  // namespace

TEST_F(ComputerRun, OnArenaTheComputersTankComesForThePersonAndFires) {
  const e2e::Image sheet = e2e::readBmp(scratch.gameDir() / "gfx/game32.bmp");
  const e2e::Image menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
  ASSERT_TRUE(sheet.valid() && menuSheet.valid());
  {
    Settings s;
    s.selectedMaps = {"arena"};
    s.viewOptions[0] = s.viewOptions[1] = s.viewOptions[2] = 0;  // own views, no look-ahead
    s.musicInMenus = 0;
    s.setComputerLevel(1, kComputerNormal);
    ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
  }
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u);
  ASSERT_TRUE(e2e::reachRound(game, menuSheet)) << game.stderrText();
  const e2e::Image start = game.waitForPicture(20s, [&](const e2e::Image& img) {
    return e2e::healthBarWidth(img, sheet, 0) == 64 && e2e::healthBarWidth(img, sheet, 1) == 64;
  });
  ASSERT_TRUE(start.valid()) << "both players at full health";
  Save(start, "computer_start.bmp");
  // The person is at the keys: one shot of his own into the field.
  ASSERT_EQ(x.xdotool({"key", "Return"}).exitCode, 0);

  // The computer's tank shows in the person's view...
  const std::vector<e2e::Rgb> computerTank = e2e::tankStrip(sheet, 1);
  const e2e::Image near = game.waitForPicture(90s, [&](const e2e::Image& img) {
    return e2e::findStrip(img, e2e::kTwoPlayerViews[0], computerTank).first >= 0;
  });
  ASSERT_TRUE(near.valid()) << "the computer's tank never came into the person's view";
  Save(near, "computer_near.bmp");
  // ...and its fire takes the person's health.
  const e2e::Image hit = game.waitForPicture(
      90s, [&](const e2e::Image& img) { return e2e::healthBarWidth(img, sheet, 0) < 48; });
  ASSERT_TRUE(hit.valid()) << "the person was never hit";
  Save(hit, "computer_hit.bmp");
  game.kill();
}

TEST_F(ComputerRun, AMatchOfTwoComputerPlayersRunsToItsEndWithNobodyAtTheKeys) {
  const e2e::Image menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
  ASSERT_TRUE(menuSheet.valid());
  std::string error;
  ASSERT_TRUE(mapformat::writeMapFile((scratch.gameDir() / "map/cpu.map").string(), smallMap(), error))
      << error;
  {
    Settings s;
    s.selectedMaps = {"cpu"};
    s.musicInMenus = 0;
    s.roundsToWin = 1;
    s.setComputerLevel(0, kComputerHard);
    s.setComputerLevel(1, kComputerNormal);
    ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
  }
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u);
  ASSERT_TRUE(e2e::reachRound(game, menuSheet)) << game.stderrText();
  const e2e::Image round =
      game.waitForPicture(10s, [](const e2e::Image& img) { return e2e::roundShown(img); });
  ASSERT_TRUE(round.valid());
  Save(round, "match_round.bmp");
  // From here nobody touches the keys: the round is fought and the winner announced.
  const e2e::Image victory =
      game.waitForPicture(150s, [&](const e2e::Image& img) { return victoryShown(img, menuSheet); });
  ASSERT_TRUE(victory.valid()) << "the match did not end\n" << game.stderrText();
  Save(victory, "match_victory.bmp");
  game.kill();
}
