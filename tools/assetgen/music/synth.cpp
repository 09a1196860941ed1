/*
 * Renders each instrument note sample by sample into a bus and applies master processing to whole
 * buffers. playNote wraps the note in a Writer, which pans each sample and adds it at note.start +
 * i to the dry buffer and, when present and the send is positive, to the echo and reverb buffers.
 * applyEcho and applyReverb read a send buffer and add their wet output into another buffer. For
 * circular buffers, they and removeDc run two laps, so filter and delay state wraps round the
 * loop. removeDc, softLimit, normalize and fadeEdges work in place, and toPcm converts a buffer to
 * interleaved 16-bit samples.
 */
#include "music/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "sound/dsp.h"

namespace assetgen::music {

using dsp::kPi;
using dsp::kTwoPi;

namespace {

constexpr double R = kRate;

// Truncates toward zero, e.g. 0.4 s gives 17640 frames at 44100 Hz.
size_t frames(double seconds) {
  return static_cast<size_t>(seconds * R);
}

// Equal-power pan gains.
void panGains(double pan, double& l, double& r) {
  // Maps pan -1..+1 onto 0..pi/2, so l*l + r*r stays 2. Pan 0 gives l = r = 1 (unity), and pan -1
  // gives l = sqrt 2, r = 0.
  const double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * 0.25 * kPi;
  l = std::cos(a) * 1.41421356;
  r = std::sin(a) * 1.41421356;
}

// Writes a mono note signal to the bus with its pan and sends.
class Writer {
 public:
  // Pan gains are worked out once per note. Every sample then reuses them.
  Writer(const Note& n, const Bus& bus) : note_(n), bus_(bus) { panGains(n.pan, gl_, gr_); }
  void put(size_t i, double v) { putStereo(i, v * gl_, v * gr_); }
  void putStereo(size_t i, double l, double r) {
    // Frames past the buffer's end are dropped by StereoBuffer::add, or wrapped to the start when
    // the buffer is circular.
    const size_t f = note_.start + i;
    bus_.dry->add(f, l, r);
    // Sends scale the already panned pair, so the echo and reverb keep the note's stereo position.
    if (bus_.echo && note_.echoSend > 0) bus_.echo->add(f, l * note_.echoSend, r * note_.echoSend);
    if (bus_.reverb && note_.reverbSend > 0) bus_.reverb->add(f, l * note_.reverbSend, r * note_.reverbSend);
  }

 private:
  const Note& note_;
  const Bus& bus_;
  double gl_ = 1, gr_ = 1;
};

// Linear attack, hold while the gate is open, exponential-ish linear release.
double gateEnv(size_t i, size_t attack, size_t gate, size_t release) {
  // Example with attack 10, gate 100, release 50: i=5 gives 0.5, i=125 gives 0.5, and i>=150 gives
  // 0. With release 0 the second test already yields 0, so there is no division by zero. A gate
  // shorter than the attack releases from the partial ramp value.
  double e = attack > 0 && i < attack ? static_cast<double>(i) / attack : 1.0;
  if (i >= gate) e *= i >= gate + release ? 0.0 : 1.0 - static_cast<double>(i - gate) / release;
  return e;
}

void kick(const Note& n, Writer& w, uint64_t seed) {
  dsp::Rng rng(seed);
  const size_t len = frames(0.4);
  double phase = 0;
  for (size_t i = 0; i < len; ++i) {
    const double t = i / R;
    // The pitch sweeps from 164 Hz at the onset down toward 44 Hz, with a 28 ms time constant. The
    // phase is accumulated, so the sweep has no discontinuities.
    const double hz = 44 + 120 * std::exp(-t / 0.028);
    phase += hz / R;
    const double amp = std::min(1.0, t / 0.001) * std::exp(-t / 0.2);
    // Noise during the first 4 ms only, fading linearly, gives the beater click.
    const double click = t < 0.004 ? rng.bipolar() * (1.0 - t / 0.004) * 0.25 : 0.0;
    w.put(i, (std::sin(kTwoPi * phase) * amp + click) * n.velocity);
  }
}

void snare(const Note& n, Writer& w, uint64_t seed) {
  dsp::Rng rng(seed);
  dsp::Biquad bp, hp;
  // Noise passes through the band-pass first and then the high-pass, leaving a 700 Hz-and-up band
  // centred near 2200 Hz.
  bp.bandpass(R, 2200, 0.7);
  hp.highpass(R, 700, 0.7);
  const size_t len = frames(0.32);
  double phase = 0;
  for (size_t i = 0; i < len; ++i) {
    const double t = i / R;
    // The body tone slides from 225 Hz to 185 Hz within about 10 ms.
    phase += (185 + 40 * std::exp(-t / 0.01)) / R;
    const double tone = std::sin(kTwoPi * phase) * std::exp(-t / 0.05) * 0.55;
    const double noise = hp.process(bp.process(rng.bipolar())) * 2.2 * std::exp(-t / 0.1);
    w.put(i, (tone + noise) * std::min(1.0, t / 0.0008) * n.velocity);
  }
}

void hat(const Note& n, Writer& w, uint64_t seed, double tau) {
  dsp::Rng rng(seed);
  dsp::Biquad hp1, hp2;
  hp1.highpass(R, 7000, 0.7);
  hp2.highpass(R, 7000, 0.7);
  // A few inharmonic square partials make the hat metallic rather than plain hiss.
  static constexpr std::array<double, 4> kHz = {3140, 4680, 5930, 8120};
  std::array<double, 4> ph = {0.1, 0.37, 0.61, 0.83};
  // Six time constants long, where exp(-6) is about 0.0025. The closed hat (tau 0.022) lasts about
  // 0.13 s and the open hat (tau 0.16) about 0.96 s.
  const size_t len = frames(tau * 6);
  for (size_t i = 0; i < len; ++i) {
    const double t = i / R;
    double metal = 0;
    for (size_t k = 0; k < kHz.size(); ++k) {
      ph[k] += kHz[k] / R;
      // Keeps each phase in [0, 1), so the 50% threshold below gives a square wave. The four ±0.25
      // partials sum to within ±1.
      ph[k] -= std::floor(ph[k]);
      metal += ph[k] < 0.5 ? 0.25 : -0.25;
    }
    const double v = hp2.process(hp1.process(rng.bipolar() * 0.8 + metal * 0.5));
    w.put(i, v * std::min(1.0, t / 0.0005) * std::exp(-t / tau) * n.velocity * 2.6);
  }
}

void tom(const Note& n, Writer& w) {
  const double hz = midiToHz(n.pitch);
  const size_t len = frames(0.45);
  double phase = 0;
  for (size_t i = 0; i < len; ++i) {
    const double t = i / R;
    // The pitch starts 1.6 times the note's frequency and settles to it within about 0.1 s.
    phase += hz * (1.0 + 0.6 * std::exp(-t / 0.04)) / R;
    w.put(i, std::sin(kTwoPi * phase) * std::min(1.0, t / 0.001) * std::exp(-t / 0.16) * n.velocity);
  }
}

void crash(const Note& n, Writer& w, uint64_t seed) {
  // Separate generators, with seeds 99 apart, give the two channels different noise for a wide
  // stereo image.
  dsp::Rng rng(seed), rng2(seed + 99);
  dsp::Biquad hpL, hpR, bpL, bpR;
  hpL.highpass(R, 3500, 0.7);
  hpR.highpass(R, 3500, 0.7);
  bpL.peak(R, 6500, 1.0, 6);
  bpR.peak(R, 6500, 1.0, 6);
  const size_t len = frames(2.2);
  for (size_t i = 0; i < len; ++i) {
    const double t = i / R;
    const double env = std::min(1.0, t / 0.002) * std::exp(-t / 0.55) * n.velocity * 0.8;
    w.putStereo(i, bpL.process(hpL.process(rng.bipolar())) * env,
                bpR.process(hpR.process(rng2.bipolar())) * env);
  }
}

void bass(const Note& n, Writer& w) {
  const double hz = midiToHz(n.pitch);
  const size_t release = frames(0.06);
  // The sound continues past the gate for the release time. The same holds for pad, lead and
  // brass.
  const size_t len = n.length + release;
  dsp::Svf lp;
  // The second oscillator starts at a phase offset. Its frequency ratio of 1.006, about 10 cents,
  // makes it beat slowly against the first.
  double p1 = 0, p2 = 0.3, p3 = 0;
  const double dt1 = hz / R, dt2 = hz * 1.006 / R;
  double filterEnv = 1.0;
  // The per-sample factor makes filterEnv fall by a factor of e every 0.13 s.
  const double filterDecay = std::exp(-1.0 / (0.13 * R));
  for (size_t i = 0; i < len; ++i) {
    p1 += dt1;
    p1 -= std::floor(p1);
    p2 += dt2;
    p2 -= std::floor(p2);
    p3 += dt1;
    p3 -= std::floor(p3);
    // The cutoff is recomputed every 16 samples to save work. At velocity 1 it starts at 1450 Hz
    // and decays toward 150 Hz.
    if ((i & 15) == 0) lp.set(R, 150 + 1300 * n.velocity * filterEnv, 0.35);
    filterEnv *= filterDecay;
    const double osc = dsp::sawAt(p1, dt1) + 0.5 * dsp::sawAt(p2, dt2) + 0.8 * std::sin(kTwoPi * p3);
    w.put(i, lp.process(osc).low * gateEnv(i, frames(0.004), n.length, release) * 0.55 * n.velocity);
  }
}

void pad(const Note& n, Writer& w, uint64_t seed) {
  const double hz = midiToHz(n.pitch);
  dsp::Rng rng(seed);
  const size_t attack = frames(0.3), release = frames(0.7);
  const size_t len = n.length + release;
  static constexpr std::array<double, 3> kDetuneCents = {-9, 0, 9};
  static constexpr std::array<double, 3> kSpread = {-0.7, 0.0, 0.7};
  std::array<double, 3> ph, dt, gl, gr;
  for (size_t v = 0; v < 3; ++v) {
    // Each of the three voices gets a seeded random start phase, so repeated chords do not
    // phase-align identically.
    ph[v] = rng.uniform();
    // Cents convert to a frequency ratio; ±9 cents is a ratio of about 1.0052.
    dt[v] = hz * std::pow(2.0, kDetuneCents[v] / 1200.0) / R;
    panGains(kSpread[v], gl[v], gr[v]);
  }
  dsp::Svf lpL, lpR;
  const double lfoPhase = rng.uniform();
  for (size_t i = 0; i < len; ++i) {
    if ((i & 31) == 0) {
      // A 0.15 Hz LFO sweeps the cutoff between 850 Hz and 1750 Hz, updated every 32 samples.
      const double cut = 1300 + 450 * std::sin(kTwoPi * (lfoPhase + 0.15 * i / R));
      lpL.set(R, cut, 0.15);
      lpR.set(R, cut, 0.15);
    }
    double l = 0, r = 0;
    for (size_t v = 0; v < 3; ++v) {
      ph[v] += dt[v];
      ph[v] -= std::floor(ph[v]);
      const double s = dsp::sawAt(ph[v], dt[v]);
      l += s * gl[v];
      r += s * gr[v];
    }
    const double env = gateEnv(i, attack, n.length, release) * 0.15 * n.velocity;
    w.putStereo(i, lpL.process(l).low * env, lpR.process(r).low * env);
  }
}

void pluck(const Note& n, Writer& w) {
  const double hz = midiToHz(n.pitch);
  const size_t release = frames(0.05);
  // The note is capped at 0.6 s. Passing len - release as the gate closes the envelope at the
  // note's length or at 0.6 s, whichever comes first.
  const size_t len = std::min(n.length, frames(0.6)) + release;
  double pc = 0, pm = 0;
  for (size_t i = 0; i < len; ++i) {
    const double t = i / R;
    pm += 2.0 * hz / R;
    pc += hz / R;
    // The modulator runs at twice the carrier frequency. Its index decays from 2.2 with a 70 ms
    // constant, so the pluck starts bright and mellows.
    const double index = 2.2 * std::exp(-t / 0.07);
    const double s = std::sin(kTwoPi * pc + index * std::sin(kTwoPi * pm));
    w.put(i, s * std::exp(-t / 0.22) * gateEnv(i, frames(0.002), len - release, release) * 0.5 * n.velocity);
  }
}

void lead(const Note& n, Writer& w) {
  const double hz = midiToHz(n.pitch);
  const size_t release = frames(0.12);
  const size_t len = n.length + release;
  dsp::Svf lp;
  double p1 = 0, p2 = 0.5;
  for (size_t i = 0; i < len; ++i) {
    const double t = i / R;
    // Vibrato waits 180 ms, then ramps over 200 ms to ±0.4% frequency at 5.6 Hz.
    const double vib = t > 0.18 ? 0.004 * std::min(1.0, (t - 0.18) / 0.2) * std::sin(kTwoPi * 5.6 * t) : 0.0;
    const double dt1 = hz * (1.0 + vib) / R, dt2 = hz * (1.0 + vib) * 1.003 / R;
    p1 += dt1;
    p1 -= std::floor(p1);
    p2 += dt2;
    p2 -= std::floor(p2);
    // The filter starts near 5000 Hz and closes toward 2400 Hz within a few tenths of a second.
    if ((i & 15) == 0) lp.set(R, 2400 + 2600 * std::exp(-t / 0.15), 0.2);
    // A 30 % pulse averages -0.4: add it back so the lead carries no DC.
    const double s = 0.6 * (dsp::squareAt(p1, dt1, 0.3) + 0.4) + 0.5 * dsp::sawAt(p2, dt2);
    // The gate envelope is multiplied by an accent, 1.0 at onset decaying to 0.8.
    const double env = gateEnv(i, frames(0.012), n.length, release) * (0.8 + 0.2 * std::exp(-t / 0.1));
    w.put(i, lp.process(s).low * env * 0.55 * n.velocity);
  }
}

void brass(const Note& n, Writer& w) {
  const double hz = midiToHz(n.pitch);
  const size_t release = frames(0.15);
  const size_t len = n.length + release;
  dsp::Svf lp;
  double p1 = 0, p2 = 0.25;
  for (size_t i = 0; i < len; ++i) {
    const double t = i / R;
    const double vib = t > 0.25 ? 0.003 * std::sin(kTwoPi * 5.2 * t) : 0.0;
    const double dt1 = hz * (1 + vib) / R, dt2 = hz * (1 + vib) * 1.0045 / R;
    p1 += dt1;
    p1 -= std::floor(p1);
    p2 += dt2;
    p2 -= std::floor(p2);
    // The filter opens over 60 ms from 500 Hz to 3700 Hz at velocity 1, or to 2900 Hz at velocity
    // 0.
    if ((i & 15) == 0) lp.set(R, 500 + 3200 * std::min(1.0, t / 0.06) * (0.75 + 0.25 * n.velocity), 0.2);
    const double s = dsp::sawAt(p1, dt1) + dsp::sawAt(p2, dt2);
    w.put(i, lp.process(s).low * gateEnv(i, frames(0.025), n.length, release) * 0.3 * n.velocity);
  }
}

void bell(const Note& n, Writer& w) {
  const double hz = midiToHz(n.pitch);
  // The bell rings a fixed 2.5 s and ignores note.length. Its 3.5:1 modulator ratio makes the
  // partials inharmonic.
  const size_t len = frames(2.5);
  double pc = 0, pm = 0;
  for (size_t i = 0; i < len; ++i) {
    const double t = i / R;
    pm += 3.5 * hz / R;
    pc += hz / R;
    const double index = 3.0 * std::exp(-t / 0.4);
    const double s = std::sin(kTwoPi * pc + index * std::sin(kTwoPi * pm));
    w.put(i, s * std::min(1.0, t / 0.002) * std::exp(-t / 0.9) * 0.4 * n.velocity);
  }
}

}  // namespace

double midiToHz(double midi) {
  return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

void playNote(Instrument instrument, const Note& note, const Bus& bus, uint64_t seed) {
  Writer w(note, bus);
  // Drums, pluck and bell set their own durations; seed matters only for the noise instruments and
  // the pad's phases.
  switch (instrument) {
    case Instrument::Kick:
      return kick(note, w, seed);
    case Instrument::Snare:
      return snare(note, w, seed);
    case Instrument::ClosedHat:
      return hat(note, w, seed, 0.022);
    case Instrument::OpenHat:
      return hat(note, w, seed, 0.16);
    case Instrument::Tom:
      return tom(note, w);
    case Instrument::Crash:
      return crash(note, w, seed);
    case Instrument::Bass:
      return bass(note, w);
    case Instrument::Pad:
      return pad(note, w, seed);
    case Instrument::Pluck:
      return pluck(note, w);
    case Instrument::Lead:
      return lead(note, w);
    case Instrument::Brass:
      return brass(note, w);
    case Instrument::Bell:
      return bell(note, w);
  }
}

namespace {

// Runs a per-frame process over the send; for a circular buffer it runs two laps and keeps
// the second, so the state at the loop's start is what its end leaves behind.
template <class Fn>
void overBuffer(const StereoBuffer& send, StereoBuffer& out, Fn&& fn) {
  const size_t n = send.frames();
  // The first lap of a circular buffer only primes the state; its output is discarded.
  const size_t laps = send.circular() ? 2 : 1;
  for (size_t lap = 0; lap < laps; ++lap) {
    const bool keep = lap + 1 == laps;
    for (size_t i = 0; i < n; ++i) {
      double l = send.left[i], r = send.right[i];
      fn(l, r);
      if (keep) {
        out.left[i] += static_cast<float>(l);
        out.right[i] += static_cast<float>(r);
      }
    }
  }
}

class DelayLine {
 public:
  // Lengths are clamped to at least 1. A zero delay therefore becomes a one-frame delay instead of
  // an empty buffer.
  explicit DelayLine(size_t length) : buf_(std::max<size_t>(length, 1), 0.0) {}
  // Returns the value written buffer-length writes ago, so read-before-write gives a delay of
  // exactly the buffer length.
  double read() const { return buf_[pos_]; }
  void write(double v) {
    buf_[pos_] = v;
    if (++pos_ == buf_.size()) pos_ = 0;
  }

 private:
  std::vector<double> buf_;
  size_t pos_ = 0;
};

class Comb {
 public:
  Comb(size_t length, double feedback, double damping) : line_(length), fb_(feedback), damp_(damping) {}
  double process(double x) {
    const double y = line_.read();
    // A one-pole low-pass inside the feedback loop. Higher damping dulls the repeats faster, and 0
    // leaves them unfiltered.
    store_ = y * (1.0 - damp_) + store_ * damp_;
    line_.write(x + store_ * fb_);
    return y;
  }

 private:
  DelayLine line_;
  double fb_, damp_, store_ = 0;
};

class Allpass {
 public:
  explicit Allpass(size_t length) : line_(length) {}
  double process(double x) {
    const double b = line_.read();
    line_.write(x + b * 0.5);
    // The all-pass has a fixed gain of 0.5. It diffuses the comb output without colouring its
    // spectrum.
    return b - x;
  }

 private:
  DelayLine line_;
};

}  // namespace

void applyEcho(const StereoBuffer& send, StereoBuffer& out, size_t delayFrames, double feedback,
               double level) {
  // One delay line per channel, both of the same length.
  DelayLine dl(delayFrames), dr(delayFrames);
  dsp::OnePole toneL, toneR;
  toneL.set(R, 3500);
  toneR.set(R, 3500);
  overBuffer(send, out, [&](double& l, double& r) {
    const double el = dl.read(), er = dr.read();
    // Ping-pong: each channel's echo feeds the other side.
    dl.write(l + toneR.process(er) * feedback);
    dr.write(r + toneL.process(el) * feedback);
    // Only the wet signal is produced; the dry sound is already in the mix.
    l = el * level;
    r = er * level;
  });
}

void applyReverb(const StereoBuffer& send, StereoBuffer& out, double roomSize, double damping, double level) {
  // Comb and all-pass lengths are in frames. The right channel's filters are 23 frames longer to
  // decorrelate it from the left.
  static constexpr std::array<size_t, 4> kCombs = {1557, 1617, 1491, 1422};
  static constexpr std::array<size_t, 2> kAllpasses = {556, 441};
  constexpr size_t kSpread = 23;
  std::vector<Comb> cl, cr;
  std::vector<Allpass> al, ar;
  for (size_t c : kCombs) {
    cl.emplace_back(c, roomSize, damping);
    cr.emplace_back(c + kSpread, roomSize, damping);
  }
  for (size_t a : kAllpasses) {
    al.emplace_back(a);
    ar.emplace_back(a + kSpread);
  }
  overBuffer(send, out, [&](double& l, double& r) {
    // Both channels receive the same mono sum; stereo width comes only from the filter lengths.
    const double in = (l + r) * 0.5;
    double yl = 0, yr = 0;
    for (auto& c : cl) yl += c.process(in);
    for (auto& c : cr) yr += c.process(in);
    for (auto& a : al) yl = a.process(yl);
    for (auto& a : ar) yr = a.process(yr);
    // The 0.25 balances the sum of the four combs.
    l = yl * level * 0.25;
    r = yr * level * 0.25;
  });
}

void removeDc(StereoBuffer& b, double hz) {
  // One-pole high-pass; a circular buffer runs two laps so the filter state wraps too.
  const double a = std::exp(-kTwoPi * hz / R);
  for (std::vector<float>* ch : {&b.left, &b.right}) {
    std::vector<float>& x = *ch;
    double prevIn = 0, prevOut = 0;
    const size_t laps = b.circular() ? 2 : 1;
    for (size_t lap = 0; lap < laps; ++lap) {
      const bool keep = lap + 1 == laps;
      for (size_t i = 0; i < x.size(); ++i) {
        const double in = x[i];
        // Computes y[i] = a * (y[i-1] + x[i] - x[i-1]). It removes the steady offset and passes
        // the rest nearly unchanged.
        prevOut = a * (prevOut + in - prevIn);
        prevIn = in;
        if (keep) x[i] = static_cast<float>(prevOut);
      }
    }
  }
}

void softLimit(StereoBuffer& b, double knee, double ceiling) {
  // Example with knee 0.8 and ceiling 1: an input of 1.2 becomes 0.8 + 0.2*tanh(2) ≈ 0.993. tanh
  // has slope 1 at zero, so the curve joins the straight part without a kink.
  const double range = ceiling - knee;
  auto curve = [&](float x) {
    const double a = std::fabs(x);
    if (a <= knee) return x;
    const double y = knee + range * std::tanh((a - knee) / range);
    return static_cast<float>(x < 0 ? -y : y);
  };
  for (float& v : b.left) v = curve(v);
  for (float& v : b.right) v = curve(v);
}

void normalize(StereoBuffer& b, double peakDb) {
  float peak = 0;
  for (float v : b.left) peak = std::max(peak, std::fabs(v));
  for (float v : b.right) peak = std::max(peak, std::fabs(v));
  // A silent buffer is left unchanged, which also avoids dividing by zero.
  if (peak <= 0) return;
  // One gain for both channels keeps the stereo balance while the loudest sample lands on
  // dbToGain(peakDb).
  const float g = static_cast<float>(dsp::dbToGain(peakDb) / peak);
  for (float& v : b.left) v *= g;
  for (float& v : b.right) v *= g;
}

void fadeEdges(StereoBuffer& b, size_t fadeInFrames, size_t fadeOutFrames) {
  const size_t n = b.frames();
  for (size_t i = 0; i < std::min(fadeInFrames, n); ++i) {
    // The ramp rises from 0 at the first frame. A zero fade length skips the loop, so there is no
    // division by zero.
    const float g = static_cast<float>(dsp::smoothStep(static_cast<double>(i) / fadeInFrames));
    b.left[i] *= g;
    b.right[i] *= g;
  }
  for (size_t i = 0; i < std::min(fadeOutFrames, n); ++i) {
    const float g = static_cast<float>(dsp::smoothStep(static_cast<double>(i) / fadeOutFrames));
    // The fade-out mirrors the fade-in, counting back from the last frame, so the last frame gets
    // gain smoothStep(0).
    b.left[n - 1 - i] *= g;
    b.right[n - 1 - i] *= g;
  }
}

std::vector<int16_t> toPcm(const StereoBuffer& b) {
  std::vector<int16_t> pcm(b.frames() * 2);
  auto conv = [](float v) {
    // Values are rounded and clamped before the cast, so out-of-range samples clip instead of
    // wrapping. 1.0 maps to 32767 and -1.0 to -32767.
    return static_cast<int16_t>(std::clamp(std::lround(static_cast<double>(v) * 32767.0), -32768l, 32767l));
  };
  for (size_t i = 0; i < b.frames(); ++i) {
    pcm[2 * i] = conv(b.left[i]);
    pcm[2 * i + 1] = conv(b.right[i]);
  }
  return pcm;
}

}  // namespace assetgen::music
