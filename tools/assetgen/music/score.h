// The sequencer: a piece is a list of sections; each section repeats bar patterns over a
// chord progression. Patterns are short strings so that the pieces read like a score:
//
//   drums (kick, snare, hat, crash, toms): up to 16 steps per bar (a shorter pattern is silent
//     after its end); '.' nothing, '1'..'9' a hit at
//     that velocity (n/9), 'x' 0.8, 'X' 1.0; in the hat pattern 'o' is an open hat; in the tom
//     pattern 'h', 'm', 'l' are the high, middle and low tom;
//   bass: 16 steps; 'r' chord root, 'R' root an octave up, '3' the chord's third, '5' its fifth,
//     '-' holds the previous note, '.' rest;
//   arpeggio: 16 steps; '0'..'9' index the chord tones counted upwards from the arpeggio's
//     register (over several octaves), '.' rest;
//   stabs (brass chords): 16 steps; 'x' plays the chord, '-' holds it;
//   chords: one string per bar, e.g. "Am", or up to four space-separated chords that split the
//     bar evenly, e.g. "F G";
//   melody: eighth notes separated by spaces ('|' is ignored): a scale degree 1..7 with an
//     optional '#' or 'b' in front and any number of '\'' (octave up) or ',' (octave down)
//     after it; '-' holds the previous note, '.' rests.
#pragma once

#include <string>
#include <vector>

#include "music/synth.h"

namespace assetgen::music {

enum class Scale { Major, Minor };

struct Section {
  int bars = 4;
  std::vector<std::string> chords;  // per bar, repeated cyclically
  const char* kick = nullptr;
  const char* snare = nullptr;
  const char* hat = nullptr;
  const char* crash = nullptr;  // per section's first bar only
  const char* toms = nullptr;   // last bar of the section only (a fill)
  const char* bass = nullptr;
  const char* arp = nullptr;
  const char* stabs = nullptr;
  bool pad = false;
  const char* melody = nullptr;  // whole section, eighth notes
  Instrument leadVoice = Instrument::Lead;
  double level = 1.0;  // overall velocity of the section
};

struct Mix {
  double drums = 1.0, bass = 1.0, pad = 1.0, arp = 1.0, lead = 1.0, stabs = 1.0;
  double echoSteps = 3;  // echo delay in sixteenth steps
  double echoFeedback = 0.35, echoLevel = 0.5;
  double leadEcho = 0.35, arpEcho = 0.3;
  double reverbRoom = 0.84, reverbDamping = 0.3, reverbLevel = 0.6;
  double padReverb = 0.5, leadReverb = 0.35, drumReverb = 0.12, arpReverb = 0.3, stabReverb = 0.4;
};

struct Song {
  double bpm = 120;
  int tonic = 57;  // MIDI note of the key's tonic in the bass octave region (A3 = 57)
  Scale scale = Scale::Minor;
  std::vector<Section> sections;
  Mix mix;
  uint64_t seed = 1;
  double tailSeconds = 2.0;     // ring-out after the last bar (linear pieces)
  double fadeOutSeconds = 3.0;  // fade at the end (linear pieces)
  double fadeInSeconds = 0.0;
  double peakDb = -1.5;
};

// Sixteenth steps of the whole song.
int totalSteps(const Song& song);

// Renders a song from its first bar, with its tail and fades.
StereoBuffer renderSong(const Song& song);

// Renders a song as a seamless loop of exactly loopFrames frames: the bars are spread evenly
// over the loop (so the tempo follows from the length), every note and effect tail wraps round
// to the start, and no fades are applied.
StereoBuffer renderLoop(const Song& song, size_t loopFrames);

}  // namespace assetgen::music
