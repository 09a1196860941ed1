#include <cmath>
#include <numbers>

#include "objects/explosion.h"
#include "platform/effects.h"
#include "projectile_fixture.h"

using namespace bv;

namespace {
using shottest::Box;
using shottest::ShotWorld;
constexpr double kPi = std::numbers::pi;

// ---- heading and frames ------------------------------------------------------

TEST_F(ShotWorld, HeadingSelectsTheDirectionFrameClockwiseFromUp) {
  struct Case {
    std::int32_t type;
    double angle;
    double heading;  // stored, in [0, 2*pi)
    std::int32_t frame;
  };
  // Frames step clockwise from up by 2π/32 ≈ 0.196 rad, so right is frame 8, down 16 and left 24.
  // Up + 0.09 rad is less than half a step (0.098) and stays at 0, while up + 0.11 is past it and
  // becomes 31. The heading is stored wrapped, so −π/2 reads as 3π/2.
  const Case cases[] = {
      {1201, 0, 0, 8},                             // right
      {1201, kPi / 2, kPi / 2, 0},                 // up
      {1201, kPi, kPi, 24},                        // left
      {1201, 3 * kPi / 2, 3 * kPi / 2, 16},        // down
      {1201, -kPi / 2, 3 * kPi / 2, 16},           // negative angles wrap
      {1201, 5 * kPi / 2, kPi / 2, 0},             // so do angles past a turn
      {1201, kPi / 2 + 0.09, kPi / 2 + 0.09, 0},   // within half a step of up
      {1201, kPi / 2 + 0.11, kPi / 2 + 0.11, 31},  // past it: one step anticlockwise of up
      {1204, 0, 0, 8},
      {1200, 1.0, 1.0, 0},  // one-direction kinds always show frame 0
      {1207, 4.0, 4.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " at " << c.angle);
    // Built on the stack with no world and never inserted: setHeading alone sets both the heading
    // and the frame.
    GOProjectile shot(c.type, nullptr);
    shot.setHeading(c.angle);
    EXPECT_NEAR(shot.heading, c.heading, 1e-9);
    EXPECT_EQ(shot.directionFrame, c.frame);
    EXPECT_EQ(shot.GetFrame(), c.frame);
  }
}

TEST_F(ShotWorld, RocketFramesCycleTheFlameOverTheDirectionFrame) {
  GOProjectile* rocket = Fire(1203, 100, 300, kPi);  // direction frame 24
  // The frame is the flame phase × 32 plus the direction frame, where the phase is (now / 50) mod
  // 3. At now 100 that gives 2 × 32 + 24 = 88. With 30 ms steps the phase changes on some frames
  // and not on others.
  for (int i = 0; i < 6; ++i) {
    Step(30);
    EXPECT_EQ(rocket->GetFrame(), static_cast<std::int32_t>((world->now / 50) % 3) * 32 + 24);
  }
}

// ---- speed -------------------------------------------------------------------

TEST_F(ShotWorld, RocketsAccelerateToTheirTopSpeedWhileShellsFlyConstant) {
  GOProjectile* rocket = Fire(1203, 100, 100, 0);
  GOProjectile* shell = Fire(1200, 100, 300, 0);
  // After one 20 ms frame the rocket's speed is already 0.1 + 20 × 0.0007 = 0.114, and it has
  // moved 20 × 0.114, so the speed is raised before the move. The shell moves 20 × 0.7 = 14 px.
  Step(20);
  EXPECT_NEAR(rocket->topSpeed, 0.1 + 20 * 0.0007, 1e-12);
  EXPECT_NEAR(rocket->exactX, 100 + 20 * 0.114, 1e-9);
  EXPECT_NEAR(shell->exactX, 100 + 20 * 0.7, 1e-9);
  for (int i = 1; i < 20; ++i) Step(20);
  EXPECT_EQ(shell->topSpeed, 0.7);
  EXPECT_NEAR(shell->exactX, 100 + 20 * 20 * 0.7, 1e-9);
  for (int i = 20; i < 50; ++i) Step(20);  // the shell leaves the world meanwhile
  // 1000 ms: 0.1 + 0.7 reaches the cap exactly; it stays there.
  EXPECT_NEAR(rocket->topSpeed, 0.8, 1e-9);
  // Distance: 20 ms x (0.1 + 0.014 n) for n = 1..50.
  EXPECT_NEAR(rocket->exactX, 100 + 20 * (50 * 0.1 + 0.014 * 1275), 1e-6);
  Step(20);
  EXPECT_NEAR(rocket->topSpeed, 0.8, 1e-12);
}

// ---- owner, bounces ------------------------------------------------------------

TEST_F(ShotWorld, PointBlankShellPassesItsLauncherAndHitsItOnlyAfterABounce) {
  // The launcher spans x 100–120 and the wall x 200–210. Both shells start inside the launcher, at
  // x 110.
  Box* launcher = Wall(100, 90, 20, 20);
  Wall(200, 60, 10, 80);
  // A plain shell flies out of its launcher and ends at the wall.
  GOProjectile* plain = Fire(1200, 110, 100, 0, launcher->Handle());
  ASSERT_TRUE(RunUntilGone(plain->Handle()));
  ASSERT_EQ(Impacts().size(), 1u);
  EXPECT_NEAR(Impacts()[0]->x, 197, 2);
  // The first impact is removed so that the second half counts only its own.
  Impacts()[0]->dead = true;
  Step();

  // With one bounce it comes back and hits the launcher's right side.
  GOProjectile* shell = Fire(1200, 110, 100, 0, launcher->Handle(), 1);
  // After one frame the shell is still alive and has moved right, so leaving its launcher is not
  // counted as a contact.
  Step();
  ASSERT_TRUE(world->Resolve(shell->Handle()));
  EXPECT_GT(shell->x, 110);
  EXPECT_FALSE(shell->done);
  ASSERT_TRUE(RunUntilGone(shell->Handle()));
  ASSERT_EQ(Impacts().size(), 1u);
  EXPECT_EQ(Impacts()[0]->typeId, 1101);
  EXPECT_NEAR(Impacts()[0]->x, 121, 2);
}

TEST_F(ShotWorld, ShellsBounceOffWallsBySideHitWithTheWallsSound) {
  struct Case {
    const char* what;
    std::int32_t wallX, wallY, wallW, wallH;
    std::uint8_t hardness;
    double shotX, shotY, angle, after;
    int sound;
  };
  // Hardness 10 gives SfxBounce and hardness 30 gives SfxMetal. A side wall mirrors x (0.3 → π −
  // 0.3), a floor mirrors y (−1.2 → 1.2), and the shot aimed at the box's corner mirrors both
  // (−π/4 → 3π/4).
  const Case cases[] = {
      {"side wall", 200, 0, 20, 600, 10, 100, 300, 0.3, kPi - 0.3, SfxBounce},
      {"floor", 0, 200, 800, 20, 30, 100, 100, -1.2, 1.2, SfxMetal},
      {"corner", 200, 200, 40, 40, 10, 150, 150, -kPi / 4, 3 * kPi / 4, SfxBounce},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeWorld(40, 30);
    sounds.events.clear();
    Wall(c.wallX, c.wallY, c.wallW, c.wallH, 8, c.hardness);
    GOProjectile* shell = Fire(1200, c.shotX, c.shotY, c.angle, Launcher(), 1000);
    // Bounce counts start at 1000, so the first bounce shows as 999 and the loop can stop on it.
    for (int i = 0; i < 40 && shell->bouncesLeft == 1000; ++i) Step();
    ASSERT_EQ(shell->bouncesLeft, 999);
    EXPECT_TRUE(shell->hasBounced);
    EXPECT_NEAR(shell->heading, WrapAngle(c.after), 1e-6);
    EXPECT_EQ(sounds.Count(c.sound), 1);
    EXPECT_FALSE(shell->done);
    // It flies on along the new heading.
    const std::int32_t x0 = shell->x, y0 = shell->y;
    Step();
    Step();
    // Screen y grows downwards, so a positive sine must show as y decreasing. Both signs compare
    // the next two frames of movement with the new heading.
    EXPECT_EQ(Sign(shell->x - x0), Sign(std::round(std::cos(c.after) * 1000)));
    EXPECT_EQ(Sign(y0 - shell->y), Sign(std::round(std::sin(c.after) * 1000)));
  }
}

TEST_F(ShotWorld, BouncingShellEndsAtTheFirstContactAfterFiveSeconds) {
  Wall(80, 0, 20, 600, 8);
  Wall(300, 0, 20, 600, 8);
  GOProjectile* shell = Fire(1200, 200, 300, 0, Launcher(), 1000);
  const ObjectHandle h = shell->Handle();
  std::int32_t lastAge = 0, bounces = 0;
  // Every contact before 5000 ms is a bounce with no impact; the check inside the loop holds this
  // until the shell is gone.
  for (int i = 0; i < 400 && world->Resolve(h); ++i) {
    lastAge = shell->ageMs;
    bounces = 1000 - shell->bouncesLeft;
    EXPECT_TRUE(Impacts().empty());
    Step();
  }
  ASSERT_FALSE(world->Resolve(h));
  // 0.7 px/ms between walls 200 px apart: a contact every ~280 ms.
  EXPECT_GT(lastAge, 5000);
  EXPECT_LT(lastAge, 5000 + 320);
  EXPECT_GE(bounces, 16);
  ASSERT_EQ(Impacts().size(), 1u);
  EXPECT_EQ(Impacts()[0]->typeId, 1101);
}

TEST_F(ShotWorld, ShellWedgedBetweenTwoWallsEndsOnTheSecondBounceInARow) {
  // The shell's box spans x - 2 .. x + 3: walls touch it on both sides.
  Wall(78, 80, 20, 40);
  Wall(104, 80, 20, 40);
  GOProjectile* shell = Fire(1200, 100, 100, 0, Launcher(), 1000);
  const ObjectHandle h = shell->Handle();
  // Each frame the shell touches walls on both sides. The first bounce leaves it flying, the
  // second in a row sets done, and the following frame removes it with one impact.
  Step();
  EXPECT_EQ(shell->bouncesLeft, 999);
  EXPECT_FALSE(shell->done);
  Step();
  EXPECT_EQ(shell->bouncesLeft, 998);
  EXPECT_TRUE(shell->done);
  Step();
  EXPECT_FALSE(world->Resolve(h));
  ASSERT_EQ(Impacts().size(), 1u);
}

TEST_F(ShotWorld, BouncingShellEndsOnATargetableObjectInsteadOfBouncing) {
  auto* tank = new Box(20, 20, 8);
  tank->targetable = true;
  tank->MoveTo(300, 290);
  world->InsertObject(tank);
  // A targetable box ends the shell on first contact, near its left edge at x 300, with no bounce
  // sound.
  GOProjectile* shell = Fire(1200, 100, 300, 0, Launcher(), 1000);
  ASSERT_TRUE(RunUntilGone(shell->Handle(), 40));
  ASSERT_EQ(Impacts().size(), 1u);
  EXPECT_NEAR(Impacts()[0]->x, 297, 2);
  EXPECT_EQ(sounds.Count(SfxBounce) + sounds.Count(SfxMetal), 0);
}

// A teleport pad stand-in: free or taken, and told when something jumped in.
class Pad : public Box, public TeleportDestination {
 public:
  Pad() : Box(20, 20, 0) {}
  bool IsFreeForJump() override { return free; }
  bool free = true;
};

TEST_F(ShotWorld, CaughtShotJumpsToAFreeDestinationKeepingItsOffset) {
  for (const bool free : {true, false}) {
    SCOPED_TRACE(free ? "free" : "taken");
    MakeWorld(40, 30);
    auto* pad = new Pad;
    pad->free = free;
    pad->MoveTo(500, 400);
    world->InsertObject(pad);
    GOProjectile* shot = Fire(1201, 100, 100, 0);
    // What a teleport does to a mover inside it: the jump target and the offset.
    shot->HandleMessage(MsgTeleportCapture, pad, 95, 98, static_cast<std::int32_t>(pad->serial), 0);
    ASSERT_EQ(shot->teleportTo, pad->Handle());
    Step();
    EXPECT_FALSE(shot->teleportTo);
    EXPECT_EQ(pad->Count(MsgTeleportDone), free ? 1 : 0);
    // Jumped to the pad plus (5, 2), then flew on 18 px.
    EXPECT_EQ(shot->x, free ? 523 : 118);
    EXPECT_EQ(shot->y, free ? 402 : 100);
  }
}

// ---- bullets -------------------------------------------------------------------

TEST_F(ShotWorld, BulletsDamageWhatTheyHitOnceAndLeaveNoExplosion) {
  struct Case {
    std::int32_t type;
    bool air;
    std::uint8_t hardness;
    std::int32_t damage;
  };
  const Case cases[] = {
      {1207, false, 30, 10},
      {1207, true, 10, 10},
      {1206, false, 10, 10},
      {1206, true, 30, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << (c.air ? " air" : " ground"));
    MakeWorld(40, 30);
    sounds.events.clear();
    // A 40 x 40 target over four cells; the bullet's box crosses two rows of them.
    Box* target = Wall(200, 180, 40, 40, c.air ? 16 : 8, c.hardness);
    std::vector<std::int32_t> damageFrom;  // sender types, taken while the sender lives
    target->hook = [&](std::int32_t id, GameObject* sender, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t) {
      if (id == MsgDamage) damageFrom.push_back(sender ? sender->typeId : 0);
    };
    GOProjectile* bullet = Fire(c.type, 100, 200, 0);
    bullet->SetAirLayer(c.air);
    ASSERT_TRUE(RunUntilGone(bullet->Handle()));
    ASSERT_EQ(target->Count(MsgDamage), 1);
    for (const auto& r : target->got)
      if (r.id == MsgDamage) {
        EXPECT_EQ(r.a, c.damage);
      }
    EXPECT_EQ(damageFrom, std::vector<std::int32_t>{c.type});
    EXPECT_TRUE(Impacts().empty());
    const int tsings = sounds.Count(SfxTsing1) + sounds.Count(SfxTsing2) + sounds.Count(SfxTsing3);
    // Hardness 20 or more draws one of the three ricochet sounds, and a softer target gets
    // SfxBounce2. In these cases the damage is 20 only for type 1206 against the air target.
    EXPECT_EQ(tsings, c.hardness >= 20 ? 1 : 0);
    EXPECT_EQ(sounds.Count(SfxBounce2), c.hardness >= 20 ? 0 : 1);
  }
}

TEST_F(ShotWorld, BulletsNeverStopAMoverButOtherShotsDo) {
  struct Case {
    std::int32_t type;
    bool blocks;
  };
  for (const Case c : {Case{1207, false}, Case{1206, false}, Case{1200, true}, Case{1203, true}}) {
    SCOPED_TRACE(c.type);
    MakeWorld(40, 30);
    // The shot sits at (130, 100) pointing up, in the path of a 10 × 10 mover starting at x 100. A
    // mover that nothing stops ends at 160.
    GOProjectile* shot = Fire(c.type, 130, 100, kPi / 2);
    auto* mover = new worldrig::Mover(10, 10);
    mover->MoveTo(100, 100);
    world->InsertObject(mover);
    mover->Move(0, 0, 60, 0);
    if (c.blocks) {
      EXPECT_LT(mover->x, 130);
      EXPECT_TRUE(shot->done);  // the mover ran into it
    } else {
      EXPECT_EQ(mover->x, 160);
      EXPECT_FALSE(shot->done);
    }
  }
}

// ---- impacts -------------------------------------------------------------------

TEST_F(ShotWorld, ImpactObjectByKindAndLayer) {
  struct Case {
    std::int32_t type;
    bool air;
    std::int32_t impact;
  };
  const Case cases[] = {
      {1200, false, 1101}, {1200, true, 1108},  {1203, false, 1101}, {1204, true, 1108},  {1204, false, 1101},
      {1205, true, 1108},  {1201, false, 1103}, {1202, false, 1105}, {1208, false, 1109}, {1209, false, 1104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << (c.air ? " air" : " ground"));
    MakeWorld(40, 30);
    // The wall's category, 16 for air and 8 for ground, matches the shot's layer. The impact is
    // made where the shot stopped: between x 185 and 200, on the shot's own row at y 200.
    Wall(200, 100, 20, 200, c.air ? 16 : 8);
    GOProjectile* shot = Fire(c.type, 100, 200, 0);
    shot->SetAirLayer(c.air);
    ASSERT_TRUE(RunUntilGone(shot->Handle()));
    const auto impacts = Impacts();
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_EQ(impacts[0]->typeId, c.impact);
    EXPECT_GE(impacts[0]->x, 185);
    EXPECT_LE(impacts[0]->x, 200);
    EXPECT_EQ(impacts[0]->y, 200);
  }
}

TEST_F(ShotWorld, ShotLeavingTheWorldVanishesWithoutImpact) {
  // The shell at x 780, moving 14 px a frame, is out within ten frames, and the rocket fired
  // straight up from y 30 is out within fifty. Neither leaves an impact.
  GOProjectile* shell = Fire(1200, 780, 300, 0);
  GOProjectile* rocket = Fire(1204, 400, 30, kPi / 2);
  ASSERT_TRUE(RunUntilGone(shell->Handle(), 10));
  ASSERT_TRUE(RunUntilGone(rocket->Handle(), 50));
  EXPECT_TRUE(Impacts().empty());
}

// ---- arming and homing ---------------------------------------------------------

TEST_F(ShotWorld, ArmingDistanceSwitchesTheLayerEightyPixelsOut) {
  struct Case {
    std::int32_t type;
    bool startAir, armedAir;
  };
  // The layer a shot starts on and the layer it has once armed: 1203 climbs; 1204, 1206 and 1207
  // come down; 1205 and 1200 keep their layer.
  const Case cases[] = {
      {1203, false, true}, {1204, true, false}, {1205, true, true},
      {1206, true, false}, {1207, true, false}, {1200, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    MakeWorld(40, 30);
    GOProjectile* shot = Fire(c.type, 100, 300, 0);
    shot->SetAirLayer(c.startAir);
    // 6400 is 80 squared, the arming distance, and it is cleared to 0 at the switch.
    shot->armDistSq = 6400;
    bool sawUnarmed = false, sawArmed = false;
    for (int i = 0; i < 100 && shot->x < 300; ++i) {
      // The switch happens at the first update that starts 80 px or more out.
      const bool out = shot->ageMs > 0 && shot->x - shot->launchX >= 80;
      Step(10);
      EXPECT_EQ(shot->OnAirLayer(), out ? c.armedAir : c.startAir) << "at x " << shot->x;
      EXPECT_EQ(shot->armDistSq, out ? 0 : 6400);
      EXPECT_EQ(shot->collidesWith, shot->category);
      EXPECT_EQ(shot->layer, shot->OnAirLayer() ? 4 : 2);
      (out ? sawArmed : sawUnarmed) = true;
    }
    EXPECT_EQ(shot->launchX, 100);
    EXPECT_TRUE(sawUnarmed && sawArmed);
  }
}

TEST_F(ShotWorld, GroundToAirRocketClimbsAtItsArmingTime) {
  GOProjectile* rocket = Fire(1203, 100, 300, 0);
  rocket->armTimeMs = 100;
  // Four 20 ms frames bring the age to 80, which is below the 100 ms arming time.
  for (int i = 0; i < 4; ++i) Step(20);
  EXPECT_FALSE(rocket->OnAirLayer());
  Step(20);  // age 100
  EXPECT_TRUE(rocket->OnAirLayer());
  EXPECT_EQ(rocket->armTimeMs, 0);
}

TEST_F(ShotWorld, HomingRocketSteersOverGroundObjectsAndDropsNearItsTarget) {
  Box* target = Wall(400, 100, 20, 20, 8);
  Box* between = Wall(240, 190, 20, 20, 8);  // on the straight line to the target
  GOProjectile* rocket = Fire(1204, 100, 300, 0);
  rocket->homing = true;
  rocket->homingTarget = target->Handle();
  const ObjectHandle h = rocket->Handle();
  bool dropped = false;
  for (int i = 0; i < 300 && world->Resolve(h); ++i) {
    const double dx = target->x - rocket->x, dy = target->y - rocket->y;
    const double distSq = dx * dx + dy * dy;
    const bool wasHoming = rocket->homing;
    Step();
    if (!world->Resolve(h)) break;
    // While the rocket is homing and its squared distance is above 1000, its new heading equals
    // the bearing taken from the positions before the frame. Once the squared distance is below
    // 1600 (40 px), it stays on the ground layer.
    if (wasHoming && distSq > 1000) {
      EXPECT_NEAR(rocket->heading, Bearing(dx, dy), 1e-9);
    }
    if (distSq < 1600) dropped = true;
    EXPECT_EQ(rocket->OnAirLayer(), !dropped) << "distance^2 " << distSq;
  }
  EXPECT_FALSE(world->Resolve(h));
  EXPECT_TRUE(dropped);
  EXPECT_EQ(between->Count(MsgCollision), 0);
  ASSERT_EQ(Impacts().size(), 1u);
  EXPECT_EQ(Impacts()[0]->typeId, 1101);
  EXPECT_NEAR(Impacts()[0]->x, 400, 25);
}

TEST_F(ShotWorld, HomingEndsForGoodInsideThirtyOnePixels) {
  Box* target = Wall(300, 300, 20, 20, 0);  // nothing collides with it
  GOProjectile* rocket = Fire(1205, 100, 330, 0);
  rocket->homing = true;
  rocket->homingTarget = target->Handle();
  int frames = 0;
  while (rocket->homing && frames < 200) {
    const std::int64_t dx = target->x - rocket->x, dy = target->y - rocket->y;
    Step();
    ++frames;
    // Homing must stay on exactly while the squared distance before the frame is above 1000. The
    // 64-bit products keep the squares from overflowing.
    EXPECT_EQ(rocket->homing, dx * dx + dy * dy > 1000);
  }
  ASSERT_FALSE(rocket->homing);
  EXPECT_FALSE(rocket->OnAirLayer());
  // It flies straight on even when the target moves away.
  const double heading = rocket->heading;
  target->MoveTo(300, 20);
  Step();
  Step();
  EXPECT_EQ(rocket->heading, heading);
  EXPECT_FALSE(rocket->homing);
}

// ---- launching -------------------------------------------------------------------

TEST_F(ShotWorld, LaunchPlacesTheShotAtTheMuzzleClampedIntoTheWorld) {
  Box* owner = Wall(10, 10, 10, 10);
  // The muzzle is 20 px along π/3: x = 100 + 20 × 0.5 = 110, and y = 100 − 20 × 0.866 = 82.68,
  // truncated to 82, because up lowers y. π/3 is π/6 clockwise of up, 2.67 frame steps, which
  // rounds to frame 3.
  GOProjectile* shot = LaunchProjectile(*world, 1201, 100, 100, kPi / 3, 20, owner->Handle());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->x, 110);  // trunc(100 + 10)
  EXPECT_EQ(shot->y, 82);   // trunc(100 - 17.32)
  EXPECT_EQ(shot->owner, owner->Handle());
  EXPECT_EQ(shot->typeId, 1201);
  EXPECT_EQ(shot->directionFrame, 3);
  // The shot was never inserted into the world, so the test deletes it itself.
  delete shot;

  // 790 + 40 cos π/4 ≈ 818 and 10 − 28 ≈ −18 lie outside the world, so they are clamped to 799 and
  // 0.
  shot = LaunchProjectile(*world, 1200, 790, 10, kPi / 4, 40, {});
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->x, 799);
  EXPECT_EQ(shot->y, 0);
  delete shot;

  EXPECT_TRUE(ObjectFactory::CreateObject(*world, 1210).empty());
  EXPECT_EQ(LaunchProjectile(*world, 1210, 100, 100, 0, 0, {}), nullptr);
  EXPECT_EQ(LaunchProjectile(*world, 1101, 100, 100, 0, 0, {}), nullptr);  // made, but not a shot
}

}  // namespace

namespace {
using shottest::ShotWorld;

// The same small world with the game's own explosions.
class RealBlasts : public ShotWorld {
 protected:
  RealBlasts() { standInBlasts = false; }
};

TEST_F(RealBlasts, HomingRocketWithoutOwnerLeavesADoubleStrengthGroundBlast) {
  struct Case {
    bool owned, homing;
    double scale;
  };
  // Only an unowned rocket that was homing when it hit gives a blast of scale 2. An owned homing
  // rocket, or an unowned rocket that was not homing, gives 1.
  for (const Case c : {Case{false, true, 2.0}, Case{true, true, 1.0}, Case{false, false, 1.0}}) {
    SCOPED_TRACE(testing::Message() << (c.owned ? "owned" : "no owner") << (c.homing ? ", homing" : ""));
    MakeWorld(40, 30);
    auto* target = Wall(300, 290, 20, 20, 8);
    GOProjectile* rocket = Fire(1204, 100, 300, 0, c.owned ? Launcher() : ObjectHandle{});
    rocket->SetAirLayer(false);
    if (c.homing) {
      rocket->homing = true;
      rocket->homingTarget = target->Handle();
    }
    ASSERT_TRUE(RunUntilGone(rocket->Handle()));
    const auto blasts = OfType(1101);
    ASSERT_EQ(blasts.size(), 1u);
    auto* blast = dynamic_cast<GOExplosion*>(blasts[0]);
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->damageScale, c.scale);
  }
}

}  // namespace
