// The soak: whole matches of four computer players (hard, normal, easy,
// normal) over the shipped maps in turn, on the game screen without pages,
// each frame 20 ms of game time run back to back. It stops after the given
// minutes of game time in total and reports rounds, winners, frames, frames
// per second of wall time and memory.
//
// It fails (exit status 1) when a round does not end within its map's time
// limit plus 30 s of game time, when no frame finishes for a minute of wall
// time (a watchdog aborts the process), or when the heap in use after a match
// has grown beyond the first match's by more than the allowance; a crash
// ends it with the signal. The last "round" line printed names the round a
// crash or hang happened in.
//
// Memory is judged only in a build without AddressSanitizer: its quarantine
// keeps freed blocks, so its figures say nothing about leaks.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "objects/computer.h"
#include "round_fixture.h"

using namespace bv;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr std::uint32_t kFrameMs = 20;
constexpr std::int32_t kHangAllowanceMs = 30000;
constexpr int kWatchdogSeconds = 60;
constexpr std::int32_t kLevels[4] = {kComputerHard, kComputerNormal, kComputerEasy, kComputerNormal};
// Heap growth from the first match's end to any later match's end that counts as a leak.
constexpr double kHeapAllowanceBytes = 2.0 * 1024 * 1024;

struct Options {
  double minutes = 10;
  std::int32_t roundsToWin = 3;
  std::uint32_t seed = 20261215;
  std::vector<std::string> maps;  // bare names; empty = every shipped map
  std::string mapDir = std::string(BV_GAME_DIR) + "/map";
};

double mib(double bytes) {
  return bytes / (1024.0 * 1024.0);
}

// Resident and peak resident size of the process in bytes (/proc/self/status).
void residentBytes(double& now, double& peak) {
  now = peak = 0;
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) now = std::strtod(line.c_str() + 6, nullptr) * 1024;
    if (line.rfind("VmHWM:", 0) == 0) peak = std::strtod(line.c_str() + 6, nullptr) * 1024;
  }
}

// Bytes the program holds on the heap (small blocks and mapped large ones).
double heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks) + static_cast<double>(m.hblkhd);
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> shippedMaps(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".map") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--minutes" && hasValue) {
      o.minutes = std::strtod(argv[++i], nullptr);
    } else if (a == "--rounds-to-win" && hasValue) {
      o.roundsToWin = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--seed" && hasValue) {
      o.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--map-dir" && hasValue) {
      o.mapDir = argv[++i];
    } else if (a == "--map" && hasValue) {
      o.maps.push_back(argv[++i]);
    } else {
      std::printf(
          "usage: %s [--minutes GAME_MINUTES (10)] [--rounds-to-win N (3)] [--seed S] [--map NAME]...\n"
          "       [--map-dir DIR (the game folder's map/)]\n"
          "Plays matches of four computer players over the shipped maps (or the --map ones) in turn\n"
          "until GAME_MINUTES of game time have passed.\n",
          argv[0]);
      return false;
    }
  }
  return o.minutes > 0;
}

// Aborts the process when the frame counter stops moving for a minute of wall time.
std::atomic<std::uint64_t> framesDone{0};
std::atomic<bool> finished{false};
char currentRound[256] = "before the first round";

void watchdog() {
  std::uint64_t last = framesDone.load();
  int still = 0;
  while (!finished.load()) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::uint64_t now = framesDone.load();
    still = now == last ? still + 1 : 0;
    last = now;
    if (still >= kWatchdogSeconds) {
      std::fprintf(stderr, "soak: FAIL hang: no frame finished in %d s of wall time (%s)\n", kWatchdogSeconds,
                   currentRound);
      std::fflush(nullptr);
      std::abort();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) return 2;
  if (opt.maps.empty()) opt.maps = shippedMaps(opt.mapDir);
  std::vector<std::vector<std::uint8_t>> mapBytes;
  for (const std::string& name : opt.maps) {
    mapBytes.push_back(readFile(opt.mapDir + "/" + name + ".map"));
    if (mapBytes.back().empty()) {
      std::fprintf(stderr, "soak: map %s not found in %s\n", name.c_str(), opt.mapDir.c_str());
      return 2;
    }
  }
  if (mapBytes.empty()) {
    std::fprintf(stderr, "soak: no maps in %s\n", opt.mapDir.c_str());
    return 2;
  }

  settings.reserved = 0;
  for (int k = 0; k < 4; ++k) {
    settings.setComputerLevel(k, kLevels[k]);
    settings.playerSetups[k].active = 1;
  }
  std::printf("soak: %.1f min of game time, maps:", opt.minutes);
  for (const std::string& m : opt.maps) std::printf(" %s", m.c_str());
  std::printf("; players hard, normal, easy, normal; %d round wins a match; %s build\n", opt.roundsToWin,
              kSanitized ? "sanitizer" : "normal");
  std::fflush(stdout);

  std::thread dog(watchdog);
  const double totalMs = opt.minutes * 60000.0;
  double gameMs = 0;
  std::uint64_t frames = 0;
  int rounds = 0, matches = 0, draws = 0;
  int roundWins[4] = {}, matchWins[4] = {};
  int matchScore[4] = {};
  std::vector<double> heapAfterMatch, rssAfterMatch;
  bool failed = false;
  std::size_t mapIndex = 0;
  const auto wallStart = std::chrono::steady_clock::now();

  {
    roundtest::Round r(false);
    host::sys::seedRandom(opt.seed);
    while (gameMs < totalMs && !failed) {
      const std::size_t m = mapIndex++ % mapBytes.size();
      std::snprintf(currentRound, sizeof currentRound, "round %d on %s", rounds + 1, opt.maps[m].c_str());
      r.results.clear();
      r.Load(mapBytes[m]);
      if (!r.game.world) {
        std::fprintf(stderr, "soak: FAIL map %s gave no world\n", opt.maps[m].c_str());
        failed = true;
        break;
      }
      const std::int64_t limitMs = static_cast<std::int64_t>(r.game.world->timeLeft) + kHangAllowanceMs;
      std::int64_t roundMs = 0;
      std::uint64_t roundFrames = 0;
      while (r.results.empty() && roundMs <= limitMs) {
        r.Frame(kFrameMs);
        roundMs += kFrameMs;
        ++roundFrames;
        framesDone.fetch_add(1);
      }
      gameMs += static_cast<double>(roundMs);
      frames += roundFrames;
      ++rounds;
      if (r.results.empty()) {
        std::printf("round %d %s: FAIL no end within the time limit plus 30 s (%lld ms)\n", rounds,
                    opt.maps[m].c_str(), static_cast<long long>(roundMs));
        failed = true;
        break;
      }
      const int winner = r.results.front();
      std::printf("round %d %s: winner %s after %.1f s, %llu frames\n", rounds, opt.maps[m].c_str(),
                  winner >= 0 ? std::to_string(winner + 1).c_str() : "none",
                  static_cast<double>(roundMs) / 1000, static_cast<unsigned long long>(roundFrames));
      if (winner < 0) {
        ++draws;
      } else {
        ++roundWins[winner];
        if (++matchScore[winner] >= opt.roundsToWin) {
          ++matches;
          ++matchWins[winner];
          std::fill(std::begin(matchScore), std::end(matchScore), 0);
          r.game.DestroyWorld();
          malloc_trim(0);
          double rss = 0, peak = 0;
          residentBytes(rss, peak);
          heapAfterMatch.push_back(heapInUse());
          rssAfterMatch.push_back(rss);
          std::printf("match %d: won by player %d; heap in use %.1f KiB, resident %.1f MiB\n", matches,
                      winner + 1, heapAfterMatch.back() / 1024, mib(rss));
        }
      }
      std::fflush(stdout);
    }
  }
  finished = true;
  dog.join();

  const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  malloc_trim(0);
  double rss = 0, peak = 0;
  residentBytes(rss, peak);
  std::printf(
      "soak: %d rounds (%d draws), %d matches, %.1f min of game time, %llu frames in %.1f s wall: %.0f "
      "frames/s, %.1f x real time\n",
      rounds, draws, matches, gameMs / 60000, static_cast<unsigned long long>(frames), wallS,
      static_cast<double>(frames) / std::max(wallS, 1e-9), gameMs / 1000 / std::max(wallS, 1e-9));
  std::printf("soak: round wins by player 1-4: %d %d %d %d; match wins: %d %d %d %d\n", roundWins[0],
              roundWins[1], roundWins[2], roundWins[3], matchWins[0], matchWins[1], matchWins[2],
              matchWins[3]);
  std::printf("soak: peak resident %.1f MiB, final resident %.1f MiB, final heap in use %.2f MiB\n",
              mib(peak), mib(rss), mib(heapInUse()));
  if (!kSanitized && heapAfterMatch.size() >= 2) {
    const double first = heapAfterMatch.front();
    const double most = *std::max_element(heapAfterMatch.begin() + 1, heapAfterMatch.end());
    std::printf(
        "soak: heap in use after the matches: first %.2f MiB, highest later %.2f MiB, last %.2f MiB\n",
        mib(first), mib(most), mib(heapAfterMatch.back()));
    if (most > first + kHeapAllowanceBytes) {
      std::printf("soak: FAIL the heap grew by %.2f MiB from the first match\n", mib(most - first));
      failed = true;
    }
  } else if (kSanitized) {
    std::printf("soak: memory not judged (sanitizer build)\n");
  } else {
    std::printf("soak: memory not judged (fewer than two matches)\n");
  }
  std::printf("soak: %s\n", failed ? "FAIL" : "ok");
  return failed ? 1 : 0;
}
