// Decoded output against references: the ISO/IEC 11172-4 and 13818-4 Layer
// III compliance streams with their reference PCM, and files made here with
// lame decoded by mpg123. Our samples are truncated toward zero, which costs
// about 0.7 LSB RMS against the (rounded) compliance references; against
// mpg123's float output truncated the same way only float rounding remains.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "decode_util.h"
#include "fixtures.h"

namespace {

const std::string kIso = std::string(BV_TESTDATA_DIR) + "/mp3-iso/";

class ComplianceStream : public testing::TestWithParam<const char*> {};

TEST_P(ComplianceStream, MatchesTheReferenceWithinOneLsbAndRmsBelowPointEight) {
  const std::string base = kIso + GetParam();
  const std::vector<std::uint8_t> bits = mp3test::readFile(base + ".bit");
  const std::vector<std::int16_t> reference = mp3test::readPcm(base + ".pcm");
  ASSERT_FALSE(bits.empty());
  ASSERT_FALSE(reference.empty());
  const mp3test::Decoded ours = mp3test::decodeAll(bits);
  ASSERT_TRUE(ours.opened);
  // The references stop after the last complete frame the reference decoder
  // emitted; ours may hold one frame more, never less.
  const std::size_t frame = std::size_t(ours.samplesPerFrame.empty() ? 0 : 1152) * std::size_t(ours.channels);
  ASSERT_GE(ours.pcm.size(), reference.size());
  EXPECT_LE(ours.pcm.size() - reference.size(), frame);
  const mp3test::Difference d = mp3test::compare(ours.pcm, reference);
  EXPECT_EQ(d.compared, reference.size());
  EXPECT_LE(d.maxAbs, 1);
  EXPECT_LT(d.rms, 0.8);
}

INSTANTIATE_TEST_SUITE_P(Iso, ComplianceStream,
                         testing::Values("l3-compl", "l3-he_32khz", "l3-he_48khz", "l3-hecommon", "l3-si",
                                         "l3-si_block", "l3-si_huff", "l3-sin1k0db", "M2L3_bitrate_16_all",
                                         "M2L3_bitrate_24_all", "M2L3_compl24", "l3-test46"));

// A scratch folder with the test signal as WAV at the rates lame is asked for.
class LameFiles : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char dirTemplate[] = "/tmp/mp3_oracle_XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    ASSERT_NE(dir, nullptr);
    dir_ = dir;
    ASSERT_TRUE(mp3test::writeWav(dir_ + "/stereo.wav", mp3test::makeSignal(44100, 2, 6.0), 44100, 2));
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
  static std::string dir_;
};
std::string LameFiles::dir_;

struct LameCase {
  const char* name;
  std::vector<std::string> options;
  int rate;
  int channels;
};

TEST_F(LameFiles, DecodeLikeMpg123WithinOneLsbAndRmsBelowPointFifteen) {
  const LameCase cases[] = {
      {"128k joint stereo", {"-b", "128", "-m", "j"}, 44100, 2},
      {"320k stereo", {"-b", "320", "-m", "s"}, 44100, 2},
      {"forced mid/side", {"-b", "192", "-m", "f"}, 44100, 2},
      {"dual channel", {"-b", "160", "-m", "d"}, 44100, 2},
      {"mono 64k", {"-b", "64", "-m", "m"}, 44100, 1},
      {"VBR V0", {"-V", "0"}, 44100, 2},
      {"ABR 160", {"--abr", "160"}, 44100, 2},
      {"CRC", {"-p", "-b", "128"}, 44100, 2},
      {"no reservoir", {"--nores", "-b", "128"}, 44100, 2},
      {"48 kHz", {"--resample", "48", "-b", "192"}, 48000, 2},
      {"32 kHz 320k", {"--resample", "32", "-b", "320"}, 32000, 2},
      {"MPEG-2 22.05 kHz", {"--resample", "22.05", "-b", "64"}, 22050, 2},
      {"MPEG-2 22.05 kHz mono", {"--resample", "22.05", "-m", "m", "-b", "32"}, 22050, 1},
      {"MPEG-2 24 kHz stereo", {"--resample", "24", "-m", "s", "-b", "96"}, 24000, 2},
      {"MPEG-2 16 kHz mono 8k", {"--resample", "16", "-m", "m", "-b", "8"}, 16000, 1},
      {"MPEG-2 16 kHz 160k", {"--resample", "16", "-b", "160"}, 16000, 2},
      {"MPEG-2 VBR", {"--resample", "22.05", "-V", "5"}, 22050, 2},
      {"MPEG-2 VBR V9", {"--resample", "22.05", "-V", "9"}, 22050, 2},
      {"MPEG-2.5 11.025 kHz", {"--resample", "11.025", "-b", "32"}, 11025, 2},
      {"MPEG-2.5 12 kHz", {"--resample", "12", "-b", "64"}, 12000, 2},
      {"MPEG-2.5 8 kHz mono", {"--resample", "8", "-m", "m", "-b", "8"}, 8000, 1},
      {"free format 400k", {"--freeformat", "-b", "400"}, 44100, 2},
      {"free format MPEG-2", {"--freeformat", "--resample", "22.05", "-b", "200"}, 22050, 2},
  };
  for (const LameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string mp3 = dir_ + "/case.mp3";
    ASSERT_TRUE(mp3test::encodeMp3(dir_ + "/stereo.wav", mp3, c.options));
    std::vector<std::int16_t> reference;
    ASSERT_TRUE(mp3test::referenceDecode(mp3, dir_ + "/case.f32", reference));
    const mp3test::Decoded ours = mp3test::decodeAll(mp3test::readFile(mp3));
    ASSERT_TRUE(ours.opened);
    EXPECT_EQ(ours.sampleRate, c.rate);
    EXPECT_EQ(ours.channels, c.channels);
    const int perFrame = c.rate >= 32000 ? 1152 : 576;
    for (int n : ours.samplesPerFrame) ASSERT_EQ(n, perFrame);
    EXPECT_EQ(ours.pcm.size(), reference.size());
    const mp3test::Difference d = mp3test::compare(ours.pcm, reference);
    EXPECT_GT(d.compared, std::size_t(5 * c.rate * c.channels));
    EXPECT_LE(d.maxAbs, 1);
    EXPECT_LT(d.rms, 0.15);
  }
}

// Files joined from parts of different bit rates and channel modes (one
// after another, as a player's "join" or a careless cut makes them) play
// every frame in the channel count of the first part: each part matches
// mpg123's decode of that part alone (a mono part on both channels of a
// stereo stream, a stereo part mixed to mono in a mono stream), apart from
// the first frames after the join, where the state of the part before
// (reservoir, overlap, filter) still differs from a fresh start.
TEST_F(LameFiles, JoinedPartsOfOtherBitRatesAndChannelModesPlayEveryFrame) {
  struct Part {
    std::vector<std::string> options;
    int channels;
  };
  const Part mono64{{"-m", "m", "-b", "64"}, 1};
  const Part joint128{{"-m", "j", "-b", "128"}, 2};
  const Part stereo320{{"-m", "s", "-b", "320"}, 2};
  const Part dual160{{"-m", "d", "-b", "160"}, 2};
  const std::vector<std::vector<Part>> joins = {
      {joint128, stereo320}, {mono64, joint128}, {joint128, mono64, dual160}, {mono64, stereo320, mono64}};
  for (const std::vector<Part>& join : joins) {
    SCOPED_TRACE(testing::Message() << "join " << &join - &joins[0]);
    std::vector<std::uint8_t> joined;
    std::vector<std::vector<std::int16_t>> references;
    std::vector<std::size_t> frames;
    const int channels = join.front().channels;
    for (std::size_t i = 0; i < join.size(); ++i) {
      const std::string mp3 = dir_ + "/part.mp3";
      ASSERT_TRUE(mp3test::encodeMp3(dir_ + "/stereo.wav", mp3, join[i].options));
      const std::vector<std::uint8_t> bytes = mp3test::readFile(mp3);
      joined.insert(joined.end(), bytes.begin(), bytes.end());
      std::vector<std::int16_t> ref;
      const std::vector<std::string> mix = channels == 1 && join[i].channels == 2
                                               ? std::vector<std::string>{"-m"}
                                               : std::vector<std::string>{};
      ASSERT_TRUE(mp3test::referenceDecode(mp3, dir_ + "/part.f32", ref, mix));
      if (channels == 2 && join[i].channels == 1) {
        std::vector<std::int16_t> both(ref.size() * 2);
        for (std::size_t k = 0; k < ref.size(); ++k) both[2 * k] = both[2 * k + 1] = ref[k];
        ref.swap(both);
      }
      frames.push_back(ref.size() / (1152 * std::size_t(channels)));
      references.push_back(std::move(ref));
    }
    const mp3test::Decoded ours = mp3test::decodeAll(joined);
    ASSERT_EQ(ours.channels, channels);
    std::size_t total = 0;
    for (std::size_t n : frames) total += n;
    ASSERT_EQ(ours.samplesPerFrame.size(), total);
    for (int n : ours.samplesPerFrame) ASSERT_EQ(n, 1152);
    std::size_t at = 0;
    for (std::size_t i = 0; i < references.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "part " << i);
      const std::size_t skip = i == 0 ? 0 : 3 * 1152 * std::size_t(channels);
      const std::vector<std::int16_t> part(ours.pcm.begin() + long(at),
                                           ours.pcm.begin() + long(at + references[i].size()));
      const mp3test::Difference d = mp3test::compare(part, references[i], skip, skip);
      EXPECT_EQ(d.compared, references[i].size() - skip);
      EXPECT_LE(d.maxAbs, 1);
      EXPECT_LT(d.rms, 0.15);
      at += references[i].size();
    }
  }
}

}  // namespace
