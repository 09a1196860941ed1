// The song a tracker stream plays: order list, patterns, instruments and
// samples, as the MOD and XM loaders fill it. Everything in it is already
// bounded by the loaders (counts, indices, loops), so the player indexes it
// without further checks beyond the ones noted here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kx::tracker {

// How notes become periods and periods frequencies.
enum class FreqMode {
  Mod,       // MOD: Amiga periods (quarter units) scaled by the sample's c2spd
  XmAmiga,   // XM with flags bit 0 clear: the XM Amiga period table
  XmLinear,  // XM with flags bit 0 set: 64 period units per semitone
};

// Most pattern channels a song may have (one device buffer per channel and
// sample).
constexpr int kMaxChannels = 32;
constexpr std::uint8_t kNoteKeyOff = 97;
constexpr std::uint8_t kNoInstrument = 255;

// One pattern cell.
struct Cell {
  std::uint8_t note = 0;  // 0 none, 1..96, 97 key-off
  std::uint8_t instrument = kNoInstrument;  // 0-based
  std::uint8_t effect = 0;
  std::uint8_t param = 0;
  std::uint8_t volume = 0;  // XM volume column byte (MOD: 0)
};

struct Pattern {
  std::uint16_t rows = 64;
  std::vector<Cell> cells;  // rows x channels, row-major
};

// Volume or panning envelope: up to 12 points with non-decreasing x.
struct Envelope {
  static constexpr std::uint8_t kOn = 1, kSustain = 2, kLoop = 4;
  std::uint8_t count = 0;
  std::array<std::uint16_t, 12> x{};
  std::array<std::uint16_t, 12> y{};
  std::uint8_t sustain = 0, loopStart = 0, loopEnd = 0;  // point indices below count
  std::uint8_t type = 0;
  bool on() const { return (type & kOn) && count > 0; }
};

struct Sample {
  static constexpr std::uint8_t kNoLoop = 0, kForward = 1, kPingPong = 2;
  std::string name;
  // Values: -128..127 for 8-bit samples, -32768..32767 for 16-bit ones.
  std::vector<std::int16_t> data;
  bool sixteenBit = false;
  // In samples; a loop lies inside the data and has a length > 0, or the
  // loop type is kNoLoop.
  std::uint32_t loopStart = 0;
  std::uint32_t loopLength = 0;
  std::uint8_t loopType = kNoLoop;
  std::uint8_t volume = 64;   // 0..64
  std::int8_t finetune = 0;   // XM
  std::uint8_t panning = 128; // 0..255
  std::int8_t relativeNote = 0;
  std::uint32_t c2spd = 8363;  // MOD: from the finetune nibble
};

struct Instrument {
  std::string name;
  // Indices into Song::samples; empty for an instrument without samples.
  std::vector<int> samples;
  // XM note-to-sample map: for note n (1..96), samples[map[n - 1]] when that
  // index exists, else the silent sample.
  std::array<std::uint8_t, 96> map{};
  Envelope volumeEnvelope, panningEnvelope;
  std::uint16_t fadeout = 0;
  // Auto-vibrato: stored, not applied.
  std::uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct Song {
  FreqMode mode = FreqMode::Mod;
  int channels = 4;
  std::array<char, 20> name{};
  std::vector<std::uint8_t> orders;  // 1..256 entries
  std::uint16_t restart = 0;         // below orders.size()
  std::vector<Pattern> patterns;     // orders naming a pattern past these play 64 empty rows
  std::vector<Instrument> instruments;
  std::vector<Sample> samples;
  std::uint8_t speed = 6;    // 1..255
  std::uint8_t tempo = 125;  // 32..255
};

}  // namespace kx::tracker
