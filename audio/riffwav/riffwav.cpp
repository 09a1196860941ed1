// The RIFF/WAVE chunk walk and header writer (see riffwav.h).
#include "riffwav.h"

#include <algorithm>
#include <cstring>

namespace riffwav {

namespace {

// Assembles the value lowest byte first, so the result does not depend on host byte order; bytes
// 10 00 00 00 give 16.
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Serves the memory overload of findChunks; a read reaching past the block fails instead of being
// shortened.
class MemoryReader final : public Reader {
 public:
  MemoryReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
    // Checking offset against size_ first keeps size_ - offset from wrapping; a null block refuses
    // every read.
    if (!data_ || offset > size_ || n > size_ - offset) return false;
    std::memcpy(out, data_ + offset, n);
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace

bool findChunks(Reader& file, std::uint64_t fileSize, WalkEnd walkEnd, Layout& out) {
  std::uint8_t header[12];
  if (fileSize < 12 || !file.readAt(0, header, 12)) return false;
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return false;
  // The stored RIFF size leaves out the 8 bytes of "RIFF" and the size itself, hence the 8; a
  // stored 36 in a 100-byte file ends the walk at 44.
  const std::uint64_t end =
      walkEnd == WalkEnd::RiffSize ? std::min<std::uint64_t>(8ull + le32(header + 4), fileSize) : fileSize;
  bool haveFormat = false, haveData = false;
  std::uint64_t at = 12;
  // A chunk header needs 8 bytes before the end; the loop stops early once both chunks are found.
  while (!(haveFormat && haveData) && at + 8 <= end) {
    std::uint8_t chunk[8];
    if (!file.readAt(at, chunk, 8)) return false;
    const std::uint64_t size = le32(chunk + 4);
    const std::uint64_t body = at + 8;
    if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
      std::uint8_t f[16];
      // Because at + 8 <= end, body never exceeds end, so end - body cannot wrap.
      if (size < 16 || size > end - body || !file.readAt(body, f, 16)) return false;
      out.format.formatTag = le16(f);
      out.format.channels = le16(f + 2);
      out.format.samplesPerSecond = le32(f + 4);
      out.format.avgBytesPerSecond = le32(f + 8);
      out.format.blockAlign = le16(f + 12);
      out.format.bitsPerSample = le16(f + 14);
      haveFormat = true;
    } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
      out.dataStart = body;
      // A data chunk claiming more bytes than remain is cut to what lies before the end.
      out.dataSize = std::min(size, end - body);
      haveData = true;
    }
    // Odd sizes are followed by one pad byte: a 5-byte chunk at 12 moves the walk to 26. Other
    // chunks are skipped this way, and a huge size leaves the loop.
    at = body + size + (size & 1);
  }
  return haveFormat && haveData;
}

bool findChunks(const std::uint8_t* data, std::size_t size, WalkEnd end, Layout& out) {
  // A null pointer counts as an empty file, so the 12-byte header check fails.
  MemoryReader reader(data, data ? size : 0);
  return findChunks(reader, data ? size : 0, end, out);
}

std::uint64_t wholeFrames(std::uint64_t bytes, std::uint16_t blockAlign) {
  // 1001 bytes with a block align of 4 give 1000.
  return blockAlign == 0 ? 0 : bytes - bytes % blockAlign;
}

Format pcmFormat(std::uint16_t channels, std::uint32_t samplesPerSecond, std::uint16_t bitsPerSample) {
  Format f;
  f.formatTag = kFormatPcm;
  f.channels = channels;
  f.samplesPerSecond = samplesPerSecond;
  f.bitsPerSample = bitsPerSample;
  // Two channels of 16 bits give 4 bytes per frame, and at 44100 Hz 176400 bytes per second.
  f.blockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
  f.avgBytesPerSecond = samplesPerSecond * f.blockAlign;
  return f;
}

bool writeHeader(const Format& format, std::uint64_t dataBytes, std::uint8_t (&out)[kHeaderBytes]) {
  // Keeps 36 + dataBytes within the 32-bit RIFF size field.
  if (dataBytes > 0xFFFFFFFFull - 36) return false;
  std::memcpy(out, "RIFF", 4);
  // Counts everything after this field: "WAVE" (4), the fmt chunk (24) and the data header (8),
  // which is 36.
  put32(out + 4, static_cast<std::uint32_t>(36 + dataBytes));
  std::memcpy(out + 8, "WAVEfmt ", 8);
  put32(out + 16, 16);
  put16(out + 20, format.formatTag);
  put16(out + 22, format.channels);
  put32(out + 24, format.samplesPerSecond);
  put32(out + 28, format.avgBytesPerSecond);
  put16(out + 32, format.blockAlign);
  put16(out + 34, format.bitsPerSample);
  std::memcpy(out + 36, "data", 4);
  put32(out + 40, static_cast<std::uint32_t>(dataBytes));
  return true;
}

}  // namespace riffwav
