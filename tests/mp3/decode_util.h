// Test helpers: decode a whole MP3 byte block with the library's reader and
// Layer III decoder, and compare PCM.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mpeg/bitstream_reader.h"
#include "mpeg/layer3.h"

namespace mp3test {

inline std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::int16_t> readPcm(const std::string& path) {
  const std::vector<std::uint8_t> bytes = readFile(path);
  std::vector<std::int16_t> pcm(bytes.size() / 2);
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return pcm;
}

struct Decoded {
  bool opened = false;  // a first frame was found
  int channels = 0;
  int sampleRate = 0;
  int layer = 0;
  std::vector<std::int16_t> pcm;     // interleaved
  std::vector<int> samplesPerFrame;  // per frame: samples per channel produced
};

// Decodes every frame of `data` the way the stream does: read the first
// header, then decode and read the next header until the source ends.
inline Decoded decodeAll(const std::vector<std::uint8_t>& data) {
  Decoded out;
  korvax::mpeg::BitstreamReader reader;
  reader.openMemory(data.data(), static_cast<std::uint32_t>(data.size()));
  if (!reader.readHeader()) return out;
  out.opened = true;
  out.channels = reader.header().channels();
  out.sampleRate = reader.header().sampleRate;
  out.layer = reader.header().layer;
  if (out.layer != 3) return out;
  korvax::mpeg::Layer3Decoder decoder(out.channels);
  std::vector<std::int16_t> frame(korvax::mpeg::kMaxFrameSamples);
  do {
    const int n = decoder.decodeFrame(reader.header(), reader.body(), frame.data());
    out.samplesPerFrame.push_back(n);
    out.pcm.insert(out.pcm.end(), frame.begin(), frame.begin() + n * out.channels);
  } while (reader.readHeader());
  return out;
}

struct Difference {
  int maxAbs = 0;
  double rms = 0;
  std::size_t compared = 0;
};

inline Difference compare(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b,
                          std::size_t offsetA = 0, std::size_t offsetB = 0) {
  Difference d;
  double sum = 0;
  const std::size_t n =
      std::min(a.size() - std::min(a.size(), offsetA), b.size() - std::min(b.size(), offsetB));
  for (std::size_t i = 0; i < n; ++i) {
    const int diff = std::abs(int{a[offsetA + i]} - int{b[offsetB + i]});
    d.maxAbs = std::max(d.maxAbs, diff);
    sum += double(diff) * diff;
  }
  d.compared = n;
  d.rms = n ? std::sqrt(sum / double(n)) : 0.0;
  return d;
}

}  // namespace mp3test
