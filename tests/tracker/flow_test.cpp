// The order of rows: jumps, breaks, pattern loops and delays, speed, and the
// end of the song.
#include <gtest/gtest.h>

#include <utility>

#include "modules.h"
#include "stage.h"

using namespace modtest;

namespace {

using Rows = std::vector<std::pair<int, int>>;  // (position, row) of each row read

// Plays `ticks` ticks and lists every row read (tick 1 of a row).
Rows rowsRead(Stage& stage, int ticks) {
  Rows rows;
  for (int t = 0; t < ticks && stage.player->playing(); ++t) {
    stage.tick();
    if (stage.player->playing() && stage.player->tickInRow() == 1)
      rows.emplace_back(stage.player->position(), stage.player->row());
  }
  return rows;
}

ModWriter twoPatternSong() {
  ModWriter w;
  w.samples[0].data = sine8(2000, 1.0 / 40);
  w.samples[0].repeatLengthWords = 1000;
  w.orders = {0, 1, 0};
  w.grow(1);
  return w;
}

}  // namespace

TEST(PatternFlow, PositionJumpGoesToRowZeroOfItsTargetWithoutSkippingIt) {
  ModWriter w = twoPatternSong();
  w.cell(0, 2, 0, 0, 0, 0xB, 0x01);
  Stage stage(w.bytes(), false);
  const Rows rows = rowsRead(stage, 6 * 5);
  EXPECT_EQ(rows, (Rows{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}));
}

TEST(PatternFlow, PatternBreakGoesToRowZeroOfTheNextPositionWhateverItsParameter) {
  ModWriter w = twoPatternSong();
  w.cell(0, 1, 0, 0, 0, 0xD, 0x10);
  w.cell(1, 0, 1, 0, 0, 0xB, 0x00);  // with a jump on the same row: row 0 of the jump's position
  w.cell(1, 0, 2, 0, 0, 0xD, 0x05);
  Stage stage(w.bytes(), false);
  const Rows rows = rowsRead(stage, 6 * 4);
  EXPECT_EQ(rows, (Rows{{0, 0}, {0, 1}, {1, 0}, {0, 0}}));
}

TEST(PatternFlow, PatternLoopRepeatsItsRowsYMoreTimes) {
  ModWriter w = twoPatternSong();
  w.cell(0, 1, 0, 0, 0, 0xE, 0x60);
  w.cell(0, 2, 0, 0, 0, 0xE, 0x62);
  Stage stage(w.bytes(), false);
  const Rows rows = rowsRead(stage, 6 * 8);
  EXPECT_EQ(rows, (Rows{{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 3}}));
}

TEST(PatternFlow, PatternDelayHoldsTheRowForYRowsOfTicks) {
  ModWriter w = twoPatternSong();
  w.cell(0, 1, 0, 0, 0, 0xE, 0xE2);
  Stage stage(w.bytes(), false);
  const Rows rows = rowsRead(stage, 6 * 5);
  // Row 1 is read once and lasts three rows' ticks.
  EXPECT_EQ(rows, (Rows{{0, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 2}}));
}

TEST(PatternFlow, SpeedBelow32AndTempoFrom32) {
  struct Case {
    int param;
    int speed;
    int tempo;
    std::uint32_t periodMs;
  };
  for (const Case& k : {Case{0x1F, 31, 125, 20}, Case{0x20, 6, 32, 78}, Case{0x96, 6, 150, 16},
                        Case{0x00, 6, 125, 20}, Case{0x03, 3, 125, 20}}) {
    ModWriter w = twoPatternSong();
    w.cell(0, 0, 0, 0, 0, 0xF, k.param);
    Stage stage(w.bytes(), false);
    stage.tick();
    SCOPED_TRACE(k.param);
    EXPECT_EQ(stage.player->status().speed, k.speed);
    EXPECT_EQ(stage.player->status().tempo, k.tempo);
    EXPECT_EQ(stage.player->timerPeriodMs(), k.periodMs);
    EXPECT_DOUBLE_EQ(stage.player->exactTickMs(), 1000.0 / (0.4 * k.tempo));
    const Rows rows = rowsRead(stage, k.speed * 2);
    EXPECT_EQ(rows.size(), 2u);
  }
}

TEST(PatternFlow, SongWithoutLoopStopsAtTheEndWithItsVoicesAndWithLoopGoesOn) {
  for (bool loop : {false, true}) {
    ModWriter w;
    w.samples[0].data = sine8(2000, 1.0 / 40);
    w.samples[0].repeatLengthWords = 1000;
    w.orders = {0};
    w.cell(0, 0, 0, 25, 1);
    w.cell(0, 1, 0, 0, 0, 0xD, 0);  // a two-row song
    Stage stage(w.bytes(), false, loop);
    SCOPED_TRACE(loop);
    const Rows rows = rowsRead(stage, 6 * 3);
    EXPECT_EQ(stage.player->playing(), loop);
    if (loop) {
      EXPECT_EQ(rows, (Rows{{0, 0}, {0, 1}, {0, 0}}));
    } else {
      EXPECT_EQ(rows, (Rows{{0, 0}, {0, 1}}));
      EXPECT_EQ(stage.player->position(), 0);
      // Nothing sounds after the end.
      const std::size_t endAt = stage.out.size();
      stage.device->advance(4410, nullptr);
      stage.ticks(10);
      for (std::size_t i = endAt; i < stage.out.size(); ++i) ASSERT_EQ(stage.out[i], 0);
    }
  }
}

TEST(PatternFlow, JumpAtOrPastTheSongLengthIsTheEndOfTheSong) {
  ModWriter w = twoPatternSong();
  w.cell(0, 0, 0, 0, 0, 0xB, 0x7F);
  Stage stage(w.bytes(), false);
  rowsRead(stage, 12);
  EXPECT_FALSE(stage.player->playing());
}

TEST(PatternFlow, SeekKeepsTheRowWithinTheNewPatternAndTakesEffectAtTheNextRow) {
  XmWriter w;
  w.instruments.push_back(XmWriter::InstrumentDef{});
  w.orders = {0, 1};
  w.grow(0, 64);
  w.grow(1, 8);  // pattern 1 has 8 rows
  Stage stage(w.bytes(), true);
  for (int i = 0; i < 20 * 6; ++i) stage.tick();  // row 19 of position 0
  ASSERT_EQ(stage.player->row(), 19);
  EXPECT_TRUE(stage.player->seekPosition(1));
  EXPECT_FALSE(stage.player->seekPosition(2));
  const Rows rows = rowsRead(stage, 12);
  // Row 20 is past pattern 1's rows: its last row, then the end of the song.
  EXPECT_EQ(rows, (Rows{{1, 7}}));
  EXPECT_FALSE(stage.player->playing());
}
