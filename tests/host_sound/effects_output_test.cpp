// The game's real sound output: effects played through the default SDL
// device with SDL's disk audio driver, which writes what the device outputs
// to a file in real time. The file shows the effect at the level of the
// effects-volume setting, starting when it was played.
#include <gtest/gtest.h>
#include <host/sound.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "app/sound.h"
#include "core/settings.h"
#include "platform/effects.h"

using namespace bv;

namespace fs = std::filesystem;

namespace {

void writeConstantWav(const fs::path& p, std::int16_t value, std::size_t frames) {
  std::vector<std::uint8_t> b;
  auto put = [&](const void* q, std::size_t n) {
    auto* c = static_cast<const std::uint8_t*>(q);
    b.insert(b.end(), c, c + n);
  };
  auto u32 = [&](std::uint32_t v) { put(&v, 4); };
  auto u16 = [&](std::uint16_t v) { put(&v, 2); };
  put("RIFF", 4), u32(static_cast<std::uint32_t>(36 + frames * 2)), put("WAVE", 4);
  put("fmt ", 4), u32(16), u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16);
  put("data", 4), u32(static_cast<std::uint32_t>(frames * 2));
  for (std::size_t i = 0; i < frames; ++i) put(&value, 2);
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace

TEST(EffectsOutput, EffectLevelAndStartTimeInTheDeviceOutput) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("effects_out_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  writeConstantWav(dir / "wav" / "Flashbulb.wav", 10000, 44100 / 5);  // 200 ms
  const fs::path oldDir = fs::current_path();
  fs::current_path(dir);
  const fs::path out = dir / "out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);

  settings.effectsVolume = 12;  // level 12 x 150 - 3000 = -1200
  ASSERT_TRUE(initSound(&dir));
  ASSERT_NE(soundDevice(), nullptr);
  ASSERT_FALSE(soundDevice()->isNull()) << "SDL's disk driver did not open";
  setEffectsVolume(effectsLevelFromSetting(settings.effectsVolumeChecked()));
  // Waits (at most 10 s) until the device has put out `frames` frames.
  auto waitForOutput = [](std::uint64_t frames) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (soundDevice()->framesMixed() < frames && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return soundDevice()->framesMixed() >= frames;
  };
  ASSERT_TRUE(waitForOutput(44100 / 10));
  // Where the output stands when the effect is played.
  const std::uint64_t mixedBefore = soundDevice()->framesMixed();
  ASSERT_EQ(playEffect(SfxFlashbulb, 0), 0);
  const std::uint64_t mixedAfter = soundDevice()->framesMixed();
  ASSERT_TRUE(waitForOutput(mixedAfter + 44100 / 5 + 2048));  // the whole effect and a little more
  releaseSound();                                             // closes the device: the file is complete

  std::vector<std::int16_t> samples(fs::file_size(out) / 2);
  std::ifstream(out, std::ios::binary)
      .read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
  fs::current_path(oldDir);
  fs::remove_all(dir);

  const std::int16_t expected =
      static_cast<std::int16_t>(std::lround(10000 * std::pow(10.0, -1200 / 2000.0)));
  std::size_t first = samples.size(), last = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) {
      first = std::min(first, i);
      last = i;
      ASSERT_NEAR(samples[i], expected, 1) << "sample " << i;
    }
  }
  ASSERT_LT(first, samples.size()) << "the effect is not in the output";
  // Both channels, 200 ms of it.
  EXPECT_EQ((last - first) / 2 + 1, 44100u / 5);
  // It starts where the output stood when it was played: no block mixed
  // before the call holds it, and the first block mixed after it begins it.
  // SDL writes a few blocks of silence of its own while the device is
  // still paused just after opening, which shift the file by that much.
  const std::uint64_t startFrame = first / 2;
  EXPECT_GE(startFrame, mixedBefore);
  EXPECT_LE(startFrame, mixedAfter + 4 * 512);
}
