#include "wavfile.h"

#include <algorithm>
#include <cstring>

namespace kx {
namespace {

std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

bool playablePcm(const host::sound::PcmFormat& f) {
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
  if (f.samplesPerSecond < host::sound::kFrequencyMin || f.samplesPerSecond > host::sound::kFrequencyMax)
    return false;
  return f.avgBytesPerSecond == f.samplesPerSecond * f.blockAlign;
}

bool readWavLayout(ByteSource& source, WavLayout& out) {
  const std::uint64_t end = source.size();
  std::uint8_t header[12];
  if (!source.seek(0) || source.read(header, 12) != 12) return false;
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return false;
  bool haveFormat = false, haveData = false;
  std::uint64_t dataSize = 0;
  std::uint64_t at = 12;
  while (!(haveFormat && haveData) && at + 8 <= end) {
    std::uint8_t chunk[8];
    if (!source.seek(at) || source.read(chunk, 8) != 8) return false;
    const std::uint64_t size = le32(chunk + 4);
    const std::uint64_t body = at + 8;
    if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
      std::uint8_t f[16];
      if (size < 16 || size > end - body || source.read(f, 16) != 16) return false;
      out.format.formatTag = host::sound::kFormatPcm;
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
      out.dataStart = body;
      dataSize = std::min(size, end - body);
      haveData = true;
    }
    at = body + size + (size & 1);
  }
  if (!haveFormat || !haveData || !playablePcm(out.format)) return false;
  dataSize -= dataSize % out.format.blockAlign;
  if (dataSize == 0) return false;
  out.dataSize = static_cast<std::uint32_t>(dataSize);
  return true;
}

}  // namespace kx
