// Private parts of the sound device: the mixer core shared by a device and its
// buffers, and the buffer state it mixes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "host/sound.h"

namespace host::sound {

struct Core;

// One secondary or primary buffer. Fields below `lock-guarded` are guarded by
// the core's mutex.
struct Buffer::Impl {
  Buffer* self = nullptr;
  std::atomic<std::uint32_t> refs{1};
  std::shared_ptr<Core> core;
  bool primary = false;
  std::uint32_t flags = 0;
  PcmFormat format{};
  // Sample memory, shared by duplicates.
  std::shared_ptr<std::vector<std::uint8_t>> data;
  std::uint32_t frames = 0;  // whole frames in the data

  // lock-guarded
  bool playing = false;
  bool looping = false;
  bool lost = false;
  std::uint64_t position = 0;  // frames, 32.32 fixed point
  std::int32_t volume = 0;
  std::int32_t pan = 0;
  std::uint32_t frequency = 0;  // 0: the format's rate
  float gainLeft = 1.0f;
  float gainRight = 1.0f;
  std::vector<NotifyPosition> notifications;

  void updateGains();
  std::uint32_t rate() const { return frequency ? frequency : format.samplesPerSecond; }
};

// The mixer: the list of buffers that may play, and the mixing of one block.
struct Core {
  std::mutex m;
  std::vector<Buffer::Impl*> voices;  // secondary buffers alive on this core
  bool active = true;
  Device::CaptureSink sink;
  std::vector<float> accumulator;
  std::atomic<std::uint64_t> framesMixed{0};

  // Mixes `frames` frames into `out` (interleaved stereo; may be null), hands
  // them to the capture sink and then sets the events of the notifications
  // passed. Called by exactly one output at a time.
  void mixBlock(std::int16_t* out, std::size_t frames);
};

}  // namespace host::sound
