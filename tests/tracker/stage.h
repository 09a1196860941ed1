// A player on a stepped null device, driven tick by hand: each tick() runs
// one tracker tick and then mixes that tick's share of output, so that the
// voices' cursors move as they would in real time.
#pragma once

#include <gtest/gtest.h>
#include <host/sound.h>
#include <host/sys.h>
#include <host/timer.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tracker/loaders.h"
#include "tracker/player.h"

namespace modtest {

struct VoiceReading {
  bool playing = false;
  std::uint32_t frequency = 0;
  std::int32_t volume = 0;  // hundredths of a dB
  std::int32_t pan = 0;
  std::uint32_t cursor = 0;  // bytes
};

struct Stage {
  host::sys::ManualClock clock{1000};
  host::sound::Device* device = nullptr;
  std::unique_ptr<kx::tracker::Player> player;
  std::vector<std::int16_t> out;
  double framesDue = 0.0;

  Stage(const std::vector<std::uint8_t>& bytes, bool xm, bool loop = false) {
    host::sys::setClock(&clock);
    host::timer::setManualDrive(true);
    EXPECT_EQ(host::sound::Device::createNull(host::sound::Device::NullMode::Stepped, &device), host::kOk);
    kx::tracker::Song song;
    const bool loaded = xm ? kx::tracker::loadXm(bytes.data(), bytes.size(), song)
                           : kx::tracker::loadMod(bytes.data(), bytes.size(), song);
    EXPECT_TRUE(loaded);
    player = std::make_unique<kx::tracker::Player>(std::move(song));
    std::uint32_t detail = 0;
    EXPECT_TRUE(player->makeVoices(device, &detail));
    player->setLoop(loop);
    player->play(false);
  }
  ~Stage() {
    player.reset();
    device->release();
    host::timer::setManualDrive(false);
    host::sys::setClock(nullptr);
  }

  // One tracker tick, then the device mixes the tick's length of output.
  void tick() {
    player->tick();
    framesDue += player->exactTickMs() * 44.1;
    const std::size_t frames = static_cast<std::size_t>(framesDue);
    framesDue -= static_cast<double>(frames);
    const std::size_t at = out.size();
    out.resize(at + frames * 2);
    device->advance(frames, out.data() + at);
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
  }

  VoiceReading voice(int channel) const {
    VoiceReading r;
    host::sound::Buffer* b = player->voice(channel);
    if (!b) return r;
    std::uint32_t status = 0;
    b->getStatus(&status);
    r.playing = (status & host::sound::kStatusPlaying) != 0;
    b->getFrequency(&r.frequency);
    b->getVolume(&r.volume);
    b->getPan(&r.pan);
    b->getCurrentPosition(&r.cursor, nullptr);
    return r;
  }
};

// MOD and XM Amiga frequency of a quarter period.
inline std::uint32_t amigaHz(int quarterPeriod) {
  return static_cast<std::uint32_t>(std::lround(14318184.0 / quarterPeriod));
}
// Device attenuation of a linear factor.
inline std::int32_t attenuationOf(double factor) {
  if (factor <= 0.0) return -10000;
  return std::max(-10000, static_cast<int>(2000.0 * std::log10(factor / 4.0)));
}
// Attenuation of a channel volume 0..64 with everything else full.
inline std::int32_t volumeCb(int volume) {
  return attenuationOf(volume / 64.0);
}

}  // namespace modtest
