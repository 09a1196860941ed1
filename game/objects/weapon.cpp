// Weapons: ammunition, reload times and bursts, the firing sound and the shot
// each weapon type creates.
#include "objects/weapon.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/settings.h"
#include "objects/jet.h"
#include "objects/player.h"
#include "objects/projectile.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/effects.h"
#include "world/factory.h"
#include "world/world.h"

namespace bv {

namespace {

// Chooses which Weapon subclass CreateWeapon builds for a row; several type ids share a class and
// differ only in their table values.
enum class WeaponClass { Turret, Laser, Rocket, MachineGun, Fireball, Mine, TimeBomb, AirStrike };

// One weapon type. A burst of n shots (burstLength > 1) is followed by
// longReloadMs instead of the normal reload.
struct WeaponRow {
  // Must equal the row's index plus kFirstWeaponType, which TableInOrder checks at compile time,
  // so CreateWeapon can index the table directly by type.
  std::int32_t typeId;
  const char* name;
  WeaponClass kind;
  std::int32_t creates;  // type id of the object a shot makes
  std::int32_t reloadMs;
  // A value of 0 or 1 means no bursts: CountShot only switches the reload when this is above 1.
  std::int32_t burstLength;
  std::int32_t longReloadMs;
  // U makes the weapon unlimited; 0 makes it start empty until AddAmmo gives it rounds.
  std::int32_t startAmmo;
  std::int32_t icon[4];  // left, top, right, bottom on the sheet
  double shotSpeed;      // px/ms
  // Copied into every weapon, but only WPNTurret hands it on to its shells; -1 in every row except
  // the B Cannon's.
  std::int32_t shellBounces;
};

constexpr std::int32_t U = kUnlimitedAmmo;
using WC = WeaponClass;
constexpr WeaponRow kWeapons[] = {
    {1, "Cannon", WC::Turret, 1200, 1500, 0, 0, U, {270, 1400, 280, 1410}, 0.7, -1},
    {2, "Turbo Cannon", WC::Turret, 1200, 500, 0, 0, U, {270, 1400, 280, 1410}, 0.7, -1},
    {3, "B Cannon", WC::Turret, 1200, 500, 0, 0, 0, {480, 1400, 500, 1420}, 0.7, 1000},
    {4, "Mine", WC::Mine, 1300, 100, 0, 0, 0, {280, 1400, 300, 1420}, 0.7, -1},
    {5, "Plasma Gun", WC::Laser, 1201, 240, 3, 1500, 0, {260, 1740, 280, 1760}, 0.9, -1},
    {6, "Plasma Gun", WC::Laser, 1202, 240, 3, 1500, 0, {260, 1740, 280, 1760}, 0.9, -1},
    {7, "G/A Rocket", WC::Rocket, 1203, 500, 0, 0, 0, {680, 740, 700, 760}, 0.5, -1},
    {8, "A/G Rocket", WC::Rocket, 1204, 500, 0, 0, 0, {680, 740, 700, 760}, 0.5, -1},
    {9, "A/A Rocket", WC::Rocket, 1205, 500, 0, 0, 0, {680, 740, 700, 760}, 0.5, -1},
    {10, "Machine Gun", WC::MachineGun, 1207, 150, 20, 2000, 0, {520, 1400, 540, 1420}, 1.0, -1},
    {11, "Time Bomb", WC::TimeBomb, 1302, 500, 0, 0, 0, {500, 460, 520, 480}, 0.7, -1},
    {12, "Air Strike", WC::AirStrike, kJetTypeId, 3000, 0, 0, 0, {560, 460, 580, 480}, 0.7, -1},
    {13, "HMachine Gun", WC::MachineGun, 1206, 100, 200, 2000, U, {520, 1400, 540, 1420}, 1.0, -1},
    {14, "TMachine Gun", WC::MachineGun, 1207, 150, 20, 2000, U, {520, 1400, 540, 1420}, 1.0, -1},
    {15, "Fireball", WC::Fireball, 1208, 3000, 0, 0, U, {100, 2800, 120, 2820}, 0.5, -1},
    {16, "G/A TRocket", WC::Rocket, 1205, 350, 8, 4000, 0, {680, 740, 700, 760}, 0.5, -1},
};
// One row per type id from kFirstWeaponType to kLastWeaponType, so a valid type never indexes past
// the table.
static_assert(std::size(kWeapons) == kLastWeaponType - kFirstWeaponType + 1);
// Returns false at the first row whose id is not its position plus kFirstWeaponType; for example,
// index 4 must hold id 5.
constexpr bool TableInOrder() {
  for (std::size_t i = 0; i < std::size(kWeapons); ++i)
    if (kWeapons[i].typeId != static_cast<std::int32_t>(i) + kFirstWeaponType) return false;
  return true;
}
static_assert(TableInOrder());

// Rockets climb to (or drop from) the air layer this far (squared) from launch.
constexpr std::int32_t kRocketArmDistSq = 6400;
// Cannons with a reload of at most this play the light firing sound.
constexpr std::int32_t kLightCannonReloadMs = 1000;

// Sheet overlays of the weapon icons.
constexpr Rect kSelectionFrame{200, 1400, 220, 1420};
constexpr Rect kHighlightOverlay{500, 1400, 520, 1420};
constexpr Rect kEmptyOverlay{560, 1400, 580, 1420};
// Icons are centred in a cell of this size, while the frame and overlays are drawn at the cell's
// corner.
constexpr std::int32_t kIconCell = 20;
// DrawAmmo picks between these two colours from CanFire's answer.
constexpr TextColor kReadyColour{255, 255, 255};
constexpr TextColor kNotReadyColour{255, 100, 100};
// Origin of the text texture on the menu bitmap.
constexpr int kTextTextureX = 0, kTextTextureY = 1142;

// ---- the weapon classes ---------------------------------------------------------

// Fires projectiles of one kind; the base of every shooting weapon.
class ProjectileWeapon : public Weapon {
 protected:
  // Creates the projectile at the muzzle point along `angle`, owned by the
  // carrier; the caller adds its extras and inserts it. Null when the
  // factory makes none.
  GOProjectile* Launch(std::int32_t mx, std::int32_t my, double angle) const {
    // Without a world there is nothing to launch into, so the caller gets null and inserts
    // nothing.
    World* w = WorldOf();
    if (!w) return nullptr;
    // The shot is owned by the carrier's handle, not by the weapon.
    return LaunchProjectile(*w, creates, mx, my, angle, 0, carrier->Handle());
  }
  // Passing null is allowed and returns null; callers reach this only after Muzzle has found a
  // world, so WorldOf is not null here.
  GameObject* Insert(GOProjectile* shot) const {
    if (shot) WorldOf()->InsertObject(shot);
    return shot;
  }

 public:
  // Filled from the row's creates by MakeWith or MakeBurst.
  std::int32_t creates = 0;  // projectile type id
};

// Weapons that fire bursts: after every burstLength-th shot the reload is
// longReload instead of shortReload.
class BurstWeapon : public ProjectileWeapon {
 public:
  // shotCount counts shots since the last burst reset; shortReload and longReload come from the
  // row, and CountShot writes one of them into reload.
  std::int32_t shortReload = 0, longReload = 0, burstLength = 0, shotCount = 0;

 protected:
  // The reload it chooses governs the next CanFire. Example with burstLength 3, shortReload 240
  // and longReload 1500: shots 1 and 2 set 240, shot 3 (3 % 3 == 0) sets 1500, and shot 4 sets 240
  // again.
  void CountShot() {
    ++shotCount;
    // For rows with burstLength 0, shotCount still rises but reload keeps its table value.
    if (burstLength > 1) reload = shotCount % burstLength == 0 ? longReload : shortReload;
  }
};

class WPNTurret : public ProjectileWeapon {
 public:
  GameObject* Fire(std::int32_t x, std::int32_t y, double angle, std::int32_t distance) override {
    std::int32_t mx, my;
    // Muzzle comes first, so without a world no round is spent and no sound is played.
    if (!Muzzle(x, y, angle, distance, mx, my)) return nullptr;
    Weapon::Fire(x, y, angle, distance);
    // With the table's reloads, the Cannon (1500 ms) plays the big sound and the Turbo and B
    // Cannons (500 ms) play the light one.
    WorldOf()->PlaySound(reload <= kLightCannonReloadMs ? SfxTurretFire : SfxBigTurretFire, 0);
    GOProjectile* shell = Launch(mx, my, angle);
    // The bounce count is set before insertion, so the shell enters the world with it.
    if (shell) shell->bouncesLeft = shellBounces;
    return Insert(shell);
  }
};

class WPNLaser : public BurstWeapon {
 public:
  GameObject* Fire(std::int32_t x, std::int32_t y, double angle, std::int32_t distance) override {
    std::int32_t mx, my;
    if (!Muzzle(x, y, angle, distance, mx, my)) return nullptr;
    // The idle test looks at the shot before this one: a pause of a long
    // reload or more starts a fresh burst.
    const std::uint32_t previousShot = lastShot;
    Weapon::Fire(x, y, angle, distance);
    // The unsigned difference stays correct across a wrap of the world clock. Example: longReload
    // 1500, previous shot at 1000, now 3000, so 2000 >= 1500 resets the count and CountShot makes
    // this shot 1 of a new burst.
    if (lastShot - previousShot >= static_cast<std::uint32_t>(longReload)) shotCount = 0;
    WorldOf()->PlaySound(SfxLaser, 0);
    // Inserted before counting, so the reload CountShot sets applies only to the following shot.
    GameObject* bolt = Insert(Launch(mx, my, angle));
    CountShot();
    return bolt;
  }
};

class WPNRocket : public BurstWeapon {
 public:
  GameObject* Fire(std::int32_t x, std::int32_t y, double angle, std::int32_t distance) override {
    std::int32_t mx, my;
    if (!Muzzle(x, y, angle, distance, mx, my)) return nullptr;
    Weapon::Fire(x, y, angle, distance);
    WorldOf()->PlaySound(SfxRocketLaunch, 0);
    GOProjectile* rocket = Launch(mx, my, angle);
    // 6400 is 80 pixels squared.
    if (rocket) rocket->armDistSq = kRocketArmDistSq;
    Insert(rocket);
    CountShot();
    return rocket;
  }
};

class WPNMachineGun : public BurstWeapon {
 public:
  GameObject* Fire(std::int32_t x, std::int32_t y, double angle, std::int32_t distance) override {
    std::int32_t mx, my;
    if (!Muzzle(x, y, angle, distance, mx, my)) return nullptr;
    Weapon::Fire(x, y, angle, distance);
    WorldOf()->PlaySound(SfxMachineGun, 0);
    GOProjectile* bullet = Launch(mx, my, angle);
    // The helicopters' and turrets' guns shoot on the air layer.
    if (bullet && (typeId == 13 || typeId == 14)) bullet->SetAirLayer(true);
    Insert(bullet);
    CountShot();
    return bullet;
  }
};

class WPNFireball : public ProjectileWeapon {
 public:
  GameObject* Fire(std::int32_t x, std::int32_t y, double angle, std::int32_t distance) override {
    std::int32_t mx, my;
    if (!Muzzle(x, y, angle, distance, mx, my)) return nullptr;
    Weapon::Fire(x, y, angle, distance);
    WorldOf()->PlaySound(SfxFireball, 0);
    return Insert(Launch(mx, my, angle));
  }
};

// Lays an object (mine or time bomb) and takes it back at once when its
// footprint overlaps something: then the shot costs nothing and the weapon
// is ready again.
class LayingWeapon : public Weapon {
 public:
  // A separate field from ProjectileWeapon::creates; MakeWith fills it from the row.
  std::int32_t creates = 0;

 protected:
  GameObject* Lay(std::int32_t x, std::int32_t y, double angle, std::int32_t distance, bool centreInCell) {
    std::int32_t mx, my;
    if (!Muzzle(x, y, angle, distance, mx, my)) return nullptr;
    Weapon::Fire(x, y, angle, distance);
    World& w = *WorldOf();
    std::vector<GameObject*> made = ObjectFactory::CreateObject(w, creates);
    if (made.empty()) return nullptr;
    GameObject* laid = made.front();
    // The extra objects were never inserted, so deleting them here leaves no dangling entries in
    // the world.
    for (std::size_t i = 1; i < made.size(); ++i) delete made[i];  // never more than one
    // Snaps to the centre of the cell holding the point: subtracting the remainder gives the
    // cell's edge, and half a cell is added. If kCellSize is 32, mx 75 becomes 64 + 16 = 80.
    // Muzzle's clamp keeps mx and my non-negative, so the remainder is never negative.
    if (centreInCell) {
      mx = mx - mx % kCellSize + kCellSize / 2;
      my = my - my % kCellSize + kCellSize / 2;
    }
    // Moving objects are placed with MoveExact; all others use MoveTo.
    if (auto* m = dynamic_cast<GOMoving*>(laid))
      m->MoveExact(mx, my);
    else
      laid->MoveTo(mx, my);
    // The owner is set before insertion, so the object is inserted already belonging to the
    // carrier.
    laid->owner = carrier->Handle();
    w.InsertObject(laid);
    // The object stays only if probeClear is still true after the MsgOverlapProbe query over its
    // position.
    laid->probeClear = true;
    w.QueryRect(MsgOverlapProbe, laid, 0, laid->x, laid->y, 0);
    if (laid->probeClear) return laid;
    // Blocked: give the round back, make the weapon ready and take the
    // object out of the world and its object list.
    if (ammo != kUnlimitedAmmo) ++ammo;
    // Moves the last shot back by a whole reload so that now - lastShot >= reload and CanFire is
    // true at once. Example: reload 100, fired at 5000, lastShot becomes 4900.
    lastShot -= static_cast<std::uint32_t>(reload);
    w.RemoveObject(laid);
    if (!w.DeleteObject(laid)) laid->dead = true;  // the world deletes it in its next update
    return nullptr;
  }
};

class WPNMine : public LayingWeapon {
 public:
  GameObject* Fire(std::int32_t x, std::int32_t y, double angle, std::int32_t distance) override {
    // Mines snap to the centre of their cell.
    return Lay(x, y, angle, distance, true);
  }
};

class WPNTimeBomb : public LayingWeapon {
 public:
  GameObject* Fire(std::int32_t x, std::int32_t y, double angle, std::int32_t distance) override {
    // Time bombs lie at the exact muzzle point.
    return Lay(x, y, angle, distance, false);
  }
};

class WPNAirStrike : public Weapon {
 public:
  // No Muzzle call: the position and angle only pass through to Weapon::Fire, and the jets start
  // from LaunchStrikeJet's own positions.
  GameObject* Fire(std::int32_t x, std::int32_t y, double angle, std::int32_t distance) override {
    World* w = WorldOf();
    if (!w) return nullptr;
    w->PlaySound(SfxAirStrike, 0);
    Weapon::Fire(x, y, angle, distance);
    GameObject* lastJet = nullptr;
    // One jet for each living player other than the carrier. The round is spent and the sound
    // plays even when there is no such player and null is returned.
    for (GameObject* o : w->players) {
      auto* p = dynamic_cast<GOPlayer*>(o);
      if (!p || o == carrier || !p->alive) continue;
      // A player whose jet the factory does not make is skipped; the result is the last jet
      // actually launched.
      if (GameObject* jet = LaunchStrikeJet(*w, *p, carrier->Handle())) lastJet = jet;
    }
    return lastJet;
  }
};

// Only shortReload is set here; CreateWeapon sets reload to the row's reloadMs, so the first shot
// waits the short reload.
template <typename T>
std::unique_ptr<T> MakeBurst(const WeaponRow& row) {
  auto weapon = std::make_unique<T>();
  weapon->creates = row.creates;
  weapon->shortReload = row.reloadMs;
  weapon->longReload = row.longReloadMs;
  weapon->burstLength = row.burstLength;
  return weapon;
}

template <typename T>
std::unique_ptr<T> MakeWith(const WeaponRow& row) {
  auto weapon = std::make_unique<T>();
  weapon->creates = row.creates;
  return weapon;
}

}  // namespace

// ---- Weapon -------------------------------------------------------------------------

Weapon::~Weapon() = default;

// Null when the weapon has no carrier; every world-dependent step checks this first.
World* Weapon::WorldOf() const {
  return carrier ? carrier->world : nullptr;
}

bool Weapon::Muzzle(std::int32_t x, std::int32_t y, double angle, std::int32_t distance, std::int32_t& mx,
                    std::int32_t& my) const {
  const World* w = WorldOf();
  if (!w) return false;
  // The y term is subtracted, so angle 0 points right and pi/2 points up the screen. Example:
  // (100, 100), distance 20, angle pi/2 gives (100, 80).
  const double ex = x + distance * std::cos(angle), ey = y - distance * std::sin(angle);
  // This is the last pixel column of the map, cellSize * cols - 1.
  const double maxX = static_cast<double>(w->cellSize) * w->cols - 1;
  const double maxY = static_cast<double>(w->cellSize) * w->rows - 1;
  // The outer max keeps the clamp's upper bound at or above 0 on an empty map, and the point is
  // truncated before clamping.
  mx = static_cast<std::int32_t>(std::clamp(std::trunc(ex), 0.0, std::max(0.0, maxX)));
  my = static_cast<std::int32_t>(std::clamp(std::trunc(ey), 0.0, std::max(0.0, maxY)));
  return true;
}

void Weapon::Tick(std::uint32_t ms) {
  if (highlight <= 0) return;
  // ms is capped at INT32_MAX so the cast cannot turn a huge tick negative and lengthen the
  // highlight.
  highlight -= static_cast<std::int32_t>(std::min<std::uint32_t>(ms, 0x7FFFFFFF));
  // Only the tick that ends the highlight marks the icons; later ticks return early because
  // highlight is already <= 0.
  if (highlight <= 0 && set) set->iconsDirty[0] = set->iconsDirty[1] = true;
}

GameObject* Weapon::Fire(std::int32_t, std::int32_t, double, std::int32_t) {
  // Unlimited (-1) and empty (0) counts are left alone; reaching 0 dirties the icons so the empty
  // overlay appears.
  if (ammo > 0) {
    --ammo;
    if (ammo == 0 && set) set->iconsDirty[0] = set->iconsDirty[1] = true;
  }
  // Subclasses call this for its bookkeeping: it records the shot time that CanFire and the
  // refunds in Lay measure from.
  if (const World* w = WorldOf()) lastShot = w->now;
  if (set) set->ammoDirty[0] = set->ammoDirty[1] = true;
  return nullptr;
}

bool Weapon::CanFire() {
  const World* w = WorldOf();
  const std::uint32_t now = w ? w->now : 0;
  // ammo != 0 lets unlimited (-1) through. The max keeps a negative reload from turning into a
  // huge unsigned wait. Example: reload 500, lastShot 1000: at 1400 not ready, at 1500 ready.
  const bool ready = ammo != 0 && now - lastShot >= static_cast<std::uint32_t>(std::max(0, reload));
  if (ready != readyShown) {
    if (set) set->ammoDirty[0] = set->ammoDirty[1] = true;
    readyShown = ready;
  }
  return ready;
}

std::unique_ptr<Weapon> Weapon::CreateWeapon(std::int32_t type, GOMoving* carrier) {
  // The range check comes before indexing kWeapons.
  if (type < kFirstWeaponType || type > kLastWeaponType) return nullptr;
  const WeaponRow& row = kWeapons[type - kFirstWeaponType];
  std::unique_ptr<Weapon> weapon;
  // Every WeaponClass value has a case, so weapon is set before the shared fields below are
  // filled.
  switch (row.kind) {
    case WC::Turret:
      weapon = MakeWith<WPNTurret>(row);
      break;
    case WC::Laser:
      weapon = MakeBurst<WPNLaser>(row);
      break;
    case WC::Rocket:
      weapon = MakeBurst<WPNRocket>(row);
      break;
    case WC::MachineGun:
      weapon = MakeBurst<WPNMachineGun>(row);
      break;
    case WC::Fireball:
      weapon = MakeWith<WPNFireball>(row);
      break;
    case WC::Mine:
      weapon = MakeWith<WPNMine>(row);
      break;
    case WC::TimeBomb:
      weapon = MakeWith<WPNTimeBomb>(row);
      break;
    case WC::AirStrike:
      weapon = std::make_unique<WPNAirStrike>();
      break;
  }
  weapon->typeId = row.typeId;
  weapon->name = row.name;
  weapon->ammo = row.startAmmo;
  weapon->reload = row.reloadMs;
  weapon->shellBounces = row.shellBounces;
  // The carrier is not owned; the weapon only points back to it.
  weapon->carrier = carrier;
  weapon->icon = Rect{row.icon[0], row.icon[1], row.icon[2], row.icon[3]};
  weapon->shotSpeed = row.shotSpeed;
  return weapon;
}

// ---- WeaponSet ----------------------------------------------------------------------

WeaponSet::WeaponSet() = default;

WeaponSet::~WeaponSet() {
  // The next pointer is saved before the delete frees the node holding it.
  for (Weapon* w = first; w;) {
    Weapon* following = w->next;
    delete w;
    w = following;
  }
}

void WeaponSet::MarkAllDirty() {
  iconsDirty[0] = iconsDirty[1] = ammoDirty[0] = ammoDirty[1] = true;
}

void WeaponSet::Add(std::unique_ptr<Weapon> weapon) {
  if (!weapon) return;
  // The set owns the weapon from here on and frees it in ~WeaponSet.
  Weapon* w = weapon.release();
  // The back-pointer lets the weapon mark the set's icons and ammunition dirty.
  w->set = this;
  w->next = nullptr;
  w->prevWeapon = last;
  if (last)
    last->next = w;
  else
    first = w;
  last = w;
  if (!selected) selected = w;
  MarkAllDirty();
}

std::int32_t WeaponSet::Count() const {
  std::int32_t n = 0;
  for (const Weapon* w = first; w; w = w->next) ++n;
  return n;
}

void WeaponSet::Next() {
  if (!selected) return;
  // Walks the ring from the weapon after the selected one, wrapping to first, and stops on
  // returning to the selected weapon. Example: A(0, selected), B(5), C(0) selects B; if no other
  // weapon has ammunition, the selection stays.
  for (Weapon* w = selected->next ? selected->next : first; w != selected; w = w->next ? w->next : first) {
    if (w->ammo != 0) {
      selected = w;
      break;
    }
  }
  // Both pages are marked dirty even when the selection did not change.
  MarkAllDirty();
}

bool WeaponSet::Select(std::int32_t typeId) {
  // A weapon with no ammunition can still be selected this way.
  Weapon* w = Find(typeId);
  if (!w) return false;
  selected = w;
  MarkAllDirty();
  return true;
}

void WeaponSet::AddAmmo(std::int32_t typeId, std::int32_t rounds) {
  Weapon* w = Find(typeId);
  if (!w) return;
  // Unlimited weapons (ammo < 0) skip the sum but still get the highlight below.
  if (w->ammo >= 0) {
    // Summed in 64 bits: huge pick-ups (multipliers) become unlimited
    // instead of wrapping round to a negative count.
    const std::int64_t sum = std::int64_t{w->ammo} + rounds;
    // Example: 99990 + 20 = 100010 > 99999, so the weapon becomes unlimited. Negative rounds stop
    // at 0.
    w->ammo =
        sum > kMaxCountedAmmo ? kUnlimitedAmmo : static_cast<std::int32_t>(std::max<std::int64_t>(sum, 0));
  }
  if (w == selected) ammoDirty[0] = ammoDirty[1] = true;
  w->highlight = kPickupHighlightMs;
  iconsDirty[0] = iconsDirty[1] = true;
}

Weapon* WeaponSet::Find(std::int32_t typeId) const {
  // Returns the first weapon of the type in list order.
  for (Weapon* w = first; w; w = w->next)
    if (w->typeId == typeId) return w;
  return nullptr;
}

void WeaponSet::Tick(std::uint32_t ms) {
  for (Weapon* w = first; w; w = w->next) w->Tick(ms);
  // Asking keeps the ammunition text's colour in step with the reload even
  // while the fire key is up.
  if (selected) selected->CanFire();
}

void WeaponSet::DrawIcons(Surface* target, int page, std::int32_t x, std::int32_t y, std::int32_t spacing,
                          const Rect& nameRect) {
  // Page is reduced to 0 or 1 to index the two-entry dirty arrays.
  page &= 1;
  // The icons come from the selected weapon's carrier's sheet, so nothing is blitted without a
  // selected weapon that has a carrier.
  Surface* sheet = selected && selected->carrier ? selected->carrier->surface : nullptr;
  if (target && sheet) {
    for (Weapon* w = first; w; w = w->next, x += spacing) {
      // Centres the icon in its cell: a 10-pixel cannon icon lands at x + 5, a 20-pixel icon at x.
      const std::int32_t ix = x + kIconCell / 2 - w->icon.width() / 2;
      const std::int32_t iy = y + kIconCell / 2 - w->icon.height() / 2;
      host::video::bltFast(target, ix, iy, sheet, &w->icon, host::video::kBltSrcColorKey);
      if (w == selected)
        host::video::bltFast(target, x, y, sheet, &kSelectionFrame, host::video::kBltSrcColorKey);
      if (w->highlight > 0)
        host::video::bltFast(target, x, y, sheet, &kHighlightOverlay, host::video::kBltSrcColorKey);
      if (w->ammo == 0)
        host::video::bltFast(target, x, y, sheet, &kEmptyOverlay, host::video::kBltSrcColorKey);
    }
  }
  // The name takes the medium face, the small one where the medium does not
  // fit the box (a narrow panel), and is left out where neither fits: the
  // selection frame still shows the weapon, and a cut-off name would not.
  Surface* texture = display.menuBitmap.get();
  if (target && selected && texture) {
    const std::int32_t room = nameRect.right - nameRect.left;
    // The medium face is tried first. A face is skipped when it is missing, unusable or wider than
    // the box, and the first one that fits is drawn.
    for (host::text::Font* font : {settings.fontMedium.get(), settings.fontSmall.get()}) {
      if (!font || !font->usable() || host::text::measureText(*font, selected->name).cx > room) continue;
      drawTexturedText(selected->name, nameRect, texture, kTextTextureX, kTextTextureY, *font,
                       host::text::kAlignRight | host::text::kAlignVCenter | host::text::kSingleLine, target);
      break;
    }
  }
  // Cleared even when nothing could be drawn.
  iconsDirty[page] = false;
}

void WeaponSet::DrawAmmo(Surface* target, int page, const Rect& rect) {
  if (!selected) return;
  page &= 1;
  // Positive counts are written as numbers, and any negative count reads "unlimited".
  const std::string text = selected->ammo > 0    ? std::to_string(selected->ammo)
                           : selected->ammo == 0 ? std::string("0")
                                                 : std::string("unlimited");
  // CanFire also updates readyShown, so this draw stays in step with the dirty tracking.
  const TextColor colour = selected->CanFire() ? kReadyColour : kNotReadyColour;
  if (target && settings.fontSmall && settings.fontSmall->usable())
    drawText(text, rect, *settings.fontSmall, colour,
             host::text::kAlignCenter | host::text::kAlignVCenter | host::text::kSingleLine, target);
  ammoDirty[page] = false;
}

// ---- air strikes ----------------------------------------------------------------------

GameObject* LaunchStrikeJet(World& world, const GameObject& target, ObjectHandle owner) {
  // Starts on the side away from the target. If the map is 800 pixels wide, a target at x 300 (<
  // 400) gets a jet from the right.
  const bool fromRight = target.x < world.cellSize * world.cols / 2;
  // Extra objects from the factory beyond the first are deleted before insertion.
  std::vector<GameObject*> jets = ObjectFactory::CreateObject(world, kJetTypeId);
  if (jets.empty()) return nullptr;
  GameObject* jet = jets.front();
  for (std::size_t i = 1; i < jets.size(); ++i) delete jets[i];  // a jet comes alone
  // The jet flies at the target's height; its x is two cells in from the right edge, or 40 on the
  // left.
  jet->MoveTo(fromRight ? world.cellSize * (world.cols - 2) : 40, target.y);
  jet->owner = owner;
  world.InsertObject(jet);
  GameObject* shadow = nullptr;
  // Every shadow made is owned by the jet and starts at the jet's position; only the first is
  // handed to Aim.
  for (GameObject* s : ObjectFactory::CreateObject(world, kJetShadowTypeId)) {
    s->owner = jet->Handle();
    s->MoveTo(jet->x, jet->y);
    world.InsertObject(s);
    if (!shadow) shadow = s;
  }
  // Aim is only called when the jet is a StrikeAircraft. The jet is returned even when no shadow
  // was made.
  if (auto* aircraft = dynamic_cast<StrikeAircraft*>(jet)) aircraft->Aim(fromRight, target.Handle(), shadow);
  return jet;
}

}  // namespace bv
