// The mixing of one block: every playing buffer is resampled by stepping a
// 32.32 fixed-point frame position at (its rate / 44100) per output frame with
// linear interpolation, scaled by its left and right gains and summed in
// floating point; the sum is rounded and saturated to 16 bits. At a step of
// exactly 1 the position never has a fraction, so a buffer at the output rate
// with full volume and centre pan comes out sample for sample unchanged.
#include "mixer.h"

#include <cmath>
#include <cstring>

namespace host::sound {
namespace {

inline float sampleAt(const std::uint8_t* frame, int channel, int bits) {
  if (bits == 16) {
    std::int16_t v;
    std::memcpy(&v, frame + 2 * channel, 2);
    return static_cast<float>(v);
  }
  return static_cast<float>((static_cast<int>(frame[channel]) - 128) * 256);
}

// Mixes `frames` output frames of one voice into `acc`. Returns the number of
// whole source frames the position advanced by (wraps included) and whether a
// one-shot voice reached its end.
template <int Channels, int Bits>
std::uint64_t mixVoice(Buffer::Impl& v, float* acc, std::size_t frames, bool audible, bool& ended) {
  const std::uint8_t* base = v.data->data();
  const std::uint64_t length = static_cast<std::uint64_t>(v.frames) << 32;
  const std::uint64_t step = (static_cast<std::uint64_t>(v.rate()) << 32) / kOutputRate;
  constexpr int kAlign = Channels * Bits / 8;
  const float gl = v.gainLeft, gr = v.gainRight;
  std::uint64_t pos = v.position;
  std::uint64_t advanced = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::uint32_t index = static_cast<std::uint32_t>(pos >> 32);
    if (audible) {
      const std::uint32_t frac = static_cast<std::uint32_t>(pos);
      const std::uint8_t* f0 = base + static_cast<std::size_t>(index) * kAlign;
      float l = sampleAt(f0, 0, Bits);
      float r = Channels == 2 ? sampleAt(f0, 1, Bits) : l;
      if (frac != 0) {
        std::uint32_t next = index + 1;
        if (next >= v.frames) next = v.looping ? 0 : index;
        const std::uint8_t* f1 = base + static_cast<std::size_t>(next) * kAlign;
        const float t = static_cast<float>(frac) * (1.0f / 4294967296.0f);
        const float l1 = sampleAt(f1, 0, Bits);
        const float r1 = Channels == 2 ? sampleAt(f1, 1, Bits) : l1;
        l += (l1 - l) * t;
        r += (r1 - r) * t;
      }
      acc[2 * i] += l * gl;
      acc[2 * i + 1] += r * gr;
    }
    const std::uint64_t before = pos >> 32;
    pos += step;
    advanced += (pos >> 32) - before;
    if (pos >= length) {
      if (v.looping) {
        pos %= length;
      } else {
        ended = true;
        pos = 0;
        break;
      }
    }
  }
  v.position = pos;
  return advanced;
}

using MixFn = std::uint64_t (*)(Buffer::Impl&, float*, std::size_t, bool, bool&);

MixFn mixerFor(const PcmFormat& f) {
  if (f.channels == 1) return f.bitsPerSample == 8 ? mixVoice<1, 8> : mixVoice<1, 16>;
  return f.bitsPerSample == 8 ? mixVoice<2, 8> : mixVoice<2, 16>;
}

}  // namespace

double gainFromCentibels(std::int32_t volumeCentibels) {
  if (volumeCentibels <= kVolumeMin) return 0.0;
  return std::pow(10.0, volumeCentibels / 2000.0);
}

void Buffer::Impl::updateGains() {
  const double g = gainFromCentibels(volume);
  double left = g, right = g;
  if (pan > 0) left *= gainFromCentibels(-pan);
  if (pan < 0) right *= gainFromCentibels(pan);
  gainLeft = static_cast<float>(left);
  gainRight = static_cast<float>(right);
}

void Core::mixBlock(std::int16_t* out, std::size_t frames) {
  std::vector<std::int16_t> scratch;
  if (!out && sink) {
    scratch.resize(frames * 2);
    out = scratch.data();
  }
  Device::CaptureSink sinkCopy;
  std::vector<sys::Handle> signals;
  {
    std::lock_guard lock(m);
    accumulator.assign(frames * 2, 0.0f);
    for (Buffer::Impl* v : voices) {
      if (!v->playing || v->lost || v->frames == 0) continue;
      const bool audible = (active || (v->flags & (kCapStickyFocus | kCapGlobalFocus))) &&
                           (v->gainLeft != 0.0f || v->gainRight != 0.0f);
      const std::uint32_t startFrame = static_cast<std::uint32_t>(v->position >> 32);
      bool ended = false;
      std::uint64_t advanced = mixerFor(v->format)(*v, accumulator.data(), frames, audible, ended);
      if (ended) {
        v->playing = false;
        v->looping = false;
      }
      if (advanced == 0 || v->notifications.empty()) continue;
      for (const NotifyPosition& n : v->notifications) {
        const std::uint32_t frame = n.offset / v->format.blockAlign;
        const std::uint64_t distance =
            (frame + static_cast<std::uint64_t>(v->frames) - startFrame) % v->frames;
        if (advanced >= v->frames || distance < advanced) signals.push_back(n.event);
      }
    }
    if (out) {
      for (std::size_t i = 0; i < frames * 2; ++i) {
        const float s = std::nearbyint(accumulator[i]);
        out[i] = static_cast<std::int16_t>(s > 32767.0f ? 32767.0f : (s < -32768.0f ? -32768.0f : s));
      }
    }
    sinkCopy = sink;
    framesMixed += frames;
  }
  if (sinkCopy && out) sinkCopy(out, frames);
  for (sys::Handle h : signals) sys::setEvent(h);
}

}  // namespace host::sound
