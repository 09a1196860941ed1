// Bounds-checked chunk walk over an effect's WAV file.
#include "platform/effect_wav.h"

#include <algorithm>
#include <cstring>

namespace bv {

namespace snd = host::sound;

namespace {

std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

bool parseEffectWav(const std::uint8_t* data, std::size_t size, EffectWav& out) {
  if (!data || size < 12) return false;
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  const std::uint64_t end = std::min<std::uint64_t>(8ull + le32(data + 4), size);
  bool haveFormat = false, haveData = false;
  std::uint64_t at = 12;
  while (!(haveFormat && haveData) && at + 8 <= end) {
    const std::uint8_t* chunk = data + at;
    const std::uint64_t chunkSize = le32(chunk + 4);
    const std::uint64_t body = at + 8;
    const bool inside = chunkSize <= end - body;
    if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
      if (!inside || chunkSize < 16) return false;
      const std::uint8_t* f = data + body;
      out.format.formatTag = le16(f);
      out.format.channels = le16(f + 2);
      out.format.samplesPerSecond = le32(f + 4);
      out.format.avgBytesPerSecond = le32(f + 8);
      out.format.blockAlign = le16(f + 12);
      out.format.bitsPerSample = le16(f + 14);
      out.format.extraSize = 0;
      haveFormat = true;
    } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
      // A recording that was cut off (or whose size field was never filled
      // in, 0xFFFFFFFF) plays what is there.
      out.dataOffset = static_cast<std::size_t>(body);
      out.dataSize = static_cast<std::uint32_t>(inside ? chunkSize : end - body);
      haveData = true;
    }
    at = body + chunkSize + (chunkSize & 1);
  }
  if (!haveFormat || !haveData) return false;
  const snd::PcmFormat& f = out.format;
  if (f.formatTag != snd::kFormatPcm) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
  if (f.samplesPerSecond < snd::kFrequencyMin || f.samplesPerSecond > snd::kFrequencyMax) return false;
  out.dataSize -= out.dataSize % f.blockAlign;
  return out.dataSize > 0;
}

}  // namespace bv
