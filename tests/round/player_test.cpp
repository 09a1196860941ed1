// The player's tank on a manual clock: driving at the set speed, turning,
// the turret, weapon switching, damage, death and repair.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/display.h"
#include "platform/effects.h"
#include "platform/sheet_regions.h"
#include "round_fixture.h"

using namespace bv;

namespace {
using roundtest::openMap;
using roundtest::Round;
constexpr double kPi = std::numbers::pi;

TEST(Player, DrivesAtTheSetSpeedTimesTheGroundAndTurnsAQuarterPerSecond) {
  Round r;
  r.Load(openMap(60, 60, {{30, 30}}));
  GOPlayer* p = r.Player(0);
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->topSpeed, 0.13);
  r.Frame();
  const double x0 = p->exactX, y0 = p->exactY, h0 = p->heading;
  r.actions[0][ActForward] = true;
  for (int i = 0; i < 50; ++i) r.Frame(20);  // one second
  // Grass lets a tank go at 90 % of its top speed.
  const double driven = std::hypot(p->exactX - x0, p->exactY - y0);
  EXPECT_NEAR(driven, 0.13 * 0.9 * 1000, 3.0);
  // Along the heading (y grows downwards).
  EXPECT_NEAR(std::atan2(-(p->exactY - y0), p->exactX - x0), std::remainder(h0, 2 * kPi), 0.02);
  r.actions[0][ActForward] = false;
  r.actions[0][ActLeft] = true;
  for (int i = 0; i < 50; ++i) r.Frame(20);
  EXPECT_NEAR(std::remainder(p->heading - h0, 2 * kPi), kPi / 2, 1e-9);
  EXPECT_GE(p->heading, -kPi);
  EXPECT_LE(p->heading, kPi);
}

}  // namespace

namespace {
// Short frames (a fast display) give the same distance as long ones.
TEST(Player, DistanceDoesNotDependOnTheFrameLength) {
  for (std::uint32_t frameMs : {1u, 3u, 7u, 16u, 40u}) {
    SCOPED_TRACE(frameMs);
    Round r;
    r.Load(openMap(60, 60, {{30, 30}}));
    GOPlayer* p = r.Player(0);
    r.Frame(frameMs);
    const double x0 = p->exactX, y0 = p->exactY;
    r.actions[0][ActForward] = true;
    for (std::uint32_t t = 0; t < 1200; t += frameMs) r.Frame(frameMs);
    const double driven = std::hypot(p->exactX - x0, p->exactY - y0);
    EXPECT_NEAR(driven, 0.13 * 0.9 * (1200 / frameMs) * frameMs, 4.0);
  }
}
}  // namespace

namespace {

TEST(Player, EachWeaponPressSwitchesOnceToTheNextLoadedWeapon) {
  Round r;
  r.Load(openMap(40, 30, {{10, 10}}));
  GOPlayer* p = r.Player(0);
  EXPECT_EQ(p->weapons->selected->typeId, 2);
  // Only the first weapon is loaded: the selection stays.
  r.actions[0][ActWeapon] = true;
  r.Frame();
  EXPECT_EQ(p->weapons->selected->typeId, 2);
  r.actions[0][ActWeapon] = false;
  r.Frame();
  p->HandleMessage(MsgCollect, nullptr, 5, 10, 0, 0);  // plasma gun
  p->HandleMessage(MsgCollect, nullptr, 12, 1, 0, 0);  // air strike
  // Held for two seconds: one switch, skipping the empty weapons 4 and 7.
  r.actions[0][ActWeapon] = true;
  for (int i = 0; i < 100; ++i) r.Frame();
  EXPECT_EQ(p->weapons->selected->typeId, 5);
  r.actions[0][ActWeapon] = false;
  r.Frame();
  r.actions[0][ActWeapon] = true;
  r.Frame();
  EXPECT_EQ(p->weapons->selected->typeId, 12);
  r.actions[0][ActWeapon] = false;
  r.Frame();
  r.actions[0][ActWeapon] = true;
  r.Frame();
  EXPECT_EQ(p->weapons->selected->typeId, 2);  // round the cycle
}

TEST(Player, AShotFlashesAtTheMuzzleForAMomentAndALaidMineDoesNot) {
  Round r;
  r.Load(openMap(40, 30, {{10, 10}}));
  GOPlayer* p = r.Player(0);
  r.Frame();
  EXPECT_EQ(p->MuzzleFlashFrame(), -1);
  p->heading = 0;  // hull and turret face east
  p->turretOffset = 0;
  r.actions[0][ActFire] = true;
  r.Frame();
  r.actions[0][ActFire] = false;
  ASSERT_EQ(p->MuzzleFlashFrame(), 0);
  // Drawn on the page just finished, centred 17 px along the turret: the
  // flash's first frame as the sheet holds it, up to the tank image's right edge.
  const PlayerView& v = *r.game.views[0];
  const sheetregions::Rect& f = sheetregions::kMuzzleFlash;
  const int left = p->x + 1 + 17 - f.w / 2 - v.pageCamX[r.page] + v.rect.left;
  const int top = p->y - 1 - f.h / 2 - v.pageCamY[r.page] + v.rect.top;
  const std::uint32_t key = r.sheet->mapRgb(0, 255, 255);
  int same = 0, opaque = 0;
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < 13; ++x) {
      const std::uint32_t s = r.sheet->pixel(f.x + x, f.y + y);
      if (s == key) continue;
      ++opaque;
      same += r.pages[r.page]->pixel(left + x, top + y) == s;
    }
  EXPECT_GT(opaque, 200);
  EXPECT_EQ(same, opaque);
  // The fresh frame for 50 ms, the fading one up to 110 ms, then none.
  std::vector<int> frames;
  for (int i = 0; i < 6; ++i) {
    r.Frame(20);
    frames.push_back(p->MuzzleFlashFrame());
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 1, 1, -1}));
  // A mine is laid, not shot: no flash.
  p->HandleMessage(MsgCollect, nullptr, 4, 5, 0, 0);
  ASSERT_TRUE(p->weapons->Select(4));
  for (int i = 0; i < 30; ++i) r.Frame(20);
  r.actions[0][ActFire] = true;
  r.Frame();
  r.actions[0][ActFire] = false;
  int mines = 0;
  for (GameObject* o = r.game.world->objects; o; o = o->next) mines += o->typeId == 1300;
  EXPECT_EQ(mines, 1);
  EXPECT_EQ(p->MuzzleFlashFrame(), -1);
}

TEST(Player, TheTurretTurnsAloneAndKeepsItsOffsetWhenTheBodyTurns) {
  Round r;
  r.Load(openMap(40, 30, {{10, 10}}));
  GOPlayer* p = r.Player(0);
  r.Frame();
  const double h0 = p->heading;
  r.actions[0][ActTurret] = true;
  r.actions[0][ActLeft] = true;
  for (int i = 0; i < 25; ++i) r.Frame(20);  // half a second at 180 degrees per second
  EXPECT_DOUBLE_EQ(p->heading, h0);
  EXPECT_NEAR(p->turretOffset, kPi / 2, 1e-9);
  EXPECT_EQ(r.sink.holds[SfxTurretEngine], 1);
  r.actions[0][ActTurret] = false;  // now the body turns; the turret goes with it
  for (int i = 0; i < 25; ++i) r.Frame(20);
  EXPECT_EQ(r.sink.holds[SfxTurretEngine], 0);
  EXPECT_NEAR(p->turretOffset, kPi / 2, 1e-9);
  EXPECT_NEAR(std::remainder(p->heading - h0, 2 * kPi), kPi / 4, 1e-9);
  // The turret angle is the body's plus the offset, on the 64 directions.
  const double step = 2 * kPi / 64;
  EXPECT_NEAR(std::remainder(p->turretAngle - (p->heading + kPi / 2), 2 * kPi), 0, step / 2 + 1e-9);
  EXPECT_NEAR(std::fmod(p->turretAngle, step), 0, 1e-9);
}

TEST(Player, DamageKillsInTheNextUpdateLeavingAWreckExplosionAndFire) {
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(40, 30, {{10, 10}, {30, 20}}));
  GOPlayer* p = r.Player(0);
  r.actions[0][ActForward] = true;
  r.Frame();
  EXPECT_EQ(r.sink.holds[SfxTankEngine1], 1);
  p->health = 100;
  p->HandleMessage(MsgDamage, r.Player(1), 250, 0, 0, 0);
  EXPECT_EQ(p->health, 0);
  EXPECT_TRUE(p->alive);
  r.Frame();
  EXPECT_FALSE(p->alive);
  std::map<int, int> made;
  for (GameObject* o = r.game.world->objects; o; o = o->next)
    if (o->typeId == 1106 || (o->typeId == 1110 && o->owner == p->Handle())) ++made[o->typeId];
  EXPECT_EQ(made[1106], 1);
  EXPECT_EQ(made[1110], 1);
  EXPECT_EQ(r.sink.holds[SfxTankEngine1], 0);
  EXPECT_EQ(p->throttle, 0);
  EXPECT_EQ(p->turret->frame, 64);  // the wreck
  // A wreck stays in the world and no longer drives.
  const double x = p->exactX;
  for (int i = 0; i < 10; ++i) r.Frame();
  EXPECT_EQ(p->exactX, x);
  EXPECT_EQ(r.game.world->players[0], p);
  // Its own messages and shielded damage change nothing.
  GOPlayer* q = r.Player(1);
  q->HandleMessage(MsgDamage, q, 500, 0, 0, 0);
  q->effects |= EffectShield;
  q->HandleMessage(MsgDamage, p, 500, 0, 0, 0);
  EXPECT_EQ(q->health, kPlayerMaxHealth);
}

TEST(Player, RepairCapsAtFullHealthAndSoundsOnANewHundred) {
  Round r;
  r.Load(openMap(40, 30, {{10, 10}}));
  GOPlayer* p = r.Player(0);
  p->health = 1250;
  p->HandleMessage(MsgRepair, nullptr, 100, 0, 0, 0);
  EXPECT_EQ(p->health, 1300);
  EXPECT_EQ(r.sink.plays[SfxRepair], 1);
  p->health = 1210;
  p->HandleMessage(MsgRepair, nullptr, 50, 0, 0, 0);  // 12 hundreds still
  EXPECT_EQ(r.sink.plays[SfxRepair], 1);
}

TEST(Player, TheHealthBarIsThirtyFivePixelsFullAndFiveEmpty) {
  Round r;
  r.Load(openMap(40, 30, {{10, 10}}));
  GOPlayer* p = r.Player(0);
  Surface page(200, 200, 32);
  DrawTarget& t = drawTarget();
  for (auto [health, width, frame] :
       {std::tuple{1300, 35, 0}, {867, 25, 0}, {866, 24, 1}, {433, 14, 2}, {0, 5, 2}}) {
    p->health = health;
    t.surface = &page;
    p->Draw(p->x - 100, p->y - 100);
    EXPECT_EQ(p->healthBar->width, width) << health;
    EXPECT_EQ(p->healthBar->frame, frame) << health;
  }
  r.Target();
}

TEST(Player, SpeedEffectAndTheSettingsSpeed) {
  Round r;
  r.Load(openMap(40, 30, {{10, 10}}));
  GOPlayer* p = r.Player(0);
  p->HandleMessage(MsgEffectOn, nullptr, EffectSpeed, 0, 0, 0);
  EXPECT_DOUBLE_EQ(p->topSpeed, 0.13 * 1.6);
  p->HandleMessage(MsgEffectOff, nullptr, EffectSpeed, 0, 0, 0);
  EXPECT_DOUBLE_EQ(p->topSpeed, 0.13);
  settings.vehicleSpeed = 20;
  r.game.SetPlayersSpeed();
  EXPECT_DOUBLE_EQ(p->topSpeed, 0.2);
  // A settings file's value beyond the options' range 5..20 is clamped, for
  // the players of a round and for a player placed anew.
  settings.vehicleSpeed = 2000000000;
  r.game.SetPlayersSpeed();
  EXPECT_DOUBLE_EQ(p->topSpeed, 0.2);
  settings.vehicleSpeed = -40;
  r.game.Leave();
  r.Load(openMap(40, 30, {{10, 10}}));
  ASSERT_NE(r.Player(0), nullptr);
  EXPECT_DOUBLE_EQ(r.Player(0)->topSpeed, 0.05);
  settings.vehicleSpeed = 13;
}

TEST(Player, ANewSheetReachesEveryPartOfEveryObject) {
  Round r;
  r.Load(openMap(40, 30, {{10, 10}}));
  Surface other(800, 2400, 32);
  Surface* saved = display.tileSource;
  display.tileSource = &other;
  r.game.Retile();
  display.tileSource = saved;
  GOPlayer* p = r.Player(0);
  EXPECT_EQ(p->surface, &other);
  EXPECT_EQ(p->turret->surface, &other);
  EXPECT_EQ(p->marker->surface, &other);
  EXPECT_EQ(p->healthBar->surface, &other);
  EXPECT_EQ(p->muzzleFlash->surface, &other);
  EXPECT_EQ(r.game.world->Sheet(), &other);
}

}  // namespace
