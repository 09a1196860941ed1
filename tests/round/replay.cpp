/*
 * Runs a scripted round frame by frame and folds its state after each frame into a 64-bit hash, so
 * two runs can be compared frame by frame. `run` seeds the random generator before loading the
 * map, then each frame copies the four players' actions, advances the manual clock by the script's
 * frame time and hashes the result. `stateHash` reads the world clock, every object, the players,
 * the views and sometimes the drawn page.
 */
#include "replay.h"

#include <cstring>

#include "round_fixture.h"

namespace replay {
namespace {

struct Hasher {
  std::uint64_t h = 1469598103934665603ull;
  // Each byte is xored in, then multiplied, so the same bytes in another order give another hash.
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
};

std::uint64_t stateHash(roundtest::Round& r, int frame) {
  Hasher h;
  World* w = r.game.world.get();
  // After the round ends and the game leaves, there is no world: only the last result is hashed,
  // or -2 if there is none.
  if (!w) {
    h.add(r.results.empty() ? -2 : r.results.back());
    return h.h;
  }
  h.add(w->now);
  h.add(w->timeLeft);
  h.add(w->frameNo);
  h.add(w->overtime);
  for (GameObject* list : {w->targetables, w->objects})
    for (GameObject* o = list; o; o = o->next) {
      h.add(o->typeId);
      h.add(o->x);
      h.add(o->y);
      h.add(o->frame);
      h.add(o->dead);
      if (auto* m = dynamic_cast<GOMoving*>(o)) {
        h.add(m->exactX);
        h.add(m->exactY);
        h.add(m->heading);
      }
      if (auto* p = dynamic_cast<GOPlayer*>(o)) {
        h.add(p->health);
        h.add(p->alive);
        h.add(p->turretAngle);
        h.add(p->weapons->selected->typeId);
      }
    }
  for (const auto& v : r.game.views)
    if (v) {
      h.add(v->camX);
      h.add(v->camY);
      h.add(v->mode);
      h.add(v->phase);
    }
  // Hashing every pixel is costly, so only frames 0, 30, 60 and so on include the page.
  if (frame % 30 == 0) {
    // Flip toggles `page` once drawing ends, so the finished page is the other one.
    const Surface& page = *r.pages[r.page ^ 1];  // the page drawn last
    for (int y = 0; y < page.height(); ++y) h.bytes(page.row(y), static_cast<std::size_t>(page.width()) * 4);
  }
  return h.h;
}

}  // namespace

std::vector<std::uint64_t> run(const Script& script) {
  std::vector<std::uint64_t> hashes;
  roundtest::Round r;
  // The Round constructor seeds with 4711, so seeding here is what makes the script's seed apply.
  host::sys::seedRandom(script.seed);
  r.Load(script.map);
  for (int f = 0; f < script.frames; ++f) {
    for (int k = 0; k < 4; ++k) r.actions[static_cast<std::size_t>(k)] = script.actions(f, k);
    r.Frame(script.frameMs(f));
    hashes.push_back(stateHash(r, f));
  }
  return hashes;
}

Script standardScript() {
  Script s;
  std::vector<mapformat::MapRecord> walls;
  for (std::uint8_t col = 10; col < 50; ++col) walls.push_back({570, col, 20});  // a wall across the middle
  for (std::uint8_t row = 5; row < 15; ++row) walls.push_back({570, 30, row});
  s.map = roundtest::openMap(60, 40, {{5, 5}, {55, 5}, {5, 35}, {55, 35}}, 60, walls);
  s.seed = 20261215;
  s.frames = 600;
  // The frame times cycle 16, 17, 17 ms.
  s.frameMs = [](int f) -> std::uint32_t { return f % 3 == 0 ? 16 : 17; };
  s.actions = [](int f, int k) {
    PlayerActions a{};
    // Each player's pattern repeats every 240 frames, shifted 37 frames per player. For example,
    // player 1 at frame 0 has t = 37, so it only drives forward.
    const int t = (f + 37 * k) % 240;
    a[ActForward] = t < 150;
    a[ActBack] = t >= 200;
    a[ActLeft] = (t / 40) % 3 == 1;
    a[ActRight] = (t / 40) % 3 == 2 && k % 2 == 0;
    a[ActTurret] = (t / 60) % 2 == 1;
    a[ActWeapon] = t % 90 < 5;
    a[ActFire] = t % 50 < 3;
    return a;
  };
  return s;
}

}  // namespace replay
