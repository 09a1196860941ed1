// Starting and releasing the effects and the music player, in that order.
#include "app/sound.h"

#include "core/log.h"
#include "platform/effects.h"
#include "platform/music.h"

namespace bv {

bool initSound(const void* window) {
  if (!initEffects(window)) return false;
  writeLog("KX init aloitettu");
  return startMusicPlayer(soundDevice());
}

void releaseSound() {
  releaseEffects();
  shutdownMusicPlayer();
}

}  // namespace bv
