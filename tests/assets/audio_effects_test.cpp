// The generated effect files: every file the effect table names exists and loads as 16-bit
// PCM; one-shots leave headroom; loops wrap without a click and carry no DC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio_wav_reader.h"

namespace {

const std::filesystem::path kWavDir = std::filesystem::path(BV_GAME_DIR) / "wav";

struct EffectFile {
  const char* name;
  // Chooses the checks a file gets: one-shots must stay under the -1 dBFS ceiling, while loops get
  // the wrap, DC and peak checks.
  bool looping;
  // Upper bound on the length in seconds; the lower bound of 0.03 s is shared by every file.
  double maxSeconds;
};

// The 51 distinct files of the 56 effect ids (the menu loop lives in snd/ and is checked apart).
constexpr EffectFile kFiles[] = {
    {"Explosion1.wav", false, 3},
    {"Explosion2.wav", false, 3},
    {"Explosion3.wav", false, 3},
    {"Bounce.wav", false, 0.5},
    {"Metal.wav", false, 0.6},
    {"ButtonDown.wav", false, 0.2},
    {"ForceField.wav", true, 3},
    {"Laser.wav", false, 0.5},
    {"LaserHit.wav", false, 0.8},
    {"TankEngine.wav", true, 3},
    {"TurretEngine.wav", true, 3},
    {"SwitchOn.wav", false, 0.3},
    {"SwitchOff.wav", false, 0.3},
    {"SetSFXVolume.wav", false, 0.6},
    {"Flashbulb.wav", false, 0.8},
    {"UfoBeep.wav", false, 0.6},
    {"Clear.wav", false, 1},
    {"PlayerExplosion.wav", false, 4},
    {"DoomBell.wav", false, 5},
    {"BigTurretFire.wav", false, 1.5},
    {"StartForceField.wav", false, 1.5},
    {"TurretFire.wav", false, 1},
    {"HeliLoop.wav", true, 3},
    {"FlameLoop.wav", true, 4},
    {"NotPossible.wav", false, 0.6},
    {"RocketLaunch.wav", false, 1.5},
    {"WolfDie.wav", false, 2},
    {"WolfHurt.wav", false, 1},
    {"Teleport.wav", false, 2},
    {"MachineGun.wav", false, 0.1},
    {"Ammo1.wav", false, 0.8},
    {"Ammo2.wav", false, 0.8},
    {"Tsing1.wav", false, 0.6},
    {"Tsing2.wav", false, 0.6},
    {"Tsing3.wav", false, 0.6},
    {"Neg.wav", false, 0.6},
    {"Repair.wav", false, 0.8},
    {"Fireball.wav", false, 1.2},
    {"FireballExplosion.wav", false, 2},
    {"StartGame.wav", false, 2.5},
    {"Speed.wav", false, 1.2},
    {"InvisibilityOn.wav", false, 1.5},
    {"InvisibilityOff.wav", false, 1.5},
    {"Capture.wav", false, 2},
    {"F16.wav", false, 4},
    {"TimeUp.wav", false, 2.5},
    {"AirStrike.wav", false, 2.5},
    {"SlowExplosion.wav", false, 4},
    {"Collapse.wav", false, 3},
    {"Click.wav", false, 0.1},
    {"Gate.wav", false, 2},
};

// Parses the named file from kWavDir; callers must check ok before reading samples.
audio_test::Wav load(const char* name) {
  return audio_test::parseWav(audio_test::readFile(kWavDir / name));
}

// Widening to int before abs keeps -32768 as 32768 instead of overflowing int16; an empty vector
// gives 0.
int peakOf(const std::vector<int16_t>& s) {
  int p = 0;
  for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
  return p;
}

TEST(AudioEffects, EveryEffectFileIsMono16BitPcmOfAPlausibleLength) {
  // Guards the table itself, so a dropped or duplicated row fails here rather than silently
  // skipping a file.
  EXPECT_EQ(std::size(kFiles), 51u);
  for (const EffectFile& f : kFiles) {
    SCOPED_TRACE(f.name);
    const audio_test::Wav w = load(f.name);
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(w.formatTag, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bitsPerSample, 16);
    // At 22050 Hz mono 16-bit, one sample takes 2 bytes (blockAlign) and a second takes 44100
    // bytes.
    EXPECT_EQ(w.rate, 22050u);
    EXPECT_EQ(w.blockAlign, 2);
    EXPECT_EQ(w.bytesPerSecond, 44100u);
    EXPECT_EQ(w.dataBytes % 2, 0u);
    // Length comes from the sample count, e.g. 11025 samples at 22050 Hz give 0.5 s.
    const double seconds = static_cast<double>(w.samples.size()) / w.rate;
    EXPECT_GE(seconds, 0.03);
    EXPECT_LE(seconds, f.maxSeconds);
    // Audible: every effect reaches at least -20 dBFS somewhere.
    EXPECT_GE(peakOf(w.samples), 3277);
  }
}

TEST(AudioEffects, OneShotsPeakAtOrBelowMinusOneDbfs) {
  // -1 dBFS is a factor of 10^(-1/20) ≈ 0.891 of full scale; truncating 32767 × 0.891 gives 29203.
  const int limit = static_cast<int>(32767 * std::pow(10.0, -1.0 / 20.0));  // 29203
  for (const EffectFile& f : kFiles) {
    if (f.looping) continue;
    SCOPED_TRACE(f.name);
    const audio_test::Wav w = load(f.name);
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_LE(peakOf(w.samples), limit);
  }
}

TEST(AudioEffects, LoopsWrapWithoutAStepAndWithoutDcOffset) {
  int loops = 0;
  for (const EffectFile& f : kFiles) {
    if (!f.looping) continue;
    ++loops;
    SCOPED_TRACE(f.name);
    const audio_test::Wav w = load(f.name);
    ASSERT_TRUE(w.ok) << w.error;
    const std::vector<int16_t>& s = w.samples;
    ASSERT_GT(s.size(), 100u);
    std::vector<int> steps;
    steps.reserve(s.size());
    double sum = 0;
    // The int16 operands promote to int, so a step from -32768 to 32767 does not overflow.
    for (size_t i = 0; i + 1 < s.size(); ++i) steps.push_back(std::abs(s[i + 1] - s[i]));
    for (int16_t v : s) sum += v;
    // nth_element only partitions, leaving the 99th-percentile step at index size*99/100; 1001
    // samples give 1000 steps and index 990.
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const int p99 = steps[steps.size() * 99 / 100];
    // The jump from the last sample back to the first is heard at each wrap, so it may not exceed
    // what 99 % of the in-file steps already reach.
    const int wrapStep = std::abs(s.front() - s.back());
    EXPECT_LE(wrapStep, p99) << "wrap step " << wrapStep << " above the 99th percentile " << p99;
    const double mean = sum / static_cast<double>(s.size());
    // The mean may sit at most 0.1 % of full scale, about 32.8, away from zero.
    EXPECT_LE(std::fabs(mean), 0.001 * 32768) << "DC offset " << mean;
    EXPECT_LE(peakOf(s), 29203);
  }
  // ForceField, TankEngine, TurretEngine, HeliLoop and FlameLoop are the five rows marked looping.
  EXPECT_EQ(loops, 5);
}

}  // namespace
