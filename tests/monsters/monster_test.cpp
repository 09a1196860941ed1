// Monsters, dens and fireball sources on small maps, headless on a manual
// clock with a fixed random sequence: hunting along a path, giving up on
// targets out of reach, the fireball band and the bite, the den's spawning
// and collapse, the fireball volley, effects, sides and the hit log.
#include "objects/monster.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "../world_rig/objects_rig.h"
#include "core/log.h"
#include "objects/den.h"
#include "objects/fbsource.h"
#include "objects/player.h"
#include "objects/projectile.h"
#include "objects/registry.h"
#include "objects/turret.h"
#include "objects/weapon.h"
#include "platform/effects.h"

using namespace bv;

namespace {

using worldrig::mapBytes;

constexpr double kPi = std::numbers::pi;
constexpr std::uint32_t kFrameMs = 20;
constexpr std::int16_t kWall = 576;  // a wall that blocks movers and rays

// A flying targetable object (category 16) that answers target queries.
class Flier : public GOMoving {
 public:
  Flier() {
    width = height = 20;
    hotX = hotY = 10;
    hitBox = {0, 0, 20, 20};
    category = 16;
    layer = 4;
    targetable = true;
  }
  void Update() override {}
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override {
    if (id == MsgFindTarget && sender) {
      sender->HandleMessage(MsgTargetHere, this, x, y, 0, 0);
      return;
    }
    GOMoving::HandleMessage(id, sender, a, b, c, d);
  }
};

// Asks for targets and notes whether anyone answered.
struct Asker : GameObject {
  bool answered = false;
  void HandleMessage(std::int32_t id, GameObject*, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t) override {
    if (id == MsgTargetHere) answered = true;
  }
};

class MonsterTest : public worldrig::ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // Weapons count their reload from world time 0: start well past it.
    env.nowMs = 100000;
  }
  // A monster that stands still facing `heading` and neither thinks nor
  // wanders: only its attack step acts, on the target it is given.
  GOMonsu* StillMonster(std::int32_t px, std::int32_t py, double heading) {
    auto* m = First<GOMonsu>();
    m->throttle = 0;
    m->heading = heading;
    m->thinkMs = 1 << 30;
    m->wanderMs = 1 << 30;
    Put(m, px, py);
    return m;
  }
  std::int32_t FireballsOf(const GameObject* owner) {
    std::int32_t n = 0;
    for (GOProjectile* p : All<GOProjectile>()) n += p->typeId == 1208 && p->owner == owner->Handle();
    return n;
  }
};

void wallColumn(std::vector<mapformat::MapRecord>& r, int col, int r0, int r1) {
  for (int row = r0; row <= r1; ++row) r.push_back({kWall, std::uint8_t(col), std::uint8_t(row)});
}
void wallRow(std::vector<mapformat::MapRecord>& r, int row, int c0, int c1) {
  for (int c = c0; c <= c1; ++c) r.push_back({kWall, std::uint8_t(c), std::uint8_t(row)});
}
// Walls round the cell (col, row) on all eight sides.
void wallRing(std::vector<mapformat::MapRecord>& r, int col, int row) {
  wallRow(r, row - 1, col - 1, col + 1);
  wallRow(r, row + 1, col - 1, col + 1);
  r.push_back({kWall, std::uint8_t(col - 1), std::uint8_t(row)});
  r.push_back({kWall, std::uint8_t(col + 1), std::uint8_t(row)});
}

// ---- hunting -----------------------------------------------------------------------

// A wall at column 15 from the top down to row 11 stands between the monster
// (cell 5, 3) and the player (cell 25, 3); the way round is through rows 12-14.
TEST_F(MonsterTest, FindsAPathRoundAWallToAPlayerAndBitesHim) {
  std::vector<mapformat::MapRecord> r;
  wallColumn(r, 15, 0, 11);
  r.push_back({750, 5, 3});
  r.push_back({500, 0, 0});
  Load(30, 15, r);
  GOMonsu* m = First<GOMonsu>();
  GOPlayer* p = Player(0);
  ASSERT_NE(m, nullptr);
  Put(p, 25 * 20 + 19, 3 * 20 + 27);
  bool sawPath = false, passedBelowWall = false, crossedWall = false, bitten = false;
  std::int32_t lowestCornerRow = -1, lastBite = m->biteMs, lastHealth = p->health;
  Run(40000, [&] {
    if (m->path && !sawPath) {
      sawPath = true;
      for (const PathPoint& pt : *m->path) lowestCornerRow = std::max(lowestCornerRow, pt.row);
    }
    // The wall pieces' boxes leave a 2-pixel margin inside their cells.
    const HitBox box = m->BoxAt(m->x, m->y);
    if (box.right > 15 * 20 + 2 && box.left < 16 * 20 - 2) {
      crossedWall = true;
      passedBelowWall = passedBelowWall || box.top >= 12 * 20 - 2;
      EXPECT_GE(box.top, 12 * 20 - 2) << "inside the wall's column only below it";
    }
    // A bite: the bite timer restarts and the player loses 50 in that frame.
    bitten = m->biteMs > lastBite && lastHealth - p->health >= 50;
    lastBite = m->biteMs;
    lastHealth = p->health;
    return bitten;
  });
  EXPECT_TRUE(sawPath);
  EXPECT_GE(lowestCornerRow, 12) << "the path turns below the wall";
  EXPECT_TRUE(crossedWall && passedBelowWall);
  ASSERT_TRUE(bitten);
  EXPECT_EQ(m->target, p->Handle());
  const std::int32_t dx = p->x - m->x, dy = p->y - m->y;
  EXPECT_LT(dx * dx + dy * dy, 723) << "bites only at close range";
  EXPECT_GE(sounds.Count(SfxWolfHurt), 1);
}

// The nearer player (cell 8, 5) is walled in; the farther one (cell 45, 5) is
// in the open. The monster (cell 12, 5) tries the near one, gives up for five
// seconds and hunts the far one, then tries the near one again.
TEST_F(MonsterTest, GivesUpOnAnUnreachablePlayerAndTriesHimAgainAfterFiveSeconds) {
  std::vector<mapformat::MapRecord> r;
  wallRing(r, 8, 5);
  r.push_back({750, 12, 5});
  r.push_back({500, 0, 0});
  r.push_back({501, 0, 0});
  Load(50, 12, r);
  GOMonsu* m = First<GOMonsu>();
  GOPlayer* shut = Player(0);
  GOPlayer* open = Player(1);
  Put(shut, 8 * 20 + 19, 5 * 20 + 27);
  Put(open, 45 * 20 + 19, 5 * 20 + 27);
  struct Choice {
    std::uint32_t at;
    ObjectHandle target;
    double speed;
  };
  std::vector<Choice> choices;
  std::int32_t lastThink = m->thinkMs;
  Run(12000, [&] {
    if (m->thinkMs > lastThink) choices.push_back({world->now, m->target, m->topSpeed});
    lastThink = m->thinkMs;
    return false;
  });
  ASSERT_GE(choices.size(), 9u);
  ASSERT_EQ(choices[0].target, shut->Handle()) << "the nearest first";
  EXPECT_DOUBLE_EQ(choices[0].speed, GOMonsu::kSlowSpeed) << "no path: it slows down";
  const std::uint32_t gaveUp = choices[0].at;
  bool triedAgain = false;
  for (std::size_t i = 1; i < choices.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "think at " << choices[i].at - gaveUp << " ms");
    if (choices[i].at - gaveUp <= 5000) {
      EXPECT_EQ(choices[i].target, open->Handle());
      EXPECT_DOUBLE_EQ(choices[i].speed, GOMonsu::kWalkSpeed);
    } else if (!triedAgain) {
      EXPECT_EQ(choices[i].target, shut->Handle()) << "the first search after five seconds";
      triedAgain = true;
    }
  }
  EXPECT_TRUE(triedAgain);
  EXPECT_GT(m->x, 12 * 20 + 19 + 100) << "it walked towards the reachable player";
}

TEST_F(MonsterTest, WithNoReachableTargetItWandersSlowly) {
  std::vector<mapformat::MapRecord> r;
  wallRing(r, 8, 5);
  r.push_back({750, 15, 5});
  r.push_back({500, 0, 0});
  Load(30, 12, r);
  GOMonsu* m = First<GOMonsu>();
  Put(Player(0), 8 * 20 + 19, 5 * 20 + 27);
  std::vector<double> headings;
  Run(20000, [&] {
    if (headings.empty() || headings.back() != m->heading) headings.push_back(m->heading);
    return false;
  });
  EXPECT_DOUBLE_EQ(m->topSpeed, GOMonsu::kSlowSpeed);
  EXPECT_FALSE(m->path.has_value());
  EXPECT_GE(headings.size(), 3u) << "it changes direction now and then";
}

// A heading close to an axis turns off it when the monster walks into a wall,
// so that it slides along the wall instead of pushing against it.
TEST_F(MonsterTest, BendsItsHeadingOffAnAxisWhenAWallBlocksIt) {
  struct Case {
    const char* what;
    double heading;
    bool wallRight;  // a wall column right of it, else a wall row above it
    double bent;
  };
  const Case cases[] = {
      {"walking right into a wall", 0.0, true, kPi / 8 - 0.05},
      {"walking up, a little left of straight, into a wall", 1.5, false, kPi / 2 - kPi / 8 + 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<mapformat::MapRecord> r{{750, 1, 1}};
    if (c.wallRight)
      wallColumn(r, 15, 0, 19);
    else
      wallRow(r, 5, 0, 29);
    Load(30, 20, r);
    auto* m = First<GOMonsu>();
    m->wanderMs = 1 << 30;
    m->heading = c.heading;
    Put(m, c.wallRight ? 15 * 20 - 30 : 200, c.wallRight ? 200 : 6 * 20 + 30);
    const std::int32_t x0 = m->x, y0 = m->y;
    Run(3000);
    EXPECT_TRUE(m->steered);
    EXPECT_NEAR(m->heading, c.bent, 1e-9);
    if (c.wallRight) {
      EXPECT_LT(m->y, y0 - 50) << "it slides up along the wall";
      EXPECT_LT(m->BoxAt(m->x, m->y).right, 15 * 20 + 3);
    } else {
      EXPECT_GT(m->x, x0 + 50) << "it slides right along the wall";
      EXPECT_GE(m->BoxAt(m->x, m->y).top, 6 * 20 - 2);
    }
  }
}

// ---- fireballs and bites -------------------------------------------------------------

TEST_F(MonsterTest, FiresOnlyInsideItsBandAheadWithAClearRayAndBitesOnlyWhenReady) {
  struct Case {
    const char* what;
    std::int32_t dist;  // straight right of the monster
    double offAxis;     // the monster's heading is turned this far from the target
    bool wall;          // a wall in between
    bool reloading;     // the fireball weapon just fired
    std::int32_t fireballs;
    bool bite;
  };
  const Case cases[] = {
      {"inside the band", 150, 0, false, false, 1, false},
      {"just inside the near edge", 101, 0, false, false, 1, false},
      {"just inside the far edge", 264, 0, false, false, 1, false},
      {"too near to shoot, too far to bite", 99, 0, false, false, 0, false},
      {"too far", 266, 0, false, false, 0, false},
      {"inside the arc", 150, 0.35, false, false, 1, false},
      {"outside the arc", 150, 0.45, false, false, 0, false},
      {"behind a wall", 150, 0, true, false, 0, false},
      {"within biting range", 22, 0, false, false, 0, true},
      {"within biting range, weapon reloading", 22, 0, false, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<mapformat::MapRecord> r{{750, 1, 1}, {500, 0, 0}};
    if (c.wall) wallColumn(r, 14, 0, 19);
    Load(30, 20, r);
    GOMonsu* m = StillMonster(200, 200, c.offAxis);
    GOPlayer* p = Player(0);
    Put(p, 200 + c.dist, 200);
    m->target = p->Handle();
    if (c.reloading) m->Fireball()->lastShot = world->now;
    Run(kFrameMs);
    EXPECT_EQ(FireballsOf(m), c.fireballs);
    EXPECT_EQ(p->health, kPlayerMaxHealth - (c.bite ? 50 : 0));
    EXPECT_EQ(m->biteMs >= 1000, c.bite);
  }
}

// ---- choosing targets --------------------------------------------------------------

TEST_F(MonsterTest, NeverChoosesAnInvisiblePlayerOrAFlyingObject) {
  Load(40, 20, {{750, 1, 1}, {500, 0, 0}, {501, 0, 0}});
  GOMonsu* m = First<GOMonsu>();
  GOPlayer* invisible = Player(0);
  GOPlayer* far = Player(1);
  m->throttle = 0;
  Put(m, 200, 200);
  Put(invisible, 240, 200);
  Put(far, 600, 200);
  auto* flier = new Flier;
  Put(flier, 220, 220);
  invisible->HandleMessage(MsgEffectOn, nullptr, EffectInvisible, 0, 0, 0);
  int thinks = 0;
  std::int32_t lastThink = m->thinkMs;
  Run(5000, [&] {
    if (m->thinkMs > lastThink) {
      ++thinks;
      EXPECT_EQ(m->target, far->Handle());
    }
    lastThink = m->thinkMs;
    return false;
  });
  EXPECT_GE(thinks, 4);
}

TEST_F(MonsterTest, AnOwnerlessTurretAndAnOwnerlessMonsterIgnoreEachOtherUntilAPlayerClaimsTheTurret) {
  Load(60, 20, {{750, 1, 1}, {701, 20, 10}, {500, 0, 0}});
  GOMonsu* m = First<GOMonsu>();
  GOTurret* t = First<GOTurret>();
  GOPlayer* p = Player(0);
  m->throttle = 0;
  Put(m, 20 * 20 + 19, 5 * 20 + 19);
  Put(p, 59 * 20, 19 * 20);  // beyond the turret's reach, far from the monster
  Run(3000);
  EXPECT_NE(t->target, m->Handle());
  EXPECT_NE(m->target, t->Handle());
  EXPECT_EQ(m->target, p->Handle()) << "the monster still hunts the player";
  t->HandleMessage(MsgClaim, p, 0, 0, 0, 0);
  Run(1500);
  EXPECT_EQ(t->target, m->Handle()) << "the player's turret takes the monster on";
}

// ---- hits, effects, death ---------------------------------------------------------

// Runs in a scratch folder with the log open, and reads the log back.
class MonsterLogTest : public MonsterTest {
 protected:
  void SetUp() override {
    MonsterTest::SetUp();
    dir = std::filesystem::temp_directory_path() / ("monster_log_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    ASSERT_TRUE(openLog());
  }
  void TearDown() override {
    closeLog();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    MonsterTest::TearDown();
  }
  std::vector<std::string> Lines() {
    std::ifstream in(dir / "loki.txt");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Monsu: ", 0) == 0) out.push_back(line);
    return out;
  }
  std::filesystem::path dir, old;
};

TEST_F(MonsterLogTest, HitsLogOneLineASecondWithSerialsAndNoneForZeroDamageOrUnderAShield) {
  Load(20, 20, {{750, 5, 5}, {500, 0, 0}});
  GOMonsu* m = First<GOMonsu>();
  GOPlayer* p = Player(0);
  m->throttle = 0;
  Put(p, 380, 380);  // out of the monster's fireball band
  const std::string first = "Monsu: " + std::to_string(m->serial) + " Health: ";

  m->HandleMessage(MsgEffectOn, nullptr, EffectShield, 0, 0, 0);
  m->HandleMessage(MsgDamage, p, 100, 0, 0, 0);
  m->HandleMessage(MsgGroundBlast, nullptr, 100, 0, 0, 0);
  EXPECT_EQ(m->health, 500) << "the force field takes it";
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(sounds.Count(SfxWolfHurt), 0);

  m->HandleMessage(MsgEffectOff, nullptr, EffectShield, 0, 0, 0);
  m->HandleMessage(MsgGroundBlast, nullptr, 0, 0, 0, 0);
  EXPECT_TRUE(Lines().empty()) << "a zero blast writes nothing";

  m->HandleMessage(MsgDamage, p, 30, 0, 0, 0);
  m->HandleMessage(MsgGroundBlast, nullptr, 20, 0, 0, 0);
  EXPECT_EQ(m->health, 450);
  ASSERT_EQ(Lines().size(), 1u) << "one line per second";
  EXPECT_EQ(Lines()[0], first + "500 Parent: 0 Targetable: 1");

  Run(1000);
  m->HandleMessage(MsgDamage, p, 30, 0, 0, 0);
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[1], first + "450 Parent: 0 Targetable: 1");
  EXPECT_EQ(m->health, 420);
}

TEST_F(MonsterTest, DiesIntoACarcassAndStaysInert) {
  Load(20, 20, {{750, 5, 5}, {500, 0, 0}});
  GOMonsu* m = First<GOMonsu>();
  GOPlayer* p = Player(0);
  Put(p, 300, 300);
  m->HandleMessage(MsgDamage, p, 499, 0, 0, 0);
  Run(kFrameMs);
  EXPECT_TRUE(m->alive);
  m->HandleMessage(MsgDamage, p, 10, 0, 0, 0);
  EXPECT_EQ(m->health, 0);
  Run(kFrameMs);
  EXPECT_FALSE(m->alive);
  EXPECT_FALSE(m->visible);
  EXPECT_EQ(m->category, 0);
  EXPECT_EQ(sounds.Count(SfxWolfDie), 1);
  bool carcass = false;
  for (const Placement* pl : world->CellPlacements(CellOf(m->x), CellOf(m->y)))
    carcass = carcass || (pl->typeId == 751 && pl->x == m->x && pl->y == m->y);
  EXPECT_TRUE(carcass);
  // Inert: it neither moves, answers, nor dies again.
  const std::int32_t x = m->x, y = m->y;
  Asker asker;
  m->HandleMessage(MsgFindTarget, &asker, 0, 0, 0, 0);
  Run(2000);
  EXPECT_FALSE(asker.answered);
  EXPECT_EQ(m->x, x);
  EXPECT_EQ(m->y, y);
  EXPECT_EQ(sounds.Count(SfxWolfDie), 1);
}

TEST_F(MonsterTest, SpeedAndInvisibilityEffects) {
  Load(20, 20, {{750, 5, 5}});
  GOMonsu* m = First<GOMonsu>();
  m->HandleMessage(MsgEffectOn, nullptr, EffectSpeed, 0, 0, 0);
  EXPECT_DOUBLE_EQ(m->topSpeed, 0.065 * 1.6);
  m->HandleMessage(MsgEffectOff, nullptr, EffectSpeed, 0, 0, 0);
  EXPECT_DOUBLE_EQ(m->topSpeed, 0.065);

  m->HandleMessage(MsgEffectOn, nullptr, EffectInvisible, 0, 0, 0);
  EXPECT_EQ(m->blend, 25);
  Asker asker;
  m->HandleMessage(MsgFindTarget, &asker, 0, 0, 0, 0);
  EXPECT_FALSE(asker.answered) << "an invisible monster is never found";
  Run(kFrameMs);
  EXPECT_EQ(m->blend, 256) << "the effect renews the blend each frame";
  m->HandleMessage(MsgEffectOff, nullptr, EffectInvisible, 0, 0, 0);
  m->HandleMessage(MsgFindTarget, &asker, 0, 0, 0, 0);
  EXPECT_TRUE(asker.answered);
}

// ---- dens --------------------------------------------------------------------------

TEST_F(MonsterTest, ADenSpawnsOnTimeWhileClearAndItsMonsterWalksOutBeforeItIsFree) {
  Load(30, 30, {{749, 10, 5}});
  GOWolfsDen* den = First<GOWolfsDen>();
  ASSERT_NE(den, nullptr);
  const std::int32_t firstDue = den->spawnMs;
  EXPECT_GE(firstDue, 1000);
  EXPECT_LT(firstDue, 11000);
  const std::uint32_t start = world->now;
  GOMonsu* fresh = nullptr;
  Run(12000, [&] {
    fresh = First<GOMonsu>();
    return fresh != nullptr;
  });
  ASSERT_NE(fresh, nullptr);
  const std::uint32_t firstAt = world->now - start;
  EXPECT_GE(firstAt, static_cast<std::uint32_t>(firstDue));
  EXPECT_LT(firstAt, static_cast<std::uint32_t>(firstDue) + kFrameMs + 1);
  EXPECT_EQ(fresh->x, den->x);
  EXPECT_EQ(fresh->y, den->y + GOWolfsDen::kSpawnDy);
  EXPECT_FALSE(fresh->free);
  EXPECT_NEAR(fresh->heading, 3 * kPi / 2, 1e-6);

  // It walks straight down through the den and is set free once out.
  const std::int32_t x0 = fresh->x;
  Run(3000, [&] { return fresh->free; });
  ASSERT_TRUE(fresh->free);
  EXPECT_EQ(fresh->x, x0);
  EXPECT_GE(fresh->BoxAt(fresh->x, fresh->y).top, den->BoxAt(den->x, den->y).bottom);

  const std::int32_t nextDue = den->spawnMs + static_cast<std::int32_t>(world->now - start - firstAt);
  EXPECT_GE(nextDue, 40000);
  EXPECT_LT(nextDue, 45000);
  const std::uint32_t secondFrom = world->now;
  const std::int32_t left = den->spawnMs;
  Run(46000, [&] { return All<GOMonsu>().size() == 2; });
  ASSERT_EQ(All<GOMonsu>().size(), 2u);
  EXPECT_GE(world->now - secondFrom, static_cast<std::uint32_t>(left));
  EXPECT_LT(world->now - secondFrom, static_cast<std::uint32_t>(left) + kFrameMs + 1);
}

// The world counts only a strict overlap as standing on something. A vehicle
// cannot drive onto a den (the den blocks it), so the most it can do is touch
// the den's edge, which does not hold the den back; only an object really
// inside the den's box (put there, say, by a jump) does, until it leaves.
TEST_F(MonsterTest, AVehicleTouchingTheDensEdgeDoesNotHoldItBackButOneInsideDoes) {
  for (const bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "inside the den" : "touching its bottom edge");
    Load(30, 30, {{749, 10, 5}, {500, 0, 0}});
    GOWolfsDen* den = First<GOWolfsDen>();
    GOPlayer* p = Player(0);
    const HitBox denBox = den->BoxAt(den->x, den->y);
    // The player's box (10, 18)-(30, 38) around its hot spot (19, 27): its top
    // meets the den's bottom edge, or lies one pixel inside it. Off to the
    // side, out of the monster's way.
    const std::int32_t top = inside ? denBox.bottom - 1 : denBox.bottom;
    Put(p, denBox.left - 10 + 19, top - 18 + 27);
    const std::int32_t due = den->spawnMs;
    Run(static_cast<std::uint32_t>(due) + 2000);
    EXPECT_EQ(All<GOMonsu>().size(), inside ? 0u : 1u);
    if (!inside) continue;
    EXPECT_LE(den->spawnMs, 100) << "it keeps trying";
    Put(p, 25 * 20, 25 * 20);
    Run(200, [&] { return !All<GOMonsu>().empty(); });
    EXPECT_EQ(All<GOMonsu>().size(), 1u) << "spawns right after the vehicle left";
  }
}

// A den in the map's last row puts its monster below the map's edge: the
// monster is kept (nothing is read or written outside the grid), finds no
// path from there and stays out of the world's cells.
TEST_F(MonsterTest, ADenInTheLastRowSpawnsItsMonsterBelowTheMapWithoutHarm) {
  Load(20, 10, {{749, 8, 9}, {500, 0, 0}});
  GOWolfsDen* den = First<GOWolfsDen>();
  Put(Player(0), 3 * 20 + 19, 2 * 20 + 27);
  Run(static_cast<std::uint32_t>(den->spawnMs) + 3000);
  GOMonsu* m = First<GOMonsu>();
  ASSERT_NE(m, nullptr);
  EXPECT_GE(m->y, world->rows * kCellSize);
  EXPECT_EQ(m->placementEntries, 0);
  EXPECT_TRUE(m->free) << "it never touched the den's cells";
  EXPECT_FALSE(m->path.has_value());
  EXPECT_DOUBLE_EQ(m->topSpeed, GOMonsu::kSlowSpeed);
}

TEST_F(MonsterTest, ADenCollapsesUnderGroundBlastsOnly) {
  Load(30, 30, {{749, 10, 5}});
  GOWolfsDen* den = First<GOWolfsDen>();
  den->HandleMessage(MsgAirBlast, nullptr, 5000, 0, 0, 0);
  den->HandleMessage(MsgDamage, nullptr, 5000, 0, 0, 0);
  Run(kFrameMs);
  EXPECT_EQ(den->health, 3000);
  EXPECT_TRUE(den->active);
  den->HandleMessage(MsgGroundBlast, nullptr, 2000, 0, 0, 0);
  Run(kFrameMs);
  EXPECT_TRUE(den->active);
  den->HandleMessage(MsgGroundBlast, nullptr, 1000, 0, 0, 0);
  EXPECT_EQ(den->health, 0);
  Run(kFrameMs);
  EXPECT_FALSE(den->active);
  EXPECT_EQ(den->frame, 1);
  EXPECT_EQ(sounds.Count(SfxCollapse), 1);
  Run(15000);
  EXPECT_TRUE(All<GOMonsu>().empty()) << "a collapsed den spawns no more";
  EXPECT_EQ(sounds.Count(SfxCollapse), 1);
  // Still an obstacle for the path search.
  const HitBox box = den->BoxAt(den->x, den->y);
  EXPECT_GE(world->GetCost(CellOf(box.left), CellOf(box.top)), 10000);
  EXPECT_GE(world->GetCost(CellOf(box.right - 1), CellOf(box.bottom - 1)), 10000);
}

TEST_F(MonsterTest, ADenClaimedWithoutASenderGoesDormantAndOneClaimedByAPlayerBreedsHisMonsters) {
  Load(30, 30, {{749, 5, 5}, {749, 20, 5}, {500, 0, 0}});
  std::vector<GOWolfsDen*> dens = All<GOWolfsDen>();
  ASSERT_EQ(dens.size(), 2u);
  GOPlayer* p = Player(0);
  Put(p, 12 * 20, 25 * 20);
  GOWolfsDen* neutral = dens[0]->x < dens[1]->x ? dens[0] : dens[1];
  GOWolfsDen* claimed = neutral == dens[0] ? dens[1] : dens[0];
  neutral->HandleMessage(MsgClaim, nullptr, 0, 0, 0, 0);
  claimed->HandleMessage(MsgClaim, p, 0, 0, 0, 0);
  EXPECT_EQ(neutral->owner, neutral->Handle());
  Run(60000);
  std::vector<GOMonsu*> monsters = All<GOMonsu>();
  ASSERT_FALSE(monsters.empty());
  for (GOMonsu* m : monsters) {
    EXPECT_EQ(m->owner, p->Handle()) << "every monster comes from the claimed den";
    EXPECT_NE(m->target, p->Handle()) << "and leaves its player alone";
  }
  EXPECT_EQ(p->health, kPlayerMaxHealth);
}

// The same with real flags: half a second into the round a neutral flag's
// claim (no sender) reaches the den beside it, a player's flag's claim the
// den beside that one.
TEST_F(MonsterTest, ANeutralFlagPutsTheDenBesideItToSleepAndAPlayersFlagMakesItsDenHis) {
  Load(30, 30, {{749, 5, 5}, {749, 20, 5}, {870, 7, 9}, {871, 22, 9}, {500, 0, 0}});
  GOPlayer* p = Player(0);
  Put(p, 14 * 20, 25 * 20);  // far from both flags
  std::vector<GOWolfsDen*> dens = All<GOWolfsDen>();
  ASSERT_EQ(dens.size(), 2u);
  GOWolfsDen* neutral = dens[0]->x < dens[1]->x ? dens[0] : dens[1];
  GOWolfsDen* claimed = neutral == dens[0] ? dens[1] : dens[0];
  Run(1000);
  EXPECT_EQ(neutral->owner, neutral->Handle());
  EXPECT_EQ(claimed->owner, p->Handle());
  Run(60000);
  std::vector<GOMonsu*> monsters = All<GOMonsu>();
  ASSERT_FALSE(monsters.empty());
  for (GOMonsu* m : monsters) EXPECT_EQ(m->owner, p->Handle()) << "only the player's den breeds";
}

// ---- fireball sources ----------------------------------------------------------------

// A source at the left edge (cell 0, 5) with a wall to its right (cell 1, 5):
// the points left of the map and the one on the wall get no fireball.
TEST_F(MonsterTest, AFireballSourcesVolleySkipsBlockedAndOutsidePoints) {
  Load(20, 12, {{705, 0, 5}, {kWall, 1, 5}});
  GOFBSource* src = First<GOFBSource>();
  ASSERT_NE(src, nullptr);
  ASSERT_GE(world->GetCost(1, 5), 10000);
  const std::size_t objectsBefore = world->ObjectCount();
  Run(5000, [&] { return !All<GOProjectile>().empty(); });
  std::vector<GOProjectile*> balls = All<GOProjectile>();
  std::vector<std::int32_t> degrees;
  for (GOProjectile* b : balls) {
    EXPECT_EQ(b->typeId, 1208);
    EXPECT_FALSE(b->owner) << "nobody's fireballs";
    degrees.push_back(static_cast<std::int32_t>(std::lround(b->heading * 180 / kPi)) % 360);
  }
  std::sort(degrees.begin(), degrees.end());
  EXPECT_EQ(degrees, (std::vector<std::int32_t>{45, 90, 270, 315}));
  EXPECT_EQ(world->ObjectCount(), objectsBefore + 4);
  EXPECT_EQ(sounds.Count(SfxFireball), 1) << "one sound per volley";
  EXPECT_EQ(src->spawnMs, GOFBSource::kVolleyMs);
  // Nothing harms it, and the next volley comes five seconds later.
  src->HandleMessage(MsgGroundBlast, nullptr, 100000, 0, 0, 0);
  src->HandleMessage(MsgDamage, nullptr, 100000, 0, 0, 0);
  const std::uint32_t volleyAt = world->now;
  Run(6000, [&] { return sounds.Count(SfxFireball) == 2; });
  EXPECT_FALSE(src->dead);
  EXPECT_EQ(world->now - volleyAt, 5000u);
}

}  // namespace
