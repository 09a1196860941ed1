// Mixing cost of the sound device: 64 looping voices with different formats,
// rates, volumes and pans mixed into 10 s of 44.1 kHz stereo output on the
// stepped null device, in the 512-frame blocks SDL asks for. Reports the CPU
// time as a fraction of the 10 s of real time it stands for.
#include <benchmark/benchmark.h>
#include <host/sound.h>
#include <time.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace snd = host::sound;

namespace {

constexpr int kVoices = 64;
constexpr double kOutputSeconds = 10.0;
constexpr std::size_t kBlock = 512;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_Mix64Voices10s(benchmark::State& state) {
  snd::Device* device = nullptr;
  snd::Device::createNull(snd::Device::NullMode::Stepped, &device);
  std::vector<snd::Buffer*> voices;
  for (int v = 0; v < kVoices; ++v) {
    const std::uint16_t channels = v % 3 == 0 ? 1 : 2;
    const std::uint16_t bits = v % 4 == 0 ? 8 : 16;
    const std::uint32_t rate = 11025u * (1 + v % 4);
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    snd::PcmFormat f{snd::kFormatPcm, channels, rate, rate * align, align, bits, 0};
    const std::uint32_t bytes = rate * align;  // one second
    snd::Buffer* b = nullptr;
    snd::BufferDesc desc{snd::kCapCtrlVolume | snd::kCapCtrlPan | snd::kCapCtrlFrequency, bytes, &f};
    device->createBuffer(desc, &b);
    void *p1, *p2;
    std::uint32_t n1, n2;
    b->lock(0, 0, &p1, &n1, &p2, &n2, snd::kLockEntireBuffer);
    auto* bytesOut = static_cast<std::uint8_t*>(p1);
    for (std::uint32_t i = 0; i < n1; ++i) bytesOut[i] = static_cast<std::uint8_t>((i * (v + 3) * 37) >> 3);
    b->unlock(p1, n1, p2, n2);
    b->setVolume(-(v * 31) % 2500);
    b->setPan((v * 613) % 20001 - 10000);
    b->setFrequency(8000 + static_cast<std::uint32_t>(v) * 613);  // every voice resampled
    b->play(snd::kPlayLooping);
    voices.push_back(b);
  }
  std::vector<std::int16_t> out(kBlock * 2);
  const std::size_t total = static_cast<std::size_t>(kOutputSeconds * snd::kOutputRate);
  double cpu = 0;
  for (auto _ : state) {
    const double start = threadCpuSeconds();
    for (std::size_t done = 0; done < total; done += kBlock) {
      device->advance(std::min(kBlock, total - done), out.data());
    }
    cpu += threadCpuSeconds() - start;
    benchmark::DoNotOptimize(out.data());
  }
  const double perRun = cpu / static_cast<double>(state.iterations());
  state.counters["cpu_fraction_of_realtime"] = perRun / kOutputSeconds;
  state.counters["cpu_percent_of_one_core"] = 100.0 * perRun / kOutputSeconds;
  for (auto* b : voices) b->release();
  device->release();
}
BENCHMARK(BM_Mix64Voices10s)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
