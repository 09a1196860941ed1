// Test-side reader of RIFF/WAVE files, written independently of the generator: it walks the
// chunks the way the game's loader does (first "fmt " of at least 14 bytes, first "data").
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace audio_test {

// ok is set only when a fmt and a data chunk were both found; otherwise error says why parsing
// stopped.
struct Wav {
  bool ok = false;
  std::string error;
  uint16_t formatTag = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
  uint32_t rate = 0, bytesPerSecond = 0;
  uint32_t fmtSize = 0;
  std::vector<int16_t> samples;  // interleaved, when the data is 16-bit
  // This is the data chunk's declared size, even when it is odd; samples then holds size / 2
  // values.
  size_t dataBytes = 0;
};

inline std::vector<uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline uint32_t le32(const uint8_t* p) {
  // p[3] is widened to uint32_t before the shift by 24, so a top byte of 0x80 or more does not
  // shift into an int's sign bit.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline Wav parseWav(const std::vector<uint8_t>& b) {
  Wav w;
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    w.error = "no RIFF/WAVE header";
    return w;
  }
  // The walk stops at the RIFF size plus its 8-byte header, or at the file's end if that comes
  // first.
  const size_t end = std::min<size_t>(b.size(), 8 + static_cast<size_t>(le32(&b[4])));
  size_t pos = 12;
  bool haveFmt = false, haveData = false;
  while (pos + 8 <= end) {
    const std::string id(b.begin() + pos, b.begin() + pos + 4);
    const uint32_t size = le32(&b[pos + 4]);
    const size_t body = pos + 8;
    // Any chunk that overruns the file fails the whole parse, even one that would be skipped.
    if (body + size > b.size()) {
      w.error = "chunk " + id + " runs past the end of the file";
      return w;
    }
    // Only the first fmt and first data chunks are read; later ones are stepped over.
    if (id == "fmt " && !haveFmt) {
      if (size < 14) {
        w.error = "fmt chunk shorter than 14 bytes";
        return w;
      }
      haveFmt = true;
      w.fmtSize = size;
      w.formatTag = le16(&b[body]);
      w.channels = le16(&b[body + 2]);
      w.rate = le32(&b[body + 4]);
      w.bytesPerSecond = le32(&b[body + 8]);
      w.blockAlign = le16(&b[body + 12]);
      // A 14-byte fmt has no bits field, so bitsPerSample stays 0.
      if (size >= 16) w.bitsPerSample = le16(&b[body + 14]);
    } else if (id == "data" && !haveData) {
      haveData = true;
      w.dataBytes = size;
      // The data is read as 16-bit words whatever bitsPerSample says; an odd last byte is dropped.
      w.samples.resize(size / 2);
      for (size_t i = 0; i < size / 2; ++i) w.samples[i] = static_cast<int16_t>(le16(&b[body + 2 * i]));
    }
    // Chunk bodies are padded to even length: a 5-byte body advances pos by 8 + 6.
    pos = body + size + (size & 1);
  }
  if (!haveFmt || !haveData) {
    w.error = "missing fmt or data chunk";
    return w;
  }
  w.ok = true;
  return w;
}

}  // namespace audio_test
