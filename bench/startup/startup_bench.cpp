// Start-up time of brevorn to its first flipped menu frame.
//
// Each run copies the game folder to a scratch folder once, then starts the
// program on a private Xvfb (1024x768x24) again and again, timing from the
// process start until the menu's first full picture shows on the X screen
// (a corner pixel, black during "Loading...", becomes the menu background),
// then kills it. Reported as the median of the repetitions for a 16-bit and a
// 32-bit menu mode (set through the settings file). The label names SDL's
// default renderer on this server, which the game presents with.
// `--game=DIR` runs the game folder DIR instead of the build's.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "harness.h"

namespace {

using Clock = std::chrono::steady_clock;

// The game folder to run (--game=DIR; the build's own by default), so that
// two builds can be compared run for run.
std::string gameDir = BV_GAME_DIR;

// The default settings file with another menu depth.
std::vector<std::uint8_t> settingsWithMenuDepth(std::int32_t depth) {
  std::vector<std::uint8_t> d;
  auto i32 = [&](std::int32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
  };
  auto text = [&](const char* s) {
    const std::size_t start = d.size();
    d.insert(d.end(), s, s + std::strlen(s));
    d.resize(start + 255, 0);
  };
  for (std::int32_t v : {1024, 768, 16, 1024, 768, depth, 10, 10}) i32(v);
  d.push_back(0);
  d.push_back(1);
  text("snd/");
  for (std::int32_t v : {72, 77, 80, 75, 28, 54, 157, 18, 33, 46, 31, 15, 42, 29, 22, 37, 50, 35, 21, 34, 48})
    i32(v);
  const char* names[4] = {"Tovan", "Elsk", "Brunn", "Kasso"};
  for (int p = 0; p < 4; ++p) {
    d.push_back(p < 2 ? 1 : 0);
    text(names[p]);
    i32(p);
  }
  d.insert(d.end(), {1, 1, 1});
  for (std::int32_t v : {5, 0, 13, 0}) i32(v);
  return d;
}

// One pixel of the X screen, read with a 1x1 image request (cheap enough to
// poll every millisecond).
class PixelProbe {
 public:
  explicit PixelProbe(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {}
  ~PixelProbe() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  bool ok() const { return dpy_ != nullptr; }
  unsigned long at(int x, int y) {
    XImage* img = XGetImage(dpy_, DefaultRootWindow(dpy_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0;
    unsigned long v = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return v;
  }

 private:
  Display* dpy_;
};

// The name of SDL's default renderer on the server.
std::string rendererName(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  std::string name = "unknown";
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return name;
  SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  if (w) {
    if (SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0)) {
      SDL_RendererInfo info;
      if (SDL_GetRendererInfo(r, &info) == 0) name = info.name;
      SDL_DestroyRenderer(r);
    }
    SDL_DestroyWindow(w);
  }
  SDL_Quit();
  return name;
}

void BM_StartupToFirstMenuFrame(benchmark::State& state) {
  const std::int32_t depth = std::int32_t(state.range(0));
  e2e::Xvfb x;
  e2e::Scratch scratch{gameDir};
  if (!scratch.ok() || !x.start()) {
    state.SkipWithError("no Xvfb or no runnable game folder");
    return;
  }
  const std::vector<std::uint8_t> settings = settingsWithMenuDepth(depth);
  std::ofstream(scratch.gameDir() / "bvdata.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(settings.data()), std::streamsize(settings.size()));
  PixelProbe probe(x.display());
  if (!probe.ok()) {
    state.SkipWithError("cannot open the X display");
    return;
  }
  state.SetLabel("SDL renderer: " + rendererName(x.display()));

  for (auto _ : state) {
    e2e::Game game{x, scratch};
    const auto start = Clock::now();
    if (!game.start()) {
      state.SkipWithError("brevorn did not start");
      return;
    }
    // The menu background fills the corner; before it, the screen is black.
    const bool shown = e2e::waitUntil([&] { return (probe.at(8, 8) & 0xFFFFFF) != 0; },
                                      std::chrono::seconds(30), std::chrono::milliseconds(1));
    const auto end = Clock::now();
    game.kill();
    if (!shown) {
      state.SkipWithError("no menu frame within 30 s");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    // The next run starts from a black screen.
    e2e::waitUntil([&] { return (probe.at(8, 8) & 0xFFFFFF) == 0; }, std::chrono::seconds(5),
                   std::chrono::milliseconds(5));
  }
}

BENCHMARK(BM_StartupToFirstMenuFrame)
    ->ArgName("menuDepth")
    ->Arg(16)
    ->Arg(32)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind("--game=", 0) == 0)
      gameDir = argv[i] + 7;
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
