// Sound effects. Placeholder bodies while the sound device is being built:
// every effect is absent, so plays return -1 and the setters false.
#include "platform/effects.h"

bool initSound(const void*) {
  return true;
}
host::sound::Device* soundDevice() {
  return nullptr;
}
int playEffect(int, std::uint32_t) {
  return -1;
}
int playEffectAt(int, std::uint32_t, std::uint32_t) {
  return -1;
}
bool setEffectFrequency(int, int, std::uint32_t) {
  return false;
}
void stopEffect(int) {}
void stopEffectBuffer(int, int) {}
void stopAllEffects() {}
void pauseAllEffects() {}
void resumeLoopingEffects() {}
void setEffectsVolume(std::int32_t) {}
std::int32_t effectsLevelFromSetting(std::int32_t effectsVolume) {
  return effectsVolume * 150 - 3000;
}
bool setEffectVolume(int, std::int32_t) {
  return false;
}
void releaseSound() {}
