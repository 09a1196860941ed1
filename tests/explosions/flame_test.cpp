/*
 * Tests of flames on the object rig: how long flames burn, the single flame loop sound they share,
 * damage within half a flame's width with fractions carried across frames, following an owner, the
 * flame-out message, sparks into neighbouring cells, fire spreading through trees, and when
 * map-placed flames start the loop. Each test builds its own world from map bytes, steps its
 * manual clock and then reads the recorded sounds or the messages its probes got. GOFlame's live
 * count and loop state are static, so several tests check that they return to zero and false once
 * flames or worlds are gone.
 */
#include "objects/flame.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "../world_rig/objects_rig.h"
#include "platform/effects.h"

using namespace bv;

namespace {
using Fixture = worldrig::ObjectsRig;
using worldrig::Box;
using worldrig::mapBytes;
using worldrig::Probe;

// The cast takes for granted that the type id makes a GOFlame; a null from Insert, when the
// factory did not make exactly one object, stays null.
GOFlame* AddFlame(Fixture& f, std::int32_t typeId, std::int32_t x, std::int32_t y) {
  return static_cast<GOFlame*>(f.Insert(typeId, x, y));
}

TEST(Flame, FlamesLitTogetherGoOutBetween11251And15000MsAndTheLoopLastsAsLongAsAnyBurns) {
  Fixture f(mapBytes(30, 30, {}));
  f.Step(20);
  std::vector<ObjectHandle> flames;
  std::set<std::int32_t> starts;
  for (int i = 0; i < 20; ++i) {
    // Alternates the two flame kinds, ten to a row 25 pixels apart, in two rows 100 pixels apart.
    GOFlame* flame = AddFlame(f, i % 2 ? 1111 : 1110, 40 + 25 * (i % 10), 100 + 100 * (i / 10));
    EXPECT_GE(flame->elapsedMs, 0);
    EXPECT_LE(flame->elapsedMs, 3749);
    starts.insert(flame->elapsedMs);
    flames.push_back(flame->Handle());
  }
  // Start offsets are drawn per flame, so twenty equal ones would mean no randomness.
  EXPECT_GT(starts.size(), 1u);
  EXPECT_EQ(GOFlame::LiveCount(), 20);
  EXPECT_EQ(f.sounds.Plays(SfxFlameLoop, kEffectLoop), 1);  // one loop for them all
  std::map<std::uint32_t, int> outAt;                       // handle -> ms after creation
  // Steps of 1 ms make each recorded going-out time exact to the millisecond, keyed by handle
  // serial.
  for (int ms = 1; ms <= 15001 && outAt.size() < flames.size(); ++ms) {
    f.Step(1);
    for (ObjectHandle h : flames)
      if (!f.Alive(h) && !outAt.count(h.serial)) outAt[h.serial] = ms;
    if (outAt.size() < flames.size()) {
      // While any flame still burns, the shared loop must not have been stopped.
      EXPECT_EQ(f.sounds.Stops(SfxFlameLoop), 0) << ms;
    }
  }
  ASSERT_EQ(outAt.size(), flames.size());
  int first = 1 << 30, last = 0;
  for (auto [serial, ms] : outAt) {
    // A flame burns to 15000 ms of elapsed time; with a start offset of up to 3749 it goes out
    // between 15000 - 3749 = 11251 and 15000 ms after creation.
    EXPECT_GE(ms, 11251);
    EXPECT_LE(ms, 15000);
    first = std::min(first, ms);
    last = std::max(last, ms);
  }
  EXPECT_LT(first, last);
  EXPECT_EQ(GOFlame::LiveCount(), 0);
  EXPECT_EQ(f.sounds.Stops(SfxFlameLoop), 1);
  EXPECT_FALSE(GOFlame::LoopPlaying());
}

TEST(Flame, DamagesWithinHalfItsWidthCarryingTheFractions) {
  // 0.03 per ms at 20 ms frames is 0.6 a frame: 0, 1, 0, ...; 59 over 99 frames.
  const std::pair<std::int32_t, std::int32_t> kinds[] = {{1110, 15}, {1111, 8}};
  for (auto [typeId, reach] : kinds) {
    SCOPED_TRACE(typeId);
    Fixture f(mapBytes(20, 20, {}));
    f.Step(20);
    GOFlame* flame = AddFlame(f, typeId, 200, 200);
    const GameObject* sender = flame;
    // The inside probe sits exactly `reach` (half the width) to the right; the outside one is one
    // pixel further, above.
    Box* inside = Probe(*f.world, 200 + reach, 200);
    Box* outside = Probe(*f.world, 200, 200 - reach - 1);
    for (int i = 0; i < 99; ++i) f.Step(20);
    std::vector<std::int32_t> amounts;
    for (const auto& r : inside->got)
      if (r.id == MsgGroundBlast && r.sender == sender) amounts.push_back(r.a);
    ASSERT_EQ(amounts.size(), 99u);
    EXPECT_EQ(std::vector<std::int32_t>(amounts.begin(), amounts.begin() + 3),
              (std::vector<std::int32_t>{0, 1, 0}));
    // After n frames the flame has dealt the whole points of 0.6 n; where
    // that is a whole number the sum of the doubles may fall just short, and
    // the point then comes one frame later.
    std::int32_t total = 0;
    for (std::size_t n = 1; n <= amounts.size(); ++n) {
      total += amounts[n - 1];
      // Integer division gives the whole points due: n = 5 gives 3, and since 6 * 5 % 10 == 0 a
      // total of 2 is also accepted there.
      const std::int32_t exact = static_cast<std::int32_t>(6 * n / 10);
      EXPECT_TRUE(total == exact || (total == exact - 1 && 6 * n % 10 == 0)) << n << ": " << total;
    }
    // 6 * 99 / 10 = 59.4, so 59 whole points.
    EXPECT_EQ(total, 59);
    EXPECT_EQ(outside->Count(MsgGroundBlast), 0);
  }
}

TEST(Flame, FollowsItsOwnerSevenPixelsBelow) {
  Fixture f(mapBytes(20, 20, {}));
  f.Step(20);
  auto* wreck = new Box(10, 10);
  wreck->MoveTo(100, 100);
  f.world->InsertObject(wreck);
  GOFlame* flame = AddFlame(f, 1110, 0, 0);
  flame->owner = wreck->Handle();
  f.Step(20);
  EXPECT_EQ(flame->x, 100);
  // The flame takes the owner's x and the owner's y plus 7.
  EXPECT_EQ(flame->y, 107);
  wreck->MoveTo(140, 120);
  f.Step(20);
  EXPECT_EQ(flame->x, 140);
  EXPECT_EQ(flame->y, 127);
}

TEST(Flame, BurnsOutTellingWhatLiesWithinAQuarterOfItsWidth) {
  struct Case {
    std::int32_t typeId, durationMs, reach;
    bool flameOut;
  };
  const Case cases[] = {{1110, 15000, 7, true}, {1111, 15000, 4, true}, {1110, 0, 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeId);
    Fixture f(mapBytes(20, 20, {}));
    f.Step(20);
    GOFlame* flame = AddFlame(f, c.typeId, 200, 200);
    flame->durationMs = c.durationMs;
    // One 20 ms step is left before the flame ends; with duration 0 it ends at once and the case
    // expects no flame-out message.
    flame->elapsedMs = std::max(0, c.durationMs - 20);
    Box* inside = Probe(*f.world, 200 - c.reach, 200);
    Box* outside = Probe(*f.world, 200, 200 + c.reach + 1);
    const ObjectHandle h = flame->Handle();
    f.Step(20);
    EXPECT_EQ(f.world->Resolve(h), nullptr);
    EXPECT_EQ(inside->Count(MsgFlameOut), c.flameOut ? 1 : 0);
    EXPECT_EQ(outside->Count(MsgFlameOut), 0);
  }
}

TEST(Flame, SparksLightEachNeighbourCellOnceIn800FramesButNeverCellZeroZero) {
  Fixture f(mapBytes(20, 20, {}));
  f.Step(20);
  // Type 1111 at (30, 30) stands in cell (1, 1) of 20-pixel cells.
  GOFlame* flame = AddFlame(f, 1111, 30, 30);  // cell (1, 1): its block holds (0, 0)
  flame->durationMs = 1 << 30;
  std::map<std::pair<int, int>, Box*> probes;
  for (int row = 0; row <= 3; ++row)
    for (int col = 0; col <= 3; ++col) probes[{col, row}] = Probe(*f.world, col * 20 + 3, row * 20 + 17);
  const int frames = 80000;  // 100 sparks a cell expected
  for (int i = 0; i < frames; ++i) f.Step(20);
  for (auto [cell, probe] : probes) {
    SCOPED_TRACE(testing::Message() << cell.first << "," << cell.second);
    const int sparks = probe->Count(MsgIgnite);
    // Only the neighbours of cell (1, 1) other than (0, 0) are expected to get sparks; column 3
    // and row 3 are out of reach.
    if (cell == std::pair<int, int>{0, 0} || cell.first == 3 || cell.second == 3) {
      EXPECT_EQ(sparks, 0);
    } else {
      // With a mean of 100 and a standard deviation of about 10, the bounds allow some 4.5
      // deviations.
      EXPECT_GE(sparks, 55);  // binomial(80000, 1/800): 100 +- 10
      EXPECT_LE(sparks, 145);
    }
  }
}

// Trees (and their burnt remains) of a rectangle of cells, by where they stand.
std::map<std::pair<int, int>, std::int32_t> Trees(World& w, int col0, int row0, int col1, int row1) {
  std::map<std::pair<int, int>, std::int32_t> out;
  for (int row = row0; row <= row1; ++row)
    for (int col = col0; col <= col1; ++col)
      for (const Placement* p : w.CellPlacements(col, row))
        if (p->typeId >= 505 && p->typeId <= 510) out[{p->x / kCellSize, p->y / kCellSize}] = p->typeId;
  return out;
}

TEST(Flame, FireSpreadsThroughAForestAndBurnsOut) {
  // Grass everywhere, a block of 6 x 6 trees and one tree two cells away
  // from it. An explosion in the middle of the block lights the grass.
  std::vector<mapformat::MapRecord> records;
  for (int row = 0; row < 14; ++row)
    for (int col = 0; col < 14; ++col)
      records.push_back({100, static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row)});
  for (int row = 3; row <= 8; ++row)
    for (int col = 3; col <= 8; ++col)
      records.push_back({505, static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row)});
  // The lone tree stands two cells beyond the block's last row and column (8), which gives 36 + 1
  // = 37 trees.
  records.push_back({505, 11, 11});
  Fixture f(mapBytes(14, 14, records));
  f.Step(20);
  ASSERT_EQ(Trees(*f.world, 0, 0, 13, 13).size(), 37u);
  // Type 1106 goes in at the centre of cell (5, 5), inside the block.
  f.Insert(1106, 5 * 20 + 10, 5 * 20 + 10);
  int peak = 0, ms = 0;
  for (; ms < 180000; ms += 20) {
    f.Step(20);
    peak = std::max(peak, GOFlame::LiveCount());
    // The 2000 ms guard keeps the loop from stopping before the first flames are lit.
    if (ms > 2000 && GOFlame::LiveCount() == 0) break;
  }
  EXPECT_GT(peak, 4);
  EXPECT_EQ(GOFlame::LiveCount(), 0);
  const auto forest = Trees(*f.world, 2, 2, 9, 9);
  int remains = 0;
  for (auto [cell, id] : forest) {
    EXPECT_NE(id, 505) << "tree at " << cell.first << "," << cell.second << " never burnt";
    remains += id == 506;
  }
  // Flames beside burnt remains wear some of them away; most stay.
  EXPECT_GT(remains, 18);
  // The lone tree must still be an unburnt 505.
  EXPECT_EQ(Trees(*f.world, 10, 10, 13, 13), (std::map<std::pair<int, int>, std::int32_t>{{{11, 11}, 505}}));
  EXPECT_GE(f.sounds.Plays(SfxFlameLoop, kEffectLoop), 1);
  // Every start of the loop is matched by a stop.
  EXPECT_EQ(f.sounds.Plays(SfxFlameLoop, kEffectLoop), f.sounds.Stops(SfxFlameLoop));
}

TEST(Flame, MapPlacedFlameStartsTheLoopWhenTheRoundRunsNotAtLoad) {
  {
    Fixture f(mapBytes(20, 20, {{1110, 5, 5}, {1111, 7, 7}}));
    EXPECT_EQ(GOFlame::LiveCount(), 2);
    EXPECT_TRUE(f.sounds.events.empty());
    // A zero-length step is the settling update: it must not start the loop.
    f.Step(0);  // the settling update of a loaded map: no time passes
    EXPECT_TRUE(f.sounds.events.empty());
    f.Step(20);
    EXPECT_EQ(f.sounds.Plays(SfxFlameLoop, kEffectLoop), 1);
    EXPECT_EQ(f.sounds.events.size(), 1u);
  }
  // A world closed while flames burn stops their loop and leaves no count.
  EXPECT_EQ(GOFlame::LiveCount(), 0);
  EXPECT_FALSE(GOFlame::LoopPlaying());
  Fixture f(mapBytes(20, 20, {{1110, 5, 5}}));
  // The world is destroyed before any step, so its flame never started the loop and nothing is
  // stopped.
  f.world.reset();
  EXPECT_EQ(GOFlame::LiveCount(), 0);
  EXPECT_TRUE(f.sounds.events.empty());  // never started, never stopped
}

}  // namespace
