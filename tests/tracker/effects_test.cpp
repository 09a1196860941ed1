// Effects one at a time, read off the device voices tick by tick: frequency,
// volume, pan and whether the voice sounds.
#include <gtest/gtest.h>

#include "engine.h"
#include "modules.h"
#include "stage.h"
#include "tracker/periods.h"

using namespace modtest;

namespace {

constexpr int kNote = 25;  // MOD C-3: Amiga period 428, quarter period 1712

// One row of the table: the effect and its parameter go on a single note, and each array slot is
// read after the tick of the same index (slot 0 is the row's own tick), with 0 or -1 marking a
// slot as unchecked.
struct ModCase {
  const char* name;
  int effect, param;
  int sampleVolume;
  int periods[6];  // quarter periods per tick; 0: not checked
  int volumes[6];  // 0..64 per tick; -1: not checked
  int sounding[6];  // 1 sounding, 0 silent, -1 not checked
};

// Periods are quarter periods, so a slide of 2 moves 8 per tick: portamento up gives 1712, 1704,
// 1696 from the second tick on. Volume slides move by the nibble per tick and clamp, so F0 from 40
// gives 55, then 64. Set volume 0x50 (80) is held to 64. Fine effects act once, on the row's tick
// only: E12 gives 1712 - 2*4 = 1704, and EA4 gives 32 + 4 = 36.
const ModCase kModCases[] = {
    {"portamento up", 0x1, 0x02, 64, {1712, 1704, 1696, 1688, 1680, 1672}, {64, 64, 64, 64, 64, 64}, {1, 1, 1, 1, 1, 1}},
    {"portamento down", 0x2, 0x02, 64, {1712, 1720, 1728, 1736, 1744, 1752}, {64, 64, 64, 64, 64, 64}, {1, 1, 1, 1, 1, 1}},
    {"vibrato", 0x4, 0x48, 64, {1712, 1712, 1736, 1756, 1768, 1772}, {-1, -1, -1, -1, -1, -1}, {1, 1, 1, 1, 1, 1}},
    // The arpeggio's cycle is four ticks: note, +x, +y, +y.
    {"arpeggio", 0x0, 0x47, 64, {1712, 1356, 1140, 1140, 1712, 1356}, {-1, -1, -1, -1, -1, -1}, {1, 1, 1, 1, 1, 1}},
    {"volume slide down", 0xA, 0x04, 64, {1712, 1712, 1712, 1712, 1712, 1712}, {64, 60, 56, 52, 48, 44}, {1, 1, 1, 1, 1, 1}},
    {"volume slide up", 0xA, 0x20, 32, {0, 0, 0, 0, 0, 0}, {32, 34, 36, 38, 40, 42}, {1, 1, 1, 1, 1, 1}},
    {"volume slide stops at 64", 0xA, 0xF0, 40, {0, 0, 0, 0, 0, 0}, {40, 55, 64, 64, 64, 64}, {1, 1, 1, 1, 1, 1}},
    {"tremolo", 0x7, 0x48, 32, {0, 0, 0, 0, 0, 0}, {32, 32, 44, 54, 61, 63}, {1, 1, 1, 1, 1, 1}},
    {"set volume does not cut", 0xC, 0x20, 64, {0, 0, 0, 0, 0, 0}, {32, 32, 32, 32, 32, 32}, {1, 1, 1, 1, 1, 1}},
    {"set volume above 64", 0xC, 0x50, 10, {0, 0, 0, 0, 0, 0}, {64, 64, 64, 64, 64, 64}, {1, 1, 1, 1, 1, 1}},
    {"fine portamento up", 0xE, 0x12, 64, {1704, 1704, 1704, 1704, 1704, 1704}, {-1, -1, -1, -1, -1, -1}, {1, 1, 1, 1, 1, 1}},
    {"fine portamento down", 0xE, 0x22, 64, {1720, 1720, 1720, 1720, 1720, 1720}, {-1, -1, -1, -1, -1, -1}, {1, 1, 1, 1, 1, 1}},
    {"fine volume up", 0xE, 0xA4, 32, {0, 0, 0, 0, 0, 0}, {36, 36, 36, 36, 36, 36}, {1, 1, 1, 1, 1, 1}},
    {"fine volume down", 0xE, 0xB4, 32, {0, 0, 0, 0, 0, 0}, {28, 28, 28, 28, 28, 28}, {1, 1, 1, 1, 1, 1}},
    // Note cut: EC0 at once, ECy at tick y of the row (tick 1 is the row's).
    {"note cut 0", 0xE, 0xC0, 64, {0, 0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0}},
    {"note cut 1", 0xE, 0xC1, 64, {0, 0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0}},
    {"note cut 3", 0xE, 0xC3, 64, {0, 0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1, -1}, {1, 1, 0, 0, 0, 0}},
    {"note cut 5", 0xE, 0xC5, 64, {0, 0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1, -1}, {1, 1, 1, 1, 0, 0}},
    // Note delay: the note starts at tick y + 1.
    {"note delay 2", 0xE, 0xD2, 64, {0, 0, 1712, 1712, 1712, 1712}, {-1, -1, 64, 64, 64, 64}, {0, 0, 1, 1, 1, 1}},
    {"note delay 5", 0xE, 0xD5, 64, {0, 0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 1}},
};

// Parameterized over kModCases; each case runs in a fresh module and stage.
class ModEffect : public ::testing::TestWithParam<ModCase> {};

}  // namespace

TEST_P(ModEffect, VoicesFollowTheEffectTickByTick) {
  const ModCase& k = GetParam();
  ModWriter w;
  // The loop of 2000 words (4000 samples) covers the whole sine, so the voice stays audible for
  // all six ticks unless an effect silences it.
  w.samples[0].data = sine8(4000, 1.0 / 40);
  w.samples[0].volume = k.sampleVolume;
  w.samples[0].repeatStartWords = 0;
  w.samples[0].repeatLengthWords = 2000;
  w.cell(0, 0, 0, kNote, 1, k.effect, k.param);
  Stage stage(w.bytes(), false);
  for (int t = 0; t < 6; ++t) {
    stage.tick();
    // The trace is set after the tick so that a failure names the case and the 1-based tick.
    SCOPED_TRACE(::testing::Message() << k.name << ", tick " << t + 1);
    const VoiceReading v = stage.voice(0);
    if (k.sounding[t] >= 0) {
      EXPECT_EQ(v.playing, k.sounding[t] == 1);
    }
    if (k.periods[t]) {
      EXPECT_EQ(v.frequency, amigaHz(k.periods[t]));
    }
    if (k.volumes[t] >= 0) {
      EXPECT_EQ(v.volume, volumeCb(k.volumes[t]));
    }
    // Pan is compared only while sounding; the expected power 0.5 toward the left matches an even
    // channel in the pan test below.
    if (v.playing) {
      EXPECT_EQ(v.pan, kx::panFromLinear(0.5f));  // channel 0: pan power to the left
    }
  }
}

// Non-alphanumeric characters become '_' so each case name is a valid test name, e.g. "note cut 0"
// becomes "note_cut_0".
INSTANTIATE_TEST_SUITE_P(Table, ModEffect, ::testing::ValuesIn(kModCases),
                         [](const ::testing::TestParamInfo<ModCase>& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// 0x40 is 64 periods, or 256 quarter periods per tick, and it does not move on a row's own tick.
// Row 1 therefore goes 1712, 1968 … 2992, and row 2 holds 2992, then 3248. The next step would
// reach 3504, so it stops at the target 3424 instead of overshooting. A cursor that never goes
// back shows the note was not restarted.
TEST(ModEffects, TonePortamentoGlidesToTheTargetWithoutRetriggerOrOvershoot) {
  ModWriter w;
  w.samples[0].data = sine8(4000, 1.0 / 40);
  w.samples[0].repeatLengthWords = 2000;
  w.cell(0, 0, 0, kNote, 1);
  w.cell(0, 1, 0, 13, 0, 0x3, 0x40);  // towards 856 (quarter 3424) by 256 per tick
  w.cell(0, 2, 0, 0, 0, 0x3, 0x00);   // continues from memory
  Stage stage(w.bytes(), false);
  // Six ticks play row 0, so the loop starts on row 1's tick.
  stage.ticks(6);
  std::vector<std::uint32_t> heard;
  std::uint32_t lastCursor = 0;
  for (int t = 0; t < 12; ++t) {
    stage.tick();
    const VoiceReading v = stage.voice(0);
    heard.push_back(v.frequency);
    EXPECT_GE(v.cursor, lastCursor) << "retriggered at tick " << t;
    lastCursor = v.cursor;
  }
  const int expected[12] = {1712, 1968, 2224, 2480, 2736, 2992, 2992, 3248, 3424, 3424, 3424, 3424};
  for (int t = 0; t < 12; ++t) EXPECT_EQ(heard[static_cast<std::size_t>(t)], amigaHz(expected[t])) << t;
}

// E92 restarts the voice every 2 ticks, counted from the row's tick. A cursor smaller than the
// last one marks a restart, and tick 1 counts as the note's own trigger, which gives 1, 3, 5.
TEST(ModEffects, RetriggerRestartsTheVoiceEveryYTicksFromTheRowTick) {
  ModWriter w;
  w.samples[0].data = sine8(8000, 1.0 / 40);
  w.cell(0, 0, 0, kNote, 1, 0xE, 0x92);
  Stage stage(w.bytes(), false);
  std::vector<int> restarts;
  std::uint32_t last = 0;
  for (int t = 1; t <= 6; ++t) {
    stage.tick();
    const std::uint32_t cursor = stage.voice(0).cursor;
    if (t == 1 || cursor < last) restarts.push_back(t);
    last = cursor;
  }
  EXPECT_EQ(restarts, (std::vector<int>{1, 3, 5}));
}

// The offset is param × 256 samples: 0x02 starts at 512, while 0x40 would be 16384 and is clamped
// to the last sample, 3999.
TEST(ModEffects, SampleOffsetStartsThatFarInAndIsClampedToTheSample) {
  for (int param : {0x02, 0x40}) {
    ModWriter w;
    w.samples[0].data = sine8(4000, 1.0 / 40);  // no loop: 4000 samples
    w.cell(0, 0, 0, kNote, 1, 0x9, param);
    Stage stage(w.bytes(), false);
    // Ticking the player without mixing leaves the cursor exactly at the start offset.
    stage.player->tick();  // trigger without mixing
    const VoiceReading v = stage.voice(0);
    SCOPED_TRACE(param);
    EXPECT_EQ(v.cursor, std::min<std::uint32_t>(param * 256u, 3999u));
  }
}

TEST(ModEffects, PanPowerSpreadsEvenChannelsLeftAndOddChannelsRight) {
  ModWriter w;
  w.samples[0].data = sine8(4000, 1.0 / 40);
  w.samples[0].repeatLengthWords = 2000;
  for (int c = 0; c < 4; ++c) w.cell(0, 0, c, kNote, 1);
  Stage stage(w.bytes(), false);
  // Each power is set before a tick, so that tick's voices already carry it; at 0 every channel
  // reads the same centred pan.
  for (float power : {0.0f, 0.5f, 1.0f}) {
    stage.player->setPanPower(power);
    stage.tick();
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(stage.voice(c).pan, c % 2 == 0 ? kx::panFromLinear(power) : kx::panFromLinear(-power))
          << "power " << power << " channel " << c;
    }
  }
  EXPECT_EQ(kx::panFromLinear(1.0f), -10000);  // hard left: the right side silent
}

TEST(ModEffects, FinetuneNibbleAndE5ChangeTheSampleRate) {
  ModWriter w;
  w.samples[0].data = sine8(4000, 1.0 / 40);
  // The expected rate is 8363 × 1712 / c2spd in integer division: 14317456 / 7895 = 1813.
  w.samples[0].finetune = 8;  // c2spd 7895
  w.samples[0].repeatLengthWords = 2000;
  w.cell(0, 0, 0, kNote, 1);
  w.cell(0, 1, 0, kNote, 1, 0xE, 0x51);  // c2spd 8413
  Stage stage(w.bytes(), false);
  stage.tick();
  EXPECT_EQ(stage.voice(0).frequency, amigaHz(8363 * 1712 / 7895));
  // The first tick plus six more reach row 1's tick, where E51 has set the finetune: 14317456 /
  // 8413 = 1701.
  stage.ticks(6);
  EXPECT_EQ(stage.voice(0).frequency, amigaHz(8363 * 1712 / 8413));
}
