// Shared helpers of the world tests: map bytes, a world on a manual clock
// without sound or display, and a patterned test sheet.
#pragma once

#include <host/video.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/mapc/mapformat.h"
#include "world/world.h"

using namespace bv;

namespace worldtest {

inline std::vector<std::uint8_t> mapBytes(std::int32_t cols, std::int32_t rows,
                                          std::vector<mapformat::MapRecord> records,
                                          std::int32_t timeLimit = 120, std::string author = "tests") {
  mapformat::MapData map;
  map.cols = cols;
  map.rows = rows;
  map.timeLimitSeconds = timeLimit;
  map.author = std::move(author);
  map.records = std::move(records);
  return mapformat::encodeMap(map);
}

// Records every sound the objects start and stop, in order.
struct SoundEvent {
  bool play;  // false: stop
  int id;
  std::uint32_t flags;
  int buffer = -1;              // plays at a frequency and buffer stops: the buffer
  std::uint32_t frequency = 0;  // plays at a frequency: the rate asked for
};
// A rate set on one buffer.
struct FrequencyEvent {
  int id;
  int buffer;
  std::uint32_t frequency;
};
class SoundLog : public SoundSink {
 public:
  int Play(SfxId id, std::uint32_t flags) override {
    events.push_back({true, id, flags});
    return 0;
  }
  void Stop(SfxId id) override { events.push_back({false, id, 0}); }
  // Each play at a frequency gets the next buffer (0, 1, 2, ...), or
  // `failPlayAt`'s -1 to stand for a play that failed.
  int PlayAt(SfxId id, std::uint32_t flags, std::uint32_t frequency) override {
    const int buffer = failPlayAt ? -1 : nextBuffer++;
    events.push_back({true, id, flags, buffer, frequency});
    return buffer;
  }
  bool SetFrequency(SfxId id, int buffer, std::uint32_t frequency) override {
    frequencies.push_back({id, buffer, frequency});
    return true;
  }
  void StopBuffer(SfxId id, int buffer) override { events.push_back({false, id, 0, buffer}); }
  // Plays of an effect (with any flags / exactly these flags), its stops, all plays.
  int Count(int id) const {
    int n = 0;
    for (const SoundEvent& e : events) n += e.play && e.id == id;
    return n;
  }
  int Plays(int id, std::uint32_t flags) const {
    int n = 0;
    for (const SoundEvent& e : events) n += e.play && e.id == id && e.flags == flags;
    return n;
  }
  int Stops(int id) const {
    int n = 0;
    for (const SoundEvent& e : events) n += !e.play && e.id == id;
    return n;
  }
  int Total() const {
    int n = 0;
    for (const SoundEvent& e : events) n += e.play;
    return n;
  }
  // The rates set on one buffer of an effect, in order.
  std::vector<std::uint32_t> FrequenciesOf(int id, int buffer) const {
    std::vector<std::uint32_t> out;
    for (const FrequencyEvent& f : frequencies)
      if (f.id == id && f.buffer == buffer) out.push_back(f.frequency);
    return out;
  }
  std::vector<SoundEvent> events;
  std::vector<FrequencyEvent> frequencies;
  bool failPlayAt = false;
  int nextBuffer = 0;
};

// A clock the test moves by hand, and a fixed random sequence.
struct Env {
  std::uint32_t nowMs = 1000;
  std::uint32_t seed = 12345;
  Surface* sheet = nullptr;
  WorldServices services() {
    WorldServices s;
    s.ticks = [this] { return nowMs; };
    s.random = [this] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) & 0x7FFF);
    };
    s.sheet = sheet;
    return s;
  }
  std::unique_ptr<World> world(const std::vector<std::uint8_t>& bytes,
                               std::array<bool, 4> players = {true, true, true, true}) {
    return std::make_unique<World>(bytes.data(), bytes.size(), "test", services(), players);
  }
};

// An 800 x 2200 32-bit sheet whose every pixel differs from its neighbours'
// cells (colour from the pixel and cell position), with the cyan key set and
// a few cyan pixels in each cell so that keyed copies show.
inline std::unique_ptr<Surface> patternSheet() {
  auto sheet = std::make_unique<Surface>(800, 2200, 32);
  const std::uint32_t cyan = sheet->mapRgb(0, 255, 255);
  for (int y = 0; y < 2200; ++y) {
    std::uint32_t* row = reinterpret_cast<std::uint32_t*>(sheet->row(y));
    for (int x = 0; x < 800; ++x) {
      if ((x % 20) == 3 && (y % 20) == 5) {
        row[x] = cyan;
        continue;
      }
      const int r = (x * 5 + y) & 0xFF, g = (y * 3 + (x / 20) * 40) & 0xFF,
                b = ((x / 20 + y / 20) * 37) & 0xFF;
      row[x] = sheet->mapRgb(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g == 255 ? 254 : g),
                             static_cast<std::uint8_t>(b));
    }
  }
  sheet->setColorKey(cyan);
  return sheet;
}

}  // namespace worldtest
