/*
 * Implements the filter designs, the oscillator edge correction and the buffer helpers declared in
 * the dsp header. The filter design methods compute coefficients only, after clamping the cut-off,
 * and leave the running state alone, so a caller can redesign a filter on every sample while it
 * keeps processing. The buffer helpers work in place, except foldLoop and toPcm16, which return
 * new buffers.
 */
#include "sound/dsp.h"

#include <algorithm>

namespace assetgen::dsp {

void Biquad::set(double b0, double b1, double b2, double a0, double a1, double a2) {
  // Dividing every coefficient by a0 normalises it to 1, which is why process() has no a0 term.
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

namespace {
double clampHz(double rate, double hz) {
  // Keeps the design away from 0 Hz and from Nyquist. For example, at a rate of 48000 the upper
  // limit is 21600 Hz.
  return std::clamp(hz, 5.0, rate * 0.45);
}
}  // namespace

void Biquad::lowpass(double rate, double hz, double q) {
  const double w = kTwoPi * clampHz(rate, hz) / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::highpass(double rate, double hz, double q) {
  const double w = kTwoPi * clampHz(rate, hz) / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::bandpass(double rate, double hz, double q) {
  const double w = kTwoPi * clampHz(rate, hz) / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::peak(double rate, double hz, double q, double gainDb) {
  // Dividing by 40 gives the square root of the linear gain, as the peaking design needs. For
  // example, +6 dB gives a ≈ 1.41.
  const double a = std::pow(10.0, gainDb / 40.0);
  const double w = kTwoPi * clampHz(rate, hz) / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  set(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

void Svf::set(double rate, double hz, double resonance) {
  // tan() prewarps the cut-off so the trapezoidal integrators land exactly on hz.
  g_ = std::tan(kPi * clampHz(rate, hz) / rate);
  // Resonance is clamped to 0..0.98, so the damping k runs from 2 down to 0.04; a smaller k gives
  // a sharper peak.
  k_ = 2.0 - 2.0 * std::clamp(resonance, 0.0, 0.98);
  a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
  a2_ = g_ * a1_;
  a3_ = g_ * a2_;
}

Svf::Out Svf::process(double x) {
  const double v3 = x - ic2_;
  const double v1 = a1_ * ic1_ + a2_ * v3;
  const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  // The trapezoidal integrator state is updated as 2 * output - old state.
  ic1_ = 2 * v1 - ic1_;
  ic2_ = 2 * v2 - ic2_;
  return {v2, v1, x - k_ * v1 - v2};
}

double polyBlep(double t, double dt) {
  // A zero or negative step disables the correction.
  if (dt <= 0) return 0;
  if (t < dt) {
    const double u = t / dt;
    // Just after the wrap, u runs 0..1 and the correction runs from -1 to 0.
    return u + u - u * u - 1.0;
  }
  if (t > 1.0 - dt) {
    const double u = (t - 1.0) / dt;
    // Just before the wrap, u runs from -1 to 0 and the correction runs from 0 to 1, matching the
    // other side at the edge.
    return u * u + u + u + 1.0;
  }
  return 0;
}

double sawAt(double phase, double dt) {
  // The naive saw jumps from +1 to -1 at the wrap; subtracting the correction rounds that step off
  // across one sample on each side.
  return 2.0 * phase - 1.0 - polyBlep(phase, dt);
}

double squareAt(double phase, double dt, double duty) {
  double v = phase < duty ? 1.0 : -1.0;
  v += polyBlep(phase, dt);
  // The falling edge at duty is corrected by the same function on the phase shifted so that the
  // edge falls at 0, wrapped back into [0, 1).
  double shifted = phase - duty;
  shifted -= std::floor(shifted);
  v -= polyBlep(shifted, dt);
  return v;
}

double peakOf(const Buffer& b) {
  double p = 0;
  for (double v : b) p = std::max(p, std::fabs(v));
  return p;
}

void scaleToPeak(Buffer& b, double peakDb) {
  const double p = peakOf(b);
  // An empty or silent buffer is left as it is, which avoids dividing by zero.
  if (p <= 0) return;
  const double g = dbToGain(peakDb) / p;
  for (double& v : b) v *= g;
}

void fadeIn(Buffer& b, size_t samples) {
  samples = std::min(samples, b.size());
  // The first sample is multiplied by smoothStep(0) = 0, so the buffer starts at exactly zero.
  for (size_t i = 0; i < samples; ++i) b[i] *= smoothStep(static_cast<double>(i) / samples);
}

void fadeOut(Buffer& b, size_t samples) {
  samples = std::min(samples, b.size());
  const size_t n = b.size();
  // The last sample gets weight 0, and the weights rise towards the start of the fade.
  for (size_t i = 0; i < samples; ++i) b[n - 1 - i] *= smoothStep(static_cast<double>(i) / samples);
}

void removeMean(Buffer& b) {
  if (b.empty()) return;
  double sum = 0;
  for (double v : b) sum += v;
  const double mean = sum / static_cast<double>(b.size());
  for (double& v : b) v -= mean;
}

Buffer foldLoop(const Buffer& twice, size_t loopLength) {
  Buffer out(loopLength);
  for (size_t i = 0; i < loopLength; ++i) {
    // The half-sample offset keeps the weights symmetric. sin² + cos² = 1 gives equal power, and
    // the last output sample is almost entirely twice[loopLength - 1], which leads straight into
    // twice[loopLength], itself almost all of out[0].
    const double u = (static_cast<double>(i) + 0.5) / static_cast<double>(loopLength);
    const double in = std::sin(0.5 * kPi * u), outW = std::cos(0.5 * kPi * u);
    out[i] = twice[i] * in + twice[i + loopLength] * outW;
  }
  return out;
}

std::vector<int16_t> toPcm16(const Buffer& b) {
  std::vector<int16_t> pcm(b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    // Values are rounded and then clipped. For example, 1.0 gives 32767, and 1.2 gives 39320,
    // which is clipped to 32767.
    const double v = std::clamp(std::round(b[i] * 32767.0), -32768.0, 32767.0);
    pcm[i] = static_cast<int16_t>(v);
  }
  return pcm;
}

}  // namespace assetgen::dsp
