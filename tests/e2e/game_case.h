// The fixture of the e2e cases that run the game: a scratch copy of the game
// folder, a private X server and the game program on it. A failed case keeps
// its scratch folder (with a screenshot of the moment) and prints the game's
// error output.
#pragma once

#include <gtest/gtest.h>

#include <iostream>

#include "harness.h"

namespace e2e {

class GameCase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.ok()) << "no runnable game in " << BV_GAME_DIR;
    ASSERT_TRUE(x.start());
  }
  void TearDown() override {
    if (HasFailure()) {
      scratch.keep();
      writeBmp(x.screenshot(), scratch.root() / "failure.bmp");
      std::cerr << "scratch kept: " << scratch.root() << "\n" << game.stderrText();
    }
  }

  Scratch scratch{BV_GAME_DIR};
  Xvfb x;
  Game game{x, scratch};
};

}  // namespace e2e
