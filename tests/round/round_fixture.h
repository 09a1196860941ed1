// Shared helpers of the round tests: maps, a game screen on a manual clock
// with scripted player actions, a counting sound sink and two off-screen
// pages that the world's "flip" swaps.
#pragma once

#include <host/sys.h>
#include <host/video.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/mapc/mapformat.h"
#include "../world_rig/world_rig.h"
#include "core/settings.h"
#include "objects/player.h"
#include "platform/sheet_regions.h"
#include "screens/game_control.h"
#include "world/factory.h"
#include "world/sprite.h"

using namespace bv;

namespace roundtest {

// An open map of mixed grass with players at the given cells (player k at
// starts[k]); `extra` records are added after them.
inline std::vector<std::uint8_t> openMap(std::int32_t cols, std::int32_t rows,
                                         std::vector<std::pair<int, int>> starts,
                                         std::int32_t timeLimitSeconds = 120,
                                         std::vector<mapformat::MapRecord> extra = {}) {
  mapformat::MapData map;
  map.cols = cols;
  map.rows = rows;
  map.timeLimitSeconds = timeLimitSeconds;
  map.author = "tests";
  std::uint32_t seed = 99;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) {
      seed = seed * 1103515245u + 12345u;
      map.records.push_back(
          {static_cast<std::int16_t>(100 + ((seed >> 16) & 3)), std::uint8_t(col), std::uint8_t(row)});
    }
  for (std::size_t k = 0; k < starts.size(); ++k)
    map.records.push_back(
        {static_cast<std::int16_t>(500 + k), std::uint8_t(starts[k].first), std::uint8_t(starts[k].second)});
  for (const auto& r : extra) map.records.push_back(r);
  return mapformat::encodeMap(map);
}

// Counts plays and stops per effect id and the loop holds (its tallies).
using CountingSink = worldrig::SoundLog;

// A patterned sheet of the game sheet's size (every pixel differs from its neighbours).
inline std::unique_ptr<Surface> patternSheet(int depth = 32) {
  auto sheet = std::make_unique<Surface>(800, sheetregions::kGameSheetHeight, depth);
  for (int y = 0; y < sheet->height(); ++y)
    for (int x = 0; x < 800; ++x) {
      if ((x % 20) == 3 && (y % 20) == 5) continue;  // left for the key colour below
      sheet->setPixel(x, y,
                      sheet->mapRgb(static_cast<std::uint8_t>((x * 5 + y) & 0xFF),
                                    static_cast<std::uint8_t>((y * 3 + (x / 20) * 40) & 0xFE),
                                    static_cast<std::uint8_t>(((x / 20 + y / 20) * 37) & 0xFF)));
    }
  const std::uint32_t cyan = sheet->mapRgb(0, 255, 255);
  for (int y = 5; y < sheet->height(); y += 20)
    for (int x = 3; x < 800; x += 20) sheet->setPixel(x, y, cyan);
  sheet->setColorKey(cyan);
  return sheet;
}

// A game screen on a manual clock with scripted actions, drawing into two
// pages of its own (or none). Each Frame advances the clock by `frameMs`.
class Round {
 public:
  explicit Round(bool withPages = true, std::int32_t width = 1024, std::int32_t height = 768,
                 int depth = 32) {
    host::sys::setClock(&clock);
    host::sys::seedRandom(4711);
    sheet = patternSheet(depth);
    if (withPages) {
      pages[0] = std::make_unique<Surface>(width, height, depth);
      pages[1] = std::make_unique<Surface>(width, height, depth);
    }
    game.layoutWidth = width;
    game.layoutHeight = height;
    game.services = [this] {
      WorldServices s;
      s.ticks = [] { return host::sys::tickCount(); };
      s.random = [] { return host::sys::random15(); };
      s.sound = &sink;
      s.sheet = sheet.get();
      s.flipNoWait = [this] {
        Flip();
        return true;
      };
      s.flipWait = [this] { Flip(); };
      return s;
    };
    game.participants = [this] { return players; };
    game.onRoundResult = [this](int winner) {
      results.push_back(winner);
      game.Leave();
    };
    GOPlayer::SetActionSource([this](std::int32_t n) { return actions[static_cast<std::size_t>(n)]; });
    Target();
  }
  ~Round() {
    GOPlayer::SetActionSource({});
    game.Leave();
    drawTarget() = DrawTarget{};
    host::sys::setClock(nullptr);
  }
  Round(const Round&) = delete;
  Round& operator=(const Round&) = delete;

  void Load(const std::vector<std::uint8_t>& bytes) {
    game.LoadMapBytes(bytes.data(), bytes.size(), "test");
    game.Enter();
  }
  // One game frame after `ms` milliseconds.
  void Frame(std::uint32_t ms = 20) {
    clock.advance(ms);
    Target();
    game.Frame();
  }
  void Flip() {
    page ^= 1;
    Target();
  }
  void Target() {
    DrawTarget& t = drawTarget();
    t.surface = pages[page].get();
    t.page = page;
    t.clipOn = false;
  }
  GOPlayer* Player(int k) { return game.Player(k); }

  host::sys::ManualClock clock{100000};
  std::unique_ptr<Surface> sheet;
  std::unique_ptr<Surface> pages[2];
  int page = 0;
  CountingSink sink;
  std::array<bool, 4> players{true, true, true, true};
  std::array<PlayerActions, 4> actions{};
  std::vector<int> results;
  GameControl game;
};

}  // namespace roundtest
