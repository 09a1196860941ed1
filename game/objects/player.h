// The player's tank: a moving object with a body, a separately turning
// turret, a weapon set, health, power-up effects, engine and turret sounds and
// a status panel. Map type ids 500-503 create players 0-3. A player whose
// health reaches 0 stays on the map as a wreck for the rest of the round.
#pragma once

#include <host/text.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "objects/weapon.h"
#include "platform/input.h"
#include "world/moving.h"

namespace bv {

class ComputerPlayer;

// The cycling order of a player's weapons (the first is selected at start).
inline constexpr std::array<std::int32_t, 8> kPlayerWeapons = {2, 4, 7, 5, 10, 3, 11, 12};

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
  // A player serves himself.
  ObjectHandle Allegiance() const override { return Handle(); }

  // Takes the key codes of the player's controller from the settings, and
  // who drives: a person, or the computer at the level the settings give.
  void LoadKeys();
  // Fills `actions` for this frame (the computer driver, else the installed
  // source, else keyboard or joystick).
  void ReadControls();
  // The status panel on `target` (the back page in a game); `full` on a full
  // redraw of `page`.
  void DrawPanel(Surface* target, int page, bool full);
  // Stops the loops this player holds (engine, turret), once each.
  void StopSounds();

  // The muzzle flash frame to draw now (0 fresh, 1 fading) after a shot that
  // left the barrel, or -1 for none.
  int MuzzleFlashFrame() const;

  // Replaces where the actions come from (replays, tests); empty = the devices.
  static void SetActionSource(std::function<PlayerActions(std::int32_t player)> source);

  std::int32_t number = 0;
  bool alive = true;
  std::int32_t keys[kPlayerActionCount] = {};
  PlayerActions actions{};
  double turretOffset = 0, turretOffsetShown = 0, turretAngle = 0;
  double turretTurnRate = 0;
  std::unique_ptr<Sprite> turret, marker, healthBar, muzzleFlash;
  bool flashOn = false;       // a shot left the barrel this round
  std::uint32_t flashAt = 0;  // world time of that shot
  std::int32_t health = kPlayerMaxHealth, healthShown = kPlayerMaxHealth;
  std::int32_t weaponKeyLatch = 0;
  std::unique_ptr<WeaponSet> weapons;
  // The computer driving this tank; null for a person.
  std::unique_ptr<ComputerPlayer> computer;
  std::int32_t effects = 0, effectsShown = 0;
  std::int32_t turretSoundOn = 0;
  bool engineSoundOn = false;
  Rect panel;
  bool panelDirty[4] = {true, true, true, true};  // health page 0/1, effects page 0/1
};

// The player colours of the panels: red, blue, yellow, green.
inline constexpr std::uint8_t kPlayerColours[4][3] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 0}};
// The same colours for names and texts on the dark screens: blue and red are
// lightened so that they stay readable there.
inline constexpr std::uint8_t kPlayerTextColours[4][3] = {
    {255, 70, 60}, {90, 150, 255}, {255, 230, 40}, {60, 230, 60}};
// Player n's text colour (amber for any other number: a draw, no player).
inline host::text::Rgb PlayerTextColour(int n) {
  if (n < 0 || n > 3) return {255, 200, 80};
  return {kPlayerTextColours[n][0], kPlayerTextColours[n][1], kPlayerTextColours[n][2]};
}

// Registers type ids 500-503 with the object factory (once per process).
void RegisterPlayerObjects();

}  // namespace bv
