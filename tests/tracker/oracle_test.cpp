// The tracker against libxmp on the same modules: row start times over whole
// songs (tempo and speed changes, pattern loops and delays, jumps), note
// triggers, and volume and pitch per tick and channel. MOD pitch is compared
// through the period (libxmp reports Amiga periods; our clock constant turns
// both into the same frequency). Effects where the engine deliberately
// differs (the four-tick arpeggio, the pattern break's row, note cut's tick,
// the global volume slide) are not used here; their own tests hold them.
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <map>

#include "../audio_core/rig.h"
#include "modules.h"
#include "render.h"
#include "showcase.h"
#include "stage.h"
#include "tracker/trackstream.h"

using namespace modtest;

namespace {

struct Xmp {
  xmp_context c = xmp_create_context();
  explicit Xmp(const std::vector<std::uint8_t>& bytes) {
    EXPECT_EQ(xmp_load_module_from_memory(c, bytes.data(), static_cast<long>(bytes.size())), 0);
    xmp_start_player(c, 44100, 0);
  }
  ~Xmp() {
    xmp_end_player(c);
    xmp_release_module(c);
    xmp_free_context(c);
  }
  xmp_frame_info frame() {
    xmp_play_frame(c);
    xmp_frame_info fi;
    xmp_get_frame_info(c, &fi);
    return fi;
  }
};

struct OracleRows {
  std::vector<double> startMs;  // start time of each row (ms from the song's start)
  std::vector<double> tickMs;   // the tick length at that row
};

// Every row start until the song ends.
OracleRows xmpRowStarts(const std::vector<std::uint8_t>& bytes) {
  Xmp x(bytes);
  OracleRows rows;
  for (int f = 0; f < 100000; ++f) {
    const xmp_frame_info fi = x.frame();
    if (fi.loop_count > 0) break;
    if (fi.frame == 0) {
      rows.startMs.push_back(fi.time - fi.frame_time / 1000.0);
      rows.tickMs.push_back(fi.frame_time / 1000.0);
    }
  }
  return rows;
}

// Ours through the stream and its timer: the clock time of each row's first
// tick.
template <class Record>
std::vector<double> ourRowStarts(const std::vector<std::uint8_t>& bytes, std::size_t rows) {
  testrig::Rig rig;
  const unsigned long id = std::is_same_v<Record, MODSTREAM1> ? KX_STREAM_MOD : KX_STREAM_XM;
  auto* s = static_cast<Record*>(rig.kx->GetStreamInterface(id));
  s->Mode = KX_MODE_DEVICE;
  s->ResumeVoices = 1;
  s->Source = KX_SOURCE_MEMORY;
  s->SourceData = bytes.data();
  s->SourceSize = static_cast<std::uint32_t>(bytes.size());
  EXPECT_EQ(s->Initialize(), 1);
  EXPECT_EQ(s->Play(), 1);
  kx::tracker::Player* p = kx::trackerPlayerOf(s);
  std::vector<double> starts;
  for (int ms = 0; ms < 600000 && starts.size() < rows && p->playing(); ++ms) {
    const std::uint64_t before = p->rowsRead();
    rig.step(1);
    if (p->rowsRead() != before) starts.push_back(static_cast<double>(rig.elapsedMs));
  }
  s->Kill();
  return starts;
}

// A song that changes speed and tempo, loops a pattern section, delays a
// row and jumps back over an order.
std::vector<std::uint8_t> timingMod() {
  ModWriter w;
  w.samples[0].data = sine8(2000, 1.0 / 40);
  w.orders = {0, 1, 2};
  w.grow(2);
  w.cell(0, 0, 0, 25, 1, 0xF, 0x04);
  w.cell(0, 10, 0, 0, 0, 0xF, 0x8F);  // tempo 143
  w.cell(0, 20, 1, 0, 0, 0xE, 0x60);
  w.cell(0, 23, 1, 0, 0, 0xE, 0x62);
  w.cell(0, 30, 2, 0, 0, 0xE, 0xE3);
  w.cell(0, 40, 0, 0, 0, 0xF, 0x03);
  w.cell(1, 5, 0, 0, 0, 0xF, 0xA7);  // tempo 167
  w.cell(1, 16, 3, 0, 0, 0xF, 0x07);
  w.cell(1, 50, 0, 0, 0, 0xF, 0x52);  // tempo 82
  w.cell(2, 12, 0, 0, 0, 0xF, 0x20);  // tempo 32
  w.cell(2, 20, 0, 0, 0, 0xD, 0x00);
  return w.bytes();
}

std::vector<std::uint8_t> timingXm() {
  XmWriter w;
  w.channels = 4;
  w.speed = 5;
  w.tempo = 133;
  w.orders = {0, 1, 0};
  w.grow(0, 32);
  w.grow(1, 48);
  w.cell(0, 4, 0, 0, 0, 0, 0xF, 0x99);
  w.cell(0, 8, 1, 0, 0, 0, 0xE, 0x60);
  w.cell(0, 10, 1, 0, 0, 0, 0xE, 0x63);
  w.cell(0, 14, 2, 0, 0, 0, 0xE, 0xE2);
  w.cell(1, 3, 3, 0, 0, 0, 0xF, 0x02);
  w.cell(1, 20, 3, 0, 0, 0, 0xF, 0x44);
  w.cell(1, 30, 0, 0, 0, 0, 0xB, 0x02);
  return w.bytes();
}

void expectSameRowTimes(const std::vector<double>& ours, const OracleRows& theirs) {
  ASSERT_GE(ours.size(), 50u);
  ASSERT_EQ(ours.size(), theirs.startMs.size());
  // Ours start one timer period after Play; after that every row starts
  // within one tick of the oracle's time (plus the 1 ms our clock is read
  // in), with no drift to the song's end.
  const double latency = ours[0] - theirs.startMs[0];
  EXPECT_GT(latency, 0.0);
  EXPECT_LE(latency, 20.0);
  for (std::size_t i = 0; i < ours.size(); ++i) {
    // (A row right after a tempo change is still on the previous tempo's
    // timer grid.)
    const double tick = std::max(theirs.tickMs[i], i > 0 ? theirs.tickMs[i - 1] : 0.0);
    EXPECT_LE(std::fabs(ours[i] - latency - theirs.startMs[i]), tick + 1.5)
        << "row " << i << " at " << theirs.startMs[i] << " ms";
  }
}

}  // namespace

TEST(TrackerOracle, RowStartTimesOfAWholeModMatchLibxmp) {
  const auto bytes = timingMod();
  const auto theirs = xmpRowStarts(bytes);
  const auto ours = ourRowStarts<MODSTREAM1>(bytes, theirs.startMs.size() + 1);
  expectSameRowTimes(ours, theirs);
}

TEST(TrackerOracle, RowStartTimesOfAWholeXmMatchLibxmp) {
  const auto bytes = timingXm();
  const auto theirs = xmpRowStarts(bytes);
  const auto ours = ourRowStarts<XMSTREAM1>(bytes, theirs.startMs.size() + 1);
  expectSameRowTimes(ours, theirs);
}

namespace {

// Per tick and channel: ours and libxmp's volume (0..64 after envelope and
// fade-out) and pitch, wherever both sound; and the ticks where a note starts.
void compareTicks(const std::vector<std::uint8_t>& bytes, bool xm, int ticks, double periodClock, int minTriggers,
                  double centsTolerance) {
  Stage stage(bytes, xm);
  Xmp oracle(bytes);
  const int channels = stage.player->song().channels;
  std::vector<double> lastPos(static_cast<std::size_t>(channels), 0.0), ourLast(static_cast<std::size_t>(channels), 0.0);
  int compared = 0, triggers = 0;
  for (int t = 0; t < ticks; ++t) {
    stage.tick();
    const xmp_frame_info fi = oracle.frame();
    for (int c = 0; c < channels; ++c) {
      SCOPED_TRACE(::testing::Message() << "tick " << t << " (pos " << fi.pos << " row " << fi.row << " frame "
                                        << fi.frame << ") channel " << c);
      const xmp_channel_info& ci = fi.channel_info[c];
      const kx::tracker::ChannelState& s = stage.player->channel(c);
      const VoiceReading v = stage.voice(c);
      // Triggers: libxmp's sample position falls back where ours restarts.
      const bool theirsRestarted = ci.position < lastPos[static_cast<std::size_t>(c)] ||
                                   (lastPos[static_cast<std::size_t>(c)] == 0 && ci.position > 0 && ci.volume > 0 && t == 0);
      const bool oursRestarted = s.voiceSample >= 0 && s.estimate < ourLast[static_cast<std::size_t>(c)];
      lastPos[static_cast<std::size_t>(c)] = ci.position;
      ourLast[static_cast<std::size_t>(c)] = s.estimate;
      // (Looping samples wrap in both players, each its own way: triggers
      // are compared on one-shot samples.)
      const bool oneShot = s.voiceSample >= 0 &&
                           stage.player->song().samples[static_cast<std::size_t>(s.voiceSample)].loopType == 0;
      if (t > 0 && oneShot) {
        EXPECT_EQ(oursRestarted, theirsRestarted);
        triggers += oursRestarted;
      }
      // Vibrato and tremolo follow the engine's own wave and hold through the
      // row's first tick; the effect tests check them against that.
      if (s.effect == 4 || s.effect == 6 || s.effect == 7) continue;
      if (!v.playing || ci.volume == 0) continue;
      int volume = std::clamp(s.volume + s.tremoloDelta, 0, 64);
      if (xm) volume = static_cast<int>(volume * (s.envelopeVolume / 64.0) * (s.fadeout / 65536.0));
      EXPECT_NEAR(volume, ci.volume, 1);
      const double theirsHz = periodClock / (ci.period / 4096.0);
      EXPECT_LT(std::fabs(cents(v.frequency, theirsHz)), centsTolerance) << v.frequency << " vs " << theirsHz;
      ++compared;
    }
  }
  EXPECT_GT(compared, ticks);  // most ticks had sounding channels to compare
  EXPECT_GE(triggers, minTriggers);
}

}  // namespace

TEST(TrackerOracle, ModVolumeAndPitchPerTickMatchLibxmp) {
  ModWriter w;
  w.signature = "8CHN";
  w.channels = 8;
  w.samples[0].data = sine8(4000, 1.0 / 40);
  w.samples[0].repeatLengthWords = 2000;
  w.samples[1].data = burst8(6000);
  w.samples[1].volume = 48;
  w.grow(1);
  w.orders = {0, 1};
  // Pattern 0: one effect per channel, changed every 8 rows.
  const int effects[][8][2] = {
      {{0x1, 0x03}, {0x2, 0x05}, {0x4, 0x47}, {0x7, 0x36}, {0xA, 0x02}, {0xC, 0x20}, {0xE, 0x13}, {0xE, 0xA3}},
      {{0x4, 0x00}, {0xA, 0x30}, {0x6, 0x01}, {0x7, 0x00}, {0xE, 0x92}, {0xE, 0xD3}, {0xE, 0x24}, {0xE, 0xB5}},
  };
  for (int c = 0; c < 8; ++c) {
    w.cell(0, 0, c, 20 + c, c == 4 || c == 5 ? 2 : 1, effects[0][c][0], effects[0][c][1]);
    // Channels 0-3 carry their effect on; 4-7 have one-row effects.
    for (int r = 1; r < 8 && c < 4; ++r) w.cell(0, r, c, 0, 0, effects[0][c][0], effects[0][c][1]);
    w.cell(0, 8, c, 24 + c, c == 4 || c == 5 ? 2 : 1, effects[1][c][0], effects[1][c][1]);
    for (int r = 9; r < 16 && c < 4; ++r) w.cell(0, r, c, 0, 0, effects[1][c][0], effects[1][c][1]);
  }
  // Tone portamento with and without a volume slide; a sample offset.
  w.cell(0, 16, 0, 13, 1);
  w.cell(0, 18, 0, 25, 0, 0x3, 0x10);
  for (int r = 19; r < 24; ++r) w.cell(0, r, 0, 0, 0, r < 21 ? 0x3 : 0x5, r < 21 ? 0x00 : 0x02);
  w.cell(0, 16, 1, 25, 2, 0x9, 0x08);
  w.cell(1, 0, 2, 30, 1, 0xF, 0x03);
  // MOD notes: our periods come from the integer Amiga table, libxmp's from an
  // equal-tempered scale; they differ by up to about 5 cents. A period step
  // of one tick's portamento or vibrato is 10 cents or more.
  compareTicks(w.bytes(), false, 6 * 24 + 3 * 20, 14318184.0 / 4, 4, 6.0);
}

TEST(TrackerOracle, XmVolumeEnvelopesFadeOutAndPortamentoPerTickMatchLibxmp) {
  XmWriter w;
  w.channels = 6;
  XmWriter::InstrumentDef ins;
  ins.volume.points = {{0, 64}, {6, 20}, {12, 48}, {24, 0}};
  ins.volume.sustain = 2;
  ins.volume.loopStart = 1;
  ins.volume.loopEnd = 2;
  ins.volume.type = 1 | 2 | 4;
  ins.fadeout = 2000;
  XmWriter::SampleDef s;
  s.data = sine8(3000, 1.0 / 50);
  s.loopType = 1;
  s.loopLength = 3000;
  s.volume = 56;
  ins.samples.push_back(s);
  XmWriter::InstrumentDef plain;
  plain.samples.push_back(s);
  w.instruments = {ins, plain};
  w.grow(0, 48);
  w.cell(0, 0, 0, 49, 1);
  w.cell(0, 20, 0, 97, 0);  // key-off: the loop and sustain end, fade-out runs
  w.cell(0, 0, 1, 49, 2, 0x30);
  for (int r = 1; r < 12; ++r) w.cell(0, r, 1, 0, 0, r < 6 ? 0x72 : 0x63);
  w.cell(0, 12, 1, 0, 0, 0x88);
  w.cell(0, 14, 1, 0, 0, 0x9C);
  w.cell(0, 0, 2, 37, 2, 0, 0x1, 0x04);
  for (int r = 1; r < 8; ++r) w.cell(0, r, 2, 0, 0, 0, 0x1, 0x00);
  w.cell(0, 8, 2, 0, 0, 0, 0x2, 0x06);
  w.cell(0, 12, 2, 0, 0, 0, 0xE, 0x13);
  w.cell(0, 13, 2, 0, 0, 0, 0xE, 0x25);
  w.cell(0, 0, 3, 40, 2);
  w.cell(0, 2, 3, 52, 0, 0, 0x3, 0x20);
  for (int r = 3; r < 10; ++r) w.cell(0, r, 3, 0, 0, 0, 0x3, 0x00);
  w.cell(0, 0, 4, 44, 2, 0, 0xA, 0x02);
  for (int r = 1; r < 8; ++r) w.cell(0, r, 4, 0, 0, 0, 0xA, 0x00);
  w.cell(0, 0, 5, 56, 2, 0, 0xC, 0x18);
  w.cell(0, 4, 5, 0, 0, 0, 0xE, 0xA4);
  w.cell(0, 6, 5, 60, 2, 0, 0xE, 0xD2);
  compareTicks(w.bytes(), true, 6 * 40, 8363.0 * 428.0, 0, 1.0);
}
