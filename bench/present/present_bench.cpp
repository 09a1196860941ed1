// Presenting a page: the cost of showing one 1024 x 768 page on the game's
// default SDL renderer (texture update with the page's pixel format, copy to
// the window, present), measured without the frame pacing. The benchmark
// starts its own Xvfb (1024x768x24) and names the renderer in its output.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <host/ui.h>
#include <host/video.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../../tests/support/outside.h"

namespace {

namespace video = host::video;
namespace ui = host::ui;

pid_t xvfbPid = -1;

// Starts Xvfb on a free display it picks itself; returns ":N" or "".
std::string startXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const int rc = outside::spawn(xvfbPid, {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                          "1024x768x24", "-nolisten", "tcp"},
                                &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    xvfbPid = -1;
    close(fds[0]);
    return {};
  }
  char buf[32] = {};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  if (n <= 0) return {};
  std::string number(buf, static_cast<size_t>(n));
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  return ":" + number;
}

void stopXvfb() {
  if (xvfbPid > 0) {
    kill(xvfbPid, SIGTERM);
    waitpid(xvfbPid, nullptr, 0);
    xvfbPid = -1;
  }
}

ui::LResult quietProc(ui::Hwnd w, uint32_t m, ui::WParam wp, ui::LParam lp) {
  return ui::defaultWindowProc(w, m, wp, lp);
}

std::unique_ptr<video::Display> display;

// Waits until the renderer has carried out everything queued so far. With
// vsync off nothing throttles an OpenGL renderer, so without this wait the
// frames pile up in the driver (memory grows without bound) and the time
// measured is only that of queueing them.
using FinishFn = void (*)();
FinishFn glFinishFn = nullptr;
void finishRendering() {
  if (glFinishFn) glFinishFn();
}

std::string rendererName() {
  for (Uint32 id = 1; id < 16; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (!w) continue;
    SDL_Renderer* r = SDL_GetRenderer(w);
    SDL_RendererInfo info;
    if (r && SDL_GetRendererInfo(r, &info) == 0) return info.name;
  }
  return "unknown";
}

void presentPage(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  if (!display || display->setMode({1024, 768, depth}) != host::kOk) {
    state.SkipWithError("no display");
    return;
  }
  video::Surface* front = display->primary();
  // A picture with detail in every row, so nothing about it is trivial.
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; x += 7) front->setPixel(x, y, static_cast<uint32_t>(x * 131 + y * 17));
  display->markFrontDirty();
  display->presentIfDirty();  // makes the renderer and the textures
  uint32_t n = 0;
  for (auto _ : state) {
    // One changed pixel marks the page as changed, as a drawn frame would.
    video::Rect r{static_cast<int32_t>(n % 1024), 0, static_cast<int32_t>(n % 1024) + 1, 1};
    video::fill(front, &r, n++);
    display->presentIfDirty();
    finishRendering();
    if ((n & 63) == 0) SDL_PumpEvents();
  }
  state.SetLabel(std::string("renderer ") + rendererName() + ", " + std::to_string(depth) + "-bit page");
}

SDL_Renderer* windowRenderer() {
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id))
      if (SDL_Renderer* r = SDL_GetRenderer(w)) return r;
  return nullptr;
}

// The stages of a present on their own, on the same renderer: the texture
// update of a page (conversion and upload), and the copy and present of an
// unchanged texture.
void stageUpload(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  SDL_Renderer* r = windowRenderer();
  if (!r) {
    state.SkipWithError("no renderer");
    return;
  }
  video::Surface page(1024, 768, depth);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; x += 7) page.setPixel(x, y, static_cast<uint32_t>(x * 131 + y * 17));
  SDL_Texture* t = SDL_CreateTexture(r, depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, 1024, 768);
  for (auto _ : state) {
    SDL_UpdateTexture(t, nullptr, page.row(0), page.pitch());
    SDL_RenderFlush(r);
    finishRendering();
  }
  SDL_DestroyTexture(t);
  state.SetLabel(std::string("renderer ") + rendererName() + ", " + std::to_string(depth) + "-bit page");
}

void stageCopyAndPresent(benchmark::State& state) {
  SDL_Renderer* r = windowRenderer();
  if (!r) {
    state.SkipWithError("no renderer");
    return;
  }
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 1024, 768);
  uint32_t n = 0;
  for (auto _ : state) {
    SDL_RenderClear(r);
    SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_RenderPresent(r);
    finishRendering();
    if ((++n & 63) == 0) SDL_PumpEvents();
  }
  SDL_DestroyTexture(t);
  state.SetLabel(std::string("renderer ") + rendererName());
}

}  // namespace

BENCHMARK(stageUpload)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(stageCopyAndPresent)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(presentPage)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

int main(int argc, char** argv) {
  const std::string xdisplay = startXvfb();
  if (xdisplay.empty()) {
    std::fprintf(stderr, "bench_present: Xvfb could not be started\n");
    return 1;
  }
  setenv("DISPLAY", xdisplay.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The game's default renderer, with presents not waiting for a vertical
  // blank (the pacing is measured elsewhere).
  setenv("SDL_RENDER_VSYNC", "0", 1);
  if (!ui::createMainWindow("present benchmark", quietProc, host::Backend::Sdl)) {
    std::fprintf(stderr, "bench_present: no window\n");
    stopXvfb();
    return 1;
  }
  display = video::Display::create(host::Backend::Sdl);
  // One present makes the renderer that the stage benchmarks use.
  if (display && display->setMode({1024, 768, 32}) == host::kOk) {
    display->markFrontDirty();
    display->presentIfDirty();
  }
  if (rendererName() == "opengl") glFinishFn = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  display.reset();
  ui::destroyWindow(ui::mainWindow());
  stopXvfb();
  return 0;
}
