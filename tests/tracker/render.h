// Running kxrender from the game folder and reading what it wrote; measures
// of the rendered audio (pitch, level, onsets).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/outside.h"

namespace modtest {

struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/kxrender-test-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
};

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct ToolRun {
  int exitCode = -1;
  std::string err;
};

// Runs kxrender with `args`, its standard error kept.
inline ToolRun kxrender(const std::vector<std::string>& args, const std::string& errFile) {
  std::vector<std::string> all{std::string(BV_GAME_DIR) + "/kxrender"};
  all.insert(all.end(), args.begin(), args.end());
  outside::Options o;
  o.stderrPath = errFile;
  ToolRun r;
  r.exitCode = outside::run(all, o).exitCode;
  std::ifstream e(errFile);
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  return r;
}

// The interleaved stereo samples of a 44-byte-header 16-bit stereo WAV file.
inline std::vector<std::int16_t> readWav(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
  std::vector<std::int16_t> pcm;
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVEfmt ", 8)) return pcm;
  pcm.resize((bytes.size() - 44) / 2);
  std::memcpy(pcm.data(), bytes.data() + 44, pcm.size() * 2);
  return pcm;
}

// One channel (0 left, 1 right) of interleaved stereo, from frame `from` for
// `count` frames.
inline std::vector<double> channelOf(const std::vector<std::int16_t>& pcm, int ch, std::size_t from, std::size_t count) {
  std::vector<double> v;
  for (std::size_t i = from; i < from + count && 2 * i + 1 < pcm.size(); ++i) v.push_back(pcm[2 * i + static_cast<std::size_t>(ch)]);
  return v;
}

// Frequency of a steady tone by its rising zero crossings, interpolated.
inline double toneHz(const std::vector<double>& x) {
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double t = (i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * 44100.0 / (last - first) : 0.0;
}

inline double rms(const std::vector<double>& x) {
  double s = 0;
  for (double v : x) s += v * v;
  return x.empty() ? 0.0 : std::sqrt(s / x.size());
}

inline double cents(double hz, double expected) {
  return 1200.0 * std::log2(hz / expected);
}

}  // namespace modtest
