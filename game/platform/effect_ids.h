// The effect ids: the one type every play and stop call carries, from the
// world's sound sink down to the effect table. Types only, so that any layer
// can name an effect without the effects' functions.
#pragma once

namespace bv {

// Effect ids. The values are the indices of the effect table.
enum SfxId : int {
  SfxExplosion1 = 0,
  SfxExplosion2 = 1,
  SfxExplosion3 = 2,
  SfxBounce = 3,
  SfxMetal = 4,
  SfxButtonDown = 5,
  SfxForceField = 6,
  SfxLaser = 7,
  SfxLaserHit = 8,
  SfxTankEngine1 = 9,
  SfxTankEngine2 = 10,
  SfxTankEngine3 = 11,
  SfxTankEngine4 = 12,
  SfxTurretEngine = 13,
  SfxSwitchOn = 14,
  SfxSwitchOff = 15,
  SfxSetSFXVolume = 16,
  SfxFlashbulb = 17,
  SfxUfoBeep = 18,
  SfxClear = 19,
  SfxMenuLoop = 20,
  SfxPlayerExplosion = 21,
  SfxDoomBell = 22,
  SfxBigTurretFire = 23,
  SfxStartForceField = 24,
  SfxTurretFire = 25,
  SfxHeliLoop = 26,
  SfxFlameLoop = 27,
  SfxNotPossible = 28,
  SfxRocketLaunch = 29,
  SfxWolfDie = 30,
  SfxWolfHurt = 31,
  SfxTeleport = 32,
  SfxMachineGun = 33,
  SfxAmmo1 = 34,
  SfxAmmo2 = 35,
  SfxTsing1 = 36,
  SfxTsing2 = 37,
  SfxTsing3 = 38,
  SfxBounce2 = 39,
  SfxNeg = 40,
  SfxRepair = 41,
  SfxFireball = 42,
  SfxFireballExplosion = 43,
  SfxStartGame = 44,
  SfxSpeed = 45,
  SfxInvisibilityOn = 46,
  SfxInvisibilityOff = 47,
  SfxCapture = 48,
  SfxF16 = 49,
  SfxTimeUp = 50,
  SfxAirStrike = 51,
  SfxSlowExplosion = 52,
  SfxCollapse = 53,
  SfxClick = 54,
  SfxGate = 55,
};

// Number of effect ids.
constexpr int kEffectCount = 56;

}  // namespace bv
