// Tracker costs.
//
// BM_Xm32ChannelsOneMinuteRealTime: a 32-channel XM (every channel holding
// or re-striking notes with effects and envelopes) played through XMSTREAM1
// for 60 s of real time on the real-time null device: the library's timer
// thread runs the ticks, the device's own thread mixes the voices. Reported:
// the CPU time of the whole process (every thread) as a percentage of one
// core over that minute.
//
// BM_KxRender: kxrender run as a program on an MP3 (the game's menuloop.mp3),
// a MOD and an XM of our own; reported as multiples of real time (seconds of
// audio rendered per second of wall time).
#include <benchmark/benchmark.h>
#include <host/sound.h>
#include <korvax1x.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../../tests/support/outside.h"
#include "showcase.h"


namespace {

double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// 32 channels: pads with envelopes and ping-pong loops, vibrato, volume
// slides and re-struck notes, looping over two patterns.
std::vector<std::uint8_t> xm32() {
  modtest::XmWriter w;
  w.channels = 32;
  modtest::XmWriter::InstrumentDef pad;
  pad.volume.points = {{0, 20}, {10, 64}, {30, 40}, {50, 60}};
  pad.volume.sustain = 3;
  pad.volume.loopStart = 1;
  pad.volume.loopEnd = 2;
  pad.volume.type = 7;
  pad.panning.points = {{0, 10}, {40, 54}, {80, 10}};
  pad.panning.loopStart = 0;
  pad.panning.loopEnd = 2;
  pad.panning.type = 5;
  modtest::XmWriter::SampleDef s;
  s.sixteenBit = true;
  for (int i = 0; i < 4000; ++i) s.data.push_back(static_cast<std::int16_t>(12000 * std::sin(i * 0.05) + 4000 * std::sin(i * 0.31)));
  s.loopType = 2;
  s.loopStart = 1000;
  s.loopLength = 2500;
  pad.samples.push_back(s);
  modtest::XmWriter::InstrumentDef hit;
  modtest::XmWriter::SampleDef h;
  h.data = modtest::burst8(6000);
  hit.samples.push_back(h);
  w.instruments = {pad, hit};
  w.orders = {0, 1};
  w.grow(1);
  for (int p = 0; p < 2; ++p) {
    for (int c = 0; c < 32; ++c) {
      w.cell(p, 0, c, 30 + (c * 7) % 40, 1, 0x20 + c, c % 3 == 0 ? 4 : 0xA, c % 3 == 0 ? 0x34 : 0x01);
      for (int r = 4 + c % 4; r < 64; r += 8) w.cell(p, r, c, c % 2 ? 50 + c % 12 : 0, c % 2 ? 2 : 0, 0, c % 3 == 0 ? 4 : 0, 0);
    }
  }
  return w.bytes();
}

void BM_Xm32ChannelsOneMinuteRealTime(benchmark::State& state) {
  const auto module = xm32();
  for (auto _ : state) {
    auto* kx = static_cast<KORVAX1*>(KX_GetInterface(KX_INTERFACE_VERSION));
    kx->Init(0);
    host::sound::Device::createNull(host::sound::Device::NullMode::RealTime, &kx->DirectSound);
    auto* s = static_cast<XMSTREAM1*>(kx->GetStreamInterface(KX_STREAM_XM));
    s->Mode = KX_MODE_DEVICE;
    s->ResumeVoices = 1;
    s->Source = KX_SOURCE_MEMORY;
    s->SourceData = module.data();
    s->SourceSize = static_cast<std::uint32_t>(module.size());
    s->EndFlags = KX_END_LOOP;
    if (s->Initialize() != 1 || s->Play() != 1) {
      state.SkipWithError("the module did not play");
      break;
    }
    const double cpu0 = processCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(60));
    const double cpu = processCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    s->RefreshDynamicUserInfo(0);
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
    state.counters["still_playing"] = s->Playing;
    state.SetIterationTime(wall);
    s->Kill();
    kx->ShutDown();
    delete kx;
  }
}
BENCHMARK(BM_Xm32ChannelsOneMinuteRealTime)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Runs kxrender on `in`; returns the wall seconds, and the seconds of audio
// it wrote in `*audioSeconds`.
double runKxRender(const std::string& in, const std::string& out, double* audioSeconds) {
  const auto t0 = std::chrono::steady_clock::now();
  const outside::Result run = outside::run({std::string(BV_GAME_DIR) + "/kxrender", in, out});
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::ifstream f(out, std::ios::binary | std::ios::ate);
  *audioSeconds = f ? (static_cast<double>(f.tellg()) - 44.0) / 176400.0 : 0.0;
  return run.exitCode == 0 ? wall : -1;
}

void BM_KxRender(benchmark::State& state, const std::string& kind) {
  char dir[] = "/tmp/kxrender-bench-XXXXXX";
  const std::string base = ::mkdtemp(dir);
  std::string in;
  if (kind == "mp3") {
    in = std::string(BV_GAME_DIR) + "/menuloop.mp3";
  } else {
    in = base + "/song." + kind;
    const auto bytes = kind == "mod" ? modtest::showcaseMod() : modtest::showcaseXm();
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
  }
  double audio = 0, wall = 0;
  for (auto _ : state) {
    wall = runKxRender(in, base + "/out.wav", &audio);
    if (wall <= 0) {
      state.SkipWithError("kxrender failed");
      break;
    }
    state.SetIterationTime(wall);
  }
  state.counters["audio_seconds"] = audio;
  state.counters["x_realtime"] = wall > 0 ? audio / wall : 0;
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
}
BENCHMARK_CAPTURE(BM_KxRender, mp3, std::string("mp3"))->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KxRender, mod, std::string("mod"))->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KxRender, xm, std::string("xm"))->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
