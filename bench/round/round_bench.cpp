// A driving round on off-screen 1024 x 768 pages: two or four players drive,
// turn and turn their turrets over an open map with walls while every view
// follows them. Each iteration is one frame; the counters give the world
// update and the drawing (views, status panels, time bar) per frame in
// microseconds, at 16 and 32 bits per pixel.
#include <benchmark/benchmark.h>

#include <chrono>

#include "replay.h"
#include "round_fixture.h"

namespace {

void DrivingRound(benchmark::State& state) {
  const int players = static_cast<int>(state.range(0));
  const int depth = static_cast<int>(state.range(1));
  settings.viewOptions[0] = 0;  // every view its own: the most drawing
  roundtest::Round r(true, 1024, 768, depth);
  r.players = {true, true, players > 2, players > 2};
  replay::Script script = replay::standardScript();
  r.Load(script.map);
  GameControl& g = r.game;
  double updateUs = 0, drawUs = 0;
  int frame = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    for (int k = 0; k < 4; ++k) r.actions[static_cast<std::size_t>(k)] = script.actions(frame, k);
    r.clock.advance(script.frameMs(frame));
    r.Target();
    World& w = *g.world;
    const auto t0 = Clock::now();
    w.Update();
    const auto t1 = Clock::now();
    const int page = r.page;
    for (int k = 0; k < 4; ++k) {
      if (g.views[static_cast<std::size_t>(k)]) g.views[static_cast<std::size_t>(k)]->Draw();
      if (GOPlayer* p = g.Player(k)) p->DrawPanel(r.pages[page].get(), page, w.fullRedraw[page]);
    }
    g.DrawTimeBar(!w.fullRedraw[page]);
    w.ClearDirty(page);
    const auto t2 = Clock::now();
    updateUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
    drawUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
    // Keep the round going: nobody dies, the clock never runs out.
    for (int k = 0; k < 4; ++k)
      if (GOPlayer* p = g.Player(k)) p->health = kPlayerMaxHealth;
    w.timeLeft = 60000;
    ++frame;
  }
  state.counters["update_us"] = updateUs / static_cast<double>(frame);
  state.counters["draw_us"] = drawUs / static_cast<double>(frame);
  settings.viewOptions[0] = 1;
}
BENCHMARK(DrivingRound)
    ->ArgsProduct({{2, 4}, {16, 32}})
    ->ArgNames({"players", "bits"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
