// Sound effects: the effect table, the WAV reader, and the buffers of each
// effect with their round robin and looping holds.
#include "platform/effects.h"

#include <host/sound.h>
#include <host/sys.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "platform/effect_wav.h"

namespace bv {

namespace snd = host::sound;

namespace {

// Every effect buffer: static, with volume and frequency control.
constexpr std::uint32_t kEffectBufferFlags = snd::kCapStatic | snd::kCapCtrlVolume | snd::kCapCtrlFrequency;
constexpr int kMaxBuffers = 5;
// A looping play at its own rate takes a buffer no other loop holds; when the
// effect's buffers are all held it grows by a duplicate (a voice) up to this
// many buffers (the largest map has eight helicopters).
constexpr int kMaxVoices = 16;

struct EffectEntry {
  const char* file;
  int buffers;
  std::uint32_t extraFlags;
};

// The effect table in id order: file, buffer count, extra capabilities.
constexpr std::array<EffectEntry, kEffectCount> kEffectTable = {{
    {"wav\\Explosion1.wav", 3, 0},
    {"wav\\Explosion2.wav", 3, 0},
    {"wav\\Explosion3.wav", 3, 0},
    {"wav\\Bounce.wav", 1, 0},
    {"wav\\Metal.wav", 1, 0},
    {"wav\\ButtonDown.wav", 1, 0},
    {"wav\\ForceField.wav", 1, 0},
    {"wav\\Laser.wav", 3, 0},
    {"wav\\LaserHit.wav", 3, 0},
    {"wav\\TankEngine.wav", 1, 0},
    {"wav\\TankEngine.wav", 1, 0},
    {"wav\\TankEngine.wav", 1, 0},
    {"wav\\TankEngine.wav", 1, 0},
    {"wav\\TurretEngine.wav", 1, 0},
    {"wav\\SwitchOn.wav", 1, 0},
    {"wav\\SwitchOff.wav", 1, 0},
    {"wav\\SetSFXVolume.wav", 1, 0},
    {"wav\\Flashbulb.wav", 1, 0},
    {"wav\\UfoBeep.wav", 1, 0},
    {"wav\\Clear.wav", 1, 0},
    {"snd/menuloop.bve", 1, snd::kCapStickyFocus},
    {"wav\\PlayerExplosion.wav", 1, 0},
    {"wav\\DoomBell.wav", 1, 0},
    {"wav\\BigTurretFire.wav", 3, 0},
    {"wav\\StartForceField.wav", 1, 0},
    {"wav\\TurretFire.wav", 3, 0},
    {"wav\\HeliLoop.wav", 2, snd::kCapCtrlFrequency},
    {"wav\\FlameLoop.wav", 1, 0},
    {"wav\\NotPossible.wav", 1, 0},
    {"wav\\RocketLaunch.wav", 4, 0},
    {"wav\\WolfDie.wav", 1, 0},
    {"wav\\WolfHurt.wav", 1, 0},
    {"wav\\Teleport.wav", 1, 0},
    {"wav\\MachineGun.wav", 2, 0},
    {"wav\\Ammo1.wav", 1, 0},
    {"wav\\Ammo2.wav", 1, 0},
    {"wav\\Tsing1.wav", 2, 0},
    {"wav\\Tsing2.wav", 2, 0},
    {"wav\\Tsing3.wav", 2, 0},
    {"wav\\Bounce.wav", 1, snd::kCapCtrlFrequency},
    {"wav\\Neg.wav", 1, 0},
    {"wav\\Repair.wav", 1, 0},
    {"wav\\Fireball.wav", 2, 0},
    {"wav\\FireballExplosion.wav", 2, 0},
    {"wav\\StartGame.wav", 1, 0},
    {"wav\\Speed.wav", 1, 0},
    {"wav\\InvisibilityOn.wav", 1, 0},
    {"wav\\InvisibilityOff.wav", 1, 0},
    {"wav\\Capture.wav", 2, 0},
    {"wav\\F16.wav", 2, 0},
    {"wav\\TimeUp.wav", 1, 0},
    {"wav\\AirStrike.wav", 1, 0},
    {"wav\\SlowExplosion.wav", 2, 0},
    {"wav\\Collapse.wav", 1, 0},
    {"wav\\Click.wav", 1, 0},
    {"wav\\Gate.wav", 1, 0},
}};

// Per-effect offsets to the common effects level.
struct VolumeOffset {
  SfxId id;
  std::int32_t centibels;
};
constexpr VolumeOffset kVolumeOffsets[] = {
    {SfxFlameLoop, 500}, {SfxForceField, -500}, {SfxDoomBell, 500}, {SfxBounce, -1000},
    {SfxMetal, -1000},   {SfxBounce2, -1000},   {SfxCollapse, 500},
};

struct SoundObject {
  std::vector<std::uint8_t> samples;  // kept to refill a lost buffer
  snd::PcmFormat format{};
  int count = 0;
  int current = 0;
  int loopCounts[kMaxVoices] = {};
  snd::Buffer* buffers[kMaxVoices] = {};
  std::uint32_t flags = 0;  // creation flags, for voices made later

  ~SoundObject() {
    for (snd::Buffer*& b : buffers) {
      if (b) b->release();
      b = nullptr;
    }
  }
};

struct Effects {
  snd::Device* device = nullptr;
  SoundObject* objects[kEffectCount] = {};
};
Effects effects;

SoundObject* object(int id) {
  if (id < 0 || id >= kEffectCount) return nullptr;
  return effects.objects[id];
}

// Copies the kept samples into a buffer.
bool fill(snd::Buffer* b, const std::vector<std::uint8_t>& samples) {
  void *p1 = nullptr, *p2 = nullptr;
  std::uint32_t n1 = 0, n2 = 0;
  if (b->lock(0, static_cast<std::uint32_t>(samples.size()), &p1, &n1, &p2, &n2, 0) != host::kOk)
    return false;
  std::memcpy(p1, samples.data(), n1);
  if (p2) std::memcpy(p2, samples.data() + n1, n2);
  return b->unlock(p1, n1, p2, n2) == host::kOk;
}

// A new buffer holding the samples, or null.
snd::Buffer* makeFilledBuffer(const SoundObject& o, std::uint32_t flags) {
  snd::BufferDesc desc{flags, static_cast<std::uint32_t>(o.samples.size()), &o.format};
  snd::Buffer* b = nullptr;
  if (effects.device->createBuffer(desc, &b) != host::kOk || !b) return nullptr;
  if (!fill(b, o.samples)) {
    b->release();
    return nullptr;
  }
  return b;
}

SoundObject* createSoundObject(const EffectEntry& entry) {
  std::vector<std::uint8_t> file;
  if (!host::sys::readWholeFile(entry.file, file)) return nullptr;
  EffectWav wav;
  if (!parseEffectWav(file.data(), file.size(), wav)) return nullptr;
  auto* o = new SoundObject;
  o->format = wav.format;
  o->samples.assign(file.begin() + static_cast<std::ptrdiff_t>(wav.dataOffset),
                    file.begin() + static_cast<std::ptrdiff_t>(wav.dataOffset + wav.dataSize));
  o->count = std::clamp(entry.buffers, 1, kMaxBuffers);
  const std::uint32_t flags = kEffectBufferFlags | entry.extraFlags;
  o->flags = flags;
  o->buffers[0] = makeFilledBuffer(*o, flags);  // left empty when it fails
  for (int i = 1; i < o->count; ++i) {
    snd::Buffer* b = nullptr;
    if (!o->buffers[0] || effects.device->duplicateBuffer(o->buffers[0], &b) != host::kOk) b = nullptr;
    if (!b) b = makeFilledBuffer(*o, flags);
    if (!b) {
      delete o;
      return nullptr;
    }
    o->buffers[i] = b;
  }
  return o;
}

void stopAndRewind(snd::Buffer* b) {
  if (!b) return;
  b->stop();
  b->setCurrentPosition(0);
}

// Picks the buffer for a play (round robin; a busy one-shot buffer restarts)
// and restores a lost one. -1 when the play cannot happen.
int chooseBuffer(SoundObject& o, bool looping) {
  snd::Buffer* b = o.buffers[o.current];
  if (!b) return -1;
  std::uint32_t status = 0;
  if (b->getStatus(&status) != host::kOk) status = 0;
  if (status & snd::kStatusPlaying) {
    if (o.count > 1) {
      o.current = (o.current + 1) % o.count;
      b = o.buffers[o.current];
      if (!b) return -1;
      if (b->getStatus(&status) != host::kOk) status = 0;
      if ((status & snd::kStatusPlaying) && !looping) stopAndRewind(b);
    } else if (!looping) {
      stopAndRewind(b);
    }
  }
  if (status & snd::kStatusLost) {
    if (b->restore() != host::kOk || !fill(b, o.samples)) return -1;
  }
  return o.current;
}

// Restores and refills buffer i when it was lost; false when that fails.
bool restoreIfLost(SoundObject& o, int i) {
  std::uint32_t status = 0;
  if (o.buffers[i]->getStatus(&status) != host::kOk) status = 0;
  if (!(status & snd::kStatusLost)) return true;
  return o.buffers[i]->restore() == host::kOk && fill(o.buffers[i], o.samples);
}

// The buffer for a looping play at its own rate: one that no loop holds, else
// a new voice sharing buffer 0's data; when the effect has all the voices it
// may have, the round robin's choice (the loop then shares a buffer).
int chooseVoice(SoundObject& o) {
  for (int i = 0; i < o.count; ++i) {
    if (!o.buffers[i] || o.loopCounts[i] != 0) continue;
    if (!restoreIfLost(o, i)) return -1;
    o.current = i;
    return i;
  }
  if (o.count < kMaxVoices && o.buffers[0]) {
    snd::Buffer* b = nullptr;
    if (effects.device->duplicateBuffer(o.buffers[0], &b) != host::kOk) b = nullptr;
    if (!b) {
      // A fresh buffer: give it the effect's current level.
      b = makeFilledBuffer(o, o.flags);
      std::int32_t level = 0;
      if (b && o.buffers[0]->getVolume(&level) == host::kOk) b->setVolume(level);
    }
    if (b) {
      o.buffers[o.count] = b;
      o.loopCounts[o.count] = 0;
      o.current = o.count;
      return o.count++;
    }
  }
  return chooseBuffer(o, true);
}

int play(int id, std::uint32_t flags, bool setFrequency, std::uint32_t frequency) {
  SoundObject* o = object(id);
  if (!o) return -1;
  const bool looping = (flags & kEffectLoop) != 0;
  const int i = looping && setFrequency ? chooseVoice(*o) : chooseBuffer(*o, looping);
  if (i < 0) return -1;
  if (o->loopCounts[i] == 0) {
    if (setFrequency) o->buffers[i]->setFrequency(frequency);
    o->buffers[i]->play(looping ? snd::kPlayLooping : 0);
  }
  if (looping) ++o->loopCounts[i];
  return i;
}

void releaseHold(SoundObject& o, int i) {
  if (o.loopCounts[i] <= 1) stopAndRewind(o.buffers[i]);
  if (o.loopCounts[i] > 0) --o.loopCounts[i];
}

// Sets every buffer of the effect; false at the first refusal.
bool setVolumeOf(SoundObject& o, std::int32_t level) {
  for (int i = 0; i < o.count; ++i) {
    if (o.buffers[i] && o.buffers[i]->setVolume(level) != host::kOk) return false;
  }
  return true;
}

void destroyObjects() {
  for (SoundObject*& o : effects.objects) {
    delete o;
    o = nullptr;
  }
}

}  // namespace

bool initEffects(const void* window) {
  snd::Device* device = nullptr;
  if (snd::Device::createDefault(&device) == host::kOk && device) {
    writeLog("DS Objekti luotu");
    if (device->setCooperativeLevel(window, snd::CoopLevel::Priority) != host::kOk) {
      device->release();
      return false;
    }
    snd::Buffer* primary = nullptr;
    if (device->createBuffer(snd::BufferDesc{snd::kCapPrimaryBuffer, 0, nullptr}, &primary) != host::kOk) {
      device->release();
      return false;
    }
    primary->setFormat(snd::PcmFormat{snd::kFormatPcm, 2, 44100, 176400, 4, 16, 0});
    primary->release();  // the device keeps its primary buffer
    effects.device = device;
    for (int id = 0; id < kEffectCount; ++id) effects.objects[id] = createSoundObject(kEffectTable[id]);
  }
  return true;
}

host::sound::Device* soundDevice() {
  return effects.device;
}

int playEffect(SfxId id, std::uint32_t flags) {
  return play(id, flags, false, 0);
}

int playEffectAt(SfxId id, std::uint32_t flags, std::uint32_t frequency) {
  return play(id, flags, true, frequency);
}

bool setEffectFrequency(SfxId id, int bufferIndex, std::uint32_t frequency) {
  SoundObject* o = object(id);
  if (!o || bufferIndex < 0 || bufferIndex >= o->count || !o->buffers[bufferIndex]) return false;
  return o->buffers[bufferIndex]->setFrequency(frequency) == host::kOk;
}

void stopEffect(SfxId id) {
  SoundObject* o = object(id);
  if (!o) return;
  for (int i = 0; i < o->count; ++i) releaseHold(*o, i);
}

void stopEffectBuffer(SfxId id, int bufferIndex) {
  SoundObject* o = object(id);
  if (!o || bufferIndex < 0 || bufferIndex >= o->count) return;
  releaseHold(*o, bufferIndex);
}

void stopAllEffects() {
  for (int id = 0; id < kEffectCount; ++id) {
    if (id != SfxMenuLoop) stopEffect(static_cast<SfxId>(id));
  }
}

void pauseAllEffects() {
  for (int id = 0; id < kEffectCount; ++id) {
    SoundObject* o = object(id);
    if (!o || id == SfxMenuLoop) continue;
    for (int i = 0; i < o->count; ++i) stopAndRewind(o->buffers[i]);
  }
}

void resumeLoopingEffects() {
  for (int id = 0; id < kEffectCount; ++id) {
    SoundObject* o = object(id);
    if (!o || id == SfxMenuLoop) continue;
    for (int i = 0; i < o->count; ++i) {
      if (o->loopCounts[i] <= 0 || !o->buffers[i]) continue;
      stopAndRewind(o->buffers[i]);
      o->buffers[i]->play(snd::kPlayLooping);
    }
  }
}

void setEffectsVolume(std::int32_t levelCentibels) {
  for (int id = 0; id < kEffectCount; ++id) {
    SoundObject* o = object(id);
    if (o && id != SfxMenuLoop) setVolumeOf(*o, levelCentibels);
  }
  for (const VolumeOffset& v : kVolumeOffsets) {
    if (SoundObject* o = object(v.id)) setVolumeOf(*o, levelCentibels + v.centibels);
  }
}

std::int32_t effectsLevelFromSetting(std::int32_t effectsVolume) {
  return effectsVolume * 150 - 3000;
}

bool setEffectVolume(SfxId id, std::int32_t levelCentibels) {
  SoundObject* o = object(id);
  return o && setVolumeOf(*o, levelCentibels);
}

void releaseEffects() {
  if (effects.device) {
    destroyObjects();
    effects.device->release();
    effects.device = nullptr;
  }
}

}  // namespace bv
