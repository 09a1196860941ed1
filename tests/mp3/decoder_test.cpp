// The frame reader and the Layer III decoder on synthetic frames, the
// compliance streams' framing and hostile input. The decoded output of real
// streams is checked against reference decoders in oracle_test.cpp.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "decode_util.h"
#include "fixtures.h"
#include "frames.h"
#include "mpeg/bitstream_reader.h"
#include "mpeg/frame_header.h"
#include "mpeg/layer3.h"
#include "mpeg/synthesis.h"
#include "mpeg/tables.h"

namespace {

using korvax::mpeg::BitstreamReader;
using korvax::mpeg::FrameHeader;
using korvax::mpeg::Layer3Decoder;
using mp3test::appendFrame;
using mp3test::HeaderFields;

const std::string kIso = std::string(BV_TESTDATA_DIR) + "/mp3-iso/";
const std::string kMalformed = std::string(BV_TESTDATA_DIR) + "/mp3-malformed/";

bool parseWord(std::uint32_t word, FrameHeader& h) {
  std::uint8_t b[4] = {std::uint8_t(word >> 24), std::uint8_t(word >> 16), std::uint8_t(word >> 8),
                       std::uint8_t(word)};
  return h.parse(b);
}

// Byte offsets of every frame header the reader accepts.
std::vector<std::uint32_t> frameOffsets(const std::vector<std::uint8_t>& data) {
  BitstreamReader r;
  r.openMemory(data.data(), static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint32_t> offsets;
  while (r.readHeader()) offsets.push_back(r.position() - static_cast<std::uint32_t>(r.header().frameBytes));
  return offsets;
}

TEST(FrameHeader, DerivesLengthsAndRejectsHeadersWithoutAFrameLength) {
  struct Case {
    HeaderFields f;
    bool valid;
    int frameBytes, sideInfoBytes, samples, rate;
  };
  const Case cases[] = {
      {{1, 1, 1, 9, 0, 0, 1}, true, 417, 32, 1152, 44100},    // MPEG-1 128k 44.1 kHz
      {{1, 1, 1, 9, 0, 1, 1}, true, 418, 32, 1152, 44100},    // with padding
      {{1, 1, 1, 14, 2, 0, 3}, true, 1440, 17, 1152, 32000},  // 320k 32 kHz mono
      {{1, 1, 0, 5, 1, 0, 0}, true, 192, 32, 1152, 48000},    // 64k 48 kHz with CRC
      {{0, 1, 1, 8, 0, 0, 3}, true, 208, 9, 576, 22050},      // MPEG-2 64k 22.05 kHz mono
      {{0, 1, 1, 14, 2, 0, 1}, true, 720, 17, 576, 16000},    // MPEG-2 160k 16 kHz
      {{1, 3, 1, 9, 0, 0, 1}, true, 312, 32, 384, 44100},     // Layer I 288k: (12*288000/44100)*4
      {{1, 0, 1, 9, 0, 0, 1}, false, 0, 0, 0, 0},             // layer bits 00
      {{1, 1, 1, 0, 0, 0, 1}, false, 0, 0, 0, 0},             // free format
      {{1, 1, 1, 15, 0, 0, 1}, false, 0, 0, 0, 0},            // bit-rate index 15
      {{1, 1, 1, 9, 3, 0, 1}, false, 0, 0, 0, 0},             // reserved sampling frequency
  };
  for (const Case& c : cases) {
    FrameHeader h;
    SCOPED_TRACE(testing::Message() << std::hex << mp3test::headerWord(c.f));
    ASSERT_EQ(parseWord(mp3test::headerWord(c.f), h), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(h.frameBytes, c.frameBytes);
    EXPECT_EQ(h.bodyBytes, c.frameBytes - 4);
    EXPECT_EQ(h.sideInfoBytes, c.sideInfoBytes);
    EXPECT_EQ(h.samplesPerFrame, c.samples);
    EXPECT_EQ(h.sampleRate, c.rate);
    EXPECT_EQ(h.mainDataBytes, h.bodyBytes - h.sideInfoBytes - (h.hasCrc ? 2 : 0));
  }
}

TEST(BitstreamReader, SkipsBytesBeforeTheFirstFrameAndStraySyncPatterns) {
  std::vector<std::uint8_t> frames;
  for (int i = 0; i < 10; ++i) appendFrame(frames, HeaderFields{});
  // A tag with text, then a sync pair that no frame follows.
  std::vector<std::uint8_t> data = {'T', 'A', 'G', ' ', 'x', 0x00, 0xFF, 0xFB, 0x90, 0x44, 0x12, 0x00};
  const std::size_t lead = data.size();
  data.insert(data.end(), frames.begin(), frames.end());
  const std::vector<std::uint32_t> offsets = frameOffsets(data);
  ASSERT_EQ(offsets.size(), 10u);
  EXPECT_EQ(offsets.front(), lead);
}

TEST(BitstreamReader, InvalidSyncPairsBeforeTheFirstFrameAreSkipped) {
  // Reserved sampling frequency, layer bits 00, bit-rate index 15, and a
  // valid header that no frame follows: none is fatal, none is a frame.
  std::vector<std::uint8_t> data = {0xFF, 0xFB, 0x9C, 0x44, 0xFF, 0xF9, 0x90, 0x44,
                                    0xFF, 0xFB, 0xF0, 0x44, 0xFF, 0xFB, 0x90, 0x44};
  const std::size_t lead = data.size();
  for (int i = 0; i < 3; ++i) appendFrame(data, HeaderFields{});
  const std::vector<std::uint32_t> offsets = frameOffsets(data);
  ASSERT_EQ(offsets.size(), 3u);
  EXPECT_EQ(offsets.front(), lead);
  // With nothing behind them they leave no first frame.
  data.resize(lead);
  EXPECT_TRUE(frameOffsets(data).empty());
}

TEST(BitstreamReader, TagsAreSkippedByTheirSizeAndNeverDecodedAsAudio) {
  std::vector<std::uint8_t> frames;
  for (int i = 0; i < 10; ++i) appendFrame(frames, HeaderFields{});
  // Trailing tags holding frames of the stream's own kind: an APE tag with
  // header and footer, then an ID3v1 tag.
  std::vector<std::uint8_t> ape = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X'};
  ape.resize(32, 0);
  for (int i = 0; i < 2; ++i) appendFrame(ape, HeaderFields{});
  std::vector<std::uint8_t> footer = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X', 0xD0, 0x07, 0, 0};
  mp3test::put32(footer, static_cast<std::uint32_t>(ape.size() - 32 + 32));  // items + footer
  mp3test::put32(footer, 1);
  mp3test::put32(footer, 0x80000000u);  // a header is present
  footer.resize(32, 0);
  ape.insert(ape.end(), footer.begin(), footer.end());
  std::vector<std::uint8_t> id3v1 = {'T', 'A', 'G'};
  id3v1.resize(128 - 8, ' ');
  const std::uint8_t fake[] = {0xFF, 0xFB, 0x90, 0x44, 0xFF, 0xFB, 0x90, 0x44};
  id3v1.insert(id3v1.end(), fake, fake + sizeof fake);
  struct Case {
    const char* what;
    std::vector<std::vector<std::uint8_t>> lead;
  };
  const Case cases[] = {
      {"ID3v2.2", {mp3test::id3v2Tag(2, 0, 300000)}},
      {"ID3v2.3 unsynchronised", {mp3test::id3v2Tag(3, 0x80, 300000)}},
      {"ID3v2.4 with footer", {mp3test::id3v2Tag(4, 0x10, 300000)}},
      {"two tags", {mp3test::id3v2Tag(3, 0, 5000), mp3test::id3v2Tag(4, 0x10, 7000)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> data;
    for (const auto& tag : c.lead) data.insert(data.end(), tag.begin(), tag.end());
    const auto start = static_cast<std::uint32_t>(data.size());
    data.insert(data.end(), frames.begin(), frames.end());
    data.insert(data.end(), ape.begin(), ape.end());
    data.insert(data.end(), id3v1.begin(), id3v1.end());
    const std::vector<std::uint32_t> offsets = frameOffsets(data);
    ASSERT_EQ(offsets.size(), 10u);
    EXPECT_EQ(offsets.front(), start);
    BitstreamReader r;
    r.openMemory(data.data(), static_cast<std::uint32_t>(data.size()));
    ASSERT_TRUE(r.readHeader());
    EXPECT_EQ(r.audioStart(), start);
    EXPECT_EQ(r.audioEnd(), start + frames.size());
    // Length and seeking count the audio only.
    EXPECT_EQ(r.estimatedFrameCount(), 10u);
    ASSERT_TRUE(r.seekToFrame(7));
    EXPECT_EQ(r.position() - 417, offsets[7]);
  }
  // A tag between two joined parts is skipped too; a source that is only a
  // tag has no frame.
  std::vector<std::uint8_t> joined = frames;
  const std::vector<std::uint8_t> middle = mp3test::id3v2Tag(3, 0, 20000);
  joined.insert(joined.end(), middle.begin(), middle.end());
  joined.insert(joined.end(), frames.begin(), frames.end());
  EXPECT_EQ(frameOffsets(joined).size(), 20u);
  EXPECT_TRUE(frameOffsets(mp3test::id3v2Tag(3, 0, 300000)).empty());
}

TEST(BitstreamReader, SlidesOverFramesOfAnotherRateVersionOrLayer) {
  std::vector<std::uint8_t> data;
  for (int i = 0; i < 3; ++i) appendFrame(data, HeaderFields{});
  HeaderFields other48;
  other48.sampleRateIndex = 1;
  HeaderFields mono;
  mono.mode = 3;
  HeaderFields mpeg2;
  mpeg2.versionBit = 0;
  HeaderFields layer2;
  layer2.layerBits = 2;
  // The mono frame is found only after skipping the 48 kHz one, and the
  // header after it (MPEG-2) does not confirm it.
  for (const HeaderFields& f : {other48, mono, mpeg2, layer2}) appendFrame(data, f);
  for (int i = 0; i < 3; ++i) appendFrame(data, HeaderFields{});
  EXPECT_EQ(frameOffsets(data).size(), 6u);
}

TEST(BitstreamReader, FramesOfAnyChannelModeBelongToTheStream) {
  std::vector<std::uint8_t> data;
  std::vector<std::uint32_t> expected;
  for (int mode : {1, 1, 3, 3, 2, 0, 3, 1}) {
    HeaderFields f;
    f.mode = mode;
    expected.push_back(static_cast<std::uint32_t>(data.size()));
    appendFrame(data, f);
  }
  EXPECT_EQ(frameOffsets(data), expected);
}

TEST(BitstreamReader, NeverReadsPastTheEndOfAMemorySource) {
  std::vector<std::uint8_t> data;
  for (int i = 0; i < 4; ++i) appendFrame(data, HeaderFields{});
  // Cut inside the last frame's body and inside a header: the exact-size
  // copies let the sanitizer see any read past the end.
  for (std::size_t cut : {data.size() - 1, data.size() - 417 + 2, std::size_t{3}, std::size_t{0}}) {
    std::vector<std::uint8_t> part(data.begin(), data.begin() + static_cast<long>(cut));
    BitstreamReader r;
    r.openMemory(part.data(), static_cast<std::uint32_t>(part.size()));
    int n = 0;
    while (r.readHeader()) ++n;
    EXPECT_EQ(n, static_cast<int>(cut / 417)) << cut;
  }
}

TEST(BitstreamReader, EstimatesLengthAndSeeksOntoFrameHeadersAt44100) {
  const std::vector<std::uint8_t> data = mp3test::readFile(kIso + "l3-sin1k0db.bit");
  ASSERT_FALSE(data.empty());
  const std::vector<std::uint32_t> offsets = frameOffsets(data);
  BitstreamReader r;
  r.openMemory(data.data(), static_cast<std::uint32_t>(data.size()));
  ASSERT_TRUE(r.readHeader());
  ASSERT_EQ(r.header().sampleRateIndex, 0);
  const std::uint32_t nominal = static_cast<std::uint32_t>(r.header().bodyBytes - r.header().padding + 4);
  EXPECT_EQ(r.estimatedFrameCount(), data.size() / nominal);
  EXPECT_EQ(r.lengthMs(), static_cast<std::uint32_t>(float(data.size() / nominal) * 26.1224f));
  // Forward into frames not visited yet, back, and forward again.
  for (int k : {200, 3, 150, 0, 316, 57}) {
    ASSERT_TRUE(r.seekToFrame(k)) << k;
    EXPECT_EQ(r.frameNumber(), k);
    EXPECT_EQ(r.position() - static_cast<std::uint32_t>(r.header().frameBytes),
              offsets[static_cast<std::size_t>(k)])
        << k;
  }
}

TEST(BitstreamReader, SeeksByFixedFrameLengthAt48000) {
  std::vector<std::uint8_t> data;
  HeaderFields f;
  f.sampleRateIndex = 1;
  for (int i = 0; i < 40; ++i) appendFrame(data, f);
  const std::vector<std::uint32_t> offsets = frameOffsets(data);
  BitstreamReader r;
  r.openMemory(data.data(), static_cast<std::uint32_t>(data.size()));
  ASSERT_TRUE(r.readHeader());
  EXPECT_EQ(r.estimatedFrameCount(), 40u);
  EXPECT_EQ(r.lengthMs(), 960u);
  for (int k : {10, 39, 1}) {
    ASSERT_TRUE(r.seekToFrame(k));
    EXPECT_EQ(r.frameNumber(), k);
    EXPECT_EQ(r.position() - static_cast<std::uint32_t>(r.header().frameBytes),
              offsets[static_cast<std::size_t>(k)]);
  }
  EXPECT_FALSE(r.seekToFrame(40));
}

TEST(BitstreamReader, SeekTableStaysInBoundsWhenFramesOutnumberTheEstimate) {
  // A long first frame makes the estimate (and the seek table) far too small.
  std::vector<std::uint8_t> data;
  HeaderFields big;
  big.bitRateIndex = 14;
  appendFrame(data, big);
  HeaderFields small;
  small.bitRateIndex = 1;
  for (int i = 0; i < 60; ++i) {
    small.padding = i % 3 == 0;
    appendFrame(data, small);
  }
  const std::vector<std::uint32_t> offsets = frameOffsets(data);
  ASSERT_EQ(offsets.size(), 61u);
  BitstreamReader r;
  r.openMemory(data.data(), static_cast<std::uint32_t>(data.size()));
  ASSERT_TRUE(r.readHeader());
  EXPECT_LT(r.estimatedFrameCount(), 10u);
  while (r.readHeader()) {
  }
  EXPECT_EQ(r.highestFrame(), 60);
  EXPECT_LT(r.seekTable().size(), 10u);
  // Seeks read forward past the table instead of indexing beyond it. With
  // frames of unequal length the arithmetic lands on some real frame, not
  // necessarily the k-th.
  for (int k : {2, 40, 7, 60, 3}) {
    ASSERT_TRUE(r.seekToFrame(k)) << k;
    EXPECT_EQ(r.frameNumber(), k);
    const std::uint32_t at = r.position() - static_cast<std::uint32_t>(r.header().frameBytes);
    EXPECT_NE(std::find(offsets.begin(), offsets.end(), at), offsets.end()) << k;
  }
  EXPECT_FALSE(r.seekToFrame(1000));
}

TEST(Layer3Decoder, FrameWhoseMainDataStartsBeforeAResetGivesNoSamples) {
  const std::vector<std::uint8_t> data = mp3test::readFile(kIso + "l3-sin1k0db.bit");
  BitstreamReader r;
  r.openMemory(data.data(), static_cast<std::uint32_t>(data.size()));
  ASSERT_TRUE(r.readHeader());
  Layer3Decoder d(r.header().channels());
  std::vector<std::int16_t> pcm(korvax::mpeg::kMaxFrameSamples);
  // Decode into the stream, then reset at a frame whose main data begins in
  // the frames before it.
  for (int i = 0; i < 20; ++i) {
    d.decodeFrame(r.header(), r.body(), pcm.data());
    ASSERT_TRUE(r.readHeader());
  }
  while ((r.body()[0] << 1 | r.body()[1] >> 7) == 0) {  // main_data_begin (9 bits)
    d.decodeFrame(r.header(), r.body(), pcm.data());
    ASSERT_TRUE(r.readHeader());
  }
  d.resetReservoir();
  const std::uint32_t before = d.framesDecoded();
  EXPECT_EQ(d.decodeFrame(r.header(), r.body(), pcm.data()), 0);
  EXPECT_EQ(d.framesDecoded(), before + 1);
  // A few frames later the reservoir holds what the frames need again.
  int produced = 0;
  for (int i = 0; i < 5 && r.readHeader(); ++i)
    produced += d.decodeFrame(r.header(), r.body(), pcm.data()) > 0;
  EXPECT_GT(produced, 0);
}

TEST(Layer3Decoder, FirstFrameWithMainDataBeginZeroDecodesAtOnce) {
  const mp3test::Decoded out = mp3test::decodeAll(mp3test::readFile(kIso + "l3-si.bit"));
  ASSERT_FALSE(out.samplesPerFrame.empty());
  EXPECT_EQ(out.samplesPerFrame.front(), 1152);
}

TEST(Layer3Decoder, LayerOneAndTwoFramesAreFramedButGiveNoSamples) {
  std::vector<std::uint8_t> data;
  HeaderFields layer2;
  layer2.layerBits = 2;
  for (int i = 0; i < 3; ++i) appendFrame(data, layer2);
  const mp3test::Decoded out = mp3test::decodeAll(data);
  EXPECT_TRUE(out.opened);
  EXPECT_EQ(out.layer, 2);
  BitstreamReader r;
  r.openMemory(data.data(), static_cast<std::uint32_t>(data.size()));
  ASSERT_TRUE(r.readHeader());
  Layer3Decoder d(2);
  std::vector<std::int16_t> pcm(korvax::mpeg::kMaxFrameSamples);
  EXPECT_EQ(d.decodeFrame(r.header(), r.body(), pcm.data()), 0);
}

TEST(Layer3Decoder, HostileSideInformationDecodesWithoutFault) {
  // Frames with valid headers and random bodies: big_values up to 511, region
  // counts past the band table, missing Huffman tables 4 and 14, part2_3
  // lengths beyond the data, window switching with block type 0, intensity
  // positions past the tables. Exact-size buffers let the sanitizers check.
  std::mt19937 rng(7);
  for (const HeaderFields base :
       {HeaderFields{1, 1, 1, 9, 0, 0, 1, 3}, HeaderFields{0, 1, 0, 8, 1, 0, 1, 1},
        HeaderFields{1, 1, 1, 14, 2, 1, 3, 0}, HeaderFields{0, 1, 1, 1, 2, 0, 3, 0}}) {
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 200; ++i) {
      const std::size_t start = data.size();
      const int bytes = appendFrame(data, base);
      ASSERT_GT(bytes, 0);
      for (std::size_t j = start + 4; j < data.size(); ++j) data[j] = static_cast<std::uint8_t>(rng());
      if (i % 4 == 0) data[start + 4] = data[start + 5] = 0;  // main_data_begin 0 now and then
    }
    const mp3test::Decoded out = mp3test::decodeAll(data);
    EXPECT_EQ(out.samplesPerFrame.size(), 200u);
  }
}

TEST(Layer3Decoder, MalformedFilesDecodeWithoutFault) {
  DIR* dir = opendir(kMalformed.c_str());
  ASSERT_NE(dir, nullptr);
  int files = 0;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::vector<std::uint8_t> data = mp3test::readFile(kMalformed + name);
    data.shrink_to_fit();
    const mp3test::Decoded out = mp3test::decodeAll(data);
    for (int n : out.samplesPerFrame) EXPECT_TRUE(n == 0 || n == 576 || n == 1152) << name;
    ++files;
  }
  closedir(dir);
  EXPECT_GE(files, 5);
}

// The standard's synthesis written out directly in double precision: V by
// the cosine matrix, U from the last 16 V vectors, the window D, 16 sums.
class DirectSynthesis {
 public:
  void slot(const float* s, std::int16_t* out) {
    std::copy_backward(v_.begin(), v_.end() - 64, v_.end());
    for (int i = 0; i < 64; ++i) {
      double sum = 0;
      for (int k = 0; k < 32; ++k) sum += std::cos((16 + i) * (2 * k + 1) * M_PI / 64) * s[k];
      v_[std::size_t(i)] = sum;
    }
    for (int j = 0; j < 32; ++j) {
      double sum = 0;
      for (int i = 0; i < 16; ++i) {
        const int u = 32 * i + j;  // U[u] = V[128 (i / 2) + (i odd ? 96 : 0) + j]
        sum += v_[std::size_t(128 * (i / 2) + (i % 2 ? 96 : 0) + j)] * window(u);
      }
      out[j] = static_cast<std::int16_t>(static_cast<int>(std::clamp(sum * 32768.0, -32768.0, 32767.0)));
    }
  }

 private:
  static double window(int i) {
    if (i <= 256) return korvax::mpeg::kSynthesisWindow65536[i] / 65536.0;
    const int m = 512 - i;
    return (m % 64 == 0 ? 1 : -1) * korvax::mpeg::kSynthesisWindow65536[m] / 65536.0;
  }
  std::vector<double> v_ = std::vector<double>(1024, 0.0);
};

TEST(SynthesisKernels, FollowTheStandardsFilterAndAgreeBitForBit) {
  using korvax::mpeg::kSlotStride;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> sample(-0.08f, 0.08f);
  alignas(32) float baseHistory[16][64] = {}, wideHistory[16][64] = {};
  int baseNewest = 0, wideNewest = 0;
  const bool wide = korvax::mpeg::synthesizeAvxAvailable();
  DirectSynthesis direct;
  int maxDiff = 0;
  for (int granule = 0; granule < 40; ++granule) {
    alignas(32) float subbands[32][kSlotStride] = {};
    for (auto& row : subbands)
      for (int t = 0; t < 18; ++t) row[t] = sample(rng) * (granule % 7 == 3 ? 12.0f : 1.0f);  // some clip
    std::int16_t base[2 * 576], wideOut[2 * 576];
    // Stride 2, as for the left channel of a stereo stream.
    korvax::mpeg::synthesizeBaseline(baseHistory, baseNewest, subbands, base, 2);
    if (wide) {
      korvax::mpeg::synthesizeAvx(wideHistory, wideNewest, subbands, wideOut, 2);
      for (int i = 0; i < 576; ++i) ASSERT_EQ(base[2 * i], wideOut[2 * i]) << granule << " " << i;
    }
    for (int t = 0; t < 18; ++t) {
      float s[32];
      for (int k = 0; k < 32; ++k) s[k] = subbands[k][t];
      std::int16_t ref[32];
      direct.slot(s, ref);
      for (int j = 0; j < 32; ++j) maxDiff = std::max(maxDiff, std::abs(base[2 * (32 * t + j)] - ref[j]));
    }
  }
  EXPECT_LE(maxDiff, 1);
  if (!wide) GTEST_SKIP() << "no AVX here: only the baseline kernel was checked";
}

TEST(HuffmanTables, EveryBigValueTableIsACompletePrefixCode) {
  for (int t = 0; t < korvax::mpeg::kHuffmanCodeTableCount; ++t) {
    const korvax::mpeg::HuffmanCodeTable& table = korvax::mpeg::kHuffmanCodeTables[t];
    const int n = table.size * table.size;
    double kraft = 0;
    for (int i = 0; i < n; ++i) {
      ASSERT_LT(table.codes[i], 1u << table.lengths[i]) << t;
      kraft += 1.0 / double(1u << table.lengths[i]);
      for (int j = 0; j < n; ++j) {
        if (i == j || table.lengths[j] < table.lengths[i]) continue;
        EXPECT_NE(table.codes[j] >> (table.lengths[j] - table.lengths[i]), table.codes[i])
            << "table " << t << ": code " << i << " is a prefix of " << j;
      }
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0) << t;
  }
}

}  // namespace
