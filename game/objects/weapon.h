// Weapons: what turns a carrier's fire command into world objects. A Weapon
// belongs to one moving object (a player, turret, jet, helicopter, fireball
// source), counts its ammunition, enforces its reload time and bursts, plays
// its firing sound and creates the shot (projectile, mine, time bomb or air
// strike). A WeaponSet holds a carrier's weapons in cycling order with one
// selected weapon and draws their icons, name and ammunition on the status
// panel. Weapons are not world objects: they live inside their carrier.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "world/moving.h"

namespace bv {

class WeaponSet;
class World;

// Ammunition value meaning "never runs out".
inline constexpr std::int32_t kUnlimitedAmmo = -1;
// Most rounds a weapon counts; a pick-up that takes it beyond makes it unlimited.
inline constexpr std::int32_t kMaxCountedAmmo = 99999;
// How long a weapon's icon stays highlighted after a pick-up.
inline constexpr std::int32_t kPickupHighlightMs = 2000;
// Weapon type ids 1-16.
inline constexpr std::int32_t kFirstWeaponType = 1, kLastWeaponType = 16;

class Weapon {
 public:
  virtual ~Weapon();

  // Counts the pick-up highlight down; when it ends the set's icons need redrawing.
  virtual void Tick(std::uint32_t ms);
  // Fires from the muzzle point (x + distance cos angle, y - distance sin
  // angle), clamped into the map. Returns the object created (the last jet of
  // an air strike), or null when nothing was made. The caller checks CanFire.
  virtual GameObject* Fire(std::int32_t x, std::int32_t y, double angle, std::int32_t distance);

  // The weapon of type 1-16 with its table values, carried by `carrier`; null
  // for any other type.
  static std::unique_ptr<Weapon> CreateWeapon(std::int32_t typeId, GOMoving* carrier);

  // Loaded and reloaded (world time since the last shot >= reload). A change
  // of the answer marks the set's ammunition text dirty (its colour changes).
  bool CanFire();

  Weapon* next = nullptr;
  Weapon* prevWeapon = nullptr;
  std::int32_t ammo = 0;    // rounds left; kUnlimitedAmmo = unlimited
  std::int32_t reload = 0;  // ms between two shots (changes during bursts)
  bool readyShown = false;
  std::int32_t shellBounces = -1;  // bounces given to cannon shells
  GOMoving* carrier = nullptr;
  Rect icon;  // icon rectangle on the sheet
  std::string name;
  WeaponSet* set = nullptr;
  std::uint32_t lastShot = 0;  // world time of the last shot
  std::int32_t typeId = 0;     // 1-16
  std::int32_t highlight = 0;  // ms the icon stays highlighted after a pick-up
  double shotSpeed = 0;        // px/ms of the shot, for leading moving targets

 protected:
  Weapon() = default;
  // The world the carrier is in, or null.
  World* WorldOf() const;
  // The muzzle point (x + distance cos angle, y - distance sin angle),
  // truncated and clamped to the map's pixels; false without a world.
  bool Muzzle(std::int32_t x, std::int32_t y, double angle, std::int32_t distance, std::int32_t& mx,
              std::int32_t& my) const;
};

class WeaponSet {
 public:
  WeaponSet();
  ~WeaponSet();
  WeaponSet(const WeaponSet&) = delete;
  WeaponSet& operator=(const WeaponSet&) = delete;

  // Appends a weapon (the set owns it); the first one added becomes selected.
  void Add(std::unique_ptr<Weapon> weapon);
  // Selects the next weapon, with wrap-around, whose ammunition is not 0; the
  // selection stays when there is none. Marks icons and ammunition dirty.
  void Next();
  // Selects the weapon of a type; false when the set has none.
  bool Select(std::int32_t typeId);
  // Adds rounds to the weapon of a type (nothing when the set has none):
  // unlimited stays unlimited, more than 99999 becomes unlimited; the icon is
  // highlighted for 2000 ms.
  void AddAmmo(std::int32_t typeId, std::int32_t rounds);
  // The weapon of a type, or null.
  Weapon* Find(std::int32_t typeId) const;
  // Ticks every weapon.
  void Tick(std::uint32_t ms);
  // Draws each weapon's icon from (x, y) every `spacing` pixels with its
  // overlays (selected, highlighted, empty), and the selected weapon's name
  // right-aligned in `nameRect` (in the small face where the medium one does
  // not fit, left out where neither does); clears iconsDirty[page].
  void DrawIcons(Surface* target, int page, std::int32_t x, std::int32_t y, std::int32_t spacing,
                 const Rect& nameRect);
  // Number of weapons in the set (icons in the row).
  std::int32_t Count() const;
  // Draws the selected weapon's ammunition centred in `rect` (white when it
  // can fire, light red otherwise); clears ammoDirty[page].
  void DrawAmmo(Surface* target, int page, const Rect& rect);

  Weapon* first = nullptr;
  Weapon* last = nullptr;
  Weapon* selected = nullptr;
  bool iconsDirty[2] = {true, true};
  bool ammoDirty[2] = {true, true};

 private:
  void MarkAllDirty();
};

// Sends one air-strike jet (722) with its shadow (723) at `target`: the jet
// starts at the target's height on the far side of the map (x = the map width
// - 40 when the target is in the left half, else 40), hunts the target and
// belongs to `owner` (none for the strikes of a round running out of time).
// The jet and its shadow are inserted; returns the jet, or null when the
// factory makes none.
GameObject* LaunchStrikeJet(World& world, const GameObject& target, ObjectHandle owner);

}  // namespace bv
