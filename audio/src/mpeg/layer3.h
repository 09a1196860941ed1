// The Layer III decoder: side information, bit reservoir, scale factors,
// Huffman decoding, requantisation, stereo processing, reordering, alias
// reduction, IMDCT with overlap-add, frequency inversion and the synthesis
// filters, for MPEG-1, the lower sampling frequencies of MPEG-2 and the
// lowest of MPEG-2.5.
#pragma once

#include <array>
#include <cstdint>

#include "mpeg/frame_header.h"
#include "mpeg/synthesis.h"

namespace korvax::mpeg {

// Largest number of PCM samples one frame yields (per channel x channels).
inline constexpr int kMaxFrameSamples = 1152 * 2;

class BitReader;

class Layer3Decoder {
 public:
  // `outputChannels` (1 or 2) is fixed by the stream's first frame.
  explicit Layer3Decoder(int outputChannels);

  // Decodes one frame (its header and the body after the 4 header bytes) and
  // writes interleaved 16-bit PCM to `pcm` (room for kMaxFrameSamples), in
  // the output channel count whatever the frame's own: a mono frame plays on
  // both channels of a two-channel stream, a two-channel frame as the mean
  // of its channels in a mono stream.
  // Returns the samples per channel written: 1152 (MPEG-1), 576 (MPEG-2), or
  // 0 when the frame's main data is not in the reservoir (for example the
  // first frames after a seek) or the frame is not Layer III. Damaged side
  // information never makes it read or write outside its buffers: such a
  // granule decodes as silence.
  int decodeFrame(const FrameHeader& header, const std::uint8_t* body, std::int16_t* pcm);

  // Forgets the reservoir contents, so the next frame whose main data starts
  // in earlier frames produces no samples (used on a seek).
  void resetReservoir();

  // Frames passed to decodeFrame so far, including those without samples.
  std::uint32_t framesDecoded() const { return framesDecoded_; }
  int outputChannels() const { return channels_; }

  // Granule side information of one channel.
  struct GranuleInfo {
    int part23Length = 0;
    int bigValues = 0;
    int globalGain = 0;
    int scalefacCompress = 0;
    bool windowSwitching = false;
    int blockType = 0;
    bool mixedFlag = false;  // the mixed_block_flag as read
    bool mixed = false;      // a mixed block: block type 2 with the flag
    int tableSelect[3] = {};
    int subblockGain[3] = {};
    int region0Count = 0;
    int region1Count = 0;
    int preflag = 0;
    int scalefacScale = 0;
    int count1Table = 0;
  };

 private:
  struct SideInfo {
    int mainDataBegin = 0;
    int scfsi[2][4] = {};
    GranuleInfo gr[2][2];
  };

  bool readSideInfo(const FrameHeader& h, const std::uint8_t* body, SideInfo& si) const;
  void decodeGranuleChannel(const FrameHeader& h, const SideInfo& si, int gr, int ch, std::uint64_t bitStart);
  void readScaleFactors1(const SideInfo& si, int gr, int ch, BitReader& br);
  void readScaleFactors2(const FrameHeader& h, const GranuleInfo& gi, int ch, BitReader& br);
  int decodeHuffman(const FrameHeader& h, const GranuleInfo& gi, BitReader& br, std::uint64_t endBit);
  void requantize(const FrameHeader& h, const GranuleInfo& gi, int ch, int nonzero);
  void stereo(const FrameHeader& h, const GranuleInfo& right);
  void intensityBand(const FrameHeader& h, int start, int end, int pos, int illegalPos, int isScale,
                     std::uint8_t* mask);
  void hybrid(const FrameHeader& h, const GranuleInfo& gi, int ch);

  int channels_;
  std::uint32_t framesDecoded_ = 0;

  // Reservoir: the main data of recent frames, stored linearly; absolute
  // byte and bit counts tell which frame's data starts where.
  static constexpr int kReservoirBytes = 4096;
  alignas(16) std::array<std::uint8_t, kReservoirBytes + 64> reservoir_{};
  std::int64_t reservoirBase_ = 0;  // absolute offset of reservoir_[0]
  std::int64_t bytesPut_ = 0;       // absolute count of main-data bytes stored
  std::int64_t bitsTaken_ = 0;      // absolute bit position read up to

  // Scale factors per channel: long bands 0..21, short bands 0..12 x 3
  // windows; for the MPEG-2 intensity channel the illegal position of each
  // band (-1 where the scale-factor length is 0 and every position is legal).
  int scaleLong_[2][22] = {};
  int scaleShort_[2][13][3] = {};
  int isIllegalLong_[21] = {};
  int isIllegalShort_[12] = {};

  alignas(32) float values_[580] = {};         // Huffman-decoded values of one channel, ^(4/3) with sign
  alignas(32) float spectrum_[2][576] = {};    // requantised values per channel
  int nonzero_[2] = {};                        // lines past the last nonzero one
  alignas(32) float overlap_[2][18][32] = {};  // second IMDCT halves of the previous granule, [n][sb]
  int overlapSubbands_[2] = {32, 32};          // sub-bands whose overlap may be nonzero
  // Hybrid output: 32 sub-bands x 18 time slots (2 slots of zero padding).
  alignas(32) float subbands_[2][32][kSlotStride] = {};
  SynthesisFilter filters_[2];
};

}  // namespace korvax::mpeg
