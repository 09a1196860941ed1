// kxrender on modules of our own making, and on the other stream kinds: the
// rendered audio is measured (onsets, pitch, level) and the tool's failures
// are checked.
#include <gtest/gtest.h>

#include <fcntl.h>

#include "render.h"
#include "showcase.h"

using namespace modtest;

namespace {

std::vector<std::int16_t> render(const TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& module,
                                 std::vector<std::string> extra = {}) {
  writeFile(dir.file(name), module);
  std::vector<std::string> args{dir.file(name), dir.file(name + ".wav")};
  args.insert(args.end(), extra.begin(), extra.end());
  const ToolRun r = kxrender(args, dir.file("err.txt"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return readWav(dir.file(name + ".wav"));
}

// Onsets: the first frame louder than `threshold` after at least 50 ms below
// a tenth of it.
std::vector<double> onsetsMs(const std::vector<double>& x, double threshold) {
  std::vector<double> at;
  std::size_t quiet = 44100;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::fabs(x[i]) > threshold && quiet >= 2205) at.push_back(i * 1000.0 / 44100.0);
    quiet = std::fabs(x[i]) < threshold / 10 ? quiet + 1 : 0;
  }
  return at;
}

}  // namespace

TEST(KxRender, ModNoteOnsetsFallOnTheRowTimesWithinOneTick) {
  TempDir dir;
  const auto pcm = render(dir, "onsets.mod", measureMod());
  const auto onsets = onsetsMs(channelOf(pcm, 0, 0, pcm.size() / 2), 300.0);
  ASSERT_EQ(onsets.size(), 32u);  // 16 strikes per pattern, two orders
  for (std::size_t k = 0; k < onsets.size(); ++k) {
    // Every 4 rows of 6 ticks of 20 ms, from the first tick at 20 ms.
    EXPECT_NEAR(onsets[k], 20.0 + 480.0 * k, 20.0) << "strike " << k;
  }
  // The song ends after two patterns (64 rows x 120 ms each).
  EXPECT_NEAR(pcm.size() / 2 / 44.1, 20.0 + 2 * 64 * 120.0, 30.0);
}

TEST(KxRender, HeldNotesHaveTheirPitchWithin5CentsAndAFullVoiceItsLevelWithinHalfADecibel) {
  TempDir dir;
  const auto xm = render(dir, "tone.xm", measureXm(), {"--seconds", "3"});
  ASSERT_EQ(xm.size(), 3u * 44100 * 2);
  const auto left = channelOf(xm, 0, 44100, 88200), right = channelOf(xm, 1, 44100, 88200);
  EXPECT_LT(std::fabs(cents(toneHz(left), 8363.0 / 50)), 5.0) << toneHz(left);
  // Full volume, centred: 12.04 dB below a full-scale sine on each side.
  const double fullScaleRms = 127 * 256 / std::sqrt(2.0);
  EXPECT_NEAR(20 * std::log10(rms(left) / fullScaleRms), -12.04, 0.5);
  EXPECT_NEAR(20 * std::log10(rms(right) / fullScaleRms), -12.04, 0.5);

  const auto mod = render(dir, "tone.mod", measureModTone(), {"--seconds", "2"});
  const auto modLeft = channelOf(mod, 0, 22050, 44100);
  EXPECT_LT(std::fabs(cents(toneHz(modLeft), 14318184.0 / 1712 / 40)), 5.0) << toneHz(modLeft);
}

TEST(KxRender, ShowcaseModulesRenderToTheirEnd) {
  TempDir dir;
  for (const auto& [name, module] : {std::pair<std::string, std::vector<std::uint8_t>>{"showcase.mod", showcaseMod()},
                                     {"showcase.xm", showcaseXm()}}) {
    const auto pcm = render(dir, name, module);
    SCOPED_TRACE(name);
    ASSERT_GT(pcm.size(), 44100u * 2 * 5);
    EXPECT_LT(pcm.size(), 44100u * 2 * 60);  // ended by itself
    double peak = 0;
    for (std::int16_t v : pcm) peak = std::max(peak, std::fabs(static_cast<double>(v)));
    EXPECT_GT(peak, 1000.0);
  }
}

TEST(KxRender, WavAndRawComeOutAsTheyGoInAndBadInputsFailWithAMessage) {
  TempDir dir;
  // A 16-bit stereo 44.1 kHz WAV plays through at unity.
  std::vector<std::uint8_t> wav(44, 0);
  std::vector<std::int16_t> samples(44100);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i * 7919) % 40000 - 20000);
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&wav[at], &v, 4); };
  auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&wav[at], &v, 2); };
  std::memcpy(&wav[0], "RIFF", 4), put32(4, 36 + data), std::memcpy(&wav[8], "WAVEfmt ", 8), put32(16, 16);
  put16(20, 1), put16(22, 2), put32(24, 44100), put32(28, 176400), put16(32, 4), put16(34, 16);
  std::memcpy(&wav[36], "data", 4), put32(40, data);
  wav.insert(wav.end(), reinterpret_cast<const std::uint8_t*>(samples.data()),
             reinterpret_cast<const std::uint8_t*>(samples.data()) + data);
  const auto out = render(dir, "in.wav", wav);
  ASSERT_GE(out.size(), samples.size());
  std::size_t start = 0;
  while (start < out.size() && out[start] == 0) ++start;
  ASSERT_LT(start + samples.size(), out.size() + 1);
  for (std::size_t i = 1; i < samples.size(); ++i) ASSERT_EQ(out[start + i - 1], samples[i - 1 + (samples[0] == 0)]) << i;

  // The same bytes as RAW 8-bit mono at 22050 Hz: twice the data's bytes in
  // frames at 44.1 kHz, about two seconds.
  writeFile(dir.file("in.raw"), std::vector<std::uint8_t>(wav.begin() + 44, wav.end()));
  const ToolRun raw = kxrender({dir.file("in.raw"), dir.file("raw.wav"), "--raw", "22050,1,8"}, dir.file("err.txt"));
  ASSERT_EQ(raw.exitCode, 0) << raw.err;
  EXPECT_NEAR(readWav(dir.file("raw.wav")).size() / 2 / 44100.0, 88200 / 22050.0, 0.1);

  const ToolRun missing = kxrender({dir.file("nothing.xm"), dir.file("x.wav")}, dir.file("err.txt"));
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("kxrender: cannot open"), std::string::npos) << missing.err;
  writeFile(dir.file("junk.xm"), std::vector<std::uint8_t>(5000, 0x55));
  const ToolRun junk = kxrender({dir.file("junk.xm"), dir.file("junk.wav")}, dir.file("err.txt"));
  EXPECT_NE(junk.exitCode, 0);
  EXPECT_NE(junk.err.find("not a playable file"), std::string::npos) << junk.err;
  EXPECT_NE(::access(dir.file("junk.wav").c_str(), F_OK), 0);
  const ToolRun usage = kxrender({dir.file("junk.xm")}, dir.file("err.txt"));
  EXPECT_NE(usage.exitCode, 0);
  EXPECT_NE(usage.err.find("usage"), std::string::npos);
}
