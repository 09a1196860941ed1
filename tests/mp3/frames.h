// Synthetic MPEG audio frames for reader and robustness tests: a header with
// the fields given and a body that is all zero (silent Layer III side
// information) unless the test fills it.
#pragma once

#include <cstdint>
#include <vector>

#include "mpeg/frame_header.h"

namespace mp3test {

struct HeaderFields {
  int versionBit = 1;  // 1 MPEG-1, 0 MPEG-2
  int layerBits = 1;   // 1 = Layer III
  int protection = 1;  // 1 = no CRC
  int bitRateIndex = 9;
  int sampleRateIndex = 0;
  int padding = 0;
  int mode = 1;  // joint stereo
  int modeExtension = 0;
};

inline std::uint32_t headerWord(const HeaderFields& f) {
  return 0xFFF00000u | (std::uint32_t(f.versionBit) << 19) | (std::uint32_t(f.layerBits) << 17) |
         (std::uint32_t(f.protection) << 16) | (std::uint32_t(f.bitRateIndex) << 12) |
         (std::uint32_t(f.sampleRateIndex) << 10) | (std::uint32_t(f.padding) << 9) |
         (std::uint32_t(f.mode) << 6) | (std::uint32_t(f.modeExtension) << 4);
}

inline void putHeader(std::vector<std::uint8_t>& out, std::uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(word >> shift));
}

// Appends one frame; returns its length in bytes.
inline int appendFrame(std::vector<std::uint8_t>& out, const HeaderFields& f) {
  const std::uint32_t word = headerWord(f);
  std::uint8_t bytes[4] = {std::uint8_t(word >> 24), std::uint8_t(word >> 16), std::uint8_t(word >> 8),
                           std::uint8_t(word)};
  korvax::mpeg::FrameHeader h;
  if (!h.parse(bytes)) return 0;
  putHeader(out, word);
  out.insert(out.end(), static_cast<std::size_t>(h.bodyBytes), 0);
  return h.frameBytes;
}

// An ID3v2 tag whose body (`bodyBytes`, at least 1000) is full of what a
// sliding sync search would take for audio: whole silent frames of the
// default kind, back to back, and sync-like pairs with invalid headers
// (reserved sampling frequency, layer bits 00, bit-rate index 15). `flags`
// 0x80 is the unsynchronisation flag, 0x10 the footer (10 more bytes).
inline std::vector<std::uint8_t> id3v2Tag(int majorVersion, std::uint8_t flags, std::uint32_t bodyBytes) {
  std::vector<std::uint8_t> tag = {'I', 'D', '3', std::uint8_t(majorVersion), 0, flags};
  for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(std::uint8_t((bodyBytes >> shift) & 0x7F));
  const std::size_t bodyStart = tag.size();
  const std::uint8_t invalid[] = {0xFF, 0xFB, 0x9C, 0x44, 0xFF, 0xF9, 0x90, 0x44, 0xFF, 0xFB, 0xF0, 0x44};
  tag.insert(tag.end(), invalid, invalid + sizeof invalid);
  while (tag.size() - bodyStart + 500 < bodyBytes) appendFrame(tag, HeaderFields{});
  while (tag.size() - bodyStart < bodyBytes) tag.push_back(0xFF);
  if (flags & 0x10) {
    tag.insert(tag.end(), tag.begin(), tag.begin() + 10);
    tag[tag.size() - 10] = '3';
    tag[tag.size() - 9] = 'D';
    tag[tag.size() - 8] = 'I';
  }
  return tag;
}

}  // namespace mp3test
