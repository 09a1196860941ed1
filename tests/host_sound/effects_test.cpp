// The game's sound effects on a stepped null device: loading from the effect
// folder, the round robin of buffers, looping holds, pause and resume, the
// volume offsets, lost buffers, and the start-up log lines.
#include "platform/effects.h"

#include <gtest/gtest.h>
#include <host/sound.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/sound.h"
#include "core/log.h"
#include "platform/effect_wav.h"

using namespace bv;

namespace fs = std::filesystem;
namespace snd = host::sound;

namespace {

// File names of the effect table as they lie on disk ("wav\X.wav" -> wav/X.wav).
const char* const kFiles[] = {"Explosion1",      "Explosion2",    "Explosion3",
                              "Bounce",          "Metal",         "ButtonDown",
                              "ForceField",      "Laser",         "LaserHit",
                              "TankEngine",      "TurretEngine",  "SwitchOn",
                              "SwitchOff",       "SetSFXVolume",  "Flashbulb",
                              "UfoBeep",         "Clear",         "PlayerExplosion",
                              "DoomBell",        "BigTurretFire", "StartForceField",
                              "TurretFire",      "HeliLoop",      "FlameLoop",
                              "NotPossible",     "RocketLaunch",  "WolfDie",
                              "WolfHurt",        "Teleport",      "MachineGun",
                              "Ammo1",           "Ammo2",         "Tsing1",
                              "Tsing2",          "Tsing3",        "Neg",
                              "Repair",          "Fireball",      "FireballExplosion",
                              "StartGame",       "Speed",         "InvisibilityOn",
                              "InvisibilityOff", "Capture",       "F16",
                              "TimeUp",          "AirStrike",     "SlowExplosion",
                              "Collapse",        "Click",         "Gate"};

std::vector<std::uint8_t> wav(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                              const std::vector<std::uint8_t>& pcm, std::uint32_t fmtSize = 16) {
  std::vector<std::uint8_t> b;
  auto put = [&](const void* p, std::size_t n) {
    auto* c = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  };
  auto u32 = [&](std::uint32_t v) { put(&v, 4); };
  auto u16 = [&](std::uint16_t v) { put(&v, 2); };
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  put("RIFF", 4), u32(0), put("WAVE", 4);
  put("LIST", 4), u32(4), put("INFO", 4);  // a chunk before "fmt "
  put("fmt ", 4), u32(fmtSize), u16(1), u16(channels), u32(rate), u32(rate * align), u16(align), u16(bits);
  for (std::uint32_t i = 16; i < fmtSize; ++i) b.push_back(0);
  put("data", 4), u32(static_cast<std::uint32_t>(pcm.size()));
  put(pcm.data(), pcm.size());
  const std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
  std::memcpy(&b[4], &riff, 4);
  return b;
}

// Mono 16-bit at the output rate holding one value: the mixed output is that
// value times the gain, so a level reads straight off the output.
std::vector<std::uint8_t> constant(std::int16_t value, std::size_t frames) {
  std::vector<std::uint8_t> pcm(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) std::memcpy(&pcm[2 * i], &value, 2);
  return wav(1, 44100, 16, pcm);
}

void writeFile(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Effects : ::testing::Test {
  fs::path dir;
  fs::path oldDir;
  snd::Device* device = nullptr;

  void SetUp() override {
    oldDir = fs::current_path();
    dir = fs::path(::testing::TempDir()) / ("effects_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Every effect 100 ms of a constant value; the loops longer.
    for (const char* name : kFiles)
      writeFile(dir / "wav" / (std::string(name) + ".wav"), constant(10000, 4410));
    writeFile(dir / "wav" / "FlameLoop.wav", constant(10000, 44100));
    writeFile(dir / "wav" / "TankEngine.wav", constant(10000, 44100));
    writeFile(dir / "snd" / "menuloop.bve", constant(1000, 44100));
    fs::current_path(dir);
    snd::Device::setDefaultFactory(
        [](snd::Device** out) { return snd::Device::createNull(snd::Device::NullMode::Stepped, out); });
  }
  void TearDown() override {
    releaseSound();
    snd::Device::setDefaultFactory({});
    closeLog();
    fs::current_path(oldDir);
    fs::remove_all(dir);
  }
  void start() {
    ASSERT_TRUE(initSound(&dir));
    device = soundDevice();
    ASSERT_NE(device, nullptr);
  }
  // Mixes `frames` frames; returns the left channel.
  std::vector<std::int16_t> mix(std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2);
    device->advance(frames, out.data());
    std::vector<std::int16_t> left(frames);
    for (std::size_t i = 0; i < frames; ++i) left[i] = out[2 * i];
    return left;
  }
};

double gain(std::int32_t cb) {
  return std::pow(10.0, cb / 2000.0);
}

}  // namespace

TEST_F(Effects, StartUpLogsAndLoadsTheTableWithItsBufferCounts) {
  ASSERT_TRUE(openLog());
  start();
  closeLog();
  std::ifstream log("loki.txt");
  std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "DS Objekti luotu\nKX init aloitettu\n");
  // Buffer counts: a play cycles through exactly that many buffers.
  struct Case {
    SfxId id;
    int buffers;
  } cases[] = {{SfxExplosion1, 3}, {SfxRocketLaunch, 4}, {SfxHeliLoop, 2}, {SfxBounce, 1}, {SfxGate, 1}};
  for (const Case& c : cases) {
    for (int k = 0; k < c.buffers + 1; ++k) EXPECT_EQ(playEffect(c.id, 0), k % c.buffers) << c.id;
    stopEffect(c.id);
  }
  EXPECT_EQ(playEffect(static_cast<SfxId>(-1), 0), -1);
  EXPECT_EQ(playEffect(static_cast<SfxId>(kEffectCount), 0), -1);
}

TEST_F(Effects, MissingOrBadFilesLeaveTheEffectAbsent) {
  fs::remove("wav/Gate.wav");
  writeFile("wav/Click.wav", wav(1, 44100, 16, std::vector<std::uint8_t>(100), 14));  // "fmt " too short
  start();
  EXPECT_EQ(playEffect(SfxGate, 0), -1);
  EXPECT_EQ(playEffect(SfxClick, 0), -1);
  EXPECT_FALSE(setEffectVolume(SfxClick, 0));
  EXPECT_FALSE(setEffectFrequency(SfxGate, 0, 22050));
  EXPECT_EQ(playEffect(SfxNeg, 0), 0);
}

TEST_F(Effects, NoSoundDeviceMeansNoEffectsButStartUpGoesOn) {
  snd::Device::setDefaultFactory([](snd::Device** out) {
    *out = nullptr;
    return snd::kErrNoDevice;
  });
  ASSERT_TRUE(openLog());
  EXPECT_TRUE(initSound(&dir));
  closeLog();
  std::ifstream log("loki.txt");
  std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "KX init aloitettu\n");
  EXPECT_EQ(soundDevice(), nullptr);
  EXPECT_EQ(playEffect(SfxExplosion1, 0), -1);
  stopAllEffects();
  resumeLoopingEffects();
}

TEST_F(Effects, AFourthQuickExplosionRestartsTheOldestBuffer) {
  start();
  EXPECT_EQ(playEffect(SfxExplosion1, 0), 0);
  mix(100);
  EXPECT_EQ(playEffect(SfxExplosion1, 0), 1);
  mix(100);
  EXPECT_EQ(playEffect(SfxExplosion1, 0), 2);
  auto three = mix(10);
  EXPECT_EQ(three[0], 30000);
  mix(90);
  // Buffer 0 has played 300 frames; it restarts from its start.
  EXPECT_EQ(playEffect(SfxExplosion1, 0), 0);
  auto after = mix(4410 - 200);
  EXPECT_EQ(after[0], 30000);
  // Buffer 1 has just ended, buffer 2 ends 100 frames later, and the
  // restarted buffer 0 200 frames later.
  auto tail = mix(250);
  EXPECT_EQ(tail[0], 20000);
  EXPECT_EQ(tail[99], 20000);
  EXPECT_EQ(tail[100], 10000);
  EXPECT_EQ(tail[199], 10000);
  EXPECT_EQ(tail[200], 0);
}

TEST_F(Effects, AOneShotOnItsOnlyBusyBufferRestartsIt) {
  start();
  EXPECT_EQ(playEffect(SfxTeleport, 0), 0);
  mix(4000);
  EXPECT_EQ(playEffect(SfxTeleport, 0), 0);
  auto out = mix(4410);
  EXPECT_EQ(out[4409], 10000);  // the whole sound again, not its last 410 frames
}

TEST_F(Effects, ALoopStopsOnlyWhenItsLastHolderStopsIt) {
  start();
  EXPECT_EQ(playEffect(SfxFlameLoop, kEffectLoop), 0);
  EXPECT_EQ(playEffect(SfxFlameLoop, kEffectLoop), 0);
  mix(50000);  // longer than the sound: it loops
  stopEffect(SfxFlameLoop);
  EXPECT_EQ(mix(10)[9], 10000);
  stopEffect(SfxFlameLoop);
  EXPECT_EQ(mix(10)[9], 0);
  stopEffect(SfxFlameLoop);  // no hold left: nothing to release
  EXPECT_EQ(playEffect(SfxFlameLoop, kEffectLoop), 0);
  EXPECT_EQ(mix(1)[0], 10000);
}

TEST_F(Effects, PauseThenResumeRestartsTheLoopsAndNotTheOneShots) {
  start();
  playEffect(SfxTankEngine1, kEffectLoop);
  playEffect(SfxTankEngine3, kEffectLoop);
  playEffect(SfxExplosion2, 0);
  playEffect(SfxMenuLoop, kEffectLoop);
  EXPECT_EQ(mix(1)[0], 10000 * 3 + 1000);
  pauseAllEffects();
  EXPECT_EQ(mix(1)[0], 1000);  // the menu loop is not paused
  resumeLoopingEffects();
  EXPECT_EQ(mix(1)[0], 10000 * 2 + 1000);
  stopAllEffects();
  EXPECT_EQ(mix(1)[0], 1000);
  stopEffect(SfxMenuLoop);
  EXPECT_EQ(mix(1)[0], 0);
}

TEST_F(Effects, VolumeFromTheSettingWithPerEffectOffsets) {
  start();
  EXPECT_EQ(effectsLevelFromSetting(20), 0);
  EXPECT_EQ(effectsLevelFromSetting(0), -3000);
  EXPECT_EQ(effectsLevelFromSetting(17), -450);
  struct Case {
    int setting;
    SfxId id;
    std::int32_t expected;
  } cases[] = {
      {10, SfxFlameLoop, -1500 + 500}, {10, SfxForceField, -1500 - 500}, {10, SfxBounce, -2500},
      {10, SfxBounce2, -2500},         {10, SfxCollapse, -1000},         {10, SfxLaser, -1500},
      {17, SfxFlameLoop, -450},        {17, SfxDoomBell, -450},          {17, SfxCollapse, -450},
      {17, SfxMetal, -1450},           {20, SfxExplosion1, 0},           {0, SfxDoomBell, -2500},
  };
  for (const Case& c : cases) {
    setEffectsVolume(effectsLevelFromSetting(c.setting));
    playEffect(c.id, 0);
    EXPECT_NEAR(mix(1)[0], 10000 * gain(c.expected), 1.0) << "setting " << c.setting << " id " << c.id;
    stopEffect(c.id);
    mix(1);
  }
  // The menu loop keeps its own level.
  setEffectVolume(SfxMenuLoop, -2000);
  setEffectsVolume(0);
  playEffect(SfxMenuLoop, kEffectLoop);
  EXPECT_NEAR(mix(1)[0], 100, 1.0);
  EXPECT_FALSE(setEffectVolume(SfxMenuLoop, 100));
}

TEST_F(Effects, FrequencyOfAPlayAndOfOneBuffer) {
  // A two-value sound shows the rate: at twice the rate every other frame.
  std::vector<std::uint8_t> pcm(4 * 2);
  const std::int16_t values[4] = {1000, 2000, 3000, 4000};
  std::memcpy(pcm.data(), values, 8);
  writeFile("wav/HeliLoop.wav", wav(1, 44100, 16, pcm));
  start();
  EXPECT_EQ(playEffectAt(SfxHeliLoop, kEffectLoop, 88200), 0);
  auto out = mix(4);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[1], 3000);
  EXPECT_TRUE(setEffectFrequency(SfxHeliLoop, 0, 44100));
  out = mix(2);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[1], 2000);
  // A buffer index the effect does not have (a failed play's -1) is ignored.
  EXPECT_FALSE(setEffectFrequency(SfxHeliLoop, -1, 44100));
  EXPECT_FALSE(setEffectFrequency(SfxHeliLoop, 2, 44100));
  stopEffectBuffer(SfxHeliLoop, -1);
  stopEffectBuffer(SfxHeliLoop, 5);
  EXPECT_EQ(mix(1)[0], 3000);
  stopEffectBuffer(SfxHeliLoop, 0);
  EXPECT_EQ(mix(1)[0], 0);
}

TEST_F(Effects, EachLoopingPlayAtARateKeepsABufferOfItsOwnBeyondTheEffectsBufferCount) {
  // A rising four-value sound: at twice the rate the output climbs two steps
  // a frame, at half the rate half a step.
  std::vector<std::uint8_t> pcm(4 * 2);
  const std::int16_t values[4] = {1000, 2000, 3000, 4000};
  std::memcpy(pcm.data(), values, 8);
  writeFile("wav/HeliLoop.wav", wav(1, 44100, 16, pcm));
  start();
  // Three rotors on an effect of two buffers: three buffers.
  EXPECT_EQ(playEffectAt(SfxHeliLoop, kEffectLoop, 44100), 0);
  EXPECT_EQ(playEffectAt(SfxHeliLoop, kEffectLoop, 44100), 1);
  EXPECT_EQ(playEffectAt(SfxHeliLoop, kEffectLoop, 88200), 2);
  EXPECT_TRUE(setEffectFrequency(SfxHeliLoop, 0, 22050));
  // Only the third left: still at its own rate (the others' changes never reached it).
  stopEffectBuffer(SfxHeliLoop, 0);
  stopEffectBuffer(SfxHeliLoop, 1);
  std::vector<std::int16_t> out = mix(2);
  EXPECT_EQ(out[1] - out[0], 2000) << out[0] << " " << out[1];
  // The first alone, at the rate it was given.
  stopEffectBuffer(SfxHeliLoop, 2);
  EXPECT_EQ(playEffectAt(SfxHeliLoop, kEffectLoop, 22050), 0) << "a free buffer is taken again";
  out = mix(3);
  EXPECT_EQ(out[1] - out[0], 500) << "half a step of the sound a frame";
  EXPECT_EQ(out[2] - out[1], 500);
  // Pause and resume take the added buffer along like the table's own.
  EXPECT_EQ(playEffectAt(SfxHeliLoop, kEffectLoop, 44100), 1);
  EXPECT_EQ(playEffectAt(SfxHeliLoop, kEffectLoop, 44100), 2);
  pauseAllEffects();
  EXPECT_EQ(mix(1)[0], 0);
  resumeLoopingEffects();
  EXPECT_NE(mix(1)[0], 0);
  stopAllEffects();
  EXPECT_EQ(mix(1)[0], 0);
}

TEST_F(Effects, ALostBufferIsRestoredAndRefilledOnItsNextPlay) {
  start();
  device->loseAllBuffers();
  EXPECT_EQ(playEffect(SfxSpeed, 0), 0);
  auto out = mix(4410);
  EXPECT_EQ(out[0], 10000);
  EXPECT_EQ(out[4409], 10000);
}

TEST(EffectWavReader, AcceptsChunksBeforeFmtAndRefusesDamage) {
  auto good = wav(2, 22050, 8, std::vector<std::uint8_t>(64, 0x80));
  EffectWav w;
  ASSERT_TRUE(parseEffectWav(good.data(), good.size(), w));
  EXPECT_EQ(w.format.channels, 2);
  EXPECT_EQ(w.dataSize, 64u);
  EXPECT_EQ(w.dataOffset, good.size() - 64);
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t value;
    int width;
  } cases[] = {{"fmt size 14", 28, 14, 4},       {"fmt past end", 28, 1u << 30, 4},
               {"zero channels", 34, 0, 2},      {"zero rate", 36, 0, 4},
               {"zero block align", 44, 0, 2},   {"12-bit", 46, 12, 2},
               {"data size 0", 52, 0, 4},        {"not PCM", 32, 3, 2},
               {"RIFF size cuts data", 4, 40, 4}};
  for (const Case& c : cases) {
    auto bad = good;
    std::memcpy(&bad[c.at], &c.value, static_cast<std::size_t>(c.width));
    EXPECT_FALSE(parseEffectWav(bad.data(), bad.size(), w)) << c.name;
  }
  // A data chunk running past the end of the file (cut off, or a size field
  // never filled in) is clamped to the whole frames present; a file cut before
  // its first frame is refused.
  for (std::uint32_t dataSize : {64u, 1000u, 0xFFFFFFFFu}) {
    for (std::size_t cut = 0; cut <= good.size(); ++cut) {
      std::vector<std::uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
      if (part.size() >= 56) std::memcpy(&part[52], &dataSize, 4);
      part.shrink_to_fit();
      const std::size_t dataOffset = good.size() - 64;
      const std::size_t frames = cut > dataOffset ? (cut - dataOffset) / 2 * 2 : 0;
      EffectWav clamped;
      EXPECT_EQ(parseEffectWav(part.data(), part.size(), clamped), frames > 0) << cut << " " << dataSize;
      if (frames > 0) {
        EXPECT_EQ(clamped.dataSize, frames) << cut << " " << dataSize;
      }
    }
  }
}
