// Test rig for the audio library: a stepped null device handed to a library
// object, a manual clock driving the timers, and no service thread; step()
// advances virtual time one millisecond at a time, running due timers,
// mixing the device's share of frames and one service pass, and keeps every
// mixed frame.
#pragma once

#include <gtest/gtest.h>
#include <host/sound.h>
#include <host/sys.h>
#include <host/timer.h>
#include <korvax1x.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine.h"

namespace testrig {

struct Rig {
  host::sys::ManualClock clock{5000};
  host::sound::Device* device = nullptr;
  KORVAX1* kx = nullptr;
  std::vector<std::int16_t> out;  // every mixed frame, interleaved stereo
  std::uint64_t elapsedMs = 0;

  Rig() {
    host::sys::setClock(&clock);
    host::timer::setManualDrive(true);
    kx::setServiceThreadEnabled(false);
    kx = static_cast<KORVAX1*>(KX_GetInterface(KX_INTERFACE_VERSION));
    EXPECT_EQ(kx->Init(0), 1);
    EXPECT_EQ(host::sound::Device::createNull(host::sound::Device::NullMode::Stepped, &device), host::kOk);
    kx->DirectSound = device;
  }
  ~Rig() {
    kx->ShutDown();
    delete kx;
    host::timer::setManualDrive(false);
    kx::setServiceThreadEnabled(true);
    host::sys::setClock(nullptr);
  }

  // Advances `ms` milliseconds of virtual time.
  void step(std::uint64_t ms) {
    for (std::uint64_t i = 0; i < ms; ++i) {
      clock.advance(1);
      host::timer::runDue();
      const std::size_t frames =
          static_cast<std::size_t>((elapsedMs + 1) * 44100 / 1000 - elapsedMs * 44100 / 1000);
      const std::size_t at = out.size();
      out.resize(at + frames * 2);
      device->advance(frames, out.data() + at);
      kx::runServicePass();
      ++elapsedMs;
    }
  }
  // Frames mixed so far.
  std::size_t frames() const { return out.size() / 2; }

  std::uint32_t lastError() const { return kx->LastError; }
};

// A RIFF/WAVE image: "RIFF" size "WAVE", then the chunks given.
struct WavBuilder {
  std::vector<std::uint8_t> bytes;
  WavBuilder() { put("RIFF"), put32(0), put("WAVE"); }
  void put(const char* four) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(four[i]));
  }
  void put16(std::uint16_t v) { bytes.push_back(v & 0xFF), bytes.push_back(v >> 8); }
  void put32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  WavBuilder& chunk(const char* id, const std::vector<std::uint8_t>& body) {
    put(id);
    put32(static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (body.size() & 1) bytes.push_back(0);
    return *this;
  }
  WavBuilder& fmt(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint16_t tag = 1) {
    WavBuilder f;
    f.bytes.clear();
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    f.put16(tag), f.put16(channels), f.put32(rate), f.put32(rate * align), f.put16(align), f.put16(bits);
    return chunk("fmt ", f.bytes);
  }
  WavBuilder& data(const std::vector<std::uint8_t>& pcm) { return chunk("data", pcm); }
  std::vector<std::uint8_t> done() {
    const std::uint32_t riff = static_cast<std::uint32_t>(bytes.size() - 8);
    std::memcpy(bytes.data() + 4, &riff, 4);
    return bytes;
  }
};

// 16-bit stereo PCM of `frames` frames: a pattern that differs in every frame
// and channel, so that a lost, repeated or shifted block shows.
inline std::vector<std::uint8_t> stereoPattern(std::size_t frames) {
  std::vector<std::uint8_t> pcm(frames * 4);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int16_t l = static_cast<std::int16_t>((i * 7919) % 60000 - 30000);
    const std::int16_t r = static_cast<std::int16_t>(-static_cast<int>((i * 104729) % 50000) + 25000);
    std::memcpy(&pcm[4 * i], &l, 2);
    std::memcpy(&pcm[4 * i + 2], &r, 2);
  }
  return pcm;
}

inline std::int16_t sampleAt(const std::vector<std::uint8_t>& pcm, std::size_t index) {
  std::int16_t v;
  std::memcpy(&v, &pcm[index * 2], 2);
  return v;
}

}  // namespace testrig
