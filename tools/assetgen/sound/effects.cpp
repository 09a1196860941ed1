// Synthesis recipes of the 51 effect files. Each recipe renders a mono signal of roughly
// unit level; renderEffect() scales it to the effect's peak level. Looping recipes render
// twice their loop length and are folded into a seamless loop (dsp::foldLoop), so noise,
// filters and any other state wrap without a click; their tonal parts use whole numbers of
// cycles per loop so the fold does not beat.
#include "sound/effects.h"

#include <algorithm>
#include <cmath>

namespace assetgen::effects {

using dsp::Biquad;
using dsp::Buffer;
using dsp::kPi;
using dsp::kTwoPi;
using dsp::Phase;
using dsp::Rng;
using dsp::Svf;

namespace {

// The short name for the sample rate used in every time-to-sample conversion below.
constexpr double R = kRate;

size_t samplesFor(double seconds) {
  // Rounds to the nearest sample rather than truncating, so the same time always gives the same
  // sample count.
  return static_cast<size_t>(std::lround(seconds * R));
}

// ---------------------------------------------------------------------------------------
// Building blocks

// Normalises to unit peak and drives through a soft clipper: denser, louder bangs at the
// same peak level.
void saturate(Buffer& b, double drive) {
  // Normalising first fixes the level the drive acts on. norm keeps ±1 at ±1, while quieter parts
  // are lifted: with drive 2.5, a sample at 0.3 becomes tanh(0.75) / tanh(2.5) ≈ 0.64.
  dsp::scaleToPeak(b, 0.0);
  const double norm = 1.0 / std::tanh(drive);
  for (double& v : b) v = std::tanh(v * drive) * norm;
}

// An explosion: noise through a low-pass whose cut-off falls from startHz to endHz, a sine
// thump gliding down from thumpHz, and a long rumble of low-passed noise.
struct Blast {
  // Seeds the single noise stream that feeds the body, rumble and crackle.
  uint64_t seed = 1;
  double seconds = 1.5;
  double startHz = 5000, endHz = 150;
  double noiseTau = 0.35;  // decay of the bright noise body
  double thumpHz = 60;     // start pitch of the thump (glides to half)
  double thumpLevel = 0.9;
  double rumbleLevel = 0.5;  // low rumble under the tail
  double rumbleTau = 0.6;
  // The expected number of crackles per second; 0 turns them off without drawing any extra random
  // numbers.
  double crackle = 0.0;  // density of small crackles (per second)
  double attack = 0.002;
};

Buffer blast(const Blast& p) {
  const size_t n = samplesFor(p.seconds);
  Buffer out(n);
  // Noise is drawn in a fixed order on every sample. Adding or reordering a draw changes every
  // later sample for that seed.
  Rng rng(p.seed);
  Svf body, rumble;
  Biquad crackFilter;
  crackFilter.highpass(R, 1500, 0.7);
  Phase thump;
  double crackEnv = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = i / R;
    // The cut-off glides over 80% of the length and then holds. For example, the 1.5 s defaults
    // are at 5000 * (150 / 5000)^0.5 ≈ 866 Hz at 0.6 s.
    const double cut = dsp::expGlide(t, p.seconds * 0.8, p.startHz, p.endHz);
    body.set(R, cut, 0.2);
    rumble.set(R, 120, 0.3);
    const double w = rng.bipolar();
    const double env = dsp::attackDecay(t, p.attack, p.noiseTau);
    double s = body.process(w).low * env * 1.4;
    s += rumble.process(rng.bipolar()).low * p.rumbleLevel * 3.0 * dsp::attackDecay(t, 0.03, p.rumbleTau);
    // The thump falls an octave in its first 0.4 s.
    thump.advance(dsp::expGlide(t, 0.4, p.thumpHz, p.thumpHz * 0.5), R);
    s += std::sin(kTwoPi * thump.value) * p.thumpLevel * dsp::attackDecay(t, 0.004, 0.18);
    // Each sample fires with probability crackle / R, giving about crackle events per second. Each
    // event restarts the envelope at 0.3–1.0.
    if (p.crackle > 0 && rng.uniform() < p.crackle / R) crackEnv = rng.range(0.3, 1.0);
    // A per-sample factor of 0.992 makes each crackle fade within about a hundred samples.
    crackEnv *= 0.992;
    s += crackFilter.process(rng.bipolar()) * crackEnv * 0.5 * dsp::expDecay(t, p.seconds * 0.4);
    out[i] = s;
  }
  // The fade comes before saturate, which maps 0 to 0, so the tail still ends silent after
  // saturation.
  dsp::fadeOut(out, samplesFor(0.15));
  saturate(out, 2.5);
  return out;
}

// A short noisy crack with a low thump: gun shots.
Buffer gunshot(uint64_t seed, double seconds, double crackHz, double crackTau, double thumpHz,
               double thumpTau, double thumpLevel) {
  const size_t n = samplesFor(seconds);
  Buffer out(n);
  Rng rng(seed);
  Svf crack;
  Phase thump;
  for (size_t i = 0; i < n; ++i) {
    const double t = i / R;
    // The crack's low-pass closes to 15% of crackHz over the whole shot, so the noise dulls as it
    // decays.
    crack.set(R, dsp::expGlide(t, seconds, crackHz, crackHz * 0.15), 0.1);
    double s = crack.process(rng.bipolar()).low * 1.6 * dsp::attackDecay(t, 0.0008, crackTau);
    thump.advance(dsp::expGlide(t, 0.15, thumpHz * 1.6, thumpHz), R);
    s += std::sin(kTwoPi * thump.value) * thumpLevel * dsp::attackDecay(t, 0.002, thumpTau);
    out[i] = s;
  }
  // The fade is capped at 30% of the length. The 0.09 s machine-gun shot gets a 0.027 s fade
  // instead of 0.05 s.
  dsp::fadeOut(out, samplesFor(std::min(0.05, seconds * 0.3)));
  saturate(out, 2.0);
  return out;
}

// A mechanical click: a few milliseconds of band-passed noise and a short ringing tone.
void addClick(Buffer& out, double at, uint64_t seed, double toneHz, double level, double tau = 0.006) {
  // Each click owns its generator, so a given seed always gives the same click wherever it is
  // placed.
  Rng rng(seed);
  Biquad bp;
  bp.bandpass(R, toneHz * 1.5, 1.2);
  Phase ph;
  const size_t start = samplesFor(at);
  // The length is capped at the buffer's end. If start lies past the end, n is 0 and nothing is
  // written. Eight time constants cover the decay, for example 32 ms for tau = 0.004.
  const size_t n = std::min(out.size() - std::min(out.size(), start), samplesFor(tau * 8));
  for (size_t k = 0; k < n; ++k) {
    const double t = k / R;
    ph.advance(toneHz, R);
    const double s = bp.process(rng.bipolar()) * 2.0 * dsp::attackDecay(t, 0.0003, tau * 0.5) +
                     std::sin(kTwoPi * ph.value) * dsp::attackDecay(t, 0.0005, tau);
    out[start + k] += s * level;
  }
}

// A tone with an attack/release envelope added at a time offset.
enum class Wave { Sine, Square, Saw, Triangle };
// Only the square and saw use dt for edge correction; sine and triangle are already smooth.
double waveAt(Wave w, double phase, double dt) {
  switch (w) {
    case Wave::Sine:
      return dsp::sineAt(phase);
    case Wave::Square:
      return dsp::squareAt(phase, dt);
    case Wave::Saw:
      return dsp::sawAt(phase, dt);
    case Wave::Triangle:
      return dsp::triangleAt(phase);
  }
  // Reached only for a value outside the four enumerators.
  return 0;
}

void addTone(Buffer& out, double at, double seconds, double hzFrom, double hzTo, Wave wave, double level,
             double attack = 0.005, double release = 0.03, double vibratoHz = 0, double vibratoDepth = 0) {
  const size_t start = samplesFor(at);
  const size_t n = samplesFor(seconds);
  Phase ph;
  for (size_t k = 0; k < n && start + k < out.size(); ++k) {
    const double t = k / R;
    // The glide lasts the tone's own length; with equal start and end frequencies the pitch stays
    // fixed.
    double hz = dsp::expGlide(t, seconds, hzFrom, hzTo);
    if (vibratoHz > 0) hz *= 1.0 + vibratoDepth * std::sin(kTwoPi * vibratoHz * t);
    const double dt = ph.advance(hz, R);
    // Linear attack; the release below pulls the envelope to zero at the end. For example, with
    // seconds 0.1 and release 0.01, env is 0.5 at t = 0.095.
    double env = std::min(1.0, t / attack);
    if (t > seconds - release) env *= std::max(0.0, (seconds - t) / release);
    out[start + k] += waveAt(wave, ph.value, dt) * env * level;
  }
}

// Inharmonic metal strike: partials with their own decays.
void addMetal(Buffer& out, double at, uint64_t seed, double baseHz, double level, double tau) {
  static constexpr double kRatios[] = {1.0, 2.45, 3.91, 5.2, 6.73};
  static constexpr double kLevels[] = {1.0, 0.7, 0.5, 0.35, 0.2};
  const size_t start = samplesFor(at);
  // The base partial runs for six time constants; higher partials decay faster, tau / (1 + 0.5p),
  // down to tau / 3 for the fifth.
  const size_t n = samplesFor(tau * 6);
  for (int p = 0; p < 5; ++p) {
    Phase ph;
    const double hz = baseHz * kRatios[p];
    // A partial above 0.45 R is skipped, since it cannot be represented at this rate.
    if (hz > R * 0.45) continue;
    for (size_t k = 0; k < n && start + k < out.size(); ++k) {
      ph.advance(hz, R);
      out[start + k] += std::sin(kTwoPi * ph.value) * kLevels[p] * level *
                        dsp::attackDecay(k / R, 0.0005, tau / (1.0 + 0.5 * p));
    }
  }
  // A click at twice the base frequency gives the strike its transient.
  addClick(out, at, seed, baseHz * 2, level * 0.6, 0.004);
}

// Noise through a band-pass whose centre glides, shaped by an envelope function.
template <class Env>
void addSweptNoise(Buffer& out, double at, double seconds, uint64_t seed, double hzFrom, double hzTo,
                   double q, double level, Env env) {
  Rng rng(seed);
  Biquad bp;
  const size_t start = samplesFor(at);
  const size_t n = samplesFor(seconds);
  for (size_t k = 0; k < n && start + k < out.size(); ++k) {
    const double t = k / R;
    // The band-pass is redesigned every sample as its centre glides; Biquad keeps its state, so
    // the sweep is smooth.
    bp.bandpass(R, dsp::expGlide(t, seconds, hzFrom, hzTo), q);
    // The envelope gets the normalised position 0..1 rather than seconds.
    out[start + k] += bp.process(rng.bipolar()) * level * env(t / seconds);
  }
}

// Several detuned sines gliding together with a tremolo: magical shimmer.
void addShimmer(Buffer& out, double at, double seconds, double hzFrom, double hzTo, double level,
                double (*env)(double)) {
  // A fundamental, two copies 0.7% sharp and flat that beat against it, and components near the
  // second and third harmonics.
  static constexpr double kDetune[] = {1.0, 1.007, 0.993, 2.003, 2.998};
  static constexpr double kLevels[] = {0.5, 0.4, 0.4, 0.25, 0.12};
  const size_t start = samplesFor(at);
  const size_t n = samplesFor(seconds);
  for (int v = 0; v < 5; ++v) {
    Phase ph;
    for (size_t k = 0; k < n && start + k < out.size(); ++k) {
      const double t = k / R;
      ph.advance(dsp::expGlide(t, seconds, hzFrom, hzTo) * kDetune[v], R);
      // Each voice has its own tremolo rate, 11 to 15 Hz, so their peaks drift apart.
      const double trem = 0.75 + 0.25 * std::sin(kTwoPi * (11.0 + v) * t);
      out[start + k] += std::sin(kTwoPi * ph.value) * kLevels[v] * trem * level * env(t / seconds);
    }
  }
}

double envSwellFade(double u) {
  // A half sine: silent at both ends, loudest in the middle.
  return std::sin(kPi * std::clamp(u, 0.0, 1.0));
}
double envFadeOut(double u) {
  // The u * 40 ramp removes the step at the start by reaching full level at u = 0.025; then (1 -
  // u)^1.5 falls to zero.
  return std::pow(1.0 - std::clamp(u, 0.0, 1.0), 1.5) * std::min(1.0, u * 40);
}
double envFadeIn(double u) {
  const double r = std::pow(std::clamp(u, 0.0, 1.0), 1.5);
  // Above u = 0.9 the rise is multiplied by (1 - u) * 10, which is 1 at 0.9 and 0 at 1, so the
  // sound ends silent.
  return u > 0.9 ? r * (1.0 - u) * 10.0 : r;
}

// ---------------------------------------------------------------------------------------
// One-shots

Buffer explosion1() {
  // Blast defaults apart from seed, length and crackle.
  return blast({.seed = 11, .seconds = 1.5, .crackle = 6});
}
Buffer explosion2() {
  return blast({.seed = 12,
                .seconds = 1.3,
                .startHz = 8000,
                .endHz = 250,
                .noiseTau = 0.25,
                .thumpHz = 75,
                .rumbleLevel = 0.4,
                .rumbleTau = 0.45,
                .crackle = 14});
}
Buffer explosion3() {
  return blast({.seed = 13,
                .seconds = 1.8,
                .startHz = 2200,
                .endHz = 90,
                .noiseTau = 0.5,
                .thumpHz = 45,
                .thumpLevel = 0.6,
                .rumbleLevel = 0.8,
                .rumbleTau = 0.8,
                .attack = 0.03});
}
Buffer playerExplosion() {
  Buffer b = blast({.seed = 21,
                    .seconds = 2.5,
                    .startHz = 7000,
                    .endHz = 120,
                    .noiseTau = 0.55,
                    .thumpHz = 55,
                    .thumpLevel = 1.0,
                    .rumbleLevel = 0.8,
                    .rumbleTau = 0.9,
                    .crackle = 10});
  // A separate generator for the debris leaves the blast's noise stream unchanged.
  Rng rng(2121);
  for (int k = 0; k < 14; ++k) {  // debris falling back: small metal bits
    // Hits land between 0.3 and 1.7 s and get quieter later. At 1.7 s the level is 0.12 * 0.15 =
    // 0.018.
    const double at = 0.3 + rng.uniform() * 1.4;
    addMetal(b, at, 300 + k, rng.range(900, 2600), 0.12 * (1.0 - at / 2.0), 0.03);
  }
  return b;
}
Buffer slowExplosion() {
  return blast({.seed = 52,
                .seconds = 2.5,
                .startHz = 3000,
                .endHz = 80,
                .noiseTau = 0.9,
                .thumpHz = 40,
                .thumpLevel = 0.7,
                .rumbleLevel = 1.0,
                .rumbleTau = 1.2,
                .crackle = 4,
                .attack = 0.08});
}
Buffer fireballExplosion() {
  return blast({.seed = 43,
                .seconds = 1.0,
                .startHz = 2500,
                .endHz = 300,
                .noiseTau = 0.3,
                .thumpHz = 70,
                .thumpLevel = 0.4,
                .rumbleLevel = 0.3,
                .rumbleTau = 0.35,
                .crackle = 25,
                .attack = 0.012});
}

Buffer bounce() {
  Buffer b(samplesFor(0.15));
  addTone(b, 0, 0.15, 180, 80, Wave::Sine, 1.0, 0.001, 0.1);
  // The tone fades with a 40 ms decay; the click is added afterwards, so it is not faded.
  for (size_t i = 0; i < b.size(); ++i) b[i] *= dsp::expDecay(i / R, 0.04);
  addClick(b, 0, 3, 700, 0.35, 0.004);
  return b;
}

Buffer metal() {
  Buffer b(samplesFor(0.3));
  addMetal(b, 0, 4, 1100, 1.0, 0.09);
  dsp::fadeOut(b, samplesFor(0.05));
  return b;
}

Buffer buttonDown() {
  Buffer b(samplesFor(0.08));
  addClick(b, 0, 5, 1400, 1.0, 0.006);
  // A second, lower click at half level 18 ms later.
  addClick(b, 0.018, 6, 900, 0.5, 0.006);
  return b;
}

Buffer click() {
  Buffer b(samplesFor(0.05));
  addClick(b, 0, 54, 2200, 1.0, 0.004);
  return b;
}

Buffer switchClicks(bool rising) {
  Buffer b(samplesFor(0.1));
  // rising orders the two pitches low to high; otherwise high to low.
  addClick(b, 0, 14, rising ? 1300 : 2100, 0.8, 0.005);
  addClick(b, 0.045, 15, rising ? 2100 : 1300, 1.0, 0.005);
  return b;
}
Buffer switchOn() {
  return switchClicks(true);
}
Buffer switchOff() {
  return switchClicks(false);
}

Buffer setSfxVolume() {
  Buffer b(samplesFor(0.3));
  addTone(b, 0, 0.3, 880, 880, Wave::Sine, 1.0, 0.004, 0.08);
  // An octave at 15% level brightens the beep.
  addTone(b, 0, 0.3, 1760, 1760, Wave::Sine, 0.15, 0.004, 0.08);
  return b;
}

Buffer laser() {
  const size_t n = samplesFor(0.25);
  Buffer b(n);
  Phase ph, ph2;
  Svf lp;
  for (size_t i = 0; i < n; ++i) {
    const double t = i / R;
    const double hz = dsp::expGlide(t, 0.25, 1800, 300);
    const double dt = ph.advance(hz, R);
    // The second oscillator runs 1% sharp, so the two beat.
    const double dt2 = ph2.advance(hz * 1.01, R);
    // The low-pass follows four times the pitch, so the sound dulls as the pitch falls.
    lp.set(R, hz * 4, 0.3);
    const double s = dsp::squareAt(ph.value, dt) + 0.6 * dsp::sawAt(ph2.value, dt2);
    b[i] = lp.process(s).low * dsp::attackDecay(t, 0.002, 0.1);
  }
  dsp::fadeOut(b, samplesFor(0.03));
  return b;
}

Buffer laserHit() {
  Buffer b(samplesFor(0.4));
  addSweptNoise(b, 0, 0.4, 8, 4500, 1500, 2.0, 1.6, [](double u) { return dsp::attackDecay(u, 0.01, 0.3); });
  addTone(b, 0, 0.35, 1200, 200, Wave::Triangle, 0.45, 0.002, 0.1);
  // An overall decay over both parts, added last.
  for (size_t i = 0; i < b.size(); ++i) b[i] *= dsp::expDecay(i / R, 0.15);
  return b;
}

Buffer flashbulb() {
  Buffer b(samplesFor(0.4));
  addClick(b, 0, 17, 3000, 1.0, 0.004);
  addClick(b, 0.012, 18, 1800, 0.6, 0.004);
  // The tone rises an octave, from 3000 to 6000 Hz, with a slow 0.2 s attack, starting 20 ms after
  // the clicks.
  addTone(b, 0.02, 0.38, 3000, 6000, Wave::Sine, 0.3, 0.2, 0.08);
  return b;
}

Buffer ufoBeep() {
  Buffer b(samplesFor(0.3));
  // Two triangle notes of 0.15 s each with a 14 Hz vibrato of 2%; the second is higher.
  addTone(b, 0, 0.15, 1050, 1050, Wave::Triangle, 0.9, 0.004, 0.02, 14, 0.02);
  addTone(b, 0.15, 0.15, 1400, 1400, Wave::Triangle, 0.9, 0.004, 0.04, 14, 0.02);
  return b;
}

Buffer clear() {
  Buffer b(samplesFor(0.5));
  // A noise band sweeps down from 5000 to 300 Hz under a half-sine swell.
  addSweptNoise(b, 0, 0.5, 19, 5000, 300, 1.5, 1.5, envSwellFade);
  return b;
}

Buffer doomBell() {
  const size_t n = samplesFor(3.0);
  Buffer b(n);
  static constexpr double kRatios[] = {0.5, 1.0, 2.76, 5.4, 8.93};
  static constexpr double kLevels[] = {0.35, 1.0, 0.55, 0.3, 0.12};
  static constexpr double kTaus[] = {2.2, 1.6, 0.8, 0.4, 0.2};
  for (int p = 0; p < 5; ++p) {
    Phase ph;
    for (size_t i = 0; i < n; ++i) {
      const double t = i / R;
      // Partials of 110 Hz × ratio, each 0.15% sharper per index (0.6% for the fifth), so they do
      // not lock together.
      ph.advance(110 * kRatios[p] * (1.0 + 0.0015 * p), R);
      const double beat = 1.0 + 0.1 * std::sin(kTwoPi * 1.3 * t);  // slow beating of a big bell
      b[i] += std::sin(kTwoPi * ph.value) * kLevels[p] * beat * dsp::attackDecay(t, 0.003, kTaus[p]);
    }
  }
  addClick(b, 0, 22, 600, 0.4, 0.01);
  dsp::fadeOut(b, samplesFor(0.3));
  return b;
}

Buffer bigTurretFire() {
  // The arguments are seed, length, crack cut-off, crack decay, thump pitch, thump decay and thump
  // level; the three guns differ only in these.
  return gunshot(23, 0.8, 3500, 0.12, 65, 0.28, 1.3);
}
Buffer turretFire() {
  return gunshot(25, 0.4, 5000, 0.06, 90, 0.12, 0.9);
}
Buffer machineGun() {
  return gunshot(33, 0.09, 7000, 0.018, 130, 0.025, 0.6);
}

Buffer startForceField() {
  Buffer b(samplesFor(0.8));
  // The envelope reaches full level at u = 1/6, then falls as 1 - u² to silence at the end.
  addShimmer(b, 0, 0.8, 200, 1200, 1.0, [](double u) { return std::min(1.0, u * 6) * (1.0 - u * u); });
  addTone(b, 0, 0.8, 110, 220, Wave::Saw, 0.12, 0.05, 0.2);
  return b;
}

Buffer notPossible() {
  Buffer b(samplesFor(0.3));
  Svf lp;
  addTone(b, 0, 0.1, 150, 150, Wave::Square, 0.8, 0.003, 0.01);
  addTone(b, 0.15, 0.1, 150, 150, Wave::Square, 0.8, 0.003, 0.01);
  lp.set(R, 1800, 0.2);
  // One filter pass over the whole buffer smooths the square edges; its state carries through the
  // 50 ms gap.
  for (double& v : b) v = lp.process(v).low;
  return b;
}

Buffer rocketLaunch() {
  Buffer b(samplesFor(0.8));
  addClick(b, 0, 29, 400, 1.0, 0.02);
  // Noise starts 10 ms after the click and sweeps up from 500 to 3200 Hz, ramping in over the
  // first 1/8.
  addSweptNoise(b, 0.01, 0.79, 290, 500, 3200, 1.2, 2.2,
                [](double u) { return std::min(1.0, u * 8) * std::pow(1.0 - u, 1.2); });
  addTone(b, 0.0, 0.3, 120, 60, Wave::Sine, 0.5, 0.002, 0.2);
  return b;
}

// A voice-like howl: a sawtooth through three vowel formants.
Buffer howl(uint64_t seed, double seconds, double hzFrom, double hzTo, double growlHz) {
  const size_t n = samplesFor(seconds);
  Buffer b(n);
  Rng rng(seed);
  Phase ph;
  Biquad f1, f2, f3;
  // Three fixed band-pass formants weighted 1, 0.6 and 0.25 below give the vowel colour.
  f1.bandpass(R, 700, 5);
  f2.bandpass(R, 1150, 6);
  f3.bandpass(R, 2500, 7);
  for (size_t i = 0; i < n; ++i) {
    const double t = i / R, u = t / seconds;
    // A 5.5 Hz vibrato of 2.5% on the glide.
    double hz = dsp::expGlide(t, seconds, hzFrom, hzTo) * (1.0 + 0.025 * std::sin(kTwoPi * 5.5 * t));
    const double dt = ph.advance(hz, R);
    double src = dsp::sawAt(ph.value, dt) + 0.15 * rng.bipolar();
    // With growlHz above 0, the amplitude is modulated between 0.2 and 1.0, with noise jittering
    // the phase.
    if (growlHz > 0) src *= 0.6 + 0.4 * std::sin(kTwoPi * growlHz * t + rng.bipolar() * 0.3);
    const double s = f1.process(src) * 1.0 + f2.process(src) * 0.6 + f3.process(src) * 0.25;
    // Ramps in over the first 1/12, then falls as (1 - u)^0.8 to silence at the end.
    b[i] = s * 2.5 * std::min(1.0, u * 12) * std::pow(1.0 - u, 0.8);
  }
  return b;
}
Buffer wolfDie() {
  return howl(30, 1.2, 600, 200, 0);
}
Buffer wolfHurt() {
  Buffer b = howl(31, 0.5, 330, 260, 32);
  Buffer yelp = howl(311, 0.22, 700, 1000, 0);
  // The yelp is mixed in from 0.26 s. 0.26 + 0.22 s ends before the 0.5 s body, so the index stays
  // inside b.
  for (size_t i = 0; i < yelp.size(); ++i) b[samplesFor(0.26) + i] += yelp[i] * 0.7;
  return b;
}

Buffer teleport() {
  Buffer b(samplesFor(1.0));
  // A rising pentatonic arpeggio of bell-like plucks.
  static constexpr int kSteps[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24, 26};
  for (int k = 0; k < 12; ++k) {
    // Steps are semitones above 523.25 Hz; for example, step 12 gives 1046.5 Hz.
    const double hz = 523.25 * std::pow(2.0, kSteps[k] / 12.0);
    // Notes start 60 ms apart; the last begins at 0.66 s, and its 0.3 s length ends at 0.96 s,
    // inside the buffer.
    const double at = k * 0.06;
    const size_t start = samplesFor(at), n = samplesFor(0.3);
    Phase car, mod;
    for (size_t i = 0; i < n && start + i < b.size(); ++i) {
      const double t = i / R;
      mod.advance(hz * 3.5, R);
      car.advance(hz, R);
      // A modulator at 3.5 times the pitch, with an index falling from 2 on a 50 ms decay, gives a
      // bright attack that mellows.
      const double idx = 2.0 * dsp::expDecay(t, 0.05);
      b[start + i] += std::sin(kTwoPi * car.value + idx * std::sin(kTwoPi * mod.value)) * 0.4 *
                      dsp::attackDecay(t, 0.002, 0.09);
    }
  }
  // Phaser: a sweeping first-order all-pass chain mixed with the dry signal.
  double z[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = i / R;
    // The all-pass frequency sweeps between 400 and 3000 Hz at 1.2 Hz.
    const double hz = 400 + 2600 * (0.5 + 0.5 * std::sin(kTwoPi * 1.2 * t));
    // First-order all-pass coefficient from the bilinear transform.
    const double tn = std::tan(kPi * hz / R), a = (tn - 1) / (tn + 1);
    double x = b[i];
    // Four stages in series; each element of z is the state of one stage.
    for (double& s : z) {
      const double y = a * x + s;
      s = x - a * y;
      x = y;
    }
    // Summing dry and phase-shifted signals cancels them where they are out of phase, which gives
    // the moving notches.
    b[i] = 0.6 * b[i] + 0.6 * x;
  }
  dsp::fadeOut(b, samplesFor(0.1));
  return b;
}

Buffer ammo1() {
  Buffer b(samplesFor(0.4));
  addMetal(b, 0.0, 34, 1500, 0.8, 0.03);
  addMetal(b, 0.15, 341, 1250, 1.0, 0.04);
  dsp::fadeOut(b, samplesFor(0.05));
  return b;
}

Buffer ammo2() {
  Buffer b(samplesFor(0.4));
  double at = 0;
  for (int k = 0; k < 9; ++k) {  // a ratchet that speeds up
    addClick(b, at, 350 + k, 1800 + 60 * k, 0.7 + 0.03 * k, 0.004);
    // Gaps shrink by 3 ms, from 45 down to 21 ms. After nine clicks at = 0.297 s, so the metal
    // lands at 0.317 s.
    at += 0.045 - 0.003 * k;
  }
  addMetal(b, at + 0.02, 359, 900, 0.5, 0.05);
  dsp::fadeOut(b, samplesFor(0.05));
  return b;
}

Buffer tsing(uint64_t seed, double startHz) {
  Buffer b(samplesFor(0.3));
  // Falls to 55% of the start pitch with a 35 Hz, 1% vibrato, then an overall 120 ms decay.
  addTone(b, 0, 0.3, startHz, startHz * 0.55, Wave::Sine, 1.0, 0.002, 0.05, 35, 0.01);
  for (size_t i = 0; i < b.size(); ++i) b[i] *= dsp::expDecay(i / R, 0.12);
  // The click comes after the decay, so it keeps its level.
  addClick(b, 0, seed, startHz * 0.8, 0.4, 0.003);
  return b;
}
Buffer tsing1() {
  return tsing(36, 3900);
}
Buffer tsing2() {
  return tsing(37, 3100);
}
Buffer tsing3() {
  return tsing(38, 2400);
}

Buffer neg() {
  Buffer b(samplesFor(0.3));
  addTone(b, 0, 0.12, 330, 330, Wave::Square, 0.5, 0.003, 0.02);
  // A lower second note that sags from 220 to 200 Hz.
  addTone(b, 0.13, 0.17, 220, 200, Wave::Square, 0.5, 0.003, 0.06);
  Svf lp;
  lp.set(R, 2000, 0.2);
  for (double& v : b) v = lp.process(v).low;
  return b;
}

Buffer repair() {
  Buffer b(samplesFor(0.4));
  // Four clicks 40 ms apart, then two rising tones, the second with its octave at 10%.
  for (int k = 0; k < 4; ++k) addClick(b, k * 0.04, 410 + k, 1600, 0.7, 0.004);
  addTone(b, 0.17, 0.11, 880, 880, Wave::Sine, 0.5, 0.003, 0.03);
  addTone(b, 0.26, 0.14, 1318.5, 1318.5, Wave::Sine, 0.5, 0.003, 0.08);
  addTone(b, 0.26, 0.14, 2637, 2637, Wave::Sine, 0.1, 0.003, 0.08);
  return b;
}

Buffer fireball() {
  Buffer b(samplesFor(0.6));
  addSweptNoise(b, 0, 0.6, 42, 600, 2200, 0.9, 2.0, envSwellFade);
  // A 24 Hz flutter between 0.3 and 1.0 of the level.
  for (size_t i = 0; i < b.size(); ++i) b[i] *= 0.65 + 0.35 * std::sin(kTwoPi * 24 * i / R);
  Buffer low(b.size());
  // A second, low band with its own seed, so it does not follow the high band's noise.
  addSweptNoise(low, 0, 0.6, 421, 150, 250, 0.8, 1.5, envSwellFade);
  for (size_t i = 0; i < b.size(); ++i) b[i] += low[i];
  return b;
}

// Engine pulses: each cycle a decaying low resonance; used by the start sound and the loop.
double enginePulse(double phase, double hz) {
  // phase / hz is the time since the pulse began. The sine at 2.2 times hz decays by e^-3.5 each
  // cycle. At 45 Hz the resonance is 99 Hz.
  const double t = phase / hz;
  return std::sin(kTwoPi * 2.2 * hz * t) * std::exp(-t * hz * 3.5);
}

Buffer startGame() {
  const size_t n = samplesFor(1.5);
  Buffer b(n);
  Rng rng(44);
  Phase ph;
  Svf lp;
  lp.set(R, 600, 0.3);
  for (size_t i = 0; i < n; ++i) {
    const double t = i / R;
    // Shifting t by 0.1 holds 14 Hz for the first 0.1 s, then glides to 46 Hz by 0.9 s.
    const double hz = dsp::expGlide(t - 0.1, 0.8, 14, 46);
    ph.advance(hz, R);
    // Ramps in over 0.15 s, holds until 1.0 s, then falls linearly to zero at 1.45 s.
    double env = std::min(1.0, t / 0.15) * (t < 1.0 ? 1.0 : std::max(0.0, 1.0 - (t - 1.0) / 0.45));
    b[i] = lp.process(enginePulse(ph.value, hz) + 0.2 * rng.bipolar()).low * env * 0.8;
  }
  // A bright horn stab announcing the round: an A major triad of filtered saws.
  Buffer horn(n);
  // An A major triad plus the root an octave below, all entering at 0.85 s.
  for (double hz : {440.0, 554.37, 659.26, 220.0})
    addTone(horn, 0.85, 0.55, hz, hz, Wave::Saw, 0.25, 0.02, 0.2);
  Svf hl;
  hl.set(R, 2500, 0.2);
  // The horn has its own low-pass, so the engine's 600 Hz filter does not dull it.
  for (size_t i = 0; i < n; ++i) b[i] += hl.process(horn[i]).low;
  return b;
}

Buffer speed() {
  const size_t n = samplesFor(0.6);
  Buffer b(n);
  Phase ph;
  Svf lp;
  Rng rng(45);
  for (size_t i = 0; i < n; ++i) {
    const double t = i / R, u = t / 0.6;
    const double hz = dsp::expGlide(t, 0.6, 150, 1200);
    const double dt = ph.advance(hz, R);
    lp.set(R, hz * 3, 0.5);
    // u^0.7 moves the swell's peak earlier: envSwellFade peaks at u^0.7 = 0.5, at u ≈ 0.37, about
    // 0.22 s.
    b[i] = lp.process(dsp::sawAt(ph.value, dt) + 0.3 * rng.bipolar()).low * envSwellFade(std::pow(u, 0.7));
  }
  return b;
}

Buffer invisibilityOn() {
  Buffer b(samplesFor(0.8));
  // The same shimmer as invisibilityOff with the glide and envelope reversed: falling pitch,
  // fading out.
  addShimmer(b, 0, 0.8, 2000, 500, 1.0, envFadeOut);
  return b;
}
Buffer invisibilityOff() {
  Buffer b(samplesFor(0.8));
  addShimmer(b, 0, 0.8, 500, 2000, 1.0, envFadeIn);
  return b;
}

// A brass-like note: a saw through a low-pass that opens with the attack.
void addBrass(Buffer& out, double at, double seconds, double hz, double level) {
  const size_t start = samplesFor(at), n = samplesFor(seconds);
  Phase a, c;
  Svf lp;
  for (size_t i = 0; i < n && start + i < out.size(); ++i) {
    const double t = i / R;
    // Vibrato begins only after 0.15 s, so the short 0.16 s notes stay almost steady.
    const double vib = 1.0 + (t > 0.15 ? 0.006 * std::sin(kTwoPi * 5.5 * t) : 0.0);
    // Two saws 0.4% apart thicken the tone.
    const double dta = a.advance(hz * vib, R), dtc = c.advance(hz * vib * 1.004, R);
    const double env =
        std::min(1.0, t / 0.03) * (t > seconds - 0.06 ? std::max(0.0, (seconds - t) / 0.06) : 1.0);
    // The cut-off opens from 400 Hz to as much as 3400 Hz in 50 ms, and follows env, so it closes
    // again during the release.
    lp.set(R, 400 + 3000 * std::min(1.0, t / 0.05) * (0.6 + 0.4 * env), 0.25);
    out[start + i] += lp.process(dsp::sawAt(a.value, dta) + dsp::sawAt(c.value, dtc)).low * 0.5 * env * level;
  }
}

Buffer capture() {
  Buffer b(samplesFor(1.0));
  addBrass(b, 0.0, 0.16, 392.0, 0.8);
  addBrass(b, 0.18, 0.16, 523.25, 0.9);
  // Three rising notes; the last is held longest.
  addBrass(b, 0.36, 0.6, 659.26, 1.0);
  return b;
}

Buffer f16() {
  const size_t n = samplesFor(3.0);
  Buffer b(n);
  Rng rng(49);
  Svf lp;
  Phase whine, whine2;
  for (size_t i = 0; i < n; ++i) {
    const double t = i / R, u = t / 3.0;
    // Doppler: pitch falls as the jet passes at about 1.3 s.
    const double doppler = 1.0 + 0.18 * -std::tanh((t - 1.3) * 3.0);
    // A bell curve peaking at 1.3 s; it drives both the noise brightness and the whine level.
    const double closeness = std::exp(-std::pow((t - 1.3) / 0.7, 2.0));
    lp.set(R, 800 + 5000 * closeness, 0.2);
    double s = lp.process(rng.bipolar()).low * 1.4;
    whine.advance(2600 * doppler, R);
    whine2.advance(1300 * doppler, R);
    s += (0.25 * std::sin(kTwoPi * whine.value) + 0.15 * std::sin(kTwoPi * whine2.value)) * closeness;
    // Fades in over the first 10% and out over the last 1/6.
    b[i] = s * (0.15 + 0.85 * closeness) * std::min(1.0, u * 10) * std::min(1.0, (1.0 - u) * 6);
  }
  return b;
}

Buffer timeUp() {
  Buffer b(samplesFor(1.5));
  for (int k = 0; k < 3; ++k) {
    // Three two-note pairs starting 0.5 s apart; each pair fills 0.4 s.
    addTone(b, k * 0.5, 0.2, 960, 960, Wave::Square, 0.35, 0.004, 0.02);
    addTone(b, k * 0.5 + 0.2, 0.2, 720, 720, Wave::Square, 0.35, 0.004, 0.03);
  }
  Svf lp;
  lp.set(R, 3000, 0.2);
  for (double& v : b) v = lp.process(v).low;
  return b;
}

Buffer airStrike() {
  Buffer b(samplesFor(1.5));
  // A short noise burst; the rising tone and its octave enter at 0.12 s and run to the end.
  addSweptNoise(b, 0, 0.18, 51, 1600, 1400, 1.5, 2.0,
                [](double u) { return std::min(1.0, u * 20) * (1.0 - u); });
  addTone(b, 0.12, 1.38, 400, 1000, Wave::Triangle, 0.7, 0.15, 0.25, 4.5, 0.01);
  addTone(b, 0.12, 1.38, 800, 2000, Wave::Sine, 0.15, 0.15, 0.25, 4.5, 0.01);
  return b;
}

Buffer collapse() {
  Buffer b = blast({.seed = 53,
                    .seconds = 2.0,
                    .startHz = 1500,
                    .endHz = 150,
                    .noiseTau = 0.8,
                    .thumpHz = 50,
                    .thumpLevel = 0.5,
                    .rumbleLevel = 0.9,
                    .rumbleTau = 1.0,
                    .attack = 0.05});
  // The blast is halved after its own saturation, leaving room for the stones added on top.
  for (double& v : b) v *= 0.5;
  Rng rng(530);
  for (int k = 0; k < 40; ++k) {  // stones hitting the ground
    const double at = rng.uniform() * 1.5;
    // Later stones are quieter; at 1.5 s the factor is 1 - 1.5 / 1.8 ≈ 0.17.
    const double level = 0.35 * rng.range(0.4, 1.0) * (1.0 - at / 1.8);
    // Each stone is a tiny gunshot with its own seed and random pitches.
    Buffer stone = gunshot(5300 + k, 0.08, rng.range(1500, 4000), 0.01, rng.range(80, 200), 0.02, 0.6);
    const size_t start = samplesFor(at);
    for (size_t i = 0; i < stone.size() && start + i < b.size(); ++i) b[start + i] += stone[i] * level;
  }
  return b;
}

Buffer gate() {
  const size_t n = samplesFor(1.0);
  Buffer b(n);
  Phase ph;
  Svf lp;
  lp.set(R, 500, 0.4);
  for (size_t i = 0; i < n; ++i) {
    const double t = i / R;
    const double hz = 95 * (1.0 + 0.05 * std::sin(kTwoPi * 4 * t));
    const double dt = ph.advance(hz, R);
    // The hum fades out over 50 ms from 0.8 s, as the clunk lands.
    const double env = std::min(1.0, t / 0.08) * (t < 0.8 ? 1.0 : std::max(0.0, 1.0 - (t - 0.8) / 0.05));
    b[i] = lp.process(dsp::sawAt(ph.value, dt)).low * env * 0.5;
  }
  Buffer clunk = gunshot(55, 0.18, 1500, 0.02, 70, 0.06, 1.0);
  // The clunk starts at 0.8 s and is 0.18 s long, so it ends at 0.98 s, inside the 1.0 s buffer.
  for (size_t i = 0; i < clunk.size(); ++i) b[samplesFor(0.8) + i] += clunk[i];
  addMetal(b, 0.8, 551, 700, 0.3, 0.05);
  return b;
}

// ---------------------------------------------------------------------------------------
// Loops: each renders twice its loop length (see foldLoop).

Buffer forceField() {
  // Two 1 s loops' worth. The tones are computed from t at 110, 220 and 330 Hz, with a 6 Hz
  // tremolo and a 3 Hz noise swell, all whole numbers of cycles per second.
  const size_t n = 2 * samplesFor(1.0);
  Buffer b(n);
  Rng rng(6);
  Biquad bp;
  bp.bandpass(R, 1800, 3);
  for (size_t i = 0; i < n; ++i) {
    const double t = i / R;
    const double trem = 0.7 + 0.3 * std::sin(kTwoPi * 6 * t);
    double s = std::sin(kTwoPi * 110 * t) * 0.6 + std::sin(kTwoPi * 220 * t) * 0.4 +
               std::sin(kTwoPi * 330 * t) * 0.12;
    s += bp.process(rng.bipolar()) * 0.25 * (0.5 + 0.5 * std::sin(kTwoPi * 3 * t));
    b[i] = s * trem;
  }
  return b;
}

Buffer tankEngine() {
  const size_t n = 2 * samplesFor(0.8);
  Buffer b(n);
  Rng rng(9);
  Svf lp, noiseLp;
  lp.set(R, 420, 0.35);
  noiseLp.set(R, 300, 0.2);
  const double hz = 45;  // 36 firing pulses per 0.8-s loop
  for (size_t i = 0; i < n; ++i) {
    const double t = i / R;
    double phase = t * hz;
    phase -= std::floor(phase);
    // A second, weaker pulse half a cycle later, at 0.5 × 0.6 = 0.3 level.
    const double s = enginePulse(phase, hz) + 0.5 * enginePulse(std::fmod(phase + 0.5, 1.0), hz) * 0.6;
    b[i] = lp.process(s).low * 1.5 + noiseLp.process(rng.bipolar()).low * 0.5 +
           0.15 * std::sin(kTwoPi * 22.5 * t);  // half-rate rumble
  }
  return b;
}

Buffer turretEngine() {
  const size_t n = 2 * samplesFor(0.5);
  Buffer b(n);
  Rng rng(13);
  Svf lp;
  lp.set(R, 1200, 0.3);
  Biquad gear;
  gear.bandpass(R, 2500, 4);
  Phase ph;
  for (size_t i = 0; i < n; ++i) {
    const double t = i / R;
    const double hz = 400 * (1.0 + 0.01 * std::sin(kTwoPi * 8 * t));  // 8 Hz: 4 wobbles per loop
    const double dt = ph.advance(hz, R);
    // The wobble averages out over whole cycles, so the 400 Hz tone completes 200 cycles per 0.5 s
    // loop.
    b[i] = lp.process(dsp::sawAt(ph.value, dt)).low * 0.6 + gear.process(rng.bipolar()) * 0.25;
  }
  return b;
}

Buffer heliLoop() {
  const size_t n = 2 * samplesFor(1.0);
  Buffer b(n);
  Rng rng(26);
  Svf slapLp, bed;
  slapLp.set(R, 900, 0.3);
  bed.set(R, 2000, 0.1);
  for (size_t i = 0; i < n; ++i) {
    const double t = i / R;
    double phase = t * 16;  // 16 blade slaps per second
    phase -= std::floor(phase);
    // Each slap rises within a few hundredths of a cycle, then decays over the rest; 16 slaps fit
    // in each 1 s loop.
    const double slap = std::exp(-phase * 9.0) * (1.0 - std::exp(-phase * 300.0));
    double s = slapLp.process(rng.bipolar()).low * slap * 2.5;
    s += std::sin(kTwoPi * 16 * t * 3) * slap * 0.5;  // body thump at every slap
    // 1200 and 2400 Hz make whole numbers of cycles per second, so they meet the fold in phase.
    s += (std::sin(kTwoPi * 1200 * t) * 0.08 + std::sin(kTwoPi * 2400 * t) * 0.04);  // turbine
    s += bed.process(rng.bipolar()).low * 0.12;
    b[i] = s;
  }
  return b;
}

Buffer flameLoop() {
  const size_t n = 2 * samplesFor(2.0);
  Buffer b(n);
  Rng rng(27);
  Svf roar;
  roar.set(R, 450, 0.25);
  Biquad crackHp;
  crackHp.highpass(R, 2500, 0.7);
  dsp::OnePole wobble;
  wobble.set(R, 3);
  double crack = 0;
  for (size_t i = 0; i < n; ++i) {
    // Smoothed noise at 3 Hz gives a slow flicker of the roar level between 0.6 and well above 1.
    const double m = 0.6 + 0.8 * std::fabs(wobble.process(rng.bipolar() * 3.0));
    double s = roar.process(rng.bipolar()).low * 2.0 * m;
    // About nine cracks per second, each decaying by 0.996 per sample.
    if (rng.uniform() < 9.0 / R) crack = rng.range(0.4, 1.0);
    crack *= 0.996;
    s += crackHp.process(rng.bipolar()) * crack * 0.8;
    b[i] = s;
  }
  return b;
}

// ---------------------------------------------------------------------------------------

const std::vector<Effect> kEffects = {
    {"Explosion1.wav", false, -1.2, explosion1},
    {"Explosion2.wav", false, -1.2, explosion2},
    {"Explosion3.wav", false, -1.5, explosion3},
    {"Bounce.wav", false, -1.2, bounce},
    {"Metal.wav", false, -1.2, metal},
    {"ButtonDown.wav", false, -6.0, buttonDown},
    {"ForceField.wav", true, -8.0, forceField},
    {"Laser.wav", false, -6.0, laser},
    {"LaserHit.wav", false, -4.0, laserHit},
    {"TankEngine.wav", true, -8.0, tankEngine},
    {"TurretEngine.wav", true, -9.0, turretEngine},
    {"SwitchOn.wav", false, -6.0, switchOn},
    {"SwitchOff.wav", false, -6.0, switchOff},
    {"SetSFXVolume.wav", false, -9.0, setSfxVolume},
    {"Flashbulb.wav", false, -5.0, flashbulb},
    {"UfoBeep.wav", false, -9.0, ufoBeep},
    {"Clear.wav", false, -5.0, clear},
    {"PlayerExplosion.wav", false, -1.2, playerExplosion},
    {"DoomBell.wav", false, -3.0, doomBell},
    {"BigTurretFire.wav", false, -1.5, bigTurretFire},
    {"StartForceField.wav", false, -5.0, startForceField},
    {"TurretFire.wav", false, -2.0, turretFire},
    {"HeliLoop.wav", true, -4.0, heliLoop},
    {"FlameLoop.wav", true, -8.0, flameLoop},
    {"NotPossible.wav", false, -11.0, notPossible},
    {"RocketLaunch.wav", false, -3.0, rocketLaunch},
    {"WolfDie.wav", false, -3.0, wolfDie},
    {"WolfHurt.wav", false, -4.0, wolfHurt},
    {"Teleport.wav", false, -5.0, teleport},
    {"MachineGun.wav", false, -4.0, machineGun},
    {"Ammo1.wav", false, -5.0, ammo1},
    {"Ammo2.wav", false, -5.0, ammo2},
    {"Tsing1.wav", false, -5.0, tsing1},
    {"Tsing2.wav", false, -5.0, tsing2},
    {"Tsing3.wav", false, -5.0, tsing3},
    {"Neg.wav", false, -11.0, neg},
    {"Repair.wav", false, -5.0, repair},
    {"Fireball.wav", false, -3.0, fireball},
    {"FireballExplosion.wav", false, -2.0, fireballExplosion},
    {"StartGame.wav", false, -3.0, startGame},
    {"Speed.wav", false, -6.0, speed},
    {"InvisibilityOn.wav", false, -6.0, invisibilityOn},
    {"InvisibilityOff.wav", false, -6.0, invisibilityOff},
    {"Capture.wav", false, -5.0, capture},
    {"F16.wav", false, -2.0, f16},
    {"TimeUp.wav", false, -10.0, timeUp},
    {"AirStrike.wav", false, -5.0, airStrike},
    {"SlowExplosion.wav", false, -1.2, slowExplosion},
    {"Collapse.wav", false, -4.0, collapse},
    {"Click.wav", false, -7.0, click},
    {"Gate.wav", false, -4.0, gate},
};

}  // namespace

const std::vector<Effect>& allEffects() {
  // The table's order is the order callers see.
  return kEffects;
}

Buffer renderEffect(const Effect& e) {
  Buffer b = e.render();
  if (e.looping) {
    // Loop recipes render an even count, 2 × samplesFor, so halving gives the exact loop length.
    b = dsp::foldLoop(b, b.size() / 2);
    // The mean is removed after folding, so the finished loop has no DC offset.
    dsp::removeMean(b);
  } else {
    // One-shots start and end at rest: no click when a buffer is started or cut.
    dsp::fadeIn(b, 8);
    // 8 samples in and 64 out.
    dsp::fadeOut(b, 64);
  }
  // Scaling comes last, so every file peaks at its table level; for example, -6 dB gives a peak of
  // about 0.5.
  dsp::scaleToPeak(b, e.peakDb);
  return b;
}

}  // namespace assetgen::effects
