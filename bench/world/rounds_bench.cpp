// Whole rounds on the game screen, headless: fixed seed, fixed 16 ms frames,
// one minute of game time, every player's view drawn into 1024 x 768
// off-screen pages with the game's own sheet. Each frame is timed as a whole
// (world update, round events, views, status panels, time bar) and the
// counters give the mean, the 99th percentile and the maximum in ms.
//
// Typical: the shipped 64 x 48 map "arena" with two players driving and
// firing. Heavy: the benchmark's own 256 x 256 map (a copy of "frontier" with
// fireball sources added: turrets, gunships, helicopters, gates, teleports,
// flags, dens and monsters, forests) with four players firing all the time,
// the helicopters' flags captured at the start so that they fly, a few
// hundred bouncing shells kept in the air around the players and a forest
// fire started at the beginning. The counters also give how many objects of
// each kind were alive at the start (a kind the game cannot make yet counts 0).
#include <benchmark/benchmark.h>
#include <host/video.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "objects/projectile.h"
#include "objects/weapon.h"
#include "round_fixture.h"

using namespace bv;

namespace {

constexpr std::uint32_t kFrameMs = 16;
constexpr int kFrames = 60000 / kFrameMs;

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::vector<std::uint8_t> shippedMap(const std::string& name) {
  return readFile(std::string(BV_GAME_DIR) + "/map/" + name + ".map");
}

// The kinds of world objects counted at the start of a round: name and type id range.
struct KindRange {
  const char* name;
  std::int32_t first, last;
};
constexpr KindRange kKinds[] = {
    {"turrets", 701, 704}, {"gunships", 710, 717},  {"helicopters", 720, 720},
    {"gates", 592, 597},   {"teleports", 860, 860}, {"flags", 870, 874},
    {"dens", 749, 749},    {"monsters", 750, 750},  {"fb_sources", 705, 705},
};
constexpr std::size_t kKindCount = std::size(kKinds);

std::int32_t countKind(const World& w, const KindRange& k) {
  std::int32_t n = 0;
  for (GameObject* list : {w.targetables, w.objects})
    for (GameObject* o = list; o; o = o->next) n += o->typeId >= k.first && o->typeId <= k.last && !o->dead;
  return n;
}

// Every neutral flag is captured by the nearest player, as if he had driven
// up to it: the flags of the helicopters then start them.
void captureFlags(World& w, GameControl& g) {
  std::vector<GameObject*> flags;
  for (GameObject* list : {w.targetables, w.objects})
    for (GameObject* o = list; o; o = o->next)
      if (o->typeId == 870) flags.push_back(o);
  for (GameObject* flag : flags) {
    GOPlayer* nearest = nullptr;
    std::int64_t best = 0;
    for (int k = 0; k < 4; ++k)
      if (GOPlayer* p = g.Player(k)) {
        const std::int64_t dx = p->x - flag->x, dy = p->y - flag->y, d = dx * dx + dy * dy;
        if (!nearest || d < best) nearest = p, best = d;
      }
    if (nearest) flag->HandleMessage(MsgReply, nearest, 0, 0, 0, 0);
  }
}

// What player k does in frame f: drive in loops, turn the turret, switch
// weapons now and then and keep the fire button down most of the time.
PlayerActions scripted(int f, int k) {
  PlayerActions a{};
  const int t = (f + 53 * k) % 300;
  a[ActForward] = t < 220;
  a[ActBack] = t >= 260;
  a[ActLeft] = (t / 50) % 3 == 1;
  a[ActRight] = (t / 50) % 3 == 2;
  a[ActTurret] = (t / 75) % 2 == 1;
  a[ActWeapon] = t % 120 < 3;
  a[ActFire] = t % 10 < 8;
  return a;
}

// Sets fire to every burnable piece within `radius` cells of (col, row).
void igniteForest(World& w, std::int32_t col, std::int32_t row, std::int32_t radius) {
  for (std::int32_t r = std::max(0, row - radius); r <= std::min(w.rows - 1, row + radius); ++r)
    for (std::int32_t c = std::max(0, col - radius); c <= std::min(w.cols - 1, col + radius); ++c)
      for (const Placement* p : w.CellPlacements(c, r))
        if (p->typeId >= 505 && p->typeId <= 549 && (p->typeId % 2) == 1) {
          w.SendToCell(c, r, MsgIgnite, nullptr, 0, 0, 0, 0);
          break;
        }
}

std::int32_t countProjectiles(const World& w) {
  std::int32_t n = 0;
  for (GameObject* o = w.objects; o; o = o->next)
    if (o->typeId >= kFirstProjectileId && o->typeId <= kLastProjectileId && !o->dead) ++n;
  return n;
}

// CPU time of this thread in ms: what a frame costs even when other
// processes share the cores (wall time then also counts their turns).
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Stats {
  double mean = 0, p99 = 0, max = 0;
};
Stats stats(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  s.mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
  std::sort(v.begin(), v.end());
  s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
  s.max = v.back();
  return s;
}

struct Figures {
  Stats wall, cpu;
  double projectilesMean = 0, objectsMean = 0;
  std::int32_t kinds[kKindCount] = {};  // objects of each kind alive at the start
};

Figures playRound(const std::vector<std::uint8_t>& mapBytes, int players, int depth, int shellsInAir,
                  bool fire) {
  settings.viewOptions[0] = 0;  // every view its own: the most drawing
  roundtest::Round r(true, 1024, 768, depth);
  host::sys::seedRandom(20261215);
  r.sheet = host::video::loadBmp(std::string(BV_GAME_DIR) + "/gfx/game32.bmp", depth);
  if (!r.sheet) return {};
  r.sheet->setColorKey(r.sheet->mapRgb(0, 255, 255));
  r.players = {true, true, players > 2, players > 2};
  r.Load(mapBytes);
  GameControl& g = r.game;
  for (int k = 0; k < 4; ++k)
    if (GOPlayer* p = g.Player(k))
      for (std::int32_t type : kPlayerWeapons) p->weapons->AddAmmo(type, 100000);  // unlimited
  if (fire)
    for (int k = 0; k < 4; ++k)
      if (GOPlayer* p = g.Player(k)) igniteForest(*g.world, p->x / kCellSize, p->y / kCellSize, 40);

  if (fire) captureFlags(*g.world, g);
  Figures out;
  for (std::size_t k = 0; k < kKindCount; ++k) out.kinds[k] = countKind(*g.world, kKinds[k]);
  std::vector<double> frameMs, frameCpuMs;
  frameMs.reserve(kFrames);
  frameCpuMs.reserve(kFrames);
  double projectiles = 0, objects = 0;
  std::uint32_t seed = 7;
  auto rnd = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  };
  using Clock = std::chrono::steady_clock;
  for (int f = 0; f < kFrames && g.world; ++f) {
    World& w = *g.world;
    // Keep the shells in the air around the players (outside the timing).
    for (std::int32_t n = countProjectiles(w); n < shellsInAir; ++n) {
      GOPlayer* p = g.Player(rnd() % players);
      if (!p) break;
      const double angle = rnd() * (6.28318531 / 32768.0);
      GOProjectile* shell = LaunchProjectile(w, 1200, p->x + rnd() % 400 - 200, p->y + rnd() % 300 - 150,
                                             angle, 0, ObjectHandle{});
      if (!shell) break;
      shell->bouncesLeft = 1000;
      w.InsertObject(shell);
    }
    for (int k = 0; k < 4; ++k) r.actions[static_cast<std::size_t>(k)] = scripted(f, k);
    r.clock.advance(kFrameMs);
    r.Target();
    const double c0 = threadCpuMs();
    const auto t0 = Clock::now();
    g.Frame();
    const auto t1 = Clock::now();
    frameCpuMs.push_back(threadCpuMs() - c0);
    frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    if (!g.world) break;
    projectiles += countProjectiles(*g.world);
    objects += static_cast<double>(g.world->ObjectCount());
    // Keep the round going for the whole minute: nobody dies, time never runs out.
    for (int k = 0; k < 4; ++k)
      if (GOPlayer* p = g.Player(k)) p->health = kPlayerMaxHealth;
    g.world->timeLeft = 120000;
  }
  settings.viewOptions[0] = 1;
  if (frameMs.empty()) return out;
  out.wall = stats(frameMs);
  out.cpu = stats(frameCpuMs);
  out.projectilesMean = projectiles / static_cast<double>(frameMs.size());
  out.objectsMean = objects / static_cast<double>(frameMs.size());
  return out;
}

void report(benchmark::State& state, const Figures& f) {
  state.counters["mean_ms"] = f.wall.mean;
  state.counters["p99_ms"] = f.wall.p99;
  state.counters["max_ms"] = f.wall.max;
  state.counters["cpu_mean_ms"] = f.cpu.mean;
  state.counters["cpu_p99_ms"] = f.cpu.p99;
  state.counters["cpu_max_ms"] = f.cpu.max;
  state.counters["projectiles"] = f.projectilesMean;
  state.counters["objects"] = f.objectsMean;
  for (std::size_t k = 0; k < kKindCount; ++k) state.counters[kKinds[k].name] = f.kinds[k];
}

void TypicalRound(benchmark::State& state) {
  Figures f;
  for (auto _ : state) f = playRound(shippedMap("arena"), 2, static_cast<int>(state.range(0)), 0, false);
  report(state, f);
}
BENCHMARK(TypicalRound)->Arg(16)->Arg(32)->ArgName("bits")->Unit(benchmark::kMillisecond)->Iterations(1);

void HeavyRound(benchmark::State& state) {
  Figures f;
  const std::vector<std::uint8_t> map = readFile(BV_BENCH_HEAVY_MAP);
  if (map.empty()) {
    state.SkipWithError("the heavy round's map " BV_BENCH_HEAVY_MAP " is missing");
    return;
  }
  for (auto _ : state) f = playRound(map, 4, static_cast<int>(state.range(0)), 300, true);
  report(state, f);
}
BENCHMARK(HeavyRound)->Arg(16)->Arg(32)->ArgName("bits")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
