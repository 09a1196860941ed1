// Twenty starts of the program through the menu, the pre-game screen and the
// map preview into a round, each on a fresh X server: every start must show
// each screen in turn and the round. A start whose screen stays black (the
// window's picture lost on the way) fails here with its screenshot kept.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "core/settings.h"
#include "harness.h"
#include "screens.h"

using namespace bv;

using namespace std::chrono_literals;

TEST(StartsRun, TwentyStartsEachReachARoundWithItsPicture) {
  e2e::Scratch scratch(BV_GAME_DIR);
  ASSERT_TRUE(scratch.ok()) << "no runnable game in " << BV_GAME_DIR;
  const e2e::Image menuSheet = e2e::readBmp(scratch.gameDir() / "gfx/menu32.bmp");
  ASSERT_TRUE(menuSheet.valid());
  {
    Settings s;
    s.selectedMaps = {"duel"};
    s.musicInMenus = 0;
    ASSERT_TRUE(s.save((scratch.gameDir() / "bvdata.dat").c_str()));
  }
  int reached = 0;
  for (int start = 0; start < 20; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    e2e::Xvfb x;
    ASSERT_TRUE(x.start());
    e2e::Game game(x, scratch);
    ASSERT_TRUE(game.start());
    ASSERT_NE(game.waitForWindow(), 0u) << game.stderrText();
    if (!e2e::reachRound(game, menuSheet)) {
      scratch.keep();
      const auto shot = scratch.root() / ("failure_start" + std::to_string(start + 1) + ".bmp");
      e2e::writeBmp(x.screenshot(), shot);
      ADD_FAILURE() << "start " << start + 1 << " never showed its round; screen in " << shot << "\n"
                    << game.stderrText();
      break;
    }
    ++reached;
    game.kill();
  }
  EXPECT_EQ(reached, 20);
}
