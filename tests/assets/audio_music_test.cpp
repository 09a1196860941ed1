// The generated music: tracks in the music folder, the two jingles and the loop converter's
// input, decoded by Debian's mpg123 (the oracle), and the menu loop file itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio_process.h"
#include "audio_wav_reader.h"

namespace {

namespace fs = std::filesystem;
const fs::path kGame = BV_GAME_DIR;
constexpr size_t kLoopFrames = 599135;
constexpr size_t kLoopCut = 1056;

struct Frames {
  bool ok = false;
  std::string error;
  size_t count = 0;
  int kbps = 0;
  bool stereo = false;
};

// Walks the MPEG-1 Layer III frames of a file from its first byte to its last.
Frames scanFrames(const std::vector<uint8_t>& d) {
  static constexpr int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  Frames f;
  size_t pos = 0;
  while (pos < d.size()) {
    if (pos + 4 > d.size() || d[pos] != 0xFF || (d[pos + 1] & 0xFE) != 0xFA) {
      f.error = "no MPEG-1 Layer III frame header at byte " + std::to_string(pos);
      return f;
    }
    const int kbps = kKbps[d[pos + 2] >> 4];
    if (((d[pos + 2] >> 2) & 3) != 0 || kbps == 0) {
      f.error = "not 44.1 kHz or a bad bit rate at byte " + std::to_string(pos);
      return f;
    }
    if (f.count == 0) {
      f.kbps = kbps;
      f.stereo = (d[pos + 3] >> 6) != 3;
      // The first frame is audio, not an encoder tag frame.
      const size_t end = std::min(d.size(), pos + 200);
      const std::string head(d.begin() + static_cast<long>(pos), d.begin() + static_cast<long>(end));
      if (head.find("Info") != std::string::npos || head.find("Xing") != std::string::npos) {
        f.error = "the first frame is a tag frame";
        return f;
      }
    } else if (kbps != f.kbps) {
      f.error = "bit rate changes at frame " + std::to_string(f.count);
      return f;
    }
    pos += static_cast<size_t>(144 * kbps * 1000 / 44100 + ((d[pos + 2] >> 1) & 1));
    ++f.count;
  }
  f.ok = pos == d.size();
  if (!f.ok) f.error = "the last frame is cut short";
  return f;
}

struct Decoded {
  bool ok = false;
  int channels = 0;
  uint32_t rate = 0;
  std::vector<int16_t> pcm;  // interleaved
  double seconds() const { return channels ? static_cast<double>(pcm.size()) / channels / rate : 0; }
};

// Decodes with mpg123 as a WAV stream on its standard output, every frame kept.
Decoded decode(const fs::path& file) {
  Decoded r;
  const audio_test::RunResult run =
      audio_test::runCapture({"mpg123", "-q", "--no-gapless", "-w", "-", file.string()});
  if (!run.started || run.exitCode != 0 || run.out.size() < 44) return r;
  const std::vector<uint8_t>& b = run.out;
  if (std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[36], "data", 4) != 0) return r;
  r.channels = audio_test::le16(&b[22]);
  r.rate = audio_test::le32(&b[24]);
  if (audio_test::le16(&b[34]) != 16) return r;
  r.pcm.resize((b.size() - 44) / 2);
  for (size_t i = 0; i < r.pcm.size(); ++i) r.pcm[i] = static_cast<int16_t>(audio_test::le16(&b[44 + 2 * i]));
  r.ok = true;
  return r;
}

double rmsDb(const int16_t* s, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
  return 10 * std::log10(sum / static_cast<double>(n) / (32768.0 * 32768.0) + 1e-12);
}

// Checks one channel of a loop: its wrap step against the 99th percentile of its steps.
void expectSeamless(const std::vector<int16_t>& interleaved, size_t first, size_t frames, int channel) {
  std::vector<int> steps;
  steps.reserve(frames);
  auto at = [&](size_t i) {
    return static_cast<int>(interleaved[2 * (first + i) + static_cast<size_t>(channel)]);
  };
  for (size_t i = 0; i + 1 < frames; ++i) steps.push_back(std::abs(at(i + 1) - at(i)));
  std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 99 / 100), steps.end());
  const int p99 = steps[steps.size() * 99 / 100];
  EXPECT_LE(std::abs(at(0) - at(frames - 1)), p99) << "channel " << channel;
}

TEST(AudioMusic, TracksInTheMusicFolderAreCbrStereoAndPlayOneToThreeMinutesWithoutGaps) {
  // The default music folder is snd/, searched with its subfolders for *.mp3.
  std::vector<fs::path> tracks;
  for (const auto& e : fs::recursive_directory_iterator(kGame / "snd"))
    if (e.is_regular_file() && e.path().extension() == ".mp3") tracks.push_back(e.path());
  ASSERT_GE(tracks.size(), 3u);
  for (const fs::path& t : tracks) {
    SCOPED_TRACE(t.string());
    const Frames f = scanFrames(audio_test::readFile(t));
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_TRUE(f.stereo);
    const Decoded d = decode(t);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100u);
    EXPECT_GE(d.seconds(), 60.0);
    EXPECT_LE(d.seconds(), 180.0);
    // From the end of the intro to the start of the fade every 4-s stretch is well audible.
    const size_t window = 4 * 44100 * 2;
    for (size_t at = d.pcm.size() / 10; at + window < d.pcm.size() * 85 / 100; at += window)
      EXPECT_GT(rmsDb(&d.pcm[at], window), -30.0) << "quiet at " << at / 2 / 44100.0 << " s";
    const int peak = std::abs(*std::max_element(d.pcm.begin(), d.pcm.end(), [](int16_t a, int16_t b) {
      return std::abs(static_cast<int>(a)) < std::abs(static_cast<int>(b));
    }));
    EXPECT_LT(peak, 32767) << "clipped";
  }
}

TEST(AudioMusic, JinglesAreMp3DataOfTheirIntendedLength) {
  struct Case {
    const char* file;
    double minSeconds, maxSeconds;
  };
  for (const Case& c : {Case{"snd/museff03.bve", 3.0, 5.0}, Case{"snd/museff01.bve", 8.0, 12.0}}) {
    SCOPED_TRACE(c.file);
    const Frames f = scanFrames(audio_test::readFile(kGame / c.file));
    ASSERT_TRUE(f.ok) << f.error;
    const Decoded d = decode(kGame / c.file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100u);
    EXPECT_GE(d.seconds(), c.minSeconds);
    EXPECT_LE(d.seconds(), c.maxSeconds);
    // The player fades a jingle in over half a second: the first 0.3 s hold only a pick-up,
    // quieter than the body that follows.
    const size_t pickUp = static_cast<size_t>(0.3 * 44100) * 2;
    EXPECT_LT(rmsDb(d.pcm.data(), pickUp), rmsDb(d.pcm.data() + pickUp, 2 * pickUp));
  }
}

TEST(AudioMusic, MenuLoopMp3DecodesToTheMenuLoopAtTheConvertersCut) {
  EXPECT_FALSE(fs::exists(kGame / "snd" / "menuloop.mp3")) << "it would be taken for a music track";
  const fs::path mp3 = kGame / "menuloop.mp3";
  const Frames f = scanFrames(audio_test::readFile(mp3));
  ASSERT_TRUE(f.ok) << f.error;
  EXPECT_TRUE(f.stereo);
  const Decoded d = decode(mp3);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.channels, 2);
  EXPECT_EQ(d.rate, 44100u);
  ASSERT_GE(d.pcm.size() / 2, kLoopCut + kLoopFrames + 44100) << "shorter than the converter's cut plus 1 s";

  // The converter's stretch loops without a seam...
  expectSeamless(d.pcm, kLoopCut, kLoopFrames, 0);
  expectSeamless(d.pcm, kLoopCut, kLoopFrames, 1);

  // ...and is the menu loop the game gets in snd/menuloop.bve, up to the codec's error, sample
  // for sample from its first frame on.
  const audio_test::Wav bve = audio_test::parseWav(audio_test::readFile(kGame / "snd" / "menuloop.bve"));
  ASSERT_TRUE(bve.ok) << bve.error;
  ASSERT_EQ(bve.samples.size(), 2 * kLoopFrames);
  auto snrDb = [&](size_t from, size_t count, long shift) {
    double signal = 0, error = 0;
    for (size_t i = 2 * from; i < 2 * (from + count); ++i) {
      const double ref = bve.samples[i];
      const double got = d.pcm[static_cast<size_t>(static_cast<long>(2 * kLoopCut + i) + 2 * shift)];
      signal += ref * ref;
      error += (got - ref) * (got - ref);
    }
    return 10 * std::log10(signal / std::max(error, 1.0));
  };
  const double aligned = snrDb(0, kLoopFrames, 0);
  EXPECT_GT(aligned, 18.0);
  EXPECT_GT(aligned, snrDb(0, kLoopFrames, 1) + 3.0) << "best match is not at the converter's cut";
  EXPECT_GT(snrDb(0, 2048, 0), 15.0) << "the first frames of the cut are not yet the music";
}

TEST(AudioMusic, MenuLoopFileHasTheLoopHeaderAndWrapsSeamlessly) {
  const std::vector<uint8_t> bytes = audio_test::readFile(kGame / "snd" / "menuloop.bve");
  ASSERT_EQ(bytes.size(), 2396584u);
  static constexpr uint8_t kHeader[44] = {0x52, 0x49, 0x46, 0x46, 0xA0, 0x91, 0x24, 0x00, 0x57, 0x41, 0x56,
                                          0x45, 0x66, 0x6D, 0x74, 0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00,
                                          0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10, 0xB1, 0x02, 0x00, 0x04,
                                          0x00, 0x10, 0x00, 0x64, 0x61, 0x74, 0x61, 0x7C, 0x91, 0x24, 0x00};
  EXPECT_TRUE(std::equal(std::begin(kHeader), std::end(kHeader), bytes.begin()));
  const audio_test::Wav w = audio_test::parseWav(bytes);
  ASSERT_TRUE(w.ok) << w.error;
  ASSERT_EQ(w.samples.size(), 2 * kLoopFrames);
  expectSeamless(w.samples, 0, kLoopFrames, 0);
  expectSeamless(w.samples, 0, kLoopFrames, 1);
  double sum[2] = {0, 0};
  int peak = 0;
  for (size_t i = 0; i < w.samples.size(); ++i) {
    sum[i % 2] += w.samples[i];
    peak = std::max(peak, std::abs(static_cast<int>(w.samples[i])));
  }
  for (double s : sum) EXPECT_LE(std::fabs(s / kLoopFrames), 0.001 * 32768) << "DC offset";
  EXPECT_LE(peak, 29203);
  EXPECT_GT(rmsDb(w.samples.data(), w.samples.size()), -30.0);
}

}  // namespace
