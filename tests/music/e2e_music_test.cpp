// The game's mixed output in the main menu, captured with SDL's disk audio
// driver from the real program under a private Xvfb: with an empty music
// folder the menu loop plays at the level of the music setting and repeats
// without a seam.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "fixtures.h"
#include "harness.h"
#include "modules.h"
#include "platform/music.h"

using namespace bv;

namespace fs = std::filesystem;
using namespace e2e;

namespace {

std::vector<std::int16_t> samplesOf(const std::vector<std::uint8_t>& bytes, std::size_t from) {
  std::vector<std::int16_t> s((bytes.size() - std::min(from, bytes.size())) / 2);
  if (!s.empty()) std::memcpy(s.data(), bytes.data() + from, s.size() * 2);
  return s;
}

TEST(MenuMusic, MenuLoopPlaysAtTheMusicLevelAndRepeatsWithoutASeam) {
  Scratch scratch(BV_GAME_DIR);
  ASSERT_TRUE(scratch.ok());
  fs::create_directory(scratch.gameDir() / "nomusic");
  settings.musicFolder = "nomusic/";
  settings.musicVolume = 14;
  ASSERT_TRUE(settings.save((scratch.gameDir() / "bvdata.dat").c_str()));
  const std::vector<std::int16_t> loop = samplesOf(readFile(scratch.gameDir() / "snd" / "menuloop.bve"), 44);
  const std::size_t loopFrames = loop.size() / 2;
  ASSERT_GT(loopFrames, 44100u * 10);

  Xvfb x;
  ASSERT_TRUE(x.start());
  Game game(x, scratch);
  const fs::path out = scratch.root() / "out.raw";
  ASSERT_TRUE(game.start({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + out.string()}));
  ASSERT_NE(game.waitForWindow(), 0u) << game.stderrText();
  // The loop once through and three seconds more.
  const std::uintmax_t wanted = (loopFrames + 44100 * 5) * 4;
  ASSERT_TRUE(waitForFile(out, 60s, [&](const fs::path& p) { return fs::file_size(p) >= wanted; }));
  ASSERT_TRUE(game.closeWindow());
  int code = -1;
  EXPECT_TRUE(game.waitForExit(20s, code));
  EXPECT_EQ(code, 0);

  const std::vector<std::int16_t> heard = samplesOf(readFile(out), 0);
  const double gain = std::pow(10.0, loopLevel(14) / 2000.0);
  auto matches = [&](std::size_t at, std::size_t loopFrame, std::size_t frames) {
    for (std::size_t i = 0; i < frames * 2; ++i) {
      const double expected = loop[(loopFrame * 2 + i) % loop.size()] * gain;
      if (std::fabs(heard[at + i] - expected) > 1.5) return false;
    }
    return true;
  };
  // Where loop frame 44100 (one second in) is heard.
  long found = -1;
  for (std::size_t at = 0; at + 4000 < heard.size() && found < 0; at += 2)
    if (matches(at, 44100, 1000)) found = static_cast<long>(at);
  ASSERT_GE(found, 0) << "the menu loop at " << loopLevel(14) << " cB is not in the output";
  const std::size_t start = static_cast<std::size_t>(found) - 2 * 44100;
  // From there on, through the end of the loop and into its repeat.
  const std::size_t frames = std::min(loopFrames + 44100, (heard.size() - start) / 2 - 1000) - 44100;
  ASSERT_GT(frames, loopFrames - 44100 + 44100 / 2);
  for (std::size_t f = 0; f < frames; f += 4410)
    ASSERT_TRUE(matches(start + 2 * (44100 + f), 44100 + f, std::min<std::size_t>(4410, frames - f)))
        << "at loop frame " << (44100 + f) % loopFrames;
}

TEST(MenuMusic, MenuTrackPlaysAtTheMusicLevel) {
  Scratch scratch(BV_GAME_DIR);
  ASSERT_TRUE(scratch.ok());
  // One of the game's tracks alone in the music folder.
  fs::path track;
  for (const auto& e : fs::recursive_directory_iterator(scratch.gameDir() / "snd"))
    if (e.path().extension() == ".mp3") track = e.path();
  ASSERT_FALSE(track.empty());
  fs::create_directory(scratch.gameDir() / "onetrack");
  fs::copy_file(track, scratch.gameDir() / "onetrack" / "track.mp3");
  settings.musicFolder = "onetrack/";
  settings.musicVolume = 10;
  ASSERT_TRUE(settings.save((scratch.gameDir() / "bvdata.dat").c_str()));
  std::vector<std::int16_t> reference;
  ASSERT_TRUE(mp3test::referenceDecode(track.string(), (scratch.root() / "ref.f32").string(), reference));
  ASSERT_GT(reference.size(), 2u * 44100 * 8);

  Xvfb x;
  ASSERT_TRUE(x.start());
  Game game(x, scratch);
  const fs::path out = scratch.root() / "out.raw";
  ASSERT_TRUE(game.start({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + out.string()}));
  ASSERT_NE(game.waitForWindow(), 0u) << game.stderrText();
  ASSERT_TRUE(waitForFile(out, 60s, [](const fs::path& p) { return fs::file_size(p) >= 8u * 176400; }));
  ASSERT_TRUE(game.closeWindow());
  int code = -1;
  EXPECT_TRUE(game.waitForExit(20s, code));

  // musicVolume 10: the stream at 0.5, i.e. -602 cB.
  const std::vector<std::int16_t> heard = samplesOf(readFile(out), 0);
  const double gain = std::pow(10.0, -602 / 2000.0);
  auto matches = [&](std::size_t at, std::size_t refAt, std::size_t samples) {
    for (std::size_t i = 0; i < samples; ++i)
      if (std::fabs(heard[at + i] - reference[refAt + i] * gain) > 2.0) return false;
    return true;
  };
  const std::size_t refAt = 2 * 44100 * 2;  // two seconds into the track
  long found = -1;
  for (std::size_t at = 0; at + 20000 < heard.size() && found < 0; at += 2)
    if (matches(at, refAt, 2000)) found = static_cast<long>(at);
  ASSERT_GE(found, 0) << "the track at half volume is not in the output";
  const std::size_t n = std::min<std::size_t>(2 * 44100 * 3, heard.size() - static_cast<std::size_t>(found));
  EXPECT_TRUE(matches(static_cast<std::size_t>(found), refAt, n - n % 2));
}

}  // namespace

TEST(MenuMusic, ModuleInTheMusicFolderPlaysAtTheMusicLevel) {
  Scratch scratch(BV_GAME_DIR);
  ASSERT_TRUE(scratch.ok());
  // An XM of our own alone in the music folder: note 49 of a 50-sample sine
  // (167.26 Hz) held at full volume, centred, for 64 rows (7.7 s).
  modtest::XmWriter w;
  w.channels = 1;
  modtest::XmWriter::InstrumentDef ins;
  modtest::XmWriter::SampleDef smp;
  smp.data = modtest::sine8(5000, 1.0 / 50);
  smp.loopType = 1;
  smp.loopLength = 5000;
  ins.samples.push_back(smp);
  w.instruments.push_back(ins);
  w.cell(0, 0, 0, 49, 1);
  fs::create_directory(scratch.gameDir() / "modules");
  const std::vector<std::uint8_t> module = w.bytes();
  std::ofstream(scratch.gameDir() / "modules" / "tone.xm", std::ios::binary)
      .write(reinterpret_cast<const char*>(module.data()), static_cast<long>(module.size()));
  settings.musicFolder = "modules/";
  settings.musicVolume = 10;
  ASSERT_TRUE(settings.save((scratch.gameDir() / "bvdata.dat").c_str()));

  Xvfb x;
  ASSERT_TRUE(x.start());
  Game game(x, scratch);
  const fs::path out = scratch.root() / "out.raw";
  ASSERT_TRUE(game.start({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + out.string()}));
  ASSERT_NE(game.waitForWindow(), 0u) << game.stderrText();
  ASSERT_TRUE(waitForFile(out, 60s, [](const fs::path& p) { return fs::file_size(p) >= 5u * 176400; }));
  ASSERT_TRUE(game.closeWindow());
  int code = -1;
  EXPECT_TRUE(game.waitForExit(20s, code));
  EXPECT_EQ(code, 0);

  // Music volume 10: the module's master volume 0.5 on a full voice.
  const std::vector<std::int16_t> heard = samplesOf(readFile(out), 0);
  const double expected = 127 * 256 * std::pow(10.0, static_cast<int>(2000 * std::log10(0.5 / 4)) / 2000.0);
  // The strongest second of the tone (Goertzel on the left channel).
  const double hz = 8363.0 / 50, c = 2 * std::cos(2 * M_PI * hz / 44100);
  double best = 0;
  for (std::size_t at = 0; at + 2 * 44100 <= heard.size(); at += 2 * 11025) {
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < 44100; ++i) {
      const double s0 = heard[at + 2 * i] + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    best = std::max(best, 2 * std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / 44100);
  }
  EXPECT_NEAR(best, expected, expected * 0.06) << "the module's tone at half volume is not in the output";
}
