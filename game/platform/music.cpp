// The music player. The channels and fades are not built yet: start-up
// succeeds and every other operation does nothing, so that start-up and the
// screens can already call them.
#include "platform/music.h"

bool startMusicPlayer(host::SoundDevice*) {
  return true;
}
void shutdownMusicPlayer() {}
bool playNextTrack(const char*) {
  return false;
}
void stopMusic() {}
void fadeOutMusic() {}
void setMusicVolume(float) {}
bool playJingle(const char*) {
  return false;
}
void fadeOutJingles() {}
void eraseIdleChannel() {}
void updateMusic() {}
void rescanMusicFolder() {}
bool isMusicOn() {
  return false;
}
