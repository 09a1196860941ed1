// Small signal-processing kit shared by the effect and music generators:
// a seeded noise source, oscillators, filters, envelopes and buffer helpers.
// Everything is plain double arithmetic with no hidden state, so a given
// recipe always renders the same samples.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen::dsp {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Deterministic noise source (xorshift64*): the same seed gives the same sequence on every run.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (state_ == 0) state_ = 1;
  }
  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  // Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  // Uniform in [-1, 1): white noise.
  double bipolar() { return uniform() * 2.0 - 1.0; }
  // Uniform in [lo, hi).
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

 private:
  uint64_t state_;
};

// Second-order IIR section with the usual cookbook designs; coefficients may be changed
// per sample for sweeps (the state is kept).
class Biquad {
 public:
  void lowpass(double rate, double hz, double q);
  void highpass(double rate, double hz, double q);
  void bandpass(double rate, double hz, double q);  // 0 dB peak gain
  void peak(double rate, double hz, double q, double gainDb);
  double process(double x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }
  void reset() { z1_ = z2_ = 0; }

 private:
  void set(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// State-variable filter (trapezoidal form), stable under fast cut-off sweeps; one call gives
// low-, band- and high-pass outputs.
class Svf {
 public:
  struct Out {
    double low, band, high;
  };
  void set(double rate, double hz, double resonance);  // resonance 0..~0.97
  Out process(double x);
  void reset() { ic1_ = ic2_ = 0; }

 private:
  double g_ = 0, k_ = 2, a1_ = 1, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// One-pole smoothing low-pass.
class OnePole {
 public:
  void set(double rate, double hz) { a_ = 1.0 - std::exp(-kTwoPi * hz / rate); }
  double process(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_ = 1, y_ = 0;
};

// Band-limited oscillator shapes evaluated from a phase in cycles [0, 1) and the phase step
// per sample (for the polyBLEP edge correction).
double polyBlep(double t, double dt);
inline double sineAt(double phase) {
  return std::sin(kTwoPi * phase);
}
double sawAt(double phase, double dt);
double squareAt(double phase, double dt, double duty = 0.5);
inline double triangleAt(double phase) {
  return 4.0 * std::fabs(phase - std::floor(phase + 0.5)) - 1.0;
}

// Phase accumulator in cycles.
struct Phase {
  double value = 0;
  double advance(double hz, double rate) {
    const double dt = hz / rate;
    value += dt;
    value -= std::floor(value);
    return dt;
  }
};

// Envelope helpers on a time in seconds.
inline double expDecay(double t, double tau) {
  return t < 0 ? 0 : std::exp(-t / tau);
}
// Attack-decay envelope: linear rise over attack, then exponential fall with time constant tau.
inline double attackDecay(double t, double attack, double tau) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}
// Exponential glide from a to b over duration (held at b afterwards).
inline double expGlide(double t, double duration, double a, double b) {
  if (t <= 0) return a;
  if (t >= duration) return b;
  return a * std::pow(b / a, t / duration);
}
// Raised-cosine ramps for fades (0 at u = 0, 1 at u = 1).
inline double smoothStep(double u) {
  if (u <= 0) return 0;
  if (u >= 1) return 1;
  return 0.5 - 0.5 * std::cos(kPi * u);
}
inline double dbToGain(double db) {
  return std::pow(10.0, db / 20.0);
}

// Buffer helpers.
using Buffer = std::vector<double>;
double peakOf(const Buffer& b);
void scaleToPeak(Buffer& b, double peakDb);
void fadeIn(Buffer& b, size_t samples);
void fadeOut(Buffer& b, size_t samples);
void removeMean(Buffer& b);
// Turns a rendering of twice the loop length into a seamless loop of the given length:
// the first half fades in while the second fades out (equal power), so the last sample of
// the result leads straight into its first.
Buffer foldLoop(const Buffer& twice, size_t loopLength);
// Converts to 16-bit PCM with rounding and clipping.
std::vector<int16_t> toPcm16(const Buffer& b);

}  // namespace assetgen::dsp
