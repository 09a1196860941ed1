// Modules of our own that exercise the tracker: a 4-channel MOD and a
// 16-channel XM using every effect, envelopes with sustain and loop, ping-pong
// and forward loops in 8 and 16 bits, and two plain modules to measure pitch,
// level and note onsets on.
#pragma once

#include "modules.h"

namespace modtest {

// A decaying noise burst: sharp onsets.
inline std::vector<std::int16_t> burst8(std::size_t frames) {
  std::vector<std::int16_t> v(frames);
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < frames; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double decay = std::exp(-6.0 * static_cast<double>(i) / frames);
    v[i] = static_cast<std::int16_t>(std::lround(((seed >> 16) % 255 - 127) * decay));
  }
  return v;
}

// MOD: channel 0 strikes a burst every 4 rows (sharp onsets, silence between).
inline std::vector<std::uint8_t> measureMod() {
  ModWriter w;
  w.samples[0].data = burst8(3000);
  for (int r = 0; r < 64; r += 4) w.cell(0, r, 0, 25, 1);
  w.orders = {0, 0};
  return w.bytes();
}

// MOD: channel 0 holds a 40-sample sine at C-3 (8363.4 / 40 Hz), full volume.
inline std::vector<std::uint8_t> measureModTone() {
  ModWriter w;
  w.samples[0].data = sine8(4000, 1.0 / 40);
  w.samples[0].repeatLengthWords = 2000;
  w.cell(0, 0, 0, 25, 1);
  return w.bytes();
}

// XM: one channel holding note 49 of a 50-sample sine (167.26 Hz) at full
// volume, centred, for two patterns.
inline std::vector<std::uint8_t> measureXm() {
  XmWriter w;
  w.channels = 1;
  XmWriter::InstrumentDef ins;
  XmWriter::SampleDef s;
  s.data = sine8(5000, 1.0 / 50);
  s.loopType = 1;
  s.loopLength = 5000;
  ins.samples.push_back(s);
  w.instruments.push_back(ins);
  w.cell(0, 0, 0, 49, 1);
  w.orders = {0, 0};
  return w.bytes();
}

// The 4-channel MOD with every MOD effect.
inline std::vector<std::uint8_t> showcaseMod() {
  ModWriter w;
  w.name = "showcase";
  w.samples[0].data = sine8(4000, 1.0 / 40);
  w.samples[0].repeatLengthWords = 2000;
  w.samples[1].data = burst8(4000);
  w.samples[2].data = sine8(2000, 1.0 / 20, 90);
  w.samples[2].repeatStartWords = 500;
  w.samples[2].repeatLengthWords = 500;
  w.samples[2].finetune = 3;
  w.orders = {0, 1, 1, 2};
  w.grow(2);
  struct E {
    int row, channel, note, instrument, effect, param;
  };
  const E events[] = {
      {0, 0, 25, 1, 0x0, 0x47},  {0, 1, 13, 2, 0xC, 0x30},  {0, 2, 37, 3, 0x4, 0x46},  {0, 3, 25, 3, 0x7, 0x44},
      {4, 0, 25, 1, 0x1, 0x04},  {4, 1, 13, 2, 0x9, 0x04},  {8, 0, 0, 0, 0x2, 0x04},   {8, 2, 30, 3, 0x3, 0x08},
      {12, 2, 0, 0, 0x5, 0x02},  {12, 1, 13, 2, 0xE, 0x93}, {16, 0, 0, 0, 0x6, 0x01},  {16, 3, 32, 3, 0xA, 0x03},
      {20, 3, 0, 0, 0xE, 0x12},  {21, 3, 0, 0, 0xE, 0x22},  {22, 3, 0, 0, 0xE, 0xA4},  {23, 3, 0, 0, 0xE, 0xB8},
      {24, 1, 13, 2, 0xE, 0xC3}, {28, 1, 13, 2, 0xE, 0xD2}, {32, 0, 30, 1, 0xE, 0x60}, {33, 0, 0, 0, 0xE, 0x70},
      {36, 0, 0, 0, 0xE, 0x61},  {40, 2, 0, 0, 0xE, 0x41},  {44, 1, 13, 2, 0xE, 0xE1}, {48, 0, 37, 1, 0xF, 0x04},
      {52, 0, 0, 0, 0xF, 0x96},  {56, 2, 37, 3, 0xE, 0x55}, {60, 3, 0, 0, 0x8, 0x80},
  };
  for (const E& e : events) {
    w.cell(0, e.row, e.channel, e.note, e.instrument, e.effect, e.param);
    w.cell(1, e.row, (e.channel + 1) % 4, e.note ? e.note + 5 : 0, e.instrument, e.effect, e.param);
  }
  w.cell(0, 36, 1, 0, 0, 0xF, 0x06);
  w.cell(1, 62, 0, 0, 0, 0xB, 0x03);  // on to position 3 (pattern 2)
  w.cell(2, 0, 0, 25, 1, 0xF, 0x7D);
  w.cell(2, 8, 0, 0, 0, 0xD, 0x00);
  return w.bytes();
}

// The 16-channel XM with envelopes, loops and every effect of the engine.
inline std::vector<std::uint8_t> showcaseXm() {
  XmWriter w;
  w.name = "showcase xm";
  w.channels = 16;
  w.linear = true;
  XmWriter::InstrumentDef pad;  // volume envelope with sustain and loop, panning envelope, fade-out
  pad.volume.points = {{0, 0}, {8, 64}, {16, 40}, {24, 56}, {40, 0}};
  pad.volume.sustain = 3;
  pad.volume.loopStart = 2;
  pad.volume.loopEnd = 3;
  pad.volume.type = 1 | 2 | 4;
  pad.panning.points = {{0, 16}, {30, 48}, {60, 32}};
  pad.panning.type = 1;
  pad.fadeout = 1024;
  XmWriter::SampleDef ping;  // 16-bit ping-pong
  ping.sixteenBit = true;
  for (int i = 0; i < 800; ++i) ping.data.push_back(static_cast<std::int16_t>(std::lround(20000 * std::sin(2 * M_PI * i / 64.0))));
  ping.loopType = 2;
  ping.loopStart = 200;
  ping.loopLength = 400;
  ping.panning = 96;
  pad.samples.push_back(ping);
  XmWriter::SampleDef low = ping;  // a second sample for the lower notes, 8-bit forward
  low.sixteenBit = false;
  low.data = sine8(1200, 1.0 / 100);
  low.loopType = 1;
  low.loopStart = 0;
  low.loopLength = 1200;
  low.relativeNote = 12;
  pad.samples.push_back(low);
  for (int n = 0; n < 40; ++n) pad.map[static_cast<std::size_t>(n)] = 1;
  XmWriter::InstrumentDef drum;
  XmWriter::SampleDef hit;
  hit.data = burst8(3000);
  drum.samples.push_back(hit);
  w.instruments = {pad, drum, XmWriter::InstrumentDef{}};
  w.orders = {0, 1, 0};
  w.grow(1, 64);
  struct E {
    int row, channel, note, instrument, volume, effect, param;
  };
  const E events[] = {
      {0, 0, 49, 1, 0, 0x0, 0x37},   {0, 1, 37, 1, 0x30, 0x4, 0x38}, {0, 2, 61, 1, 0xC4, 0x7, 0x46},
      {0, 3, 49, 2, 0, 0x9, 0x08},   {0, 4, 30, 1, 0x65, 0x1, 0x02}, {0, 5, 30, 1, 0x74, 0x2, 0x02},
      {0, 6, 25, 1, 0xA4, 0x3, 0x10}, {0, 7, 49, 2, 0, 0xE, 0x93},   {0, 8, 52, 1, 0x84, 0x8, 0x20},
      {0, 9, 56, 1, 0x94, 0xA, 0x02}, {0, 10, 44, 1, 0xB6, 0xC, 0x28}, {0, 11, 49, 2, 0xD8, 27, 0x04},
      {0, 12, 64, 1, 0xE8, 21, 0x10}, {0, 13, 40, 1, 0x50, 0xE, 0x51}, {0, 14, 49, 2, 0, 0xE, 0xD2},
      {0, 15, 33, 1, 0, 0xE, 0xC4},   {4, 6, 37, 0, 0, 0x3, 0x00},     {8, 6, 0, 0, 0, 0x5, 0x01},
      {8, 1, 0, 0, 0, 0x6, 0x02},     {12, 4, 0, 0, 0, 0xE, 0x14},     {12, 5, 0, 0, 0, 0xE, 0x24},
      {12, 9, 0, 0, 0, 0xE, 0xA2},    {12, 10, 0, 0, 0, 0xE, 0xB4},    {16, 0, 97, 0, 0, 0x0, 0x00},
      {16, 1, 97, 0, 0, 0x0, 0x00},   {16, 12, 61, 3, 0, 0x0, 0x00},   {20, 8, 0, 0, 0, 16, 0x30},
      {24, 8, 0, 0, 0, 17, 0x20},     {28, 8, 0, 0, 0, 17, 0x02},      {32, 0, 0, 0, 0, 0xE, 0x60},
      {34, 0, 49, 1, 0, 0xE, 0x61},   {36, 2, 0, 0, 0, 0xE, 0x71},     {36, 3, 0, 0, 0, 0xE, 0x41},
      {40, 0, 0, 0, 0, 0xF, 0x03},    {44, 0, 0, 0, 0, 0xF, 0x8C},     {48, 0, 0, 0, 0, 0xE, 0xE1},
      {52, 0, 0, 0, 0, 0xF, 0x06},    {56, 0, 0, 0, 0, 0xF, 0x7D},     {60, 4, 97, 0, 0, 0x0, 0x00},
  };
  for (const E& e : events) {
    w.cell(0, e.row, e.channel, e.note, e.instrument, e.volume, e.effect, e.param);
    w.cell(1, e.row, 15 - e.channel, e.note ? std::min(e.note + 2, 96) : 0, e.instrument, e.volume, e.effect,
           e.param);
  }
  w.cell(1, 63, 0, 0, 0, 0, 0xB, 0x02);
  return w.bytes();
}

}  // namespace modtest
