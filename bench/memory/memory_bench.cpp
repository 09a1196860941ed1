// Peak resident memory of the whole game process in a four-player round.
//
// Each repetition copies the game folder to a scratch folder, writes a
// settings file (four computer players, the play list "frontier", the game
// mode 1920x1080x32, the menu mode left at its default), starts brevorn on a
// private Xvfb (1024x768x24), walks the menus with Return until a screenshot
// (Print) has the round's page size, then lets the round run for a fixed
// time while /proc/<pid>/status is sampled. Reported: the kernel's peak
// resident size of the process (VmHWM) and its resident size at the end, in
// MiB, as the median of the repetitions. The first repetition also prints
// where the resident memory lies at the end of the round, grouped by mapping
// (/proc/<pid>/smaps), and the X server's own resident size, which is not
// the game's. `--game=DIR` runs the game folder DIR instead of the build's;
// `--env=SDL_NAME=VALUE` (repeatable) hands SDL a variable, e.g.
// SDL_RENDER_DRIVER=software to see what the GL driver's share is.
#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "harness.h"

using namespace bv;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The game folder to run (--game=DIR; the build's own by default).
std::string gameDir = BV_GAME_DIR;
// SDL variables for the game (--env=SDL_NAME=VALUE), e.g. another renderer.
std::vector<std::string> gameEnv;

constexpr int kRoundWidth = 1920, kRoundHeight = 1080, kRoundDepth = 32;
// Game time watched once the round shows.
constexpr auto kRoundWatch = 20s;

struct Resident {
  double nowKiB = 0, peakKiB = 0;
};

// VmRSS and VmHWM of a process (0 when it is gone).
Resident residentOf(pid_t pid) {
  Resident r;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) r.nowKiB = std::strtod(line.c_str() + 6, nullptr);
    if (line.rfind("VmHWM:", 0) == 0) r.peakKiB = std::strtod(line.c_str() + 6, nullptr);
  }
  return r;
}

// Resident KiB of a process grouped by mapping: a file's base name, [heap],
// [stack], or "anonymous" for unnamed private mappings.
std::map<std::string, double> residentByMapping(pid_t pid) {
  std::map<std::string, double> groups;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::string line, current = "anonymous";
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // A mapping's first line: "start-end perms offset dev inode [name]".
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      std::istringstream f(line);
      std::string range, perms, offset, dev, inode, name;
      f >> range >> perms >> offset >> dev >> inode;
      std::getline(f, name);
      name.erase(0, name.find_first_not_of(' '));
      if (name.empty())
        name = "anonymous";
      else if (name[0] == '/')
        name = fs::path(name).filename().string();
      current = name;
    } else if (line.rfind("Rss:", 0) == 0) {
      groups[current] += std::strtod(line.c_str() + 4, nullptr);
    }
  }
  return groups;
}

// The width of a BMP file's picture (0 when it is not yet complete).
int bmpWidth(const fs::path& path) {
  const e2e::Image image = e2e::readBmp(path);
  return image.valid() ? image.width : 0;
}

bool writeSettings(const fs::path& file) {
  Settings s;
  s.gameWidth = kRoundWidth;
  s.gameHeight = kRoundHeight;
  s.gameDepth = kRoundDepth;
  s.musicInMenus = 0;
  s.selectedMaps = {"frontier"};
  for (int p = 0; p < kPlayerCount; ++p) {
    s.playerSetups[p].active = 1;
    s.setComputerLevel(p, kComputerNormal);
  }
  return s.save(file.c_str());
}

// Return through the menu, the pre-game screen and the preview until a
// screenshot of the visible page has the round's width.
bool reachRound(e2e::Game& game, std::chrono::seconds limit) {
  const fs::path shot = game.dir() / "snapshot1.bmp";
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto nextReturn = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < deadline && game.running()) {
    if (std::chrono::steady_clock::now() >= nextReturn) {
      // Each Return on the preview starts its countdown anew: not too often.
      if (!game.key("Return")) return false;
      nextReturn = std::chrono::steady_clock::now() + 2s;
    }
    std::this_thread::sleep_for(300ms);
    if (!game.key("Print")) return false;
    if (!e2e::waitForFile(shot, 1000ms, [](const fs::path& p) { return bmpWidth(p) > 0; })) continue;
    const int width = bmpWidth(shot);
    std::error_code ec;
    fs::remove(shot, ec);
    if (width == kRoundWidth) return true;
  }
  return false;
}

void printBreakdown(pid_t game, pid_t xserver) {
  const std::map<std::string, double> groups = residentByMapping(game);
  std::vector<std::pair<double, std::string>> sorted;
  double total = 0;
  for (const auto& [name, kib] : groups) {
    sorted.emplace_back(kib, name);
    total += kib;
  }
  std::sort(sorted.rbegin(), sorted.rend());
  std::fprintf(stderr, "resident by mapping at the end of the round (MiB), total %.1f:\n", total / 1024);
  for (std::size_t i = 0; i < sorted.size() && i < 16; ++i)
    std::fprintf(stderr, "  %8.1f  %s\n", sorted[i].first / 1024, sorted[i].second.c_str());
  if (xserver > 0)
    std::fprintf(stderr, "X server (not the game): resident %.1f MiB\n", residentOf(xserver).nowKiB / 1024);
}

void BM_FourPlayerRoundPeakResident(benchmark::State& state) {
  static bool printed = false;
  for (auto _ : state) {
    e2e::Xvfb x;
    e2e::Scratch scratch{gameDir};
    if (!scratch.ok() || !x.start()) {
      state.SkipWithError("no Xvfb or no runnable game folder");
      return;
    }
    if (!writeSettings(scratch.gameDir() / kSettingsFileName)) {
      state.SkipWithError("cannot write the settings file");
      return;
    }
    e2e::Game game{x, scratch};
    if (!game.start(gameEnv) || game.waitForWindow() == 0) {
      state.SkipWithError("brevorn did not start");
      return;
    }
    if (!reachRound(game, 90s)) {
      state.SkipWithError("the round never showed");
      return;
    }
    Resident last;
    const auto end = std::chrono::steady_clock::now() + kRoundWatch;
    while (std::chrono::steady_clock::now() < end && game.running()) {
      last = residentOf(game.pid());
      std::this_thread::sleep_for(100ms);
    }
    if (!game.running()) {
      state.SkipWithError("brevorn ended during the round");
      return;
    }
    last = residentOf(game.pid());
    if (!printed) {
      printed = true;
      printBreakdown(game.pid(), x.pid());
    }
    game.kill();
    state.SetIterationTime(1);
    state.counters["peak_MiB"] = last.peakKiB / 1024;
    state.counters["end_MiB"] = last.nowKiB / 1024;
  }
}

BENCHMARK(BM_FourPlayerRoundPeakResident)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // --game=DIR runs another build's game folder (a before/after comparison);
  // --env=SDL_NAME=VALUE passes an SDL variable to the game.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind("--game=", 0) == 0)
      gameDir = argv[i] + 7;
    else if (std::string(argv[i]).rfind("--env=SDL_", 0) == 0)
      gameEnv.push_back(argv[i] + 6);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
