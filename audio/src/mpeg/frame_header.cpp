/*
 * Decodes the four MPEG audio header bytes into the header fields, then derives sampling rate, bit
 * rate, frame and body length, samples per frame and the Layer III side-information and main-data
 * sizes. The raw fields are filled before the validity checks, so a refused header leaves them
 * partly overwritten.
 */
#include "mpeg/frame_header.h"

#include "mpeg/tables.h"

namespace korvax::mpeg {

float FrameHeader::durationMs() const {
  const int row = layer == 1 ? 0 : 1;
  // Index 3 is refused by parse; here it falls back to column 0.
  const int index = sampleRateIndex < 3 ? sampleRateIndex : 0;
  return kFrameDurationsMs[row][index] * (mpeg25 ? 2.0f : 1.0f);
}

bool FrameHeader::parse(const std::uint8_t* bytes, int freeFormatBytes) {
  if (!hasSync(bytes)) return false;
  raw = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
        bytes[3];
  const int versionBits = (bytes[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
  versionBit = versionBits == 3 ? 1 : 0;
  mpeg25 = versionBits == 0;
  const int layerBits = (bytes[1] >> 1) & 3;
  hasCrc = (bytes[1] & 1) == 0;
  bitRateIndex = bytes[2] >> 4;
  sampleRateIndex = (bytes[2] >> 2) & 3;
  padding = (bytes[2] >> 1) & 1;
  privateBit = bytes[2] & 1;
  mode = bytes[3] >> 6;
  modeExtension = (bytes[3] >> 4) & 3;
  copyright = (bytes[3] >> 3) & 1;
  original = (bytes[3] >> 2) & 1;
  emphasis = bytes[3] & 3;
  if (versionBits == 1 || layerBits == 0 || bitRateIndex == 15 || sampleRateIndex == 3) return false;
  freeFormat = bitRateIndex == 0;
  if (freeFormat && freeFormatBytes <= 0) return false;
  layer = 4 - layerBits;

  sampleRate = kSampleRates[versionBit][sampleRateIndex] / (mpeg25 ? 2 : 1);
  if (freeFormat) {
    // The slot is 4 bytes in Layer I, 1 byte otherwise.
    frameBytes = freeFormatBytes + padding * (layer == 1 ? 4 : 1);
    const int samples = layer == 1 ? 384 : ((layer == 3 && !versionBit) ? 576 : 1152);
    // The 64-bit product keeps this from overflowing; e.g. 417 bytes at 44100 Hz, 1152 samples
    // gives 417*8*44100/1152 = 127706 bit/s.
    bitRate = static_cast<int>(static_cast<std::int64_t>(freeFormatBytes) * 8 * sampleRate / samples);
    samplesPerFrame = samples;
  } else if (layer == 1) {
    bitRate = kBitRatesKbps[versionBit][layer][bitRateIndex] * 1000;
    frameBytes = (12 * bitRate / sampleRate + padding) * 4;
    samplesPerFrame = 384;
  } else {
    bitRate = kBitRatesKbps[versionBit][layer][bitRateIndex] * 1000;
    // Integer division truncates: MPEG-1 at 128 kbit/s and 44100 Hz gives 417 bytes, 418 with
    // padding.
    int slots = 144 * bitRate / sampleRate;
    if (!versionBit) slots /= 2;
    frameBytes = slots + padding;
    samplesPerFrame = (layer == 3 && !versionBit) ? 576 : 1152;
  }
  bodyBytes = frameBytes - 4;
  // Keeps the body within the reader's fixed body buffer.
  if (bodyBytes < 1 || bodyBytes > kMaxBodyBytes) return false;
  const bool mono = mode == kModeSingleChannel;
  sideInfoBytes = versionBit ? (mono ? 17 : 32) : (mono ? 9 : 17);
  mainDataBytes = bodyBytes - sideInfoBytes - (hasCrc ? 2 : 0);
  return true;
}

}  // namespace korvax::mpeg
