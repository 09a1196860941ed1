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

TEST_F(LameFiles, Mpeg25FilesAreRefused) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--resample", "11.025", "-b", "32"},
        {"--resample", "8", "-m", "m", "-b", "8"},
        {"--resample", "12", "-b", "64"}}) {
    const std::string mp3 = dir_ + "/low.mp3";
    ASSERT_TRUE(mp3test::encodeMp3(dir_ + "/stereo.wav", mp3, options));
    const mp3test::Decoded ours = mp3test::decodeAll(mp3test::readFile(mp3));
    // Either no frame at all or not Layer III: nothing is decoded.
    EXPECT_TRUE(!ours.opened || ours.layer != 3) << options[1];
    EXPECT_TRUE(ours.pcm.empty());
  }
}

}  // namespace
