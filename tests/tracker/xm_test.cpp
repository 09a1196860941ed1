// XM playback read off the device voices: frequency modes, the volume column,
// envelopes and fade-out, global volume, panning, the silent sample and the
// unrolled loops in the voice buffers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine.h"
#include "modules.h"
#include "stage.h"

using namespace modtest;

namespace {

// Builds a one-sample instrument whose 2000-sample sine8 data loops forward (loopType 1) over its
// whole length, so a note keeps sounding for as long as a test runs; only the sample volume and
// panning vary.
XmWriter::InstrumentDef loopedInstrument(int volume = 64, int panning = 128) {
  XmWriter::InstrumentDef ins;
  XmWriter::SampleDef s;
  s.data = sine8(2000, 1.0 / 50);
  s.loopType = 1;
  s.loopStart = 0;
  s.loopLength = 2000;
  s.volume = volume;
  s.panning = panning;
  ins.samples.push_back(s);
  return ins;
}

// Maps an XM pan (0..255, 128 centre) onto the device pan the player should produce: p=0 gives
// +1.0, 128 gives 0 and 255 gives about -0.992; values past 256 clamp to -1.0, which the envelope
// test needs for its 256.
std::int32_t xmPan(int p) {
  return kx::panFromLinear(std::clamp((p - 128) / -128.0f, -1.0f, 1.0f));
}

}  // namespace

// Linear cases: note 49 is 8363 Hz, 12 notes up doubles it, and finetune counts in 768ths of an
// octave at half weight (64 → 32/768). Amiga cases divide 14318184 by a period interpolated
// between table entries; finetune 8 gives (856·256 + 850·256)/16 >> 4 = 1706, halfway between 1712
// and 1700.
TEST(XmFrequency, LinearAndAmigaNotesGiveTheirFrequencies) {
  struct Case {
    bool linear;
    int note, relative, finetune;
    double hz;
  };
  const Case cases[] = {
      {true, 49, 0, 0, 8363.0},
      {true, 61, 0, 0, 16726.0},
      {true, 37, 12, 0, 8363.0},
      {true, 49, 0, 64, 8363.0 * std::pow(2.0, 32.0 / 768.0)},
      {true, 49, 0, -128, 8363.0 * std::pow(2.0, -64.0 / 768.0)},
      {false, 49, 0, 0, 14318184.0 / 1712},
      {false, 49, 12, 0, 14318184.0 / 856},
      {false, 49, 0, 8, 14318184.0 / ((856 * 32 * 8 + 850 * 32 * 8) / 16 >> 4)},
      // The table is one scale: a semitone up with finetune -128 is the note itself.
      {false, 50, 0, -128, 14318184.0 / 1712},
      {false, 48, 0, 127, 14318184.0 / (((862 * 32 * 1 + 856 * 32 * 15) / 16) >> 4)},
  };
  // Each case writes a fresh module with the note in row 0 of channel 0 using instrument 1, then
  // reads the voice after a single tick, within 1 Hz.
  for (const Case& k : cases) {
    XmWriter w;
    w.linear = k.linear;
    w.instruments.push_back(loopedInstrument());
    w.instruments[0].samples[0].relativeNote = k.relative;
    w.instruments[0].samples[0].finetune = k.finetune;
    w.cell(0, 0, 0, k.note, 1);
    Stage stage(w.bytes(), true);
    stage.tick();
    SCOPED_TRACE(::testing::Message() << (k.linear ? "linear" : "amiga") << " note " << k.note << " rel "
                                      << k.relative << " ft " << k.finetune);
    EXPECT_NEAR(stage.voice(0).frequency, k.hz, 1.0);
  }
}

// Volume-column bytes: 0x10..0x50 set volume (0x30 → 32), 6x/7x slide down/up by x on every tick
// after the first, 8x/9x slide once on the first tick, Cx sets pan x·16, and D4/E4 leave the pan
// 16 either side of the sample's 128 on every tick read.
TEST(XmVolumeColumn, SetsSlidesAndPansAsTheColumnSays) {
  struct Case {
    int volumeByte, sampleVolume;
    int volumes[6];
    int panning;  // expected channel panning (0..255), -1 not checked
  };
  const Case cases[] = {
      {0x30, 64, {32, 32, 32, 32, 32, 32}, -1},
      {0x55, 10, {64, 64, 64, 64, 64, 64}, -1},  // 0x51..0x5F clamp to 64
      {0x64, 64, {64, 60, 56, 52, 48, 44}, -1},
      {0x74, 32, {32, 36, 40, 44, 48, 52}, -1},
      {0x84, 64, {60, 60, 60, 60, 60, 60}, -1},
      {0x94, 32, {36, 36, 36, 36, 36, 36}, -1},
      {0xC0, 64, {64, 64, 64, 64, 64, 64}, 0},
      {0xCF, 64, {64, 64, 64, 64, 64, 64}, 240},  // times 16: the whole range
      {0xC8, 64, {64, 64, 64, 64, 64, 64}, 128},
      {0xD4, 64, {64, 64, 64, 64, 64, 64}, 112},
      {0xE4, 64, {64, 64, 64, 64, 64, 64}, 144},
  };
  for (const Case& k : cases) {
    XmWriter w;
    w.instruments.push_back(loopedInstrument(k.sampleVolume));
    w.cell(0, 0, 0, 49, 1, k.volumeByte);
    Stage stage(w.bytes(), true);
    // Six ticks cover one whole row, so the per-tick slides are checked up to their fifth step.
    for (int t = 0; t < 6; ++t) {
      stage.tick();
      SCOPED_TRACE(::testing::Message() << "volume byte 0x" << std::hex << k.volumeByte << std::dec << " tick " << t + 1);
      const VoiceReading v = stage.voice(0);
      EXPECT_EQ(v.volume, volumeCb(k.volumes[t]));
      if (k.panning >= 0) {
        EXPECT_EQ(v.pan, xmPan(k.panning));
      }
    }
  }
}

// The envelope falls 8 per tick from 64 to the sustain point's 32 and holds there until the
// key-off in row 1 (tick 7). From then on it runs on to 0, and fade-out drops 8192 (twice the 4096
// fadeout) per tick: 65536 → 57344 → 49152 …
TEST(XmEnvelope, VolumeEnvelopeHoldsAtSustainThenKeyOffReleasesItAndFadesOut) {
  XmWriter w;
  auto ins = loopedInstrument();
  ins.volume.points = {{0, 64}, {4, 32}, {8, 0}};
  ins.volume.sustain = 1;
  ins.volume.type = 1 | 2;
  ins.fadeout = 4096;
  w.instruments.push_back(ins);
  w.cell(0, 0, 0, 49, 1);
  w.cell(0, 1, 0, 97, 0);  // key-off
  Stage stage(w.bytes(), true);
  const double envelope[10] = {64, 56, 48, 40, 32, 32, 24, 16, 8, 0};
  const double fade[10] = {1, 1, 1, 1, 1, 1, 57344, 49152, 40960, 32768};
  for (int t = 0; t < 10; ++t) {
    stage.tick();
    // Fade is a fraction of 65536 and the envelope a fraction of 64; the two multiply into one
    // attenuation.
    const double factor = (t < 6 ? 1.0 : fade[t] / 65536.0) * envelope[t] / 64.0;
    EXPECT_EQ(stage.voice(0).volume, attenuationOf(factor)) << "tick " << t + 1;
  }
}

// The loop runs over points 0..1 (positions 0..2), so volume goes 64, 32, then wraps back to 64.
// The panning envelope has no loop: positions 0..4 give 0, 64, 128, 192, 256 and it then stays at
// 256.
TEST(XmEnvelope, LoopRunsBetweenItsPointsAndPanningEnvelopeMovesThePan) {
  XmWriter w;
  auto ins = loopedInstrument();
  ins.volume.points = {{0, 64}, {2, 0}, {4, 64}};
  ins.volume.loopStart = 0;
  ins.volume.loopEnd = 1;
  ins.volume.type = 1 | 4;
  ins.panning.points = {{0, 0}, {2, 32}, {4, 64}};
  ins.panning.type = 1;
  w.instruments.push_back(ins);
  w.cell(0, 0, 0, 49, 1);
  Stage stage(w.bytes(), true);
  const int volumes[6] = {64, 32, 64, 32, 64, 32};
  const int pans[6] = {0, 64, 128, 192, 256, 256};  // envelope pan = 4 x value, held at the last point
  for (int t = 0; t < 6; ++t) {
    stage.tick();
    const VoiceReading v = stage.voice(0);
    EXPECT_EQ(v.volume, volumeCb(volumes[t])) << "tick " << t + 1;
    // With the sample pan at 128 the headroom term is 128 - 0, so p equals the envelope pan; xmPan
    // saturates 256 to -1.0.
    const int p = 128 + (128 - 0) * (pans[t] - 128) / 128;
    EXPECT_EQ(v.pan, xmPan(p)) << "tick " << t + 1;
  }
}

TEST(XmEnvelope, KeyOffWithoutVolumeEnvelopeSilencesAtOnceAndLClampsThePosition) {
  XmWriter w;
  w.instruments.push_back(loopedInstrument());
  auto withEnvelope = loopedInstrument();
  withEnvelope.volume.points = {{0, 64}, {10, 0}};
  withEnvelope.volume.type = 1;
  w.instruments.push_back(withEnvelope);
  w.cell(0, 0, 0, 49, 1);
  w.cell(0, 1, 0, 97, 0);
  // Effect 21 with parameter 200 sets channel 1's envelope position past its last point at x = 10.
  w.cell(0, 0, 1, 49, 2, 0, 21, 200);  // L: position 200 is past the last point (10)
  Stage stage(w.bytes(), true);
  // Six ticks finish row 0; the seventh is the first tick of row 1, where channel 0's key-off
  // lands.
  stage.ticks(6);
  EXPECT_EQ(stage.voice(1).volume, -10000);  // at the last point: 0
  stage.tick();
  EXPECT_EQ(stage.voice(0).volume, -10000);
}

// Each row's global volume is already final on its first tick and stays for the other five: 32, 32
// + 8 = 40, 40 - 12 = 28, and 0x7F is capped at 64.
TEST(XmGlobalVolume, GSetsItAndHSlidesItOncePerRow) {
  XmWriter w;
  w.instruments.push_back(loopedInstrument());
  w.cell(0, 0, 0, 49, 1, 0, 16, 0x20);  // G20
  w.cell(0, 1, 0, 0, 0, 0, 17, 0x20);   // H20: +8
  w.cell(0, 2, 0, 0, 0, 0, 17, 0x03);   // H03: -12
  w.cell(0, 3, 0, 0, 0, 0, 16, 0x7F);   // G7F: at most 64
  Stage stage(w.bytes(), true);
  const int expected[4] = {32, 40, 28, 64};
  for (int row = 0; row < 4; ++row) {
    stage.tick();
    EXPECT_EQ(stage.player->globalVolume(), expected[row]);
    // Global volume scales the voice by value/64.
    EXPECT_EQ(stage.voice(0).volume, attenuationOf(expected[row] / 64.0)) << "row " << row;
    stage.ticks(5);
    EXPECT_EQ(stage.player->globalVolume(), expected[row]) << "slides once per row";
  }
}

// The note takes the sample's panning of 32; the 8 effect in row 1 (read after 1 + 6 ticks) sets
// 0xE0.
TEST(XmPanning, SamplePanningAnd8xxSetThePan) {
  XmWriter w;
  w.instruments.push_back(loopedInstrument(64, 32));
  w.cell(0, 0, 0, 49, 1);
  w.cell(0, 1, 0, 0, 0, 0, 8, 0xE0);
  Stage stage(w.bytes(), true);
  stage.tick();
  EXPECT_EQ(stage.voice(0).pan, xmPan(32));
  stage.ticks(6);
  EXPECT_EQ(stage.voice(0).pan, xmPan(0xE0));
}

// Channel 0 plays a note whose map entry names absent sample 5, and channel 1 uses an instrument
// with no samples. Both still get a playing voice whose buffer holds 1000 bytes of 0x80, the 8-bit
// unsigned midpoint, and the mixed output stays all zeros.
TEST(XmSamples, UnmappedNotesPlayTheSilentSampleAtMidScale) {
  XmWriter w;
  auto ins = loopedInstrument();
  ins.map.fill(0);
  ins.map[60] = 5;  // note 61 names a sample the instrument does not have
  w.instruments.push_back(ins);
  w.instruments.push_back(XmWriter::InstrumentDef{});  // no samples at all
  w.cell(0, 0, 0, 61, 1);
  w.cell(0, 0, 1, 49, 2);
  Stage stage(w.bytes(), true);
  stage.tick();  // the silent sample is 1000 samples long: still sounding
  for (int c = 0; c < 2; ++c) {
    host::sound::Buffer* b = stage.player->voice(c);
    ASSERT_NE(b, nullptr) << c;
    EXPECT_TRUE(stage.voice(c).playing);
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(b->lock(0, 0, &p1, &n1, &p2, &n2, host::sound::kLockEntireBuffer), host::kOk);
    EXPECT_EQ(n1, 1000u);
    const auto* bytes = static_cast<const std::uint8_t*>(p1);
    EXPECT_TRUE(std::all_of(bytes, bytes + n1, [](std::uint8_t v) { return v == 0x80; }));
    b->unlock(p1, n1, p2, n2);
  }
  for (std::int16_t v : stage.out) ASSERT_EQ(v, 0);
}

// 300 samples loop over 100..249 (150 long). The buffer must reach at least 32000 frames past the
// loop start, in whole repeats: 150 for forward loops, or 300 for ping-pong, whose second half
// runs backwards.
TEST(XmSamples, LoopsAreUnrolledToAtLeast32000SamplesForwardAndPingPong) {
  for (int loopType : {1, 2}) {
    for (bool sixteen : {false, true}) {
      XmWriter w;
      XmWriter::InstrumentDef ins;
      XmWriter::SampleDef s;
      for (int i = 0; i < 300; ++i) s.data.push_back(static_cast<std::int16_t>(sixteen ? i * 100 - 15000 : i % 200 - 100));
      s.sixteenBit = sixteen;
      s.loopType = loopType;
      s.loopStart = 100;
      s.loopLength = 150;
      ins.samples.push_back(s);
      w.instruments.push_back(ins);
      w.cell(0, 0, 0, 49, 1);
      Stage stage(w.bytes(), true);
      stage.player->tick();
      host::sound::Buffer* b = stage.player->voice(0);
      ASSERT_NE(b, nullptr);
      void *p1 = nullptr, *p2 = nullptr;
      std::uint32_t n1 = 0, n2 = 0;
      ASSERT_EQ(b->lock(0, 0, &p1, &n1, &p2, &n2, host::sound::kLockEntireBuffer), host::kOk);
      const std::uint32_t unitBytes = sixteen ? 2 : 1;
      const std::uint32_t frames = n1 / unitBytes;
      SCOPED_TRACE(::testing::Message() << "loop type " << loopType << (sixteen ? " 16-bit" : " 8-bit"));
      EXPECT_GE(frames, 100u + 32000u);
      auto at = [&](std::uint32_t i) -> int {
        const auto* bytes = static_cast<const std::uint8_t*>(p1);
        // 16-bit frames are little-endian signed; 8-bit frames are stored unsigned, hence the
        // -128.
        if (sixteen) return static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        return bytes[i] - 128;
      };
      const std::uint32_t unit = loopType == 2 ? 300 : 150;
      // The unrolled length ends exactly on a repeat boundary.
      EXPECT_EQ((frames - 100) % unit, 0u);
      for (std::uint32_t i = 0; i < frames; ++i) {
        std::uint32_t source = i;
        if (i >= 100) {
          const std::uint32_t phase = (i - 100) % unit;
          // Phase 150 maps back to 249 and phase 299 to 100, so the reversed half mirrors the
          // forward one without repeating the end point.
          source = phase < 150 ? 100 + phase : 100 + (299 - phase);  // the reversed half
        }
        ASSERT_EQ(at(i), s.data[source]) << "frame " << i;
      }
      b->unlock(p1, n1, p2, n2);
    }
  }
}

// The sample is made non-looping and 20000 long, so a cursor that moves backwards can only mean a
// restart. R03 restarts at ticks 1 and 4, and ED3 keeps channel 1 silent for ticks 1..3.
TEST(XmEffects, MultiRetriggerAndNoteDelayInXmSongs) {
  XmWriter w;
  auto ins = loopedInstrument();
  ins.samples[0].loopType = 0;
  ins.samples[0].data = sine8(20000, 1.0 / 50);
  w.instruments.push_back(ins);
  w.cell(0, 0, 0, 49, 1, 0, 27, 0x03);  // R03
  w.cell(0, 0, 1, 49, 1, 0, 0xE, 0xD3);  // ED3: starts at tick 4
  Stage stage(w.bytes(), true);
  std::vector<int> restarts, silentTicks;
  std::uint32_t last = 0;
  for (int t = 1; t <= 6; ++t) {
    stage.tick();
    const std::uint32_t cursor = stage.voice(0).cursor;
    if (t == 1 || cursor < last) restarts.push_back(t);
    last = cursor;
    if (!stage.voice(1).playing) silentTicks.push_back(t);
  }
  EXPECT_EQ(restarts, (std::vector<int>{1, 4}));
  EXPECT_EQ(silentTicks, (std::vector<int>{1, 2, 3}));
}

// A high note eats through the 2000-sample loop quickly. Over 600 ticks the voice must never stop,
// its cursor must stay inside the buffer, and the channel's estimate must share its loop phase.
TEST(XmEffects, LoopingVoiceIsMovedBackByWholeLoopsBeforeItsBufferEnds) {
  XmWriter w;
  auto ins = loopedInstrument();  // 2000-sample forward loop from 0
  w.instruments.push_back(ins);
  w.cell(0, 0, 0, 97 - 1, 1);  // a high note: many samples per tick
  Stage stage(w.bytes(), true, /*loop=*/true);
  double cursorMax = 0;
  std::uint32_t bufferBytes = 0;
  for (int t = 0; t < 600; ++t) {
    stage.player->tick();
    const VoiceReading v = stage.voice(0);
    ASSERT_TRUE(v.playing) << "tick " << t;  // never ran off its buffer
    cursorMax = std::max<double>(cursorMax, v.cursor);
    bufferBytes = stage.player->voice(0)->size();
    // Before the tick's output is mixed, the estimate and the device agree
    // on the loop phase (repositioning keeps it).
    const double estimatePhase = std::fmod(stage.player->channel(0).estimate, 2000.0);
    const double cursorPhase = std::fmod(static_cast<double>(v.cursor), 2000.0);
    // The phase distance wraps round the loop, so phases 1999.5 and 0.5 are counted as 1 apart.
    const double d = std::fabs(estimatePhase - cursorPhase);
    EXPECT_LT(std::min(d, 2000.0 - d), 2.0) << "tick " << t;
    stage.device->advance(882, nullptr);
  }
  EXPECT_LT(cursorMax, bufferBytes);
}
