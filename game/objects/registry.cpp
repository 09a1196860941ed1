#include "objects/registry.h"

#include "objects/pointer.h"
#include "world/player.h"

void RegisterObjectClasses() {
  static const bool registered = [] {
    RegisterPlayerObjects();
    RegisterPointerObjects();
    return true;
  }();
  (void)registered;
}
