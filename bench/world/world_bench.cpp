// Path search on an open and two maze-like 256 x 256 maps (corner to corner,
// with and without the distance estimate) and a full redraw of a 1024 x 768
// view of a busy map at 16 and 32 bits.
#include <benchmark/benchmark.h>
#include <host/video.h>

#include <memory>

#include "../../tools/mapc/mapformat.h"
#include "world/world.h"

using namespace bv;

namespace {

// Builds 256 x 256 path-search worlds and a busy 64 x 48 drawing world from encoded map data, then
// times FindPath from corner to corner and Redraw of a full 1024 x 768 view. makeWorld encodes a
// MapData with mapformat and loads the bytes through World's constructor, with a tick source that
// always returns 0 and an optional sheet. pathWorld then overwrites each cell's cost directly, so
// the map records stay empty. Each path benchmark builds its world once, so every iteration
// searches the same grid.
std::unique_ptr<World> makeWorld(std::int32_t cols, std::int32_t rows,
                                 std::vector<mapformat::MapRecord> records, Surface* sheet = nullptr) {
  mapformat::MapData map;
  map.cols = cols;
  map.rows = rows;
  map.timeLimitSeconds = 300;
  map.records = std::move(records);
  const auto bytes = mapformat::encodeMap(map);
  WorldServices services;
  services.ticks = [] { return 0u; };
  services.sheet = sheet;
  return std::make_unique<World>(bytes.data(), bytes.size(), "bench", services, std::array<bool, 4>{});
}

enum Layout { Open, Rooms, Serpentine };

std::unique_ptr<World> pathWorld(Layout layout) {
  auto w = makeWorld(256, 256, {});
  // A fixed seed makes every run build the same costs and doors; each draw is 0 to 32767.
  std::uint32_t seed = 7;
  auto rnd = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int row = 0; row < 256; ++row)
    for (int col = 0; col < 256; ++col) w->SetCost(col, row, 4 + static_cast<int>(rnd() % 7), true);
  if (layout == Rooms) {
    // 8 x 8 rooms with walls between them and one or two doors per wall.
    for (int i = 8; i < 256; i += 8)
      for (int j = 0; j < 256; ++j) {
        // Walls run along every 8th column and row, from 8 to 248, in both directions.
        w->SetCost(i, j, kImpassable, true);
        w->SetCost(j, i, kImpassable, true);
      }
    for (int i = 8; i < 256; i += 8)
      for (int j = 0; j < 256; j += 8) {
        // Three times in four a door is opened in one of the 7 cells between two crossings, for
        // example j = 16 and rnd() % 7 = 2 gives cell 19. Its cost of 4 is the lowest base cost.
        if (rnd() % 4 != 0) w->SetCost(i, j + 1 + static_cast<int>(rnd() % 7), 4, true);
        if (rnd() % 4 != 0) w->SetCost(j + 1 + static_cast<int>(rnd() % 7), i, 4, true);
      }
  } else if (layout == Serpentine) {
    // Every third row from row 2 is a wall with one gap at alternating ends: row 2 has its gap at
    // column 255, row 5 at column 0, so the path zigzags.
    for (int row = 2; row < 256; row += 3)
      for (int col = 0; col < 256; ++col)
        if (col != ((row / 3) % 2 == 0 ? 255 : 0)) w->SetCost(col, row, kImpassable, true);
  }
  return w;
}

void BM_PathSearch(benchmark::State& state) {
  auto w = pathWorld(static_cast<Layout>(state.range(0)));
  const bool heuristic = state.range(1) != 0;
  std::size_t corners = 0;
  for (auto _ : state) {
    auto path = w->FindPath(0, 0, 255, 255, heuristic);
    if (!path)
      state.SkipWithError("no path");
    else
      corners = path->size();
    benchmark::DoNotOptimize(path);
  }
  state.counters["waypoints"] = static_cast<double>(corners);
}
// Six runs: three layouts, each with and without the heuristic.
BENCHMARK(BM_PathSearch)
    ->ArgsProduct({{Open, Rooms, Serpentine}, {1, 0}})
    ->ArgNames({"layout(0open,1rooms,2serpentine)", "heuristic"})
    ->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  auto sheet = host::video::loadBmp(std::string(BV_GAME_DIR) + "/gfx/game32.bmp", depth);
  if (!sheet) {
    state.SkipWithError("no game sheet in the game folder");
    return;
  }
  sheet->setColorKey(sheet->mapRgb(0, 255, 255));
  // A busy 64 x 48 map: ground everywhere, walls, trees and bushes.
  std::vector<mapformat::MapRecord> records;
  for (std::uint8_t row = 0; row < 48; ++row)
    for (std::uint8_t col = 0; col < 64; ++col) {
      // Ground type ids 100 to 127, varied by column and row.
      records.push_back({static_cast<std::int16_t>(100 + (col * 7 + row * 3) % 28), col, row});
      if ((col + row) % 9 == 0) records.push_back({505, col, row});
      if ((col * row) % 13 == 5) records.push_back({511, col, row});
      if (row % 12 == 6 && col % 16 < 10) records.push_back({570, col, row});
    }
  auto w = makeWorld(64, 48, records, sheet.get());
  Surface target(1024, 768, depth);
  const Rect view{0, 0, 1024, 768};
  for (auto _ : state) {
    w->Redraw(&target, 0, view, 137, 91, true);
    // Keeps the drawn pixels from being optimized away.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullRedraw)->Arg(16)->Arg(32)->ArgName("bits")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
