// The music sequencer: score notation turns into notes of the right pitch, and a loop render
// wraps round without a seam even with echo and reverb tails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "music/score.h"

namespace {

using namespace assetgen::music;

// Fundamental frequency of a mono stretch by normalised autocorrelation (first strong peak).
double pitchHz(const std::vector<float>& x, size_t from, size_t count) {
  const size_t minLag = kRate / 1500, maxLag = kRate / 40;
  std::vector<double> r(maxLag + 1, 0.0);
  for (size_t lag = minLag; lag <= maxLag; ++lag) {
    double num = 0, e1 = 0, e2 = 0;
    for (size_t i = from; i < from + count; ++i) {
      num += static_cast<double>(x[i]) * x[i + lag];
      e1 += static_cast<double>(x[i]) * x[i];
      e2 += static_cast<double>(x[i + lag]) * x[i + lag];
    }
    r[lag] = num / std::sqrt(e1 * e2 + 1e-20);
  }
  const double best = *std::max_element(r.begin() + static_cast<long>(minLag), r.end());
  // The shortest lag that comes close to the best match is the period (not a multiple of it).
  for (size_t lag = minLag + 1; lag < maxLag; ++lag) {
    if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      // Parabolic refinement around the peak.
      const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
      const double shift = 0.5 * (a - c) / (a - 2 * b + c);
      return kRate / (static_cast<double>(lag) + shift);
    }
  }
  return 0;
}

Song oneBar(Scale scale, int tonic) {
  Song s;
  s.bpm = 60;  // a bar of four seconds: long, steady notes
  s.tonic = tonic;
  s.scale = scale;
  s.tailSeconds = 0.5;
  s.fadeOutSeconds = 0;
  s.mix.leadEcho = 0;
  s.mix.leadReverb = 0;
  s.mix.reverbLevel = 0;
  s.mix.echoLevel = 0;
  return s;
}

TEST(AudioScore, MelodyTokensSoundAtTheirScalePitches) {
  struct Case {
    const char* token;
    Scale scale;
    double midi;  // expected, melody tonic = key tonic + 12
  };
  const Case cases[] = {
      {"1", Scale::Minor, 69},   // A4 in A minor
      {"3", Scale::Minor, 72},   // minor third: C5
      {"3", Scale::Major, 73},   // major third: C#5
      {"#7", Scale::Minor, 80},  // raised seventh: G#5
      {"b6", Scale::Major, 77},  // flat sixth of A major: F5
      {"7,", Scale::Minor, 67},  // G4, an octave below the seventh
      {"2'", Scale::Minor, 83},  // B5
      {"5", Scale::Major, 76},   // E5
      {"|5", Scale::Major, 76},  // E5 after a bar line glued to it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    Song s = oneBar(c.scale, 57);
    s.sections = {{.bars = 1, .chords = {"Am"}, .melody = nullptr}};
    const std::string melody = std::string(c.token) + " - - - - - - -";
    s.sections[0].melody = melody.c_str();
    const StereoBuffer b = renderSong(s);
    const double hz = pitchHz(b.left, kRate / 2, 4096);
    EXPECT_NEAR(hz, midiToHz(c.midi), midiToHz(c.midi) * 0.01);
  }
}

TEST(AudioScore, BassPlaysTheChordRootInTheBassOctave) {
  struct Case {
    const char* chord;
    const char* pattern;
    double midi;
  };
  const Case cases[] = {{"Bb", "r---------------", 34},
                        {"Dm", "r---------------", 38},
                        {"G", "R---------------", 55},
                        {"E", "5---------------", 47},
                        {"Cm", "3---------------", 39}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chord) + " " + c.pattern);
    Song s = oneBar(Scale::Minor, 57);
    s.sections = {{.bars = 1, .chords = {c.chord}, .bass = c.pattern}};
    const StereoBuffer b = renderSong(s);
    const double hz = pitchHz(b.left, kRate, 8192);
    EXPECT_NEAR(hz, midiToHz(c.midi), midiToHz(c.midi) * 0.01);
  }
}

TEST(AudioScore, LoopRenderWrapsWithoutASeamAndFillsExactlyItsLength) {
  Song s = oneBar(Scale::Minor, 57);
  s.mix.leadEcho = 0.5;
  s.mix.echoLevel = 0.6;
  s.mix.reverbLevel = 0.8;
  s.mix.leadReverb = 0.5;
  // A long note that rings over the loop's end, drums on the last step.
  s.sections = {{.bars = 2,
                 .chords = {"Am", "E"},
                 .kick = "X..............x",
                 .hat = "x.x.x.x.x.x.x.xo",
                 .pad = true,
                 .melody = "1 - - - - - - - | . . . . . . 5 -"}};
  const size_t frames = 123457;
  const StereoBuffer loop = renderLoop(s, frames);
  ASSERT_EQ(loop.frames(), frames);
  // Two copies side by side must look like one continuous signal at the joint: the step across
  // it is no larger than the usual steps.
  for (const std::vector<float>* ch : {&loop.left, &loop.right}) {
    std::vector<float> steps;
    for (size_t i = 0; i + 1 < frames; ++i) steps.push_back(std::fabs((*ch)[i + 1] - (*ch)[i]));
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 99 / 100), steps.end());
    EXPECT_LE(std::fabs(ch->front() - ch->back()), steps[steps.size() * 99 / 100]);
  }
  // The note's tail is in the loop's first frames (it wrapped round) rather than cut off.
  Song cut = s;
  cut.sections[0].melody = ". . . . . . . . | . . . . . . 5 -";
  cut.sections[0].kick = nullptr;
  cut.sections[0].hat = nullptr;
  cut.sections[0].pad = false;
  const StereoBuffer tail = renderLoop(cut, frames);
  double head = 0;
  for (size_t i = 0; i < 2000; ++i) head += std::fabs(tail.left[i]);
  EXPECT_GT(head / 2000, 1e-3);
}

TEST(AudioScore, APatternShorterThanABarPlaysOnlyItsOwnSteps) {
  Song s = oneBar(Scale::Minor, 57);
  s.sections = {{.bars = 1, .chords = {"Am"}, .kick = "X"}};
  const StereoBuffer b = renderSong(s);
  auto energy = [&](double from, double to) {
    double e = 0;
    for (size_t i = static_cast<size_t>(from * kRate); i < static_cast<size_t>(to * kRate); ++i)
      e += b.left[i] * b.left[i];
    return e;
  };
  // One kick at the start of the four-second bar, nothing on the later steps.
  EXPECT_GT(energy(0, 0.5), 1.0);
  EXPECT_LT(energy(1.0, 4.0), energy(0, 0.5) * 1e-4);
}

TEST(AudioScore, AMelodyTokenThatIsNoNoteIsRejected) {
  Song s = oneBar(Scale::Minor, 57);
  s.sections = {{.bars = 1, .chords = {"Am"}, .melody = "1 - x - . . . ."}};
  EXPECT_THROW(renderSong(s), std::invalid_argument);
  s.sections[0].melody = "1 - 8 - . . . .";
  EXPECT_THROW(renderSong(s), std::invalid_argument);
}

}  // namespace
