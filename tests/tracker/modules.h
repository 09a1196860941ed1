// Writers of small MOD and XM images for the tracker tests: only what a test
// sets is in the module, everything else is silent or empty.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace modtest {

// Amiga period of MOD note n (1..60), as MOD cells store it.
inline int modPeriod(int note) {
  // Indexed by note - 1, so note must be 1..60; cell() calls this only for a nonzero note.
  static const int table[60] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 906,
                                856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,
                                428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,
                                214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,
                                107,  101,  95,   90,   85,   80,   75,   71,   67,   63,   60,  56};
  return table[note - 1];
}

// A sine of `frames` samples at `cycles` per `frames`, full 8-bit scale.
inline std::vector<std::int16_t> sine8(std::size_t frames, double cyclesPerFrame, double amplitude = 127.0) {
  std::vector<std::int16_t> v(frames);
  for (std::size_t i = 0; i < frames; ++i)
    v[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * cyclesPerFrame * i)));
  return v;
}

// Builds a MOD image: a 1084-byte header, then each pattern's cells, then the bytes of all 31
// sample slots in slot order.
struct ModWriter {
  struct SampleDef {
    std::vector<std::int16_t> data;  // -128..127
    int finetune = 0;
    int volume = 64;
    // The loop fields are in 2-byte words, as the header stores them.
    int repeatStartWords = 0;
    int repeatLengthWords = 1;
    std::string name;
  };
  struct CellDef {
    int period = 0, instrument = 0, effect = 0, param = 0;
  };
  // Exactly four bytes are copied, so the string needs at least four characters.
  std::string signature = "M.K.";
  int channels = 4;
  std::string name = "test module";
  SampleDef samples[31];
  std::vector<int> orders{0};
  // May run ahead of patterns.size() until grow() or bytes() appends the missing patterns.
  int patternCount = 1;
  std::vector<std::vector<CellDef>> patterns;  // [pattern][row * channels + channel]

  // Sets a cell: note 1..60 (0 none), instrument 1..31 (0 none).
  ModWriter& cell(int pattern, int row, int channel, int note, int instrument, int effect = 0, int param = 0) {
    // The cell index uses the current channels, so channels must be set before the first cell() or
    // grow().
    grow(pattern);
    patterns[static_cast<std::size_t>(pattern)][static_cast<std::size_t>(row * channels + channel)] =
        CellDef{note ? modPeriod(note) : 0, instrument, effect, param};
    return *this;
  }
  // New patterns get 64 rows of cells sized by the channel count at that moment; patterns already
  // present keep their size.
  void grow(int pattern) {
    patternCount = std::max(patternCount, pattern + 1);
    while (static_cast<int>(patterns.size()) < patternCount)
      patterns.emplace_back(static_cast<std::size_t>(64 * channels));
  }

  // Not const, because it first appends any pattern that patternCount claims but patterns lacks.
  std::vector<std::uint8_t> bytes() {
    grow(patternCount - 1);
    // 1084 = 20 name bytes + 31 x 30 sample headers + 2 + 128 order entries + 4 signature bytes,
    // which puts the length byte at 950 and the signature at 1080.
    std::vector<std::uint8_t> b(1084, 0);
    std::memcpy(b.data(), name.data(), std::min<std::size_t>(name.size(), 20));
    for (int i = 0; i < 31; ++i) {
      const SampleDef& s = samples[i];
      std::uint8_t* h = &b[static_cast<std::size_t>(20 + 30 * i)];
      std::memcpy(h, s.name.data(), std::min<std::size_t>(s.name.size(), 22));
      const std::size_t words = s.data.size() / 2;
      // The length goes out in words, big-endian, from data.size() / 2: 101 bytes give 50 words,
      // and the last byte is never written.
      h[22] = static_cast<std::uint8_t>(words >> 8), h[23] = static_cast<std::uint8_t>(words);
      // Only the low nibble is kept, so a finetune of -1 goes out as 15.
      h[24] = static_cast<std::uint8_t>(s.finetune & 15);
      h[25] = static_cast<std::uint8_t>(s.volume);
      h[26] = static_cast<std::uint8_t>(s.repeatStartWords >> 8), h[27] = static_cast<std::uint8_t>(s.repeatStartWords);
      h[28] = static_cast<std::uint8_t>(s.repeatLengthWords >> 8),
      h[29] = static_cast<std::uint8_t>(s.repeatLengthWords);
    }
    b[950] = static_cast<std::uint8_t>(orders.size());
    b[951] = 127;
    // At most 128 entries are written, while the count byte at 950 takes orders.size() cast to a
    // byte.
    for (std::size_t i = 0; i < orders.size() && i < 128; ++i) b[952 + i] = static_cast<std::uint8_t>(orders[i]);
    std::memcpy(&b[1080], signature.data(), 4);
    for (const auto& p : patterns) {
      for (const CellDef& c : p) {
        // Each cell packs to four bytes: the instrument's high nibble with period bits 8-11, the
        // period's low byte, the instrument's low nibble with the effect, then the parameter.
        // Instrument 0x1F with period 0x1AC gives 0x11, 0xAC, 0xF0 | effect, param.
        b.push_back(static_cast<std::uint8_t>((c.instrument & 0xF0) | ((c.period >> 8) & 0x0F)));
        b.push_back(static_cast<std::uint8_t>(c.period & 0xFF));
        b.push_back(static_cast<std::uint8_t>(((c.instrument & 0x0F) << 4) | (c.effect & 0x0F)));
        b.push_back(static_cast<std::uint8_t>(c.param));
      }
    }
    for (const SampleDef& s : samples) {
      // Only an even number of bytes is written, matching the word length in the header; each
      // value keeps just its low byte.
      for (std::size_t k = 0; k < s.data.size() / 2 * 2; ++k) b.push_back(static_cast<std::uint8_t>(s.data[k]));
    }
    return b;
  }
};

// Builds an XM image: a 60-byte preamble, a 276-byte header ending in a 256-entry order table, the
// packed patterns, then each instrument followed by its sample headers and delta-coded data.
struct XmWriter {
  struct EnvelopeDef {
    std::vector<std::pair<int, int>> points;  // (x, y)
    int sustain = 0, loopStart = 0, loopEnd = 0, type = 0;
  };
  struct SampleDef {
    std::vector<std::int16_t> data;
    bool sixteenBit = false;
    int loopType = 0;  // 0 none, 1 forward, 2 ping-pong
    // Counted in samples; bytes() doubles them for 16-bit samples.
    std::uint32_t loopStart = 0, loopLength = 0;  // samples
    int volume = 64, finetune = 0, panning = 128, relativeNote = 0;
  };
  struct InstrumentDef {
    std::vector<SampleDef> samples;
    std::array<std::uint8_t, 96> map{};
    EnvelopeDef volume, panning;
    int fadeout = 0;
  };
  struct CellDef {
    int note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
  };
  struct PatternDef {
    int rows = 64;
    std::vector<CellDef> cells;
  };
  std::string name = "test song";
  int channels = 2;
  bool linear = true;
  int speed = 6, tempo = 125, restart = 0;
  std::vector<int> orders{0};
  std::vector<PatternDef> patterns;
  std::vector<InstrumentDef> instruments;
  int declaredPatterns = -1;  // the header's count when set (else patterns.size())

  // Sets a cell: note 1..97 (0 none), instrument 1-based (0 none), volume-column byte.
  XmWriter& cell(int pattern, int row, int channel, int note, int instrument, int volume = 0, int effect = 0,
                 int param = 0) {
    grow(pattern);
    auto& p = patterns[static_cast<std::size_t>(pattern)];
    p.cells[static_cast<std::size_t>(row * channels + channel)] = CellDef{note, instrument, volume, effect, param};
    return *this;
  }
  // Only appended patterns take the given rows: grow(1, 8) after grow(0, 64) leaves pattern 0 at
  // 64 rows and makes pattern 1 eight rows long.
  void grow(int pattern, int rows = 64) {
    while (static_cast<int>(patterns.size()) <= pattern) {
      PatternDef p;
      p.rows = rows;
      p.cells.resize(static_cast<std::size_t>(rows * channels));
      patterns.push_back(std::move(p));
    }
  }

  static void put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v)), b.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  static void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF), put16(b, v >> 16);
  }
  // Writes exactly n bytes, cutting s at n or padding it with zeros.
  static void putText(std::vector<std::uint8_t>& b, const std::string& s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) b.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
  }

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> b;
    putText(b, "Extended Module: ", 17);
    putText(b, name, 20);
    b.push_back(0x1A);
    putText(b, "writer", 20);
    put16(b, 0x0104);
    // 276 = this 4-byte field + eight 2-byte fields + the 256-byte order table, so the first
    // pattern starts at 60 + 276 = 336.
    put32(b, 276);
    put16(b, static_cast<unsigned>(orders.size()));
    put16(b, static_cast<unsigned>(restart));
    put16(b, static_cast<unsigned>(channels));
    put16(b, static_cast<unsigned>(declaredPatterns >= 0 ? declaredPatterns : static_cast<int>(patterns.size())));
    put16(b, static_cast<unsigned>(instruments.size()));
    put16(b, linear ? 1 : 0);
    put16(b, static_cast<unsigned>(speed));
    put16(b, static_cast<unsigned>(tempo));
    for (int i = 0; i < 256; ++i)
      b.push_back(i < static_cast<int>(orders.size()) ? static_cast<std::uint8_t>(orders[static_cast<std::size_t>(i)]) : 0);
    for (const PatternDef& p : patterns) {
      std::vector<std::uint8_t> packed;
      for (const CellDef& c : p.cells) {
        // Bit 7 marks a packed cell, so an empty cell still takes one byte; each field follows
        // only when it is nonzero, so a value of zero is never written explicitly.
        std::uint8_t mask = 0x80;
        if (c.note) mask |= 1;
        if (c.instrument) mask |= 2;
        if (c.volume) mask |= 4;
        if (c.effect) mask |= 8;
        if (c.param) mask |= 16;
        packed.push_back(mask);
        if (c.note) packed.push_back(static_cast<std::uint8_t>(c.note));
        if (c.instrument) packed.push_back(static_cast<std::uint8_t>(c.instrument));
        if (c.volume) packed.push_back(static_cast<std::uint8_t>(c.volume));
        if (c.effect) packed.push_back(static_cast<std::uint8_t>(c.effect));
        if (c.param) packed.push_back(static_cast<std::uint8_t>(c.param));
      }
      // A pattern header length of 9 covers this field, the zero packing byte, the row count and
      // the packed size.
      put32(b, 9);
      b.push_back(0);
      put16(b, static_cast<unsigned>(p.rows));
      put16(b, static_cast<unsigned>(packed.size()));
      b.insert(b.end(), packed.begin(), packed.end());
    }
    for (const InstrumentDef& ins : instruments) {
      const std::size_t start = b.size();
      // An instrument without samples gets a 33-byte header that stops after the sample-header
      // size; any other gets 263 bytes, padded below.
      put32(b, ins.samples.empty() ? 33 : 263);
      putText(b, "instrument", 22);
      b.push_back(0);
      put16(b, static_cast<unsigned>(ins.samples.size()));
      // Each sample header is 40 bytes: three 4-byte lengths, six single bytes and a 22-byte name.
      put32(b, 40);
      if (ins.samples.empty()) continue;
      b.insert(b.end(), ins.map.begin(), ins.map.end());
      // Each envelope takes 12 (x, y) pairs of 16-bit values; points past 12 are dropped and
      // missing ones are written as zero.
      for (const EnvelopeDef* e : {&ins.volume, &ins.panning}) {
        for (std::size_t k = 0; k < 12; ++k) {
          put16(b, k < e->points.size() ? static_cast<unsigned>(e->points[k].first) : 0);
          put16(b, k < e->points.size() ? static_cast<unsigned>(e->points[k].second) : 0);
        }
      }
      // These counts are points.size(), not capped at 12.
      b.push_back(static_cast<std::uint8_t>(ins.volume.points.size()));
      b.push_back(static_cast<std::uint8_t>(ins.panning.points.size()));
      for (const EnvelopeDef* e : {&ins.volume, &ins.panning}) {
        b.push_back(static_cast<std::uint8_t>(e->sustain));
        b.push_back(static_cast<std::uint8_t>(e->loopStart));
        b.push_back(static_cast<std::uint8_t>(e->loopEnd));
      }
      b.push_back(static_cast<std::uint8_t>(ins.volume.type));
      b.push_back(static_cast<std::uint8_t>(ins.panning.type));
      b.push_back(0), b.push_back(0), b.push_back(0), b.push_back(0);
      put16(b, static_cast<unsigned>(ins.fadeout));
      while (b.size() < start + 263) b.push_back(0);
      for (const SampleDef& s : ins.samples) {
        const std::uint32_t unit = s.sixteenBit ? 2 : 1;
        // Lengths and loop fields go out in bytes, with unit 2 for 16-bit samples.
        put32(b, static_cast<std::uint32_t>(s.data.size()) * unit);
        put32(b, s.loopStart * unit);
        put32(b, s.loopLength * unit);
        b.push_back(static_cast<std::uint8_t>(s.volume));
        b.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(s.finetune)));
        // In the type byte, bits 0-1 hold the loop type and bit 4 marks 16-bit data.
        b.push_back(static_cast<std::uint8_t>((s.loopType & 3) | (s.sixteenBit ? 0x10 : 0)));
        b.push_back(static_cast<std::uint8_t>(s.panning));
        b.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(s.relativeNote)));
        b.push_back(0);
        putText(b, "sample", 22);
      }
      // All of an instrument's sample headers come first, then each sample's data in the same
      // order.
      for (const SampleDef& s : ins.samples) {
        std::int32_t previous = 0;
        for (std::int16_t v : s.data) {
          // Each value is stored as its difference from the previous one, starting from 0, so {10,
          // -20, 30, -40} becomes 10, -30, 50, -70; the difference is cut to 8 or 16 bits, and
          // summing back in the same width cancels the wrap.
          const std::int32_t d = v - previous;
          previous = v;
          if (s.sixteenBit) {
            put16(b, static_cast<std::uint16_t>(d));
          } else {
            b.push_back(static_cast<std::uint8_t>(d));
          }
        }
      }
    }
    return b;
  }
};

}  // namespace modtest
