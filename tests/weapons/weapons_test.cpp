// The sixteen weapons on a world with a manual clock: what each shot makes,
// its sound, its ammunition and reload; bursts; mines withdrawn from an
// occupied cell; air strikes; the muzzle point at the map's edge; the weapon
// set's cycling and pick-ups. All with the real object classes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "objects/jet.h"
#include "objects/projectile.h"
#include "platform/effects.h"
#include "weapon_fixture.h"

using namespace bv;

namespace {
using weapontest::Arena;
constexpr double kPi = std::numbers::pi;
constexpr std::int32_t U = kUnlimitedAmmo;

struct Expected {
  std::int32_t type;
  const char* name;
  std::int32_t creates;
  std::int32_t reloadMs;
  int sound;  // -1: silent
  std::int32_t startAmmo;
  double shotSpeed;
};
constexpr Expected kTable[] = {
    {1, "Cannon", 1200, 1500, SfxBigTurretFire, U, 0.7},
    {2, "Turbo Cannon", 1200, 500, SfxTurretFire, U, 0.7},
    {3, "B Cannon", 1200, 500, SfxTurretFire, 0, 0.7},
    {4, "Mine", 1300, 100, -1, 0, 0.7},
    {5, "Plasma Gun", 1201, 240, SfxLaser, 0, 0.9},
    {6, "Plasma Gun", 1202, 240, SfxLaser, 0, 0.9},
    {7, "G/A Rocket", 1203, 500, SfxRocketLaunch, 0, 0.5},
    {8, "A/G Rocket", 1204, 500, SfxRocketLaunch, 0, 0.5},
    {9, "A/A Rocket", 1205, 500, SfxRocketLaunch, 0, 0.5},
    {10, "Machine Gun", 1207, 150, SfxMachineGun, 0, 1.0},
    {11, "Time Bomb", 1302, 500, -1, 0, 0.7},
    {12, "Air Strike", 722, 3000, SfxAirStrike, 0, 0.7},
    {13, "HMachine Gun", 1206, 100, SfxMachineGun, U, 1.0},
    {14, "TMachine Gun", 1207, 150, SfxMachineGun, U, 1.0},
    {15, "Fireball", 1208, 3000, SfxFireball, U, 0.5},
    {16, "G/A TRocket", 1205, 350, SfxRocketLaunch, 0, 0.5},
};

TEST(Weapons, OnlyTypesOneToSixteenExist) {
  EXPECT_EQ(Weapon::CreateWeapon(0, nullptr), nullptr);
  EXPECT_EQ(Weapon::CreateWeapon(17, nullptr), nullptr);
  EXPECT_EQ(Weapon::CreateWeapon(-1, nullptr), nullptr);
}

TEST(Weapons, EachTypeMakesItsObjectWithItsSoundAmmunitionAndReload) {
  for (const Expected& e : kTable) {
    SCOPED_TRACE(e.name);
    Arena a({{5, 10}, {25, 10}});
    GOPlayer* p = a.Player(0);
    std::unique_ptr<Weapon> w = Weapon::CreateWeapon(e.type, p);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->typeId, e.type);
    EXPECT_EQ(w->name, e.name);
    EXPECT_EQ(w->ammo, e.startAmmo);
    EXPECT_EQ(w->reload, e.reloadMs);
    EXPECT_DOUBLE_EQ(w->shotSpeed, e.shotSpeed);
    EXPECT_FALSE(w->CanFire() && e.startAmmo == 0) << "an empty weapon cannot fire";
    if (w->ammo == 0) w->ammo = 10;
    ASSERT_TRUE(w->CanFire());

    // Upwards from the tank, as the player fires.
    GameObject* made = w->Fire(p->x + 1, p->y - 1, kPi / 2, 20);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->typeId, e.creates);
    EXPECT_EQ(a.Count(e.creates), 1);
    EXPECT_EQ(made->owner, p->Handle());
    EXPECT_EQ(w->ammo, e.startAmmo == U ? U : 9);
    EXPECT_EQ(w->lastShot, a.world->now);
    if (e.sound >= 0) {
      EXPECT_EQ(a.sounds.Count(e.sound), 1);
      EXPECT_EQ(a.sounds.Total(), 1);
    } else {
      EXPECT_EQ(a.sounds.Total(), 0);
    }

    // Reloaded exactly after the reload time.
    EXPECT_FALSE(w->CanFire());
    a.world->now += static_cast<std::uint32_t>(e.reloadMs) - 1;
    EXPECT_FALSE(w->CanFire());
    a.world->now += 1;
    EXPECT_TRUE(w->CanFire());
  }
}

// What each kind of shot carries: bounces, arming, layer.
TEST(Weapons, ShotsCarryTheirBouncesArmingAndLayer) {
  Arena a({{5, 10}});
  GOPlayer* p = a.Player(0);
  auto fire = [&](std::int32_t type) {
    std::unique_ptr<Weapon> w = Weapon::CreateWeapon(type, p);
    w->ammo = 5;
    auto* shot = dynamic_cast<GOProjectile*>(w->Fire(p->x, p->y, 0, 20));
    EXPECT_NE(shot, nullptr) << type;
    return shot;
  };
  EXPECT_EQ(fire(1)->bouncesLeft, -1);
  EXPECT_EQ(fire(3)->bouncesLeft, 1000);
  for (std::int32_t rocket : {7, 8, 9, 16}) EXPECT_EQ(fire(rocket)->armDistSq, 6400) << rocket;
  EXPECT_EQ(fire(5)->armDistSq, 0);
  // The helicopters' and turrets' guns fire on the air layer; the player's on the ground.
  for (std::int32_t gun : {13, 14}) {
    GOProjectile* b = fire(gun);
    EXPECT_EQ(b->category, 16);
    EXPECT_EQ(b->collidesWith, 16);
    EXPECT_EQ(b->layer, 4);
  }
  GOProjectile* ground = fire(10);
  EXPECT_EQ(ground->category, 8);
  EXPECT_EQ(ground->layer, 2);
  // The heading is the firing angle.
  GOProjectile* up = nullptr;
  {
    std::unique_ptr<Weapon> w = Weapon::CreateWeapon(2, p);
    up = dynamic_cast<GOProjectile*>(w->Fire(p->x, p->y, kPi / 2, 20));
  }
  ASSERT_NE(up, nullptr);
  EXPECT_NEAR(up->heading, kPi / 2, 1e-9);
  EXPECT_EQ(up->x, p->x);
  EXPECT_EQ(up->y, p->y - 20);
}

// Fires as soon as the weapon can, millisecond by millisecond; the gaps
// between the shots.
std::vector<std::uint32_t> ContinuousFire(Arena& a, Weapon& w, int shots) {
  std::vector<std::uint32_t> gaps;
  std::uint32_t last = 0;
  for (int fired = 0; fired < shots; a.world->now += 1) {
    if (!w.CanFire()) continue;
    w.Fire(a.Player(0)->x, a.Player(0)->y, 0, 20);
    if (fired > 0) gaps.push_back(a.world->now - last);
    last = a.world->now;
    ++fired;
  }
  return gaps;
}

TEST(Weapons, BurstsUseTheLongReloadAfterEveryNthShot) {
  struct Burst {
    std::int32_t type;
    int length;
    std::uint32_t shortMs, longMs;
  };
  for (const Burst& b : {Burst{5, 3, 240, 1500}, Burst{6, 3, 240, 1500}, Burst{16, 8, 350, 4000},
                         Burst{10, 20, 150, 2000}, Burst{14, 20, 150, 2000}, Burst{13, 200, 100, 2000}}) {
    SCOPED_TRACE(b.type);
    Arena a({{5, 10}});
    std::unique_ptr<Weapon> w = Weapon::CreateWeapon(b.type, a.Player(0));
    w->ammo = U;
    const std::vector<std::uint32_t> gaps = ContinuousFire(a, *w, 2 * b.length + 2);
    std::vector<std::uint32_t> expected;
    for (int shot = 1; shot <= 2 * b.length + 1; ++shot)
      expected.push_back(shot % b.length == 0 ? b.longMs : b.shortMs);
    EXPECT_EQ(gaps, expected);
  }
  // Plain rockets have no burst.
  Arena a({{5, 10}});
  std::unique_ptr<Weapon> rocket = Weapon::CreateWeapon(7, a.Player(0));
  rocket->ammo = 20;
  EXPECT_EQ(ContinuousFire(a, *rocket, 12), std::vector<std::uint32_t>(11, 500));
}

TEST(Weapons, APlasmaGunStartsAFreshBurstAfterAPauseButAMachineGunCountsOn) {
  Arena a({{5, 10}});
  GOPlayer* p = a.Player(0);
  std::unique_ptr<Weapon> plasma = Weapon::CreateWeapon(5, p);
  plasma->ammo = U;
  EXPECT_EQ(ContinuousFire(a, *plasma, 2), std::vector<std::uint32_t>{240});
  a.world->now += 1600;  // two bolts of the burst fired, then a pause
  // Three bolts 240 ms apart again (the third ends the burst).
  EXPECT_EQ(ContinuousFire(a, *plasma, 3), (std::vector<std::uint32_t>{240, 240}));
  // The next burst after the long reload: two bolts, then a short pause,
  // which keeps the count: the third bolt ends the burst.
  EXPECT_EQ(ContinuousFire(a, *plasma, 2), std::vector<std::uint32_t>{240});
  a.world->now += 1000;
  EXPECT_EQ(ContinuousFire(a, *plasma, 2), std::vector<std::uint32_t>{1500});

  std::unique_ptr<Weapon> gun = Weapon::CreateWeapon(10, p);
  gun->ammo = U;
  ContinuousFire(a, *gun, 5);
  a.world->now += 5000;
  std::vector<std::uint32_t> expected(15, 150);
  expected[14] = 2000;  // the 20th round of the burst
  EXPECT_EQ(ContinuousFire(a, *gun, 16), expected);
}

TEST(Weapons, ALaidObjectOnAnOccupiedCellIsWithdrawnAtNoCost) {
  for (std::int32_t type : {4, 11}) {
    SCOPED_TRACE(type);
    Arena a({{5, 10}});
    GOPlayer* p = a.Player(0);
    WeaponSet set;
    set.Add(Weapon::CreateWeapon(type, p));
    Weapon* w = set.first;
    w->ammo = 3;
    // Laid 60 px to the right, well clear of the tank.
    GameObject* first = w->Fire(p->x, p->y, 0, 60);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w->ammo, 2);
    const std::int32_t created = type == 4 ? 1300 : 1302;
    EXPECT_EQ(first->typeId, created);
    EXPECT_EQ(first->owner, p->Handle());
    if (type == 4) {  // a mine sits in the middle of its cell
      EXPECT_EQ(first->x % 20, 10);
      EXPECT_EQ(first->y % 20, 10);
    } else {
      EXPECT_EQ(first->x, p->x + 60);
      EXPECT_EQ(first->y, p->y);
    }
    const std::size_t objects = a.world->ObjectCount();
    a.world->now += static_cast<std::uint32_t>(w->reload);
    ASSERT_TRUE(w->CanFire());
    set.ammoDirty[0] = set.ammoDirty[1] = false;

    EXPECT_EQ(w->Fire(p->x, p->y, 0, 60), nullptr);
    EXPECT_EQ(w->ammo, 2);
    EXPECT_TRUE(w->CanFire()) << "ready again at once";
    EXPECT_EQ(a.world->ObjectCount(), objects);
    EXPECT_EQ(a.Count(created), 1);
    // Nothing of the withdrawn object is left in the cells.
    for (std::int32_t r = 0; r < a.world->rows; ++r)
      for (std::int32_t c = 0; c < a.world->cols; ++c)
        for (const Placement* pl : a.world->CellPlacements(c, r))
          if (pl->typeId == created) {
            EXPECT_EQ(pl->object, first);
          }
    // The world goes on updating without it.
    a.env.nowMs += 20;
    a.world->Update();
    EXPECT_EQ(a.Count(created), 1);
  }
}

TEST(Weapons, UnlimitedWeaponsNeverRunOutAndAnEmptyOneCannotFire) {
  Arena a({{5, 10}});
  WeaponSet set;
  set.Add(Weapon::CreateWeapon(1, a.Player(0)));
  set.Add(Weapon::CreateWeapon(3, a.Player(0)));
  Weapon* cannon = set.first;
  Weapon* bouncer = cannon->next;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(cannon->CanFire());
    cannon->Fire(100, 100, 0, 20);
    a.world->now += 1500;
  }
  EXPECT_EQ(cannon->ammo, U);
  bouncer->ammo = 1;
  set.iconsDirty[0] = set.iconsDirty[1] = false;
  ASSERT_TRUE(bouncer->CanFire());
  bouncer->Fire(100, 100, 0, 20);
  EXPECT_EQ(bouncer->ammo, 0);
  EXPECT_TRUE(set.iconsDirty[0] && set.iconsDirty[1]) << "the empty overlay appears";
  a.world->now += 10000;
  EXPECT_FALSE(bouncer->CanFire());
}

TEST(Weapons, TheMuzzlePointIsClampedIntoTheMap) {
  Arena a({{5, 10}});
  GOPlayer* p = a.Player(0);
  std::unique_ptr<Weapon> cannon = Weapon::CreateWeapon(2, p);
  GameObject* right = cannon->Fire(a.Width() - 5, 50, 0, 20);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->x, a.Width() - 1);
  EXPECT_EQ(right->y, 50);
  GameObject* corner = cannon->Fire(4, 3, 3 * kPi / 4, 20);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->x, 0);
  EXPECT_EQ(corner->y, 0);
  GameObject* bottom = cannon->Fire(60, a.Height() - 2, 3 * kPi / 2, 20);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->y, a.Height() - 1);
  // A mine laid past the edge lies in the last cell.
  std::unique_ptr<Weapon> mine = Weapon::CreateWeapon(4, p);
  mine->ammo = 1;
  GameObject* laid = mine->Fire(a.Width() - 3, 100, 0, 40);
  ASSERT_NE(laid, nullptr);
  EXPECT_EQ(laid->x, a.Width() - 10);
  EXPECT_EQ(laid->y, 110);
}

TEST(Weapons, AnAirStrikeSendsOneJetAtEachLivingOpponent) {
  // Player 1 in the right half, player 2 in the left half, player 3 dead.
  Arena a({{15, 5}, {25, 10}, {3, 15}, {20, 18}});
  GOPlayer* shooter = a.Player(0);
  a.Player(3)->alive = false;
  std::unique_ptr<Weapon> w = Weapon::CreateWeapon(12, shooter);
  w->ammo = 2;
  GameObject* last = w->Fire(shooter->x, shooter->y, 0, 20);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(a.Count(kJetTypeId), 2);
  EXPECT_EQ(a.Count(kJetShadowTypeId), 2);
  EXPECT_EQ(a.sounds.Count(SfxAirStrike), 1);
  EXPECT_EQ(w->ammo, 1);
  std::map<std::uint32_t, GOF16*> byTarget;
  for (GameObject* o = a.world->objects; o; o = o->next)
    if (auto* jet = dynamic_cast<GOF16*>(o)) byTarget[jet->target.serial] = jet;
  ASSERT_EQ(byTarget.size(), 2u);
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    GOPlayer* target = a.Player(k);
    GOF16* jet = byTarget[target->serial];
    ASSERT_NE(jet, nullptr);
    EXPECT_EQ(jet->owner, shooter->Handle());
    EXPECT_EQ(jet->y, target->y);
    // From the far side: leftwards (course pi) at a target in the left half.
    const bool leftHalf = target->x < a.Width() / 2;
    EXPECT_EQ(jet->x, leftHalf ? a.Width() - 40 : 40);
    EXPECT_NEAR(jet->course, leftHalf ? kPi : 0, 1e-6);  // the jet keeps pi to 8 decimals
    GameObject* shadow = a.world->Resolve(jet->shadow);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->typeId, kJetShadowTypeId);
    EXPECT_EQ(shadow->owner, jet->Handle());
  }
  EXPECT_EQ(byTarget.count(a.Player(3)->serial), 0u);
  EXPECT_EQ(byTarget.count(shooter->serial), 0u);

  // Two players, the opponent dead: no jet, the round is still spent.
  Arena duel({{5, 5}, {20, 5}});
  duel.Player(1)->alive = false;
  std::unique_ptr<Weapon> strike = Weapon::CreateWeapon(12, duel.Player(0));
  strike->ammo = 1;
  EXPECT_EQ(strike->Fire(duel.Player(0)->x, duel.Player(0)->y, 0, 20), nullptr);
  EXPECT_EQ(duel.Count(kJetTypeId), 0);
  EXPECT_EQ(strike->ammo, 0);
}

// ---- the weapon set --------------------------------------------------------------

struct SetFixture {
  Arena arena{{{5, 10}}};
  WeaponSet set;
  SetFixture() {
    for (std::int32_t type : kPlayerWeapons) set.Add(Weapon::CreateWeapon(type, arena.Player(0)));
  }
  void Clean() { set.iconsDirty[0] = set.iconsDirty[1] = set.ammoDirty[0] = set.ammoDirty[1] = false; }
};

TEST(WeaponSet, NextSkipsEmptyWeaponsWrapsAroundAndStaysWhenNoOtherIsLoaded) {
  SetFixture f;
  ASSERT_EQ(f.set.selected, f.set.first);
  EXPECT_EQ(f.set.selected->typeId, 2);
  f.Clean();
  f.set.Next();
  EXPECT_EQ(f.set.selected->typeId, 2) << "only the selected weapon is loaded";
  EXPECT_TRUE(f.set.iconsDirty[0] && f.set.ammoDirty[1]);
  f.set.Find(10)->ammo = 3;
  f.set.Find(11)->ammo = 1;
  f.set.Next();
  EXPECT_EQ(f.set.selected->typeId, 10);
  f.set.Next();
  EXPECT_EQ(f.set.selected->typeId, 11);
  f.set.Next();
  EXPECT_EQ(f.set.selected->typeId, 2);
  // An emptied selected weapon is left for the next loaded one.
  f.set.Select(11);
  f.set.selected->ammo = 0;
  f.set.Next();
  EXPECT_EQ(f.set.selected->typeId, 2);
  EXPECT_FALSE(f.set.Select(13));
  EXPECT_EQ(f.set.selected->typeId, 2);
}

TEST(WeaponSet, PickUpsAddAmmunitionAndHighlightTheIcon) {
  SetFixture f;
  f.Clean();
  f.set.AddAmmo(5, 10);
  Weapon* plasma = f.set.Find(5);
  EXPECT_EQ(plasma->ammo, 10);
  EXPECT_EQ(plasma->highlight, 2000);
  EXPECT_TRUE(f.set.iconsDirty[0] && f.set.iconsDirty[1]);
  EXPECT_FALSE(f.set.ammoDirty[0]) << "not the selected weapon";
  f.Clean();
  f.set.Tick(1999);
  EXPECT_FALSE(f.set.iconsDirty[0]);
  f.set.Tick(1);
  EXPECT_TRUE(f.set.iconsDirty[0] && f.set.iconsDirty[1]) << "the highlight ends";
  f.set.Select(5);
  f.Clean();
  f.set.AddAmmo(5, 1);
  EXPECT_TRUE(f.set.ammoDirty[0] && f.set.ammoDirty[1]);
  // A type the set lacks changes nothing.
  f.Clean();
  f.set.AddAmmo(13, 5);
  EXPECT_FALSE(f.set.iconsDirty[0]);
  // Unlimited stays unlimited.
  f.set.AddAmmo(2, 7);
  EXPECT_EQ(f.set.Find(2)->ammo, U);
}

TEST(WeaponSet, AmmunitionBeyond99999BecomesUnlimitedWithoutOverflow) {
  SetFixture f;
  f.set.AddAmmo(7, 99999);
  EXPECT_EQ(f.set.Find(7)->ammo, 99999);
  f.set.AddAmmo(7, 1);
  EXPECT_EQ(f.set.Find(7)->ammo, U);
  // Sums past the 32-bit range (huge multiplied pick-ups) do not wrap round.
  f.set.AddAmmo(3, 5);
  f.set.AddAmmo(3, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(f.set.Find(3)->ammo, U);
}

// The ammunition text follows the reload even while nobody presses fire.
TEST(WeaponSet, TickReportsTheEndOfTheReload) {
  SetFixture f;
  Weapon* w = f.set.selected;
  ASSERT_TRUE(w->CanFire());
  w->Fire(100, 100, 0, 20);
  f.set.Tick(20);
  f.Clean();
  f.arena.world->now += 499;
  f.set.Tick(20);
  EXPECT_FALSE(f.set.ammoDirty[0]);
  f.arena.world->now += 1;
  f.set.Tick(20);
  EXPECT_TRUE(f.set.ammoDirty[0] && f.set.ammoDirty[1]);
}

}  // namespace
