#include "objects/registry.h"

#include "objects/pointer.h"
#include "objects/projectile.h"
#include "world/player.h"

void RegisterObjectClasses() {
  static const bool registered = [] {
    RegisterPlayerObjects();
    RegisterPointerObjects();
    RegisterProjectileObjects();
    return true;
  }();
  (void)registered;
}
