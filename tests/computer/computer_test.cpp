// The computer driver playing whole rounds on the game screen, headless, on a
// manual clock with fixed seeds: it hunts an idle tank on an open map, round a
// wall, past a crate and through a gate it has to open from a switch; and a
// hard driver beats an easy one in most seeded rounds.
#include "objects/computer.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "objects/collectable.h"
#include "objects/gate.h"
#include "round_fixture.h"

using namespace bv;

namespace {

constexpr std::int16_t kWall = 576;
constexpr std::uint32_t kFrameMs = 20;

class ComputerRound : public ::testing::Test {
 protected:
  void SetUp() override { savedReserved = settings.reserved; }
  void TearDown() override { settings.reserved = savedReserved; }

  // Loads the map with the given drivers (kComputerNone = an idle person)
  // and the round's random sequence.
  void Start(const std::vector<std::uint8_t>& map, std::array<std::int32_t, 2> levels, std::uint32_t seed) {
    settings.reserved = 0;
    for (int k = 0; k < 2; ++k) settings.setComputerLevel(k, levels[static_cast<std::size_t>(k)]);
    round.reset();  // its clock goes before the next one is installed
    round = std::make_unique<roundtest::Round>(false);
    round->players = {true, true, false, false};
    host::sys::seedRandom(seed);
    round->Load(map);
  }
  // Runs frames until the round has a result or `limitMs` of game time have
  // passed; `each` sees every frame. Returns the game time used.
  std::uint32_t RunRound(std::uint32_t limitMs, const std::function<void()>& each = {}) {
    std::uint32_t t = 0;
    while (round->results.empty() && t < limitMs) {
      round->Frame(kFrameMs);
      t += kFrameMs;
      if (each && round->game.world) each();
    }
    return t;
  }
  // The world time at which player k died (0 while alive).
  void WatchDeaths() {
    for (int k = 0; k < 2; ++k)
      if (GOPlayer* p = round->Player(k); p && !p->alive && diedAtMs[k] == 0)
        diedAtMs[k] = round->game.world->now;
  }

  std::int32_t savedReserved = 0;
  std::unique_ptr<roundtest::Round> round;
  std::uint32_t diedAtMs[2] = {0, 0};
};

TEST_F(ComputerRound, SettingsGiveTheTankItsDriver) {
  Start(roundtest::openMap(20, 15, {{3, 7}, {16, 7}}), {kComputerHard, kComputerNone}, 1);
  ASSERT_NE(round->Player(0), nullptr);
  ASSERT_NE(round->Player(0)->computer, nullptr);
  EXPECT_EQ(round->Player(0)->computer->Level(), kComputerHard);
  EXPECT_EQ(round->Player(1)->computer, nullptr);
  // A level changed in the options reaches the tank when the screen is entered again.
  settings.setComputerLevel(0, kComputerNone);
  settings.setComputerLevel(1, kComputerEasy);
  round->game.Enter();
  EXPECT_EQ(round->Player(0)->computer, nullptr);
  ASSERT_NE(round->Player(1)->computer, nullptr);
  EXPECT_EQ(round->Player(1)->computer->Level(), kComputerEasy);
}

// A normal driver against a tank that never moves, within one round's time
// limit (the opponent dies before the clock runs out).
TEST_F(ComputerRound, FindsAndDestroysAnIdleOpponentOnAnOpenMap) {
  const std::vector<std::uint8_t> map = roundtest::openMap(30, 20, {{3, 10}, {26, 4}}, 120);
  Start(map, {kComputerNormal, kComputerNone}, 11);
  const std::int32_t limit = round->game.world->timeLeft;
  RunRound(150000, [&] { WatchDeaths(); });
  ASSERT_EQ(round->results.size(), 1u);
  EXPECT_EQ(round->results[0], 0);
  EXPECT_GT(diedAtMs[1], 0u);
  EXPECT_EQ(diedAtMs[0], 0u);
  EXPECT_LT(static_cast<std::int32_t>(diedAtMs[1] - 100000), limit) << "killed within the time limit";
}

// A hard wall across the map between the two, open only at its ends: the
// driver goes round an end (no shot passes the wall) and wins.
TEST_F(ComputerRound, GoesRoundAWallBetweenThem) {
  std::vector<mapformat::MapRecord> wall;
  for (int c = 4; c < 26; ++c) wall.push_back({kWall, std::uint8_t(c), 10});
  const std::vector<std::uint8_t> map = roundtest::openMap(30, 20, {{15, 3}, {15, 16}}, 120, wall);
  Start(map, {kComputerNormal, kComputerNone}, 12);
  bool passedAnEnd = false;
  RunRound(150000, [&] {
    WatchDeaths();
    if (GOPlayer* p = round->Player(0); p && CellOf(p->y) == 10 && (CellOf(p->x) < 4 || CellOf(p->x) >= 26))
      passedAnEnd = true;
  });
  ASSERT_EQ(round->results.size(), 1u);
  EXPECT_EQ(round->results[0], 0);
  EXPECT_TRUE(passedAnEnd) << "the tank drove past an end of the wall";
}

// A plasma crate two cells off the straight way: the driver takes it before
// it reaches the opponent.
TEST_F(ComputerRound, PicksUpACrateThatLiesOnItsWay) {
  const std::vector<std::uint8_t> map =
      roundtest::openMap(40, 20, {{3, 10}, {36, 10}}, 120, {{static_cast<std::int16_t>(1315), 12, 12}});
  Start(map, {kComputerNormal, kComputerNone}, 13);
  GOPlayer* p = round->Player(0);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->weapons->Find(5)->ammo, 0);
  std::int32_t mostPlasma = 0;
  bool crateGoneFirst = false;
  RunRound(150000, [&] {
    WatchDeaths();
    bool crate = false;
    for (GameObject* o = round->game.world->objects; o; o = o->next) crate |= o->typeId == 1315 && !o->dead;
    for (GameObject* o = round->game.world->targetables; o; o = o->next)
      crate |= o->typeId == 1315 && !o->dead;
    if (!crate && diedAtMs[1] == 0) crateGoneFirst = true;
    mostPlasma = std::max(mostPlasma, p->weapons->Find(5)->ammo);
  });
  ASSERT_EQ(round->results.size(), 1u);
  EXPECT_EQ(round->results[0], 0);
  EXPECT_TRUE(crateGoneFirst) << "the crate was taken while the opponent still lived";
  EXPECT_GT(mostPlasma, 0) << "and it gave plasma rounds";
}

// A wall right across the map whose only opening is a closed gate; the open
// switch lies on the driver's side. It drives onto the switch, the gate
// opens, and it goes through to the opponent.
TEST_F(ComputerRound, OpensAClosedGateFromASwitchWhenItIsTheOnlyWay) {
  std::vector<mapformat::MapRecord> extra;
  for (int c = 0; c < 30; ++c)
    if (c != 10) extra.push_back({kWall, std::uint8_t(c), 10});
  extra.push_back({592, 10, 10});
  extra.push_back({kOpenSwitchId, 10, 9});
  const std::vector<std::uint8_t> map = roundtest::openMap(30, 20, {{24, 3}, {4, 16}}, 120, extra);
  Start(map, {kComputerNormal, kComputerNone}, 14);
  ASSERT_FALSE(round->game.world->FindPath(24, 3, 4, 16, true).has_value()) << "the gate closes the only way";
  bool gateOpened = false, crossed = false;
  RunRound(150000, [&] {
    WatchDeaths();
    for (GameObject* o = round->game.world->objects; o; o = o->next)
      if (auto* g = dynamic_cast<GOGate*>(o); g && !g->closed) gateOpened = true;
    for (GameObject* o = round->game.world->targetables; o; o = o->next)
      if (auto* g = dynamic_cast<GOGate*>(o); g && !g->closed) gateOpened = true;
    if (GOPlayer* p = round->Player(0); p && CellOf(p->y) > 10) crossed = true;
  });
  EXPECT_TRUE(gateOpened);
  EXPECT_TRUE(crossed) << "the tank drove through the opening";
  ASSERT_EQ(round->results.size(), 1u);
  EXPECT_EQ(round->results[0], 0);
}

// A line of laid mines across the way, seen from the start: the driver goes
// round its ends and never drives onto one (nothing else could hurt it).
TEST_F(ComputerRound, KeepsAwayFromMinesItKnows) {
  std::vector<mapformat::MapRecord> mines;
  for (int r = 3; r < 17; ++r) mines.push_back({static_cast<std::int16_t>(1300), 15, std::uint8_t(r)});
  const std::vector<std::uint8_t> map = roundtest::openMap(30, 20, {{6, 10}, {24, 10}}, 120, mines);
  Start(map, {kComputerNormal, kComputerNone}, 15);
  std::int32_t lowest = kPlayerMaxHealth;
  RunRound(150000, [&] {
    if (GOPlayer* p = round->Player(0)) lowest = std::min(lowest, p->health);
  });
  ASSERT_EQ(round->results.size(), 1u);
  EXPECT_EQ(round->results[0], 0);
  EXPECT_EQ(lowest, kPlayerMaxHealth) << "no mine went off under the computer's tank";
}

// Twenty seeded rounds of hard against easy, each level starting on either
// side in turn: hard wins at least 15.
TEST_F(ComputerRound, HardBeatsEasyInAtLeastFifteenOfTwentySeededRounds) {
  const std::vector<std::uint8_t> map = roundtest::openMap(30, 20, {{4, 10}, {25, 10}}, 120);
  int hardWins = 0, easyWins = 0, draws = 0;
  for (int i = 0; i < 20; ++i) {
    const int hard = i % 2;
    std::array<std::int32_t, 2> levels{kComputerEasy, kComputerEasy};
    levels[static_cast<std::size_t>(hard)] = kComputerHard;
    Start(map, levels, 5000 + static_cast<std::uint32_t>(i));
    RunRound(200000);
    ASSERT_EQ(round->results.size(), 1u) << "round " << i << " ended";
    const int winner = round->results[0];
    if (winner == hard)
      ++hardWins;
    else if (winner < 0)
      ++draws;
    else
      ++easyWins;
  }
  std::printf("hard won %d, easy won %d, draws %d of 20 rounds\n", hardWins, easyWins, draws);
  RecordProperty("hard_wins", hardWins);
  EXPECT_GE(hardWins, 15);
}

}  // namespace
