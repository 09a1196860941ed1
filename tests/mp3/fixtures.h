// Test fixtures for the MP3 tests and the decoder benchmark: a deterministic
// test signal written as WAV, and the outside tools (lame to encode, mpg123 as
// the reference decoder) run with argument vectors, never through a shell.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../support/outside.h"

namespace mp3test {

// A music-like signal: chords, a moving tone, plucked notes and noise bursts
// (the bursts make the encoder switch to short blocks), channels differing.
inline std::vector<std::int16_t> makeSignal(int rate, int channels, double seconds) {
  const auto frames = static_cast<std::size_t>(rate * seconds);
  std::vector<std::int16_t> pcm(frames * static_cast<std::size_t>(channels));
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    const double beat = std::fmod(t, 0.5);
    noise = noise * 1664525u + 1013904223u;
    const double n = (double(noise >> 8) / double(1 << 24)) * 2.0 - 1.0;
    const double burst = beat < 0.03 ? n * 0.5 * std::exp(-beat * 150.0) : 0.0;
    const double pluck = std::exp(-beat * 6.0) * std::sin(2 * M_PI * (220.0 + 110.0 * std::floor(t * 2)) * t);
    const double sweep = std::sin(2 * M_PI * (300.0 * t + 150.0 * t * t / seconds));
    const double left = 0.25 * std::sin(2 * M_PI * 261.63 * t) + 0.15 * std::sin(2 * M_PI * 329.63 * t) +
                        0.2 * pluck + 0.1 * sweep + burst;
    const double right = 0.25 * std::sin(2 * M_PI * 392.0 * t) + 0.1 * std::sin(2 * M_PI * 4186.0 * t) +
                         0.15 * pluck - 0.1 * sweep + 0.8 * burst;
    const double mono = 0.5 * (left + right);
    for (int c = 0; c < channels; ++c) {
      const double v = channels == 1 ? mono : (c == 0 ? left : right);
      pcm[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    }
  }
  return pcm;
}

inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline bool writeWav(const std::string& path, const std::vector<std::int16_t>& pcm, int rate, int channels) {
  std::vector<std::uint8_t> b;
  const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put32(b, 36 + dataBytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(b, 16);
  put16(b, 1);
  put16(b, static_cast<std::uint16_t>(channels));
  put32(b, static_cast<std::uint32_t>(rate));
  put32(b, static_cast<std::uint32_t>(rate * channels * 2));
  put16(b, static_cast<std::uint16_t>(channels * 2));
  put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, dataBytes);
  for (std::int16_t s : pcm) put16(b, static_cast<std::uint16_t>(s));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

// Runs a listed outside program with `args`; its standard output goes to
// `stdoutPath` when given, else to /dev/null. True if it exits with 0.
inline bool run(const std::vector<std::string>& args, const std::string& stdoutPath = "") {
  outside::Options o;
  o.stdoutPath = stdoutPath.empty() ? "/dev/null" : stdoutPath;
  return outside::run(args, o).exitCode == 0;
}

// Encodes a WAV with lame; `options` are lame's own (for example "-b", "128").
// Always with -t: no information frame, so the first frame is audio.
inline bool encodeMp3(const std::string& wav, const std::string& mp3,
                      const std::vector<std::string>& options) {
  std::vector<std::string> args = {"lame", "--quiet", "-t"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(wav);
  args.push_back(mp3);
  return run(args);
}

// mpg123's float output of every frame (no gapless trimming, no info frame
// handling), converted as our decoder converts: x 32768, clipped, truncated.
// `extra` are further mpg123 options (for example "-m", mix to mono).
inline bool referenceDecode(const std::string& mp3, const std::string& scratch,
                            std::vector<std::int16_t>& pcm, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"mpg123", "-q", "--no-gapless", "--no-infoframe", "-e", "f32", "-s"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(mp3);
  if (!run(args, scratch)) return false;
  std::FILE* f = std::fopen(scratch.c_str(), "rb");
  if (!f) return false;
  std::vector<float> samples;
  float buf[4096];
  std::size_t got;
  while ((got = std::fread(buf, sizeof(float), 4096, f)) > 0) samples.insert(samples.end(), buf, buf + got);
  std::fclose(f);
  pcm.resize(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double x = std::clamp(double(samples[i]) * 32768.0, -32768.0, 32767.0);
    pcm[i] = static_cast<std::int16_t>(static_cast<int>(x));
  }
  return true;
}

}  // namespace mp3test
