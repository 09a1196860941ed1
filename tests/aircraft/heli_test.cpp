// Helicopters on small maps: the claim, the rotor's spin-up and its sound,
// the climb, whom they hunt and how they fire, evasion, what hurts them, how
// they fall, and the objects of the family placed raw on a map.
#include "objects/heli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "../world_rig/objects_rig.h"
#include "objects/projectile.h"
#include "objects/turret.h"
#include "platform/effects.h"

using namespace bv;

namespace {

using AircraftTest = worldrig::ObjectsTest;
using worldrig::kFrameMs;
using worldrig::Target;

constexpr double kPi = std::numbers::pi;

class HeliTest : public AircraftTest {
 protected:
  // A map with one helicopter in cell (20, 15) (at (429, 329)) and player 1
  // in the corner; returns the helicopter.
  GOHeli* LoadOne(std::vector<mapformat::MapRecord> more = {}) {
    std::vector<mapformat::MapRecord> r = {{720, 20, 15}, {500, 2, 2}};
    r.insert(r.end(), more.begin(), more.end());
    Load(60, 40, r);
    const std::vector<GOHeli*> helis = All<GOHeli>();
    return helis.size() == 1 ? helis.front() : nullptr;
  }
  // The player captures the helicopter's flag: the claim the flag sends.
  void Claim(GOHeli* heli, GameObject* player) { heli->HandleMessage(MsgClaim, player, 0, 0, 0, 0); }
  // Claimed by player 1, through the spin-up into the air.
  void Launch(GOHeli* heli) {
    Claim(heli, Player(0));
    Run(10000);
    ASSERT_TRUE(heli->flags & GOHeli::kFlying);
  }
  bool AnswersTargetQueries(GOHeli* heli) {
    worldrig::Box asker(4, 4);
    heli->HandleMessage(MsgFindTarget, &asker, 0, 0, 0, 0);
    return asker.Count(MsgTargetHere) == 1;
  }
  int HeliLoopStops() const {
    int n = 0;
    for (const worldrig::SoundEvent& e : sounds.events) n += !e.play && e.id == SfxHeliLoop;
    return n;
  }
};

TEST_F(HeliTest, TheRecordMakesHelicopterShadowAndPadAtItsCell) {
  Load(30, 30, {{720, 5, 5}});
  const std::vector<GOHeli*> helis = All<GOHeli>();
  const std::vector<GOHeliShadow*> shadows = All<GOHeliShadow>();
  const std::vector<GOHelipad*> pads = All<GOHelipad>();
  ASSERT_EQ(helis.size(), 1u);
  ASSERT_EQ(shadows.size(), 1u);
  ASSERT_EQ(pads.size(), 1u);
  for (const GameObject* o : {static_cast<GameObject*>(helis[0]), static_cast<GameObject*>(shadows[0]),
                              static_cast<GameObject*>(pads[0])}) {
    EXPECT_EQ(o->x, 129);
    EXPECT_EQ(o->y, 129);
  }
  // The neutral flag that hands it over stands at the pad's left edge.
  const std::vector<GameObject*> flags = OfType(870);
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_EQ(flags[0]->x, 100);
  EXPECT_EQ(flags[0]->y, 120);
  EXPECT_EQ(shadows[0]->owner, helis[0]->Handle());
  EXPECT_EQ(helis[0]->shadow, shadows[0]->Handle());
  EXPECT_TRUE(helis[0]->targetable);
  EXPECT_EQ(helis[0]->layer, 2);
  EXPECT_EQ(helis[0]->category, 8);
  // Parked, it keeps still and quiet for as long as nobody claims it.
  Run(3000);
  EXPECT_EQ(helis[0]->x, 129);
  EXPECT_EQ(helis[0]->flags, 0);
  EXPECT_TRUE(sounds.events.empty());
}

TEST_F(HeliTest, TheHelipadLightsChaseRoundEveryTwoPointSevenSeconds) {
  Load(30, 30, {{862, 5, 5}});
  GOHelipad* pad = All<GOHelipad>().at(0);
  EXPECT_GE(pad->phase, 0);
  EXPECT_LT(pad->phase, 5000);
  std::set<std::int32_t> shown;
  int lit = 0;
  Run(5400, [&] {
    const std::int32_t f = static_cast<std::int32_t>((pad->phase + world->now) / 100 % 27);
    EXPECT_EQ(pad->GetFrame(), f > 8 ? 0 : f);
    shown.insert(pad->GetFrame());
    lit += pad->GetFrame() != 0;
  });
  EXPECT_EQ(shown.size(), 9u);
  // 8 lit frames of 100 ms in each 2.7 s: 1.6 s of 5.4 s, 80 of 270 frames.
  EXPECT_EQ(lit, 80);
}

TEST_F(HeliTest, AClaimSpinsTheRotorUpForTenSecondsThenItClimbsForThree) {
  GOHeli* heli = LoadOne();
  ASSERT_NE(heli, nullptr);
  GOHeliShadow* shadow = All<GOHeliShadow>().at(0);
  GOPlayer* p = Player(0);
  EXPECT_FALSE(AnswersTargetQueries(heli));
  // A claim without a player (a flag going dormant) does nothing.
  heli->HandleMessage(MsgClaim, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(heli->flags, 0);

  Claim(heli, p);
  ASSERT_EQ(sounds.events.size(), 1u);
  EXPECT_TRUE(sounds.events[0].play);
  EXPECT_EQ(sounds.events[0].id, SfxHeliLoop);
  EXPECT_EQ(sounds.events[0].flags, kEffectLoop);
  EXPECT_EQ(sounds.events[0].frequency, 100u);
  EXPECT_EQ(heli->owner, p->Handle());
  EXPECT_EQ(heli->flags, GOHeli::kSpinningUp);
  EXPECT_TRUE(AnswersTargetQueries(heli)) << "it can be shot at from the claim on";
  // A second claim while it runs changes nothing.
  Claim(heli, p);
  EXPECT_EQ(sounds.events.size(), 1u);

  std::set<std::int32_t> rotorFrames;
  Run(9980, [&] {
    EXPECT_FALSE(heli->flags & GOHeli::kFlying);
    rotorFrames.insert(heli->RotorFrame());
  });
  EXPECT_EQ(heli->x, 429) << "no move on the ground";
  EXPECT_EQ(rotorFrames.size(), 8u);
  Run(kFrameMs);
  EXPECT_EQ(heli->flags & (GOHeli::kFlying | GOHeli::kClimbing | GOHeli::kSpinningUp),
            GOHeli::kFlying | GOHeli::kClimbing);
  EXPECT_EQ(heli->category, 16);
  EXPECT_EQ(heli->layer, 4);
  EXPECT_DOUBLE_EQ(heli->rotorSpeed, GOHeli::kMaxRotorSpeed);

  // The pitch: one rate a frame on the loop's own buffer, rising from the
  // device's lowest rate (never 0) to the full rate at lift-off.
  const std::vector<std::uint32_t> rates = sounds.FrequenciesOf(SfxHeliLoop, 0);
  ASSERT_EQ(rates.size(), 500u);
  EXPECT_EQ(rates.front(), kEffectMinFrequency);
  EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
  EXPECT_NEAR(rates[249], 13025, 1);  // half way: half the rate
  EXPECT_EQ(rates.back(), 26050u);
  EXPECT_EQ(sounds.frequencies.size(), 500u) << "no rate set on any other buffer";

  // Climb: the shadow drops away to 60 px below in exactly three seconds.
  Run(2980);
  EXPECT_EQ(heli->altitude, 59);
  Run(kFrameMs);
  EXPECT_EQ(heli->altitude, 60);
  EXPECT_FALSE(heli->flags & GOHeli::kClimbing);
  Run(kFrameMs);
  EXPECT_EQ(shadow->offset, 60);
  EXPECT_NEAR(shadow->y - heli->y, 60, 6);
  EXPECT_NEAR(shadow->x, heli->x, 6);
  EXPECT_EQ(shadow->GetFrame(), heli->GetFrame());
  EXPECT_NE(heli->x, 429) << "it flies";
  EXPECT_EQ(HeliLoopStops(), 0);
}

// Player 1 starts beside the flag of the helicopter in cell (20, 15) (the
// flag at (400, 320), the tank 34 px from it).
TEST_F(HeliTest, APlayerBesideItsFlagCapturesTheHelicopter) {
  Load(60, 40, {{720, 20, 15}, {500, 18, 16}});
  GOHeli* heli = All<GOHeli>().at(0);
  GOPlayer* p = Player(0);
  ASSERT_EQ(p->x, 379);
  Run(1000);
  EXPECT_TRUE(OfType(870).empty()) << "the neutral flag fell";
  EXPECT_EQ(OfType(871).size(), 1u) << "player 1's flag stands in its place";
  EXPECT_EQ(heli->owner, p->Handle());
  EXPECT_EQ(heli->flags, GOHeli::kSpinningUp);
  EXPECT_EQ(sounds.Plays(SfxHeliLoop, kEffectLoop), 1);
  Run(10000);
  EXPECT_TRUE(heli->flags & GOHeli::kFlying);
}

TEST_F(HeliTest, RotorsSpinningUpAtDifferentTimesKeepTheirOwnPitch) {
  Load(60, 40, {{720, 5, 5}, {720, 30, 5}, {720, 5, 25}, {500, 50, 35}});
  std::vector<GOHeli*> helis = All<GOHeli>();
  ASSERT_EQ(helis.size(), 3u);
  // Each claim a second later than the one before; three loops are more
  // than the effect's two buffers.
  for (GOHeli* h : helis) {
    Claim(h, Player(0));
    Run(1000);
  }
  std::set<int> buffers;
  for (GOHeli* h : helis) buffers.insert(h->loopChannel);
  EXPECT_EQ(buffers, (std::set<int>{0, 1, 2}));
  for (std::size_t i = 0; i < helis.size(); ++i) {
    const std::vector<std::uint32_t> rates = sounds.FrequenciesOf(SfxHeliLoop, helis[i]->loopChannel);
    ASSERT_FALSE(rates.empty());
    // 3 s, 2 s and 1 s of spin-up: 30 %, 20 % and 10 % of the full rate.
    EXPECT_NEAR(rates.back(), 26050 * (3 - static_cast<double>(i)) / 10, 1) << i;
  }
}

TEST_F(HeliTest, AFailedLoopPlayIsNeverRepitchedOrStopped) {
  GOHeli* heli = LoadOne();
  sounds.failPlayAt = true;
  Claim(heli, Player(0));
  EXPECT_EQ(heli->loopChannel, -1);
  Run(11000);
  EXPECT_TRUE(heli->flags & GOHeli::kFlying) << "it flies without its sound";
  EXPECT_TRUE(sounds.frequencies.empty());
  world.reset();
  EXPECT_EQ(HeliLoopStops(), 0);
}

TEST_F(HeliTest, AWorldDestroyedDuringTheSpinUpStopsTheRotorLoop) {
  GOHeli* heli = LoadOne();
  Claim(heli, Player(0));
  Run(4000);
  ASSERT_EQ(HeliLoopStops(), 0);
  world.reset();
  ASSERT_EQ(HeliLoopStops(), 1);
  EXPECT_EQ(sounds.events.back().buffer, 0);
}

// What each blast and hit does on the ground and in the air.
TEST_F(HeliTest, OnTheGroundOnlyGroundBlastsAndHitsHurtInTheAirOnlyAirBlastsAndHits) {
  struct Case {
    bool flying;
    std::int32_t message;
    bool hurts;
  };
  const Case cases[] = {
      {false, MsgGroundBlast, true}, {false, MsgAirBlast, false}, {false, MsgDamage, true},
      {true, MsgGroundBlast, false}, {true, MsgAirBlast, true},   {true, MsgDamage, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.flying ? "flying " : "parked ") << c.message);
    GOHeli* heli = LoadOne();
    if (c.flying) Launch(heli);
    worldrig::Box bomb(4, 4);
    heli->HandleMessage(c.message, &bomb, 120, 0, 0, 0);
    EXPECT_EQ(heli->health, c.hurts ? 380 : 500);
    // A hit in the air makes it dodge for two seconds.
    const bool evading = (heli->flags & GOHeli::kEvading) != 0;
    EXPECT_EQ(evading, c.flying && c.hurts);
    if (!evading) continue;
    const double c0 = heli->course;
    Run(1000);
    EXPECT_GT(std::fabs(heli->course - c0), 0.5) << "it swings away";
    EXPECT_TRUE(heli->flags & GOHeli::kEvading);
    Run(1100);
    EXPECT_FALSE(heli->flags & GOHeli::kEvading);
  }
}

TEST_F(HeliTest, ShotDownItLeavesTheExplosionOfWhereItWasAndGoesInert) {
  for (const bool flying : {false, true}) {
    SCOPED_TRACE(flying ? "flying" : "parked");
    GOHeli* heli = LoadOne();
    sounds = {};
    Claim(heli, Player(0));
    if (flying) Run(10000);
    ASSERT_EQ((heli->flags & GOHeli::kFlying) != 0, flying);
    const GameObject* shadow = world->Resolve(heli->shadow);
    ASSERT_NE(shadow, nullptr);
    heli->HandleMessage(flying ? MsgAirBlast : MsgGroundBlast, nullptr, 1000, 0, 0, 0);
    Run(kFrameMs);
    EXPECT_FALSE(heli->alive);
    EXPECT_FALSE(heli->visible);
    EXPECT_EQ(heli->category, 0);
    EXPECT_EQ(heli->flags, 0);
    EXPECT_FALSE(heli->HasRotor());
    const std::vector<GameObject*> air = OfType(1107), ground = OfType(1106);
    ASSERT_EQ(air.size() + ground.size(), 1u);
    const GameObject* bang =
        flying ? (air.empty() ? nullptr : air[0]) : (ground.empty() ? nullptr : ground[0]);
    ASSERT_NE(bang, nullptr);
    EXPECT_EQ(bang->x, heli->x);
    EXPECT_EQ(bang->y, heli->y);
    EXPECT_EQ(HeliLoopStops(), 1);
    // The shadow is let go and disappears; the wreck stays where it fell,
    // deaf to everything, and no draw or sheet change touches its rotor.
    Run(kFrameMs);
    EXPECT_TRUE(All<GOHeliShadow>().empty());
    const std::int32_t wx = heli->x, wy = heli->y;
    heli->HandleMessage(MsgClaim, Player(0), 0, 0, 0, 0);
    Run(2000);
    EXPECT_EQ(heli->x, wx);
    EXPECT_EQ(heli->y, wy);
    EXPECT_EQ(heli->flags, 0);
    EXPECT_FALSE(AnswersTargetQueries(heli));
    Surface canvas(200, 200, 32);
    drawTarget().surface = &canvas;
    heli->Draw(wx - 100, wy - 100);
    heli->DrawScaled(100, 100, 0, 0, 0.5, &canvas);
    drawTarget() = DrawTarget{};
    world->SetSurfaceAll(sheet.get());
    world.reset();
    EXPECT_EQ(HeliLoopStops(), 1) << "the stopped loop is not stopped again";
  }
}

// Player 1 stands at (300, 300); the helicopter escorts him.
TEST_F(HeliTest, ItHuntsWhatIsNearestToItsOwnerAndAsksOnlyEveryTwoSeconds) {
  GOHeli* heli = LoadOne();
  Put(Player(0), 300, 300);
  Launch(heli);
  // Alone with its owner, it keeps him company and never fires.
  // It overflies him and turns back: out to the overfly distance (480 px)
  // plus a turning circle at cruising speed.
  std::int32_t farthest = 0, nearest = 100000, passes = 0;
  bool close = false;
  Run(30000, [&] {
    const auto d = static_cast<std::int32_t>(std::hypot(heli->x - 300, heli->y - 300));
    farthest = std::max(farthest, d);
    nearest = std::min(nearest, d);
    if (d < 100 && !close) ++passes;
    close = d < 100;
  });
  EXPECT_EQ(heli->target, Player(0)->Handle());
  EXPECT_LT(farthest, 800);
  EXPECT_GE(passes, 2) << nearest;
  EXPECT_TRUE(OfType(1206).empty() && OfType(1204).empty());

  // Two strangers: one near the owner, one near the helicopter but far from
  // the owner. The one near the owner is the target.
  Target* nearOwner = AddTarget(8, 400, 300);
  Target* nearHeli = AddTarget(8, heli->x + 30, heli->y + 30);
  nearHeli->MoveExact(std::min(heli->x + 300, 1150), std::min(heli->y + 200, 780));
  Run(2100);
  EXPECT_EQ(heli->target, nearOwner->Handle());
  // Ten seconds: five queries (one every two seconds), not one a frame.
  nearOwner->queries = 0;
  Run(10000);
  EXPECT_GE(nearOwner->queries, 4);
  EXPECT_LE(nearOwner->queries, 6);
}

TEST_F(HeliTest, ItFiresAtAnOpponentWithLeadWithinRangeAndArmsItsShots) {
  GOHeli* heli = LoadOne();
  Put(Player(0), 300, 300);
  Launch(heli);
  // An opponent crossing near the owner at 0.1 px/ms.
  Target* runner = AddTarget(8, 150, 500);
  runner->heading = 0;
  runner->topSpeed = 0.1;
  runner->throttle = 1;
  std::set<std::uint32_t> seen;
  int shots = 0, led = 0;
  Run(30000, [&] {
    if (runner->x > 1000) runner->heading = kPi;
    if (runner->x < 150) runner->heading = 0;
    for (GameObject* o = world->objects; o; o = o->next) {
      auto* p = dynamic_cast<GOProjectile*>(o);
      if (!p || p->owner != heli->Handle() || !seen.insert(p->serial).second) continue;
      ++shots;
      ASSERT_TRUE(p->typeId == 1204 || p->typeId == 1206) << p->typeId;
      const double leadSpeed = p->typeId == 1204 ? 0.5 : 1.0;
      const double expected =
          WrapAngle(heli->course + std::asin(std::sin(runner->heading - heli->course) * 0.1 / leadSpeed));
      EXPECT_NEAR(WrapAngle(p->heading), expected, 1e-9);
      led += std::fabs(expected - WrapAngle(heli->course)) > 0.01;
      // Armed short of the target: ground shots drop on it, not before.
      const double d2 = std::pow(runner->x - heli->x, 2) + std::pow(runner->y - heli->y, 2);
      EXPECT_GT(p->armDistSq, 0);
      EXPECT_LT(p->armDistSq, d2 - 20000);
    }
  });
  EXPECT_GE(shots, 3);
  EXPECT_GE(led, 1);
  EXPECT_GT(runner->damage + (1300 - Player(0)->health), 0) << "something was hit";
  EXPECT_EQ(Player(0)->health, 1300) << "never its own player";
}

TEST_F(HeliTest, ARocketTurretShootsAFlyingHelicopterDown) {
  // The owner stands by a rocket turret that serves nobody; the helicopter
  // circles him within the turret's reach.
  GOHeli* heli = LoadOne({{704, 25, 20}});
  Put(Player(0), 520, 380);
  GOTurret* rockets = All<GOTurret>().at(0);
  Launch(heli);
  bool evaded = false;
  int ms = 0;
  while (heli->alive && ms < 60000) {
    Run(kFrameMs, [&] { evaded |= (heli->flags & GOHeli::kEvading) != 0; });
    ms += kFrameMs;
  }
  EXPECT_FALSE(heli->alive);
  EXPECT_TRUE(evaded) << "each hit made it dodge";
  EXPECT_EQ(OfType(1107).size(), 1u);
  EXPECT_NE(world->Resolve(rockets->Handle()), nullptr);
}

// Objects that normally come with a partner (an owner, a target or a shadow)
// placed alone on a map: each keeps to itself and ends cleanly.
TEST_F(HeliTest, PartnerObjectsPlacedRawOnAMapWorkAlone) {
  Load(60, 40,
       {{721, 5, 5},
        {722, 10, 10},
        {723, 10, 20},
        {810, 20, 5},
        {811, 20, 10},
        {812, 20, 15},
        {813, 20, 20},
        {500, 40, 30}});
  // The shadows and pointers end at the first update; the jet flies to the
  // edge of the map.
  EXPECT_EQ(OfType(722).size(), 1u);
  Run(6000);
  for (std::int32_t id : {721, 722, 723, 810, 811, 812, 813}) EXPECT_TRUE(OfType(id).empty()) << id;
  EXPECT_TRUE(Player(0)->alive);
}

}  // namespace
