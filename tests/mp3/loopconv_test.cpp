// The loop converter run as a program in a scratch folder on menuloop.mp3
// files made here with lame: the exact header and stretch it writes, and its
// refusals (missing or unsuitable input, a decode shorter than the stretch,
// an output it cannot write), each with its message and exit code -1.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "decode_util.h"
#include "fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kOffset = 4224;
constexpr std::size_t kStretch = 2396540;

struct Result {
  int exitCode = -1000;
  std::string output;
};

// Runs the game folder's loopconv with `dir` as its current folder.
Result runLoopconv(const fs::path& dir) {
  const std::string exe = std::string(BV_GAME_DIR) + "/loopconv";
  outside::Options o;
  o.workDir = dir.string();
  const outside::Result run = outside::run({exe}, o);
  Result r;
  if (!run.started) return r;
  r.exitCode = run.exitCode;
  r.output = run.out;
  return r;
}

class Loopconv : public testing::Test {
 protected:
  void SetUp() override {
    char dirTemplate[] = "/tmp/loopconv_test_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    dir_ = dirTemplate;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Encodes `seconds` of the test signal into menuloop.mp3.
  void makeInput(double seconds, int rate, int channels, const std::vector<std::string>& options) {
    const std::string wav = (dir_ / "in.wav").string();
    ASSERT_TRUE(mp3test::writeWav(wav, mp3test::makeSignal(rate, channels, seconds), rate, channels));
    ASSERT_TRUE(mp3test::encodeMp3(wav, (dir_ / "menuloop.mp3").string(), options));
    fs::remove(wav);
  }
  fs::path dir_;
};

TEST_F(Loopconv, WritesTheFixedHeaderAndTheStretchFromFrame1056) {
  makeInput(15.0, 44100, 2, {"-b", "192"});
  const Result r = runLoopconv(dir_);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "");
  const std::vector<std::uint8_t> out = mp3test::readFile((dir_ / "menuloop.bve").string());
  ASSERT_EQ(out.size(), 44 + kStretch);
  const std::uint8_t header[44] = {'R', 'I', 'F',  'F',  0xA0, 0x91, 0x24, 0x00, 'W',  'A',  'V',
                                   'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,    0,
                                   2,   0,   0x44, 0xAC, 0,    0,    0x10, 0xB1, 2,    0,    4,
                                   0,   16,  0,    'd',  'a',  't',  'a',  0x7C, 0x91, 0x24, 0x00};
  EXPECT_EQ(std::memcmp(out.data(), header, 44), 0);
  const mp3test::Decoded decoded = mp3test::decodeAll(mp3test::readFile((dir_ / "menuloop.mp3").string()));
  ASSERT_GE(decoded.pcm.size() * 2, kOffset + kStretch);
  EXPECT_EQ(std::memcmp(out.data() + 44, reinterpret_cast<const std::uint8_t*>(decoded.pcm.data()) + kOffset,
                        kStretch),
            0);
  // A longer existing file: the header and stretch are rewritten, the rest stays.
  std::vector<std::uint8_t> longer(out.size() + 1000, 0x33);
  {
    std::ofstream f(dir_ / "menuloop.bve", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(longer.data()), static_cast<long>(longer.size()));
  }
  EXPECT_EQ(runLoopconv(dir_).exitCode, 0);
  const std::vector<std::uint8_t> again = mp3test::readFile((dir_ / "menuloop.bve").string());
  ASSERT_EQ(again.size(), longer.size());
  EXPECT_TRUE(std::equal(out.begin(), out.end(), again.begin()));
  EXPECT_TRUE(std::all_of(again.begin() + static_cast<long>(out.size()), again.end(),
                          [](std::uint8_t b) { return b == 0x33; }));
}

TEST_F(Loopconv, RefusesUnsuitableInputWithItsMessage) {
  struct Case {
    const char* what;
    double seconds;
    int rate, channels;
    std::vector<std::string> options;
    const char* message;
  };
  const Case cases[] = {
      {"mono", 15.0, 44100, 1, {"-m", "m", "-b", "96"}, "Unsupported MP3 format\n"},
      {"48 kHz", 15.0, 48000, 2, {"--resample", "48", "-b", "192"}, "Unsupported MP3 format\n"},
      {"too short", 8.0, 44100, 2, {"-b", "192"}, "Decoded audio too short\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeInput(c.seconds, c.rate, c.channels, c.options);
    const Result r = runLoopconv(dir_);
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.output, c.message);
    EXPECT_FALSE(fs::exists(dir_ / "menuloop.bve"));
  }
  fs::remove(dir_ / "menuloop.mp3");
  const Result missing = runLoopconv(dir_);
  EXPECT_EQ(missing.exitCode, 255);
  EXPECT_EQ(missing.output, "Init Error!\n");
}

TEST_F(Loopconv, RefusesADecodeShorterThanItsEstimatedLength) {
  // Ten seconds of audio followed by zeros: the length estimate (file size
  // over frame length) promises enough, the decode gives less.
  makeInput(10.0, 44100, 2, {"-b", "128"});
  {
    std::ofstream f(dir_ / "menuloop.mp3", std::ios::binary | std::ios::app);
    const std::vector<char> zeros(200000, 0);
    f.write(zeros.data(), static_cast<long>(zeros.size()));
  }
  const Result r = runLoopconv(dir_);
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.output, "Decoded audio too short\n");
  EXPECT_FALSE(fs::exists(dir_ / "menuloop.bve"));
}

TEST_F(Loopconv, ReportsAnOutputItCannotWrite) {
  makeInput(15.0, 44100, 2, {"-b", "192"});
  fs::create_directory(dir_ / "menuloop.bve");
  const Result r = runLoopconv(dir_);
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.output, "Unable to write menuloop.bve\n");
}

}  // namespace
