// The 32-bit MPEG audio frame header: its fields and the lengths derived from
// them.
#pragma once

#include <cstdint>

namespace korvax::mpeg {

// Channel modes of the header.
inline constexpr int kModeStereo = 0;
inline constexpr int kModeJointStereo = 1;
inline constexpr int kModeDualChannel = 2;
inline constexpr int kModeSingleChannel = 3;

// Largest frame body (frame length - 4 header bytes) the reader holds.
inline constexpr int kMaxBodyBytes = 1732;

struct FrameHeader {
  std::uint32_t raw = 0;    // the four header bytes, first byte most significant
  int versionBit = 1;       // 1 = MPEG-1, 0 = MPEG-2
  int layer = 3;            // 1..3 (layer bits b give 4 - b)
  bool hasCrc = false;      // protection bit 0: a 16-bit CRC follows the header
  int bitRateIndex = 0;     // 0..15
  int sampleRateIndex = 0;  // 0..3
  int padding = 0;          // 0 or 1
  int privateBit = 0;
  int mode = 0;           // kModeStereo .. kModeSingleChannel
  int modeExtension = 0;  // joint stereo: bit 1 mid/side, bit 0 intensity
  int copyright = 0;
  int original = 0;
  int emphasis = 0;

  // Derived values (valid when parse() returned true).
  int bitRate = 0;          // bit/s
  int sampleRate = 0;       // Hz
  int frameBytes = 0;       // whole frame including the header
  int bodyBytes = 0;        // frameBytes - 4
  int sideInfoBytes = 0;    // Layer III side information length
  int mainDataBytes = 0;    // Layer III: body - side information - CRC; may be negative on bad data
  int samplesPerFrame = 0;  // per channel: 384 (Layer I), 1152 (II and MPEG-1 III), 576 (MPEG-2 III)

  bool isMpeg1() const { return versionBit == 1; }
  int channels() const { return mode == kModeSingleChannel ? 1 : 2; }
  // Row of the scale-factor band tables.
  int bandTableRow() const { return sampleRateIndex + (versionBit ? 3 : 0); }
  // Frame duration in milliseconds from the fixed table.
  float durationMs() const;

  // True if the bytes start with the 12-bit sync pattern.
  static bool hasSync(const std::uint8_t* bytes) { return bytes[0] == 0xFF && (bytes[1] & 0xF0) == 0xF0; }

  // Decodes the four header bytes. Returns false for a header that has no
  // usable frame length: no sync, layer bits 00, bit-rate index 0 (free
  // format) or 15, or the reserved sampling-frequency index 3. The reader
  // treats those as "not a frame" (index 3 in the first frame refuses the
  // stream, see BitstreamReader).
  bool parse(const std::uint8_t* bytes);
};

}  // namespace korvax::mpeg
