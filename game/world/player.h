// The player's tank: a moving object with a body, a separately turning
// turret, a weapon set, health, power-up effects, engine and turret sounds and
// a status panel. Map type ids 500-503 create players 0-3. A player whose
// health reaches 0 stays on the map as a wreck for the rest of the round.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/input.h"
#include "world/moving.h"

class GOPlayer;

// The weapons a player carries. The player only selects, fires, refills and
// shows them through this interface; the weapon classes implement it.
class WeaponSet {
 public:
  virtual ~WeaponSet() = default;
  // Selects the next weapon in cycling order that has ammunition; the
  // selection stays when no other weapon is loaded.
  virtual void SelectNext() = 0;
  // The selected weapon's type id.
  virtual std::int32_t Selected() const = 0;
  // Whether the selected weapon may fire now (loaded, reloaded).
  virtual bool CanFire() const = 0;
  // Fires the selected weapon from (x, y) along `angle` (radians), the shot
  // starting `muzzle` pixels out.
  virtual void Fire(GOPlayer& owner, std::int32_t x, std::int32_t y, double angle, std::int32_t muzzle) = 0;
  // Adds ammunition of a weapon type (pick-ups).
  virtual void AddAmmo(std::int32_t weaponType, std::int32_t rounds) = 0;
  // Rounds left of a weapon type.
  virtual std::int32_t Ammo(std::int32_t weaponType) const = 0;
  // Advances the panel highlight timers by the world step.
  virtual void Tick(std::uint32_t stepMs) = 0;
  // Whether the weapon icons / ammunition text need drawing on `page`; the
  // flags are cleared by the drawing calls.
  virtual bool IconsDirty(int page) const = 0;
  virtual bool AmmoDirty(int page) const = 0;
  // Draws the icons row from (x, y) every 24 pixels and the selected name
  // right-aligned in `nameRect`; the ammunition text into `ammoRect`.
  virtual void DrawIcons(Surface* target, int page, std::int32_t x, std::int32_t y, const Rect& nameRect) = 0;
  virtual void DrawAmmo(Surface* target, int page, const Rect& ammoRect) = 0;
};

// The cycling order of a player's weapons.
inline constexpr std::array<std::int32_t, 8> kPlayerWeapons = {2, 4, 7, 5, 10, 3, 11, 12};

// The weapon set until the weapon classes exist: it keeps ammunition per
// weapon and switches between loaded weapons, but firing makes nothing.
class BasicWeaponSet : public WeaponSet {
 public:
  BasicWeaponSet();
  void SelectNext() override;
  std::int32_t Selected() const override { return kPlayerWeapons[selected_]; }
  bool CanFire() const override;
  void Fire(GOPlayer& owner, std::int32_t x, std::int32_t y, double angle, std::int32_t muzzle) override;
  void AddAmmo(std::int32_t weaponType, std::int32_t rounds) override;
  std::int32_t Ammo(std::int32_t weaponType) const override;
  void Tick(std::uint32_t) override {}
  bool IconsDirty(int page) const override { return iconsDirty_[page & 1]; }
  bool AmmoDirty(int page) const override { return ammoDirty_[page & 1]; }
  void DrawIcons(Surface* target, int page, std::int32_t x, std::int32_t y, const Rect& nameRect) override;
  void DrawAmmo(Surface* target, int page, const Rect& ammoRect) override;

 private:
  std::array<std::int32_t, kPlayerWeapons.size()> ammo_{};
  std::size_t selected_ = 0;
  bool iconsDirty_[2] = {true, true};
  bool ammoDirty_[2] = {true, true};
};

// Player effect bits.
inline constexpr std::int32_t EffectShield = 1, EffectSpeed = 2, EffectInvisible = 4;
inline constexpr std::int32_t kPlayerMaxHealth = 1300;
// Type id of player 0; players 1-3 follow.
inline constexpr std::int32_t kPlayerTypeId = 500;

class GOPlayer : public GOMoving {
 public:
  // Player number n (0-3) with its sprites cut from `sheet`.
  GOPlayer(std::int32_t n, Surface* sheet, double heading);
  ~GOPlayer() override;

  void Update() override;
  void DrawScaled(std::int32_t x, std::int32_t y, std::int32_t offsetX, std::int32_t offsetY, double scale,
                  Surface* target) override;
  void Draw(std::int32_t offsetX, std::int32_t offsetY) override;
  void SetSurface(Surface* surface) override;
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;

  // Takes the key codes of the player's controller from the settings.
  void LoadKeys();
  // Fills `actions` for this frame (keyboard, joystick or the installed source).
  void ReadControls();
  // The status panel on `target` (the back page in a game); `full` on a full
  // redraw of `page`.
  void DrawPanel(Surface* target, int page, bool full);
  // Stops the loops this player holds (engine, turret), once each.
  void StopSounds();

  // Replaces where the actions come from (replays, tests); empty = the devices.
  static void SetActionSource(std::function<PlayerActions(std::int32_t player)> source);

  std::int32_t number = 0;
  bool alive = true;
  std::int32_t keys[kPlayerActionCount] = {};
  PlayerActions actions{};
  double turretOffset = 0, turretOffsetShown = 0, turretAngle = 0;
  double turretTurnRate = 0;
  std::unique_ptr<Sprite> turret, marker, healthBar;
  std::int32_t health = kPlayerMaxHealth, healthShown = kPlayerMaxHealth;
  std::int32_t weaponKeyLatch = 0;
  std::unique_ptr<WeaponSet> weapons;
  std::int32_t effects = 0, effectsShown = 0;
  std::int32_t turretSoundOn = 0;
  bool engineSoundOn = false;
  Rect panel;
  bool panelDirty[4] = {true, true, true, true};  // health page 0/1, effects page 0/1
};

// The player colours of the panels: red, blue, yellow, green.
inline constexpr std::uint8_t kPlayerColours[4][3] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 0}};

// Registers type ids 500-503 with the object factory (once per process).
void RegisterPlayerObjects();
