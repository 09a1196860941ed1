// Decoding speed of our Layer III decoder compared with libmpg123 on the same
// files, in one process on one core: the two decoders alternate, CPU time is
// measured per whole-file decode, and the ratio of the medians is printed for
// libmpg123's default (SIMD) decoder and for its plain "generic" decoder,
// together with the difference of the two outputs. The Google Benchmark cases
// after the table time each decoder on its own.
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <sched.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "decode_util.h"
#include "fixtures.h"
#include "mpeg/bitstream_reader.h"
#include "mpeg/layer3.h"

namespace {

// One generated test file: its label, the encoded bytes, and the length of the source signal in
// seconds, which the table divides by decode time to get the multiple of real time.
struct TestFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
  double seconds = 0;
};

// Counts only the CPU time of the calling thread, so time spent waiting or in other threads is
// left out.
double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Our decoder over a memory block; PCM into `out` (resized once by the caller).
std::size_t decodeOurs(const std::vector<std::uint8_t>& bytes, std::vector<std::int16_t>& out) {
  korvax::mpeg::BitstreamReader reader;
  reader.openMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  // If not even the first frame header can be read, nothing is decoded and 0 is returned.
  if (!reader.readHeader()) return 0;
  const int channels = reader.header().channels();
  korvax::mpeg::Layer3Decoder decoder(channels);
  std::size_t written = 0;
  std::int16_t frame[korvax::mpeg::kMaxFrameSamples];
  do {
    // The decoder's return value is multiplied by the channel count to give the interleaved values
    // written; for example, 1152 per channel in stereo makes 2304 values.
    const int n = decoder.decodeFrame(reader.header(), reader.body(), frame) * channels;
    // A frame that would overflow `out` ends decoding early, so callers size `out` for 48 kHz
    // stereo plus slack.
    if (written + std::size_t(n) > out.size()) break;
    std::memcpy(out.data() + written, frame, std::size_t(n) * 2);
    written += std::size_t(n);
  } while (reader.readHeader());
  return written;
}

// libmpg123 through its feed interface, 16-bit output, no gapless trimming.
std::size_t decodeMpg123(const char* decoderName, const std::vector<std::uint8_t>& bytes,
                         std::vector<std::int16_t>& out) {
  int err = 0;
  mpg123_handle* mh = mpg123_new(decoderName, &err);
  if (!mh) return 0;
  // Trimming is off and any info frame is ignored, so the output is not cut at either end.
  mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME | MPG123_QUIET, 0);
  // Clears every accepted output format, then allows only signed 16-bit mono or stereo at these
  // rates, matching the int16 buffer.
  mpg123_format_none(mh);
  for (long rate : {44100L, 48000L, 32000L, 22050L, 24000L, 16000L})
    mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  mpg123_open_feed(mh);
  // The whole file is fed before any read, so the decoder never has to wait for more input
  // mid-file.
  mpg123_feed(mh, bytes.data(), bytes.size());
  std::size_t written = 0;
  for (;;) {
    std::size_t done = 0;
    const std::size_t room = (out.size() - written) * 2;
    if (room == 0) break;
    const int r = mpg123_read(mh, reinterpret_cast<unsigned char*>(out.data() + written), room, &done);
    // `done` counts bytes and is halved into 16-bit samples.
    written += done / 2;
    // A format change is not an error and reading goes on; any other result but OK, including
    // running out of fed data, ends the loop.
    if (r == MPG123_NEW_FORMAT) continue;
    if (r != MPG123_OK) break;
  }
  mpg123_delete(mh);
  return written;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // For the 7 rounds of the table, this picks the value at index 3.
  return v[v.size() / 2];
}

std::vector<TestFile> makeFiles() {
  char dirTemplate[] = "/tmp/bench_mp3_XXXXXX";
  const char* dir = mkdtemp(dirTemplate);
  std::vector<TestFile> files;
  // With no temporary directory the list stays empty, and main reports the failure.
  if (!dir) return files;
  const std::string wav = std::string(dir) + "/signal.wav";
  const double seconds = 60.0;
  mp3test::writeWav(wav, mp3test::makeSignal(44100, 2, seconds), 44100, 2);
  const std::vector<std::pair<std::string, std::vector<std::string>>> kinds = {
      {"128k joint stereo", {"-b", "128", "-m", "j"}}, {"320k stereo", {"-b", "320", "-m", "s"}}};
  for (const auto& [name, options] : kinds) {
    // Both encodings reuse one path; each is read into memory before the next overwrites it, and a
    // failed encode just leaves that kind out.
    const std::string mp3 = std::string(dir) + "/out.mp3";
    if (!mp3test::encodeMp3(wav, mp3, options)) continue;
    files.push_back({name, mp3test::readFile(mp3), seconds});
  }
  std::filesystem::remove_all(dir);
  return files;
}

std::vector<TestFile>& files() {
  // The files are made once, on first call, and shared by the table and every benchmark case.
  static std::vector<TestFile> f = makeFiles();
  return f;
}

void compareTable() {
  const int rounds = 7;
  std::printf("Layer III decoding, CPU time of whole-file decodes, median of %d alternating rounds\n",
              rounds);
  std::printf("%-20s %-9s %12s %12s %8s %9s %9s\n", "file", "mpg123", "ours x RT", "mpg123 x RT", "ratio",
              "max diff", "rms diff");
  for (const TestFile& f : files()) {
    // 60 s × 48000 × 2 + 100000 gives 5,860,000 samples, enough for stereo at the highest allowed
    // rate.
    std::vector<std::int16_t> ours(std::size_t(f.seconds * 48000 * 2 + 100000));
    std::vector<std::int16_t> theirs(ours.size());
    // A null name asks libmpg123 for its default decoder.
    for (const char* decoderName : {static_cast<const char*>(nullptr), "generic"}) {
      std::vector<double> tOurs, tTheirs;
      std::size_t nOurs = 0, nTheirs = 0;
      // Both decoders run within each round, so slow stretches of the machine fall on both.
      for (int r = 0; r < rounds; ++r) {
        double t0 = threadCpuSeconds();
        nOurs = decodeOurs(f.bytes, ours);
        double t1 = threadCpuSeconds();
        nTheirs = decodeMpg123(decoderName, f.bytes, theirs);
        double t2 = threadCpuSeconds();
        tOurs.push_back(t1 - t0);
        tTheirs.push_back(t2 - t1);
      }
      // Each buffer is cut to its decoded length for the comparison, then grown back so the next
      // pass has full room again.
      ours.resize(nOurs);
      theirs.resize(nTheirs);
      const mp3test::Difference d = mp3test::compare(ours, theirs);
      ours.resize(ours.capacity());
      theirs.resize(theirs.capacity());
      // A ratio below 1 means ours is faster; for example, 0.20 s against 0.25 s gives 0.80, and
      // 60 / 0.20 = 300 times real time.
      const double a = median(tOurs), b = median(tTheirs);
      std::printf("%-20s %-9s %12.0f %12.0f %8.2f %9d %9.3f\n", f.name.c_str(),
                  decoderName ? decoderName : "default", f.seconds / a, f.seconds / b, a / b, d.maxAbs,
                  d.rms);
    }
  }
  std::fflush(stdout);
}

void BM_Ours(benchmark::State& state) {
  const TestFile& f = files()[static_cast<std::size_t>(state.range(0))];
  std::vector<std::int16_t> out(std::size_t(f.seconds * 48000 * 2 + 100000));
  for (auto _ : state) benchmark::DoNotOptimize(decodeOurs(f.bytes, out));
  state.SetLabel(f.name);
}

void BM_Mpg123(benchmark::State& state, const char* decoderName) {
  const TestFile& f = files()[static_cast<std::size_t>(state.range(0))];
  std::vector<std::int16_t> out(std::size_t(f.seconds * 48000 * 2 + 100000));
  for (auto _ : state) benchmark::DoNotOptimize(decodeMpg123(decoderName, f.bytes, out));
  state.SetLabel(f.name);
}

}  // namespace

BENCHMARK(BM_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Mpg123, default, nullptr)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Mpg123, generic, "generic")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // One core: stay on the one we start on.
  cpu_set_t set;
  CPU_ZERO(&set);
  // If sched_getcpu fails it returns a negative value, and CPU 0 is used instead; pid 0 means this
  // thread.
  const int cpu = sched_getcpu();
  CPU_SET(cpu < 0 ? 0 : cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
  // This first call to files() encodes both test files before anything is timed.
  if (files().size() != 2) {
    std::fprintf(stderr, "bench_mp3: could not make the test files (is lame installed?)\n");
    return 1;
  }
  // The table runs before the benchmark flags are parsed, so no filter can skip it.
  compareTable();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
