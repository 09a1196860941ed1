// Sound effects: the 56 short sounds of the game, loaded whole from WAV files
// into static device buffers at start-up and played by id from anywhere in the
// game. An effect may own several buffers so that it can overlap itself, and
// looping plays are counted per buffer ("holds") so that several objects can
// keep one looping sound (an engine, a flame) running together.
//
// Main thread only. Every operation ignores an id outside 0..55 and an effect
// whose file was missing or invalid (play returns -1, the others false).
#pragma once

#include <host/sound.h>

#include <cstddef>
#include <cstdint>

#include "platform/effect_ids.h"

namespace bv {

// Play flags of playEffect: 0 plays once, this bit plays looping.
constexpr std::uint32_t kEffectLoop = 1;

// The effects' half of the sound start-up (the program starts the music player
// after it, see app/sound.h): creates the default sound device (with no sound
// card the host hands out its silent null device), logs "DS Objekti luotu",
// sets the primary format to 44100 Hz 16-bit stereo and loads the 56 effects in
// id order. When no device can be created the game runs without effects and
// this still succeeds. Returns false when the device exists but refuses its
// set-up. `window` is the main window.
bool initEffects(const void* window);

// The sound device created by initEffects, or null when there is none. It is
// reference-counted: the effects hold one reference until releaseEffects, and
// whoever hands it to the audio library (the music player) adds one with
// addRef(), since the library releases the device it was given at its
// shutdown.
host::sound::Device* soundDevice();

// Plays effect `id` with `flags` (0 once, kEffectLoop looping) on the next
// buffer of its round robin. A looping play adds one hold to the buffer and
// only starts it when no hold was there yet. Returns the buffer index or -1.
int playEffect(SfxId id, std::uint32_t flags);

// As playEffect, but sets the buffer's playback rate (samples per second)
// first when the buffer is started. A looping play takes a buffer that no
// other loop holds (one buffer plays at one rate), adding a voice that shares
// the effect's data when all are held, so that several helicopters each keep
// their own rotor pitch; only past 16 buffers do loops share one.
int playEffectAt(SfxId id, std::uint32_t flags, std::uint32_t frequency);

// The playback rates the device accepts (0 would mean "the file's own rate").
constexpr std::uint32_t kEffectMinFrequency = host::sound::kFrequencyMin;
constexpr std::uint32_t kEffectMaxFrequency = host::sound::kFrequencyMax;

// Sets the playback rate of one buffer of an effect (the helicopter's rotor).
bool setEffectFrequency(SfxId id, int bufferIndex, std::uint32_t frequency);

// Releases one looping hold on every buffer of the effect; a buffer with at
// most one hold is stopped and rewound. A one-shot sound therefore stops at
// once, a looping one when its last holder stops it.
void stopEffect(SfxId id);

// As stopEffect for one buffer of the effect.
void stopEffectBuffer(SfxId id, int bufferIndex);

// stopEffect on every effect except SfxMenuLoop (a round ends, the game quits).
void stopAllEffects();

// Stops and rewinds every buffer of every effect except SfxMenuLoop, keeping
// the holds, so that resumeLoopingEffects restarts exactly the loops that ran.
void pauseAllEffects();

// Restarts, looping from the start, every buffer that has a hold (the game is
// resumed from the menu).
void resumeLoopingEffects();

// Sets every effect except SfxMenuLoop to `levelCentibels` (hundredths of a
// decibel, -10000..0), then applies the per-effect offsets (flame, doom bell
// and collapse +500, force field -500, the bounces and metal -1000). A level
// the device refuses (above 0) leaves that effect at its previous level.
void setEffectsVolume(std::int32_t levelCentibels);

// The effects level of an `effectsVolume` setting 0..20: effectsVolume x 150
// - 3000, i.e. -30 dB .. 0 dB.
std::int32_t effectsLevelFromSetting(std::int32_t effectsVolume);

// Sets every buffer of one effect to `levelCentibels`; false when the effect is
// absent or the device refuses the level (the music player's menu loop).
bool setEffectVolume(SfxId id, std::int32_t levelCentibels);

// Shutdown: frees every effect and its buffers and drops the effects'
// reference to the device (see soundDevice()).
void releaseEffects();

}  // namespace bv
