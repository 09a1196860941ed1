// One call that registers every world-object class with the factory.
#include "objects/registry.h"

#include "objects/collectable.h"
#include "objects/den.h"
#include "objects/effect.h"
#include "objects/explosion.h"
#include "objects/fbsource.h"
#include "objects/flag.h"
#include "objects/flame.h"
#include "objects/gate.h"
#include "objects/gunship.h"
#include "objects/heli.h"
#include "objects/jet.h"
#include "objects/mine.h"
#include "objects/monster.h"
#include "objects/player.h"
#include "objects/pointer.h"
#include "objects/projectile.h"
#include "objects/teleport.h"
#include "objects/timebomb.h"
#include "objects/turret.h"

namespace bv {

// The lambda initialises a function-local static, so it runs only on the first call: each
// Register...Objects() runs once per process and later calls only read the flag.
void RegisterObjectClasses() {
  static const bool registered = [] {
    RegisterPlayerObjects();
    RegisterPointerObjects();
    RegisterMineObjects();
    RegisterTimeBombObjects();
    RegisterCollectableObjects();
    RegisterProjectileObjects();
    RegisterJetObjects();
    RegisterExplosionObjects();
    RegisterEffectObjects();
    RegisterFlameObjects();
    RegisterTurretObjects();
    RegisterMonsterObjects();
    RegisterDenObjects();
    RegisterFBSourceObjects();
    RegisterHeliObjects();
    RegisterGunShipObjects();
    RegisterFlagObjects();
    RegisterGateObjects();
    // RegisterPadObjects comes from teleport.h, which has no register function of its own; it
    // registers both the teleport pad (860) and the repair pad (861).
    RegisterPadObjects();
    return true;
  }();
  (void)registered;
}

}  // namespace bv
