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
  int versionBit = 1;       // 1 = MPEG-1, 0 = MPEG-2 or MPEG-2.5
  bool mpeg25 = false;      // the lowest sampling frequencies (8, 11.025, 12 kHz)
  bool freeFormat = false;  // bit-rate index 0: the frame length is measured by the reader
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
  int bitRate = 0;          // bit/s (for free format derived from the measured frame length)
  int sampleRate = 0;       // Hz
  int frameBytes = 0;       // whole frame including the header
  int bodyBytes = 0;        // frameBytes - 4
  int sideInfoBytes = 0;    // Layer III side information length
  int mainDataBytes = 0;    // Layer III: body - side information - CRC; may be negative on bad data
  int samplesPerFrame = 0;  // per channel: 384 (Layer I), 1152 (II and MPEG-1 III), 576 (MPEG-2 III)

  bool isMpeg1() const { return versionBit == 1; }
  int channels() const { return mode == kModeSingleChannel ? 1 : 2; }
  // Row of the scale-factor band tables: 0..2 MPEG-2, 3..5 MPEG-1, 6..8 MPEG-2.5.
  int bandTableRow() const { return sampleRateIndex + (versionBit ? 3 : (mpeg25 ? 6 : 0)); }
  // Frame duration in milliseconds from the fixed table (twice the table's
  // value for MPEG-2.5, whose rates are half those of MPEG-2).
  float durationMs() const;
  // True if `other` has the same version, layer and sampling frequency: what
  // frames of one stream share, whatever their bit rate and channel mode.
  bool sameStream(const FrameHeader& other) const {
    return versionBit == other.versionBit && mpeg25 == other.mpeg25 && layer == other.layer &&
           sampleRateIndex == other.sampleRateIndex;
  }

  // True if the bytes start with the 11-bit sync pattern.
  static bool hasSync(const std::uint8_t* bytes) { return bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0; }

  // Decodes the four header bytes. Returns false for a header that has no
  // usable frame length: no sync, the reserved version bits 01, layer bits
  // 00, bit-rate index 15, or the reserved sampling-frequency index 3. A
  // free-format header (bit-rate index 0) is usable only with the length of
  // its frames without padding, `freeFormatBytes`, which the reader measures;
  // with 0 it is refused too.
  bool parse(const std::uint8_t* bytes, int freeFormatBytes = 0);
};

}  // namespace korvax::mpeg
