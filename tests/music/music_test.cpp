// The music player on the stepped null device with a manual clock: what the
// channels play and at which volume as frames pass, the menu loop when the
// folder holds no MP3, jingles ducking the music, fades, track ends, the
// rescan, and the mixed output of the device.
#include "platform/music.h"

#include <gtest/gtest.h>
#include <host/sound.h>
#include <host/sys.h>
#include <host/timer.h>
#include <korvax1x.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/sound.h"
#include "core/settings.h"
#include "fixtures.h"
#include "platform/effects.h"
#include "platform/filelist.h"
#include "modules.h"

using namespace bv;

namespace fs = std::filesystem;
namespace snd = host::sound;

namespace {

constexpr std::int16_t kLoopValue = 8000;

void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// A constant stereo WAV (the menu loop).
std::vector<std::uint8_t> constantWav(std::int16_t value, std::size_t frames) {
  std::vector<std::uint8_t> b;
  auto u32 = [&](std::uint32_t v) { mp3test::put32(b, v); };
  auto u16 = [&](std::uint16_t v) { mp3test::put16(b, v); };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  u32(static_cast<std::uint32_t>(36 + frames * 4));
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16), u16(1), u16(2), u32(44100), u32(176400), u16(4), u16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  u32(static_cast<std::uint32_t>(frames * 4));
  for (std::size_t i = 0; i < frames * 2; ++i) u16(static_cast<std::uint16_t>(value));
  return b;
}

// A stereo sine of `hz` lasting `frames`, peak `amplitude`.
std::vector<std::int16_t> sine(double hz, std::size_t frames, double amplitude) {
  std::vector<std::int16_t> pcm(frames * 2);
  for (std::size_t i = 0; i < frames; ++i)
    pcm[2 * i] = pcm[2 * i + 1] =
        static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / 44100)));
  return pcm;
}

// The amplitude of `hz` in the left channel of `out` over `frames` frames
// from frame `at` (Goertzel).
double toneLevel(const std::vector<std::int16_t>& out, std::size_t at, std::size_t frames, double hz) {
  const double w = 2 * M_PI * hz / 44100, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double s0 = out[2 * (at + i)] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return 2 * std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / double(frames);
}

class MusicPlayerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char dirTemplate[] = "/tmp/music_test_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    files_ = dirTemplate;
    const std::string wav = (files_ / "signal.wav").string();
    // Tracks of three seconds, a jingle of one and a half.
    ASSERT_TRUE(mp3test::writeWav(wav, mp3test::makeSignal(44100, 2, 3.0), 44100, 2));
    ASSERT_TRUE(mp3test::encodeMp3(wav, (files_ / "track.mp3").string(), {"-b", "96"}));
    ASSERT_TRUE(mp3test::writeWav(wav, mp3test::makeSignal(44100, 2, 1.5), 44100, 2));
    ASSERT_TRUE(mp3test::encodeMp3(wav, (files_ / "jingle.mp3").string(), {"-b", "96"}));
    // Pure tones for listening to the mix: a 440 Hz track, a 1000 Hz jingle.
    ASSERT_TRUE(mp3test::writeWav(wav, sine(440, 44100 * 4, 12000), 44100, 2));
    ASSERT_TRUE(mp3test::encodeMp3(wav, (files_ / "tone440.mp3").string(), {"-b", "128"}));
    ASSERT_TRUE(mp3test::writeWav(wav, sine(1000, 44100 * 3 / 2, 12000), 44100, 2));
    ASSERT_TRUE(mp3test::encodeMp3(wav, (files_ / "tone1000.mp3").string(), {"-b", "128"}));
  }
  static void TearDownTestSuite() { fs::remove_all(files_); }

  void SetUp() override {
    char dirTemplate[] = "/tmp/music_game_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    dir_ = dirTemplate;
    writeBytes(dir_ / "snd" / "menuloop.bve", constantWav(kLoopValue, 44100));
    fs::create_directories(dir_ / "music");
    fs::copy_file(files_ / "jingle.mp3", dir_ / "snd" / "museff01.bve");
    fs::copy_file(files_ / "jingle.mp3", dir_ / "snd" / "museff03.bve");
    old_ = fs::current_path();
    fs::current_path(dir_);
    host::sys::setClock(&clock_);
    host::timer::setManualDrive(true);
    snd::Device::setDefaultFactory(
        [](snd::Device** out) { return snd::Device::createNull(snd::Device::NullMode::Stepped, out); });
    settings.musicFolder = "music";
    settings.musicVolume = 10;
  }
  void TearDown() override {
    releaseSound();
    snd::Device::setDefaultFactory({});
    host::timer::setManualDrive(false);
    host::sys::setClock(nullptr);
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void start() {
    ASSERT_TRUE(initSound(&dir_));
    device_ = soundDevice();
    ASSERT_NE(device_, nullptr);
    updateMusic();
  }
  void addTrack(const std::string& name) { fs::copy_file(files_ / "track.mp3", dir_ / "music" / name); }
  // Runs `ms` milliseconds: time, timers and mixing every millisecond, a game
  // frame (updateMusic) every 10.
  void run(int ms) {
    for (int i = 0; i < ms; ++i) {
      clock_.advance(1);
      host::timer::runDue();
      const auto frames = static_cast<std::size_t>((elapsed_ + 1) * 44100 / 1000 - elapsed_ * 44100 / 1000);
      const std::size_t at = out_.size();
      out_.resize(at + frames * 2);
      device_->advance(frames, out_.data() + at);
      ++elapsed_;
      if (elapsed_ % 10 == 0) updateMusic();
    }
  }
  static std::int32_t volumeOf(int channel) {
    std::int32_t v = 1;
    const MusicChannelInfo info = musicChannelInfo(channel);
    if (!info.loaded || !info.stream || !info.stream->DSBuffer) return 1;
    info.stream->DSBuffer->getVolume(&v);
    return v;
  }

  static fs::path files_;
  fs::path dir_, old_;
  host::sys::ManualClock clock_{50000};
  snd::Device* device_ = nullptr;
  std::vector<std::int16_t> out_;
  std::uint64_t elapsed_ = 0;
};
fs::path MusicPlayerTest::files_;

TEST(MusicLevels, LoopLevelOfTheMusicSetting) {
  EXPECT_EQ(loopLevel(20), 0);
  EXPECT_EQ(loopLevel(10), -575);
  EXPECT_EQ(loopLevel(0), -4823);
}

TEST_F(MusicPlayerTest, EmptyFolderLoopsTheMenuSoundAtItsLevel) {
  start();
  ASSERT_TRUE(playNextTrack(nullptr));
  EXPECT_TRUE(isMusicOn());
  EXPECT_FALSE(musicChannelInfo(0).loaded);
  run(2500);  // longer than the one-second loop
  // The constant loop at -5.75 dB, without a break.
  const double expected = kLoopValue * std::pow(10.0, -575 / 2000.0);
  for (std::size_t i = out_.size() - 2 * 44100 * 2; i < out_.size(); i += 2)
    ASSERT_NEAR(out_[i], expected, 1.5) << i;
  stopMusic();
  EXPECT_FALSE(isMusicOn());
  const std::size_t at = out_.size();
  run(100);
  for (std::size_t i = at + 2 * 2 * 44; i < out_.size(); ++i) ASSERT_EQ(out_[i], 0);
}

TEST_F(MusicPlayerTest, TrackPlaysAtTheMusicVolumeAndTheNextStartsWhenItEnds) {
  addTrack("one.mp3");
  settings.musicFolder = "music\\";
  start();
  ASSERT_TRUE(playNextTrack(nullptr));
  MusicChannelInfo main = musicChannelInfo(0);
  EXPECT_TRUE(main.loaded);
  EXPECT_EQ(main.fileName, "music/one.mp3");
  EXPECT_FLOAT_EQ(main.currentVolume, 0.5f);
  EXPECT_EQ(volumeOf(0), -602);  // 2000 log10(0.5)
  // The track (3 s) ends; within a frame the next one is running.
  MP3STREAM1* stream = main.stream;
  bool restarted = false;
  for (int ms = 0; ms < 5000 && !restarted; ms += 10) {
    run(10);
    stream->RefreshDynamicUserInfo(0);
    restarted = musicChannelInfo(0).playing && stream->Playing && ms > 3000;
  }
  EXPECT_TRUE(restarted);
  EXPECT_TRUE(isMusicOn());
  // Sound came out of the device.
  std::size_t loud = 0;
  for (std::int16_t v : out_) loud += std::abs(v) > 1000;
  EXPECT_GT(loud, out_.size() / 10);
}

TEST_F(MusicPlayerTest, JingleDucksTheTrackAndTheTrackComesBack) {
  addTrack("one.mp3");
  start();
  ASSERT_TRUE(playNextTrack(nullptr));
  run(300);
  ASSERT_TRUE(playJingle("snd/museff03.bve"));
  EXPECT_EQ(musicJingleCount(), 1);
  MusicChannelInfo jingle = musicChannelInfo(1);
  EXPECT_TRUE(jingle.playing);
  EXPECT_FLOAT_EQ(jingle.currentVolume, 0.01f);
  EXPECT_FLOAT_EQ(jingle.targetVolume, 0.5f);
  // Within a second the track is silent and the jingle at its level.
  run(1010);
  EXPECT_FLOAT_EQ(musicChannelInfo(0).currentVolume, 0.01f);
  EXPECT_FLOAT_EQ(musicChannelInfo(1).currentVolume, 0.5f);
  EXPECT_EQ(volumeOf(0), static_cast<std::int32_t>(2000 * std::log10(0.01f)));
  // The jingle (1.5 s) ends: the count drops and the track fades back in.
  int ms = 0;
  while (musicJingleCount() > 0 && ms < 3000) run(10), ms += 10;
  ASSERT_EQ(musicJingleCount(), 0);
  EXPECT_FLOAT_EQ(musicChannelInfo(0).targetVolume, 0.5f);
  run(1010);
  EXPECT_FLOAT_EQ(musicChannelInfo(0).currentVolume, 0.5f);
  // The ended jingle's channel is loaded but idle until it is released.
  EXPECT_TRUE(musicChannelInfo(1).loaded);
  eraseIdleChannel();
  EXPECT_FALSE(musicChannelInfo(1).loaded);
}

TEST_F(MusicPlayerTest, JinglesRotateOverNineChannelsAndSkipASoundingOne) {
  start();
  for (int i = 1; i <= 9; ++i) {
    ASSERT_TRUE(playJingle("snd/museff01.bve")) << i;
    EXPECT_TRUE(musicChannelInfo(i).playing);
  }
  EXPECT_EQ(musicJingleCount(), 9);
  // The tenth would use channel 1, which still sounds: skipped.
  EXPECT_FALSE(playJingle("snd/museff01.bve"));
  EXPECT_FALSE(playJingle(nullptr));
  // Once channel 1 has ended, the next jingle uses it.
  run(2500);
  EXPECT_EQ(musicJingleCount(), 0);
  ASSERT_TRUE(playJingle("snd/museff01.bve"));
  EXPECT_TRUE(musicChannelInfo(1).playing);
  EXPECT_EQ(musicJingleCount(), 1);
}

TEST_F(MusicPlayerTest, FadeOutStopsTheMusicAndFadeOutJinglesStopsThem) {
  addTrack("one.mp3");
  start();
  ASSERT_TRUE(playNextTrack(nullptr));
  ASSERT_TRUE(playJingle("snd/museff01.bve"));
  run(200);
  fadeOutJingles();
  fadeOutMusic();
  run(1100);
  EXPECT_FALSE(isMusicOn());
  EXPECT_FALSE(musicChannelInfo(0).loaded);
  // The jingle stopped once silent (while the music was still on).
  EXPECT_FALSE(musicChannelInfo(1).playing);
  EXPECT_EQ(musicJingleCount(), 0);
  const std::size_t at = out_.size();
  run(100);
  for (std::size_t i = at + 2 * 2 * 44; i < out_.size(); ++i) ASSERT_EQ(out_[i], 0);
}

TEST_F(MusicPlayerTest, SetMusicVolumeAndRescanFindsNewTracks) {
  start();
  ASSERT_TRUE(playNextTrack(nullptr));  // empty folder: the menu loop
  setMusicVolume(1.0f);
  run(100);
  EXPECT_NEAR(out_[out_.size() - 2], kLoopValue, 1.5);  // loopLevel(20) = 0
  settings.musicFolder = "music\\sub";
  fs::create_directories(dir_ / "music" / "sub" / "deeper");
  fs::copy_file(files_ / "track.mp3", dir_ / "music" / "sub" / "deeper" / "new.mp3");
  rescanMusicFolder();
  ASSERT_NE(musicTrackList(), nullptr);
  EXPECT_EQ(musicTrackList()->folder(), "music/sub/");
  EXPECT_EQ(settings.musicFolder, "music/sub/");  // stored so, not only scanned so
  ASSERT_EQ(musicTrackList()->count(), 1);
  ASSERT_TRUE(playNextTrack(nullptr));
  EXPECT_EQ(musicChannelInfo(0).fileName, "music/sub/deeper/new.mp3");
  EXPECT_FALSE(playNextTrack("music/none.mp3"));  // cannot be initialised: music stays off
  EXPECT_FALSE(isMusicOn());
}

// The mixed output of the device, as the menu hears it.

TEST_F(MusicPlayerTest, MixedOutputHasTheMenuLoopWithoutASeamAtItsLevel) {
  // A loop of exactly 441 periods of a 441 Hz sine: seamless when repeated.
  const std::vector<std::int16_t> loop = sine(441, 44100, 9000);
  std::vector<std::uint8_t> wav = constantWav(0, 44100);
  std::memcpy(wav.data() + 44, loop.data(), loop.size() * 2);
  writeBytes(dir_ / "snd" / "menuloop.bve", wav);
  settings.musicVolume = 14;  // loopLevel(14) = -255
  start();
  ASSERT_TRUE(playNextTrack(nullptr));
  run(3000);
  std::size_t first = 0;
  while (first < out_.size() && out_[first] == 0) ++first;
  first -= first % 2;
  const double gain = std::pow(10.0, loopLevel(14) / 2000.0);
  ASSERT_LT(first, out_.size() / 2);
  // The first frame played is the loop's second (sin 0 is silent).
  const std::size_t start = first / 2 - 1;
  for (std::size_t i = start; i < start + 2 * 44100 + 1000; ++i)
    ASSERT_NEAR(out_[2 * i], loop[2 * ((i - start) % 44100)] * gain, 1.5) << "frame " << i;
}

TEST_F(MusicPlayerTest, MixedOutputHasTheTrackAtTheMusicLevelAndTheJingleDucksIt) {
  fs::copy_file(files_ / "tone440.mp3", dir_ / "music" / "tone.mp3");
  fs::copy_file(files_ / "tone1000.mp3", dir_ / "snd" / "museff03.bve", fs::copy_options::overwrite_existing);
  settings.musicVolume = 10;  // the track at 0.5
  start();
  ASSERT_TRUE(playNextTrack(nullptr));
  run(1000);
  const std::size_t window = 4410;  // 100 ms
  const double full = toneLevel(out_, out_.size() / 2 - window, window, 440);
  EXPECT_NEAR(full, 12000 * 0.5, 12000 * 0.5 * 0.05);
  ASSERT_TRUE(playJingle("snd/museff03.bve"));
  const std::size_t jingleAt = out_.size() / 2;
  run(1100);
  // A second later the track is down to 0.01 and the jingle at 0.5.
  const std::size_t ducked = out_.size() / 2 - window;
  EXPECT_LT(toneLevel(out_, ducked, window, 440), 12000 * 0.012);
  EXPECT_NEAR(toneLevel(out_, ducked, window, 1000), 12000 * 0.5, 12000 * 0.5 * 0.05);
  // The fade runs at one full step per second: a quarter second in, the
  // track (from 0.5) is near 0.25.
  const double quarter = toneLevel(out_, jingleAt + 44100 / 4 - window / 2, window, 440);
  EXPECT_GT(quarter, 12000 * 0.15);
  EXPECT_LT(quarter, 12000 * 0.35);
  // The jingle ends after 1.5 s; a second later the track is back at its level.
  run(600);
  while (musicJingleCount() > 0 && out_.size() / 2 < jingleAt + 4 * 44100) run(10);
  ASSERT_EQ(musicJingleCount(), 0);
  run(1100);
  EXPECT_NEAR(toneLevel(out_, out_.size() / 2 - window, window, 440), 12000 * 0.5, 12000 * 0.5 * 0.05);
  EXPECT_LT(toneLevel(out_, out_.size() / 2 - window, window, 1000), 12000 * 0.01);
}

}  // namespace

namespace {

// An XM of `rows` rows holding note 49 of a 50-sample sine (167.26 Hz) at
// full volume, centred.
std::vector<std::uint8_t> toneModule(int rows) {
  modtest::XmWriter w;
  w.channels = 1;
  modtest::XmWriter::InstrumentDef ins;
  modtest::XmWriter::SampleDef s;
  s.data = modtest::sine8(5000, 1.0 / 50);
  s.loopType = 1;
  s.loopLength = 5000;
  ins.samples.push_back(s);
  w.instruments.push_back(ins);
  w.grow(0, rows);
  w.cell(0, 0, 0, 49, 1);
  return w.bytes();
}

}  // namespace

TEST_F(MusicPlayerTest, ModulesInTheFolderPlayAtTheMusicVolumeDuckUnderJinglesAndEndIntoTheNextTrack) {
  writeBytes(dir_ / "music" / "song.XM", toneModule(16));  // 16 rows: 1.92 s
  start();
  ASSERT_EQ(musicTrackList()->count(), 1);
  ASSERT_TRUE(playNextTrack(nullptr));
  MusicChannelInfo main = musicChannelInfo(0);
  ASSERT_TRUE(main.loaded);
  EXPECT_TRUE(main.module);
  EXPECT_EQ(main.fileName, "music/song.XM");
  run(1000);
  // Music volume 10: the master volume 0.5 on a full voice, 2000 log10(0.5 / 4) cB.
  const double expected = 127 * 256 * std::pow(10.0, static_cast<int>(2000 * std::log10(0.5 / 4)) / 2000.0);
  EXPECT_NEAR(toneLevel(out_, out_.size() / 2 - 22050, 22050, 8363.0 / 50), expected, expected * 0.06);

  // A jingle ducks it: after a second of fading the module is silent.
  ASSERT_TRUE(playJingle("snd/museff03.bve"));
  run(1010);
  EXPECT_FLOAT_EQ(musicChannelInfo(0).currentVolume, 0.01f);
  // (The jingle itself has some energy at the tone.)
  EXPECT_LT(toneLevel(out_, out_.size() / 2 - 4410, 4410, 8363.0 / 50), expected * 0.1);

  // The module ends by itself and the next track (the same one) starts.
  bool restarted = false;
  for (int ms = 0; ms < 4000 && !restarted; ms += 10) {
    run(10);
    restarted = musicChannelInfo(0).loaded && musicChannelInfo(0).playing && ms > 500;
  }
  EXPECT_TRUE(restarted);
  EXPECT_TRUE(isMusicOn());
}
