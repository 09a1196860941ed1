// The world tests' rig, world layer: map bytes from records, a clock the test
// moves by hand with a fixed random sequence, the one recording sound sink,
// a patterned sheet, two small object classes, and `Rig`, which owns a world
// built from those and steps it. The object tests build on it in
// objects_rig.h; tests of the world core use it alone (game_world).
#pragma once

#include <host/video.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "../../tools/mapc/mapformat.h"
#include "world/game_object.h"
#include "world/moving.h"
#include "world/world.h"

using namespace bv;

namespace worldrig {

inline constexpr std::uint32_t kFrameMs = 20;
inline constexpr std::array<bool, 4> kAllPlayers{true, true, true, true};
inline constexpr std::array<bool, 4> kNoPlayers{false, false, false, false};

// The bytes of a map file of cols x rows cells holding `records`.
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

// Player start records: player k at the cell starts[k].
inline std::vector<mapformat::MapRecord> playerStarts(const std::vector<std::pair<int, int>>& starts) {
  std::vector<mapformat::MapRecord> records;
  for (std::size_t k = 0; k < starts.size(); ++k)
    records.push_back({static_cast<std::int16_t>(500 + k), static_cast<std::uint8_t>(starts[k].first),
                       static_cast<std::uint8_t>(starts[k].second)});
  return records;
}

// One sound started or stopped.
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

// Records every sound the objects start and stop, in order, and keeps a
// tally per effect id of plays, stops and loops still held (a play with the
// loop flag holds until a stop of the same id). Plays at a frequency and
// buffer stops count as plays and stops.
class SoundLog : public SoundSink {
 public:
  int Play(SfxId id, std::uint32_t flags) override {
    events.push_back({true, id, flags});
    Tally(id, flags);
    return 0;
  }
  void Stop(SfxId id) override {
    events.push_back({false, id, 0});
    Untally(id);
  }
  // Each play at a frequency gets the next buffer (0, 1, 2, ...), or
  // `failPlayAt`'s -1 to stand for a play that failed.
  int PlayAt(SfxId id, std::uint32_t flags, std::uint32_t frequency) override {
    const int buffer = failPlayAt ? -1 : nextBuffer++;
    events.push_back({true, id, flags, buffer, frequency});
    Tally(id, flags);
    return buffer;
  }
  bool SetFrequency(SfxId id, int buffer, std::uint32_t frequency) override {
    frequencies.push_back({id, buffer, frequency});
    return true;
  }
  void StopBuffer(SfxId id, int buffer) override {
    events.push_back({false, id, 0, buffer});
    Untally(id);
  }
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
  std::map<int, int> plays, stops, holds;  // the tallies per effect id
  bool failPlayAt = false;
  int nextBuffer = 0;

 private:
  void Tally(int id, std::uint32_t flags) {
    ++plays[id];
    if (flags & 1) ++holds[id];
  }
  void Untally(int id) {
    ++stops[id];
    if (holds[id] > 0) --holds[id];
  }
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
  // A world on this clock without sound.
  std::unique_ptr<World> world(const std::vector<std::uint8_t>& bytes,
                               std::array<bool, 4> players = kAllPlayers) {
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

// A message an object was told, with the world's current cell at the time.
struct Received {
  std::int32_t id;
  GameObject* sender;
  std::int32_t a, b, c, d;
  std::int32_t curX, curY;
};

// A unique object of width x height with its hot spot at the top-left and a
// full hit box; remembers what it was told, and runs `hook` on each message.
class Box : public GameObject {
 public:
  Box(std::int32_t w, std::int32_t h, std::uint8_t cat = 8) {
    width = w;
    height = h;
    hitBox = {0, 0, w, h};
    category = cat;
    layer = 2;
  }
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override {
    if (sender == this) return;
    got.push_back({id, sender, a, b, c, d, world ? world->curX : 0, world ? world->curY : 0});
    if (hook) hook(id, sender, a, b, c, d);
    GameObject::HandleMessage(id, sender, a, b, c, d);
  }
  int Count(std::int32_t id) const {
    int n = 0;
    for (const Received& r : got) n += r.id == id;
    return n;
  }
  std::vector<Received> got;
  std::function<void(std::int32_t, GameObject*, std::int32_t, std::int32_t, std::int32_t, std::int32_t)> hook;
};

// A one-pixel box with an empty hit box at (x, y), inserted: area queries
// reach it exactly when its position lies within the radius (no slack for size).
inline Box* Probe(World& world, std::int32_t x, std::int32_t y) {
  auto* probe = new Box(1, 1);
  probe->hitBox = {0, 0, 0, 0};
  probe->MoveTo(x, y);
  world.InsertObject(probe);
  return probe;
}

// A mover with a box hit box and its hot spot in the middle of the box.
class Mover : public GOMoving {
 public:
  Mover(std::int32_t w, std::int32_t h) {
    width = w;
    height = h;
    hotX = w / 2;
    hotY = h / 2;
    hitBox = {0, 0, w, h};
    category = kCategoryVehicle;
    collidesWith = kCategoryVehicle | 1;
    layer = 2;
  }
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override {
    if (id == MsgBlocked) ++blockedMessages;
    if (id == MsgReply) ++groundReplies;
    GOMoving::HandleMessage(id, sender, a, b, c, d);
  }
  int blockedMessages = 0;
  int groundReplies = 0;
};

// A world on the rig's clock with its sounds going to `sounds`, and the
// patterned sheet when the test asks for one. `Build` makes the world as
// loaded; `Load` also runs the zero step the game runs before the first
// frame, which settles every object.
class Rig {
 public:
  // Gives the world (built after this call) the patterned sheet.
  void UseSheet() {
    sheet = patternSheet();
    env.sheet = sheet.get();
  }
  World& Build(const std::vector<std::uint8_t>& bytes, std::array<bool, 4> players = kAllPlayers) {
    world.reset();
    WorldServices services = env.services();
    services.sound = &sounds;
    world = std::make_unique<World>(bytes.data(), bytes.size(), "test", services, players);
    return *world;
  }
  World& Build(std::int32_t cols, std::int32_t rows, std::vector<mapformat::MapRecord> records = {},
               std::array<bool, 4> players = kAllPlayers) {
    return Build(mapBytes(cols, rows, std::move(records)), players);
  }
  World& Load(std::int32_t cols, std::int32_t rows, std::vector<mapformat::MapRecord> records = {},
              std::array<bool, 4> players = kAllPlayers) {
    Build(cols, rows, std::move(records), players);
    world->Update();
    return *world;
  }

  // One world update `stepMs` later.
  void Step(std::uint32_t stepMs = kFrameMs) {
    env.nowMs += stepMs;
    world->Update();
  }
  // Frames of `frameMs` for `ms` milliseconds; `eachFrame` runs after every
  // frame and, unless it returns void, ends the run early by returning true.
  template <typename EachFrame = std::nullptr_t>
  void Run(std::uint32_t ms, EachFrame&& eachFrame = nullptr, std::uint32_t frameMs = kFrameMs) {
    using F = std::decay_t<EachFrame>;
    for (std::uint32_t t = 0; t < ms; t += frameMs) {
      Step(frameMs);
      if constexpr (!std::is_same_v<F, std::nullptr_t>) {
        if constexpr (std::is_constructible_v<bool, const F&>)
          if (!static_cast<bool>(eachFrame)) continue;  // an empty std::function
        if constexpr (std::is_void_v<decltype(eachFrame())>) {
          eachFrame();
        } else if (eachFrame()) {
          return;
        }
      }
    }
  }

  // Live objects of a type id, targetables first, each list in order.
  std::vector<GameObject*> OfType(std::int32_t typeId) const {
    std::vector<GameObject*> out;
    for (GameObject* o : Listed(typeId))
      if (!o->dead) out.push_back(o);
    return out;
  }
  // Every listed object of a type id, dead ones not yet removed included.
  std::vector<GameObject*> Listed(std::int32_t typeId) const {
    std::vector<GameObject*> out;
    for (GameObject* list : {world->targetables, world->objects})
      for (GameObject* o = list; o; o = o->next)
        if (o->typeId == typeId) out.push_back(o);
    return out;
  }
  int Count(std::int32_t typeId) const { return static_cast<int>(Listed(typeId).size()); }
  // The only live object of a type id as a T, or null when there is none or more than one.
  template <typename T>
  T* FindOne(std::int32_t typeId) const {
    const std::vector<GameObject*> found = OfType(typeId);
    return found.size() == 1 ? dynamic_cast<T*>(found.front()) : nullptr;
  }
  // Every listed object of a class, targetables first.
  template <typename T>
  std::vector<T*> All() const {
    std::vector<T*> out;
    for (GameObject* list : {world->targetables, world->objects})
      for (GameObject* o = list; o; o = o->next)
        if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
    return out;
  }
  template <typename T>
  T* First() const {
    const std::vector<T*> all = All<T>();
    return all.empty() ? nullptr : all.front();
  }
  bool Alive(ObjectHandle h) const { return world->Resolve(h) != nullptr; }

  Env env;
  SoundLog sounds;
  std::unique_ptr<Surface> sheet;
  std::unique_ptr<World> world;
};

}  // namespace worldrig
