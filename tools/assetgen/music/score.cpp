/*
 * Renders a Song to a stereo buffer. A sequencer walks each section bar by bar, sixteen steps at a
 * time, and sends drum, bass, arpeggio, stab, pad and melody notes through playNote onto three
 * buffers: dry, echo send and reverb send. render then mixes the echo output back into the dry and
 * reverb buffers, adds reverb and sets the level. Patterns are strings read one character per
 * step, chord entries may hold several space-separated names per bar, and melody tokens each last
 * two steps. renderSong sizes the buffer from the tempo plus a tail; renderLoop fits every step
 * into a given frame count with circular buffers.
 */
#include "music/score.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "sound/dsp.h"

namespace assetgen::music {

namespace {

// Four steps per beat (see renderSong), so a bar is four beats. Every pattern string is indexed by
// its step within the bar.
constexpr int kStepsPerBar = 16;

struct Chord {
  // 0 to 11, with C as 0 and A as 9.
  int rootPc = 0;
  std::vector<int> intervals;  // semitones above the root
};

Chord parseChord(const std::string& name) {
  // Indexed by letter minus 'A', so C maps to 0.
  static constexpr std::array<int, 7> kLetterPc = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad chord " + name);
  Chord c;
  c.rootPc = kLetterPc[name[0] - 'A'];
  size_t i = 1;
  if (i < name.size() && name[i] == '#') c.rootPc += 1, ++i;
  // A flat adds 11, which subtracts 1 after the % 12 below. For "Bb": 11 + 11 = 22, which becomes
  // 10.
  if (i < name.size() && name[i] == 'b') c.rootPc += 11, ++i;
  c.rootPc %= 12;
  bool minor = false, seventh = false;
  // Only the suffixes "", "m", "7" and "m7" are accepted, in that order. For example, "Dm7" gives
  // root 2 and intervals 0 3 7 10; any other trailing text throws.
  if (i < name.size() && name[i] == 'm') minor = true, ++i;
  if (i < name.size() && name[i] == '7') seventh = true, ++i;
  if (i != name.size()) throw std::invalid_argument("bad chord " + name);
  c.intervals = {0, minor ? 3 : 4, 7};
  if (seventh) c.intervals.push_back(10);
  return c;
}

// Splits on whitespace; an empty or blank string gives no words.
std::vector<std::string> splitWords(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The chord sounding at a step of a section.
Chord chordAt(const Section& s, int bar, int stepInBar) {
  // Chord entries cycle by bar. An entry with several names splits the bar evenly: index = step ×
  // count / 16, so "F G" is F on steps 0–7 and G on 8–15, and three names cover 0–5, 6–10 and
  // 11–15. The list and each entry must contain at least one name.
  const std::vector<std::string> parts = splitWords(s.chords[bar % s.chords.size()]);
  const size_t index = static_cast<size_t>(stepInBar) * parts.size() / kStepsPerBar;
  return parseChord(parts[index]);
}

// Places a pitch class in the octave [low, low + 12).
int placeInOctave(int pc, int low) {
  // The double modulo keeps negative differences in range. Pitch class 0 with floor 33 gives (−33
  // % 12) = −9, then +12 = 3, so 36.
  return low + ((pc - low) % 12 + 12) % 12;
}

// The chord's tones placed upwards from a register floor, sorted.
std::vector<int> voicing(const Chord& c, int low) {
  std::vector<int> notes;
  // For G (root 7; intervals 0 4 7) from 60, the tones are 67, 71 and 62, sorted to 62 67 71: the
  // lowest tone is not always the root.
  for (int iv : c.intervals) notes.push_back(placeInOctave(c.rootPc + iv, low));
  std::sort(notes.begin(), notes.end());
  return notes;
}

double drumVelocity(char ch) {
  // A digit n gives n/9, so '9' is 1.0 and '3' about 0.33. '.', '-' and any unlisted character
  // give 0, which means silence.
  if (ch >= '1' && ch <= '9') return (ch - '0') / 9.0;
  if (ch == 'x' || ch == 'o' || ch == 'h' || ch == 'm' || ch == 'l') return 0.8;
  if (ch == 'X') return 1.0;
  return 0.0;
}

// The pattern's character at a step of the bar; a pattern shorter than the bar is silent after
// its end (so "X" is one hit on the first step).
char patternAt(const char* pattern, int step) {
  if (!pattern) return '.';
  const size_t n = std::char_traits<char>::length(pattern);
  return static_cast<size_t>(step) < n ? pattern[step] : '.';
}

// Number of steps a note at `step` lasts: itself plus the '-' that follow it in the bar.
int heldSteps(const char* pattern, int step) {
  // Stops at the end of the bar, so a hold never carries into the next bar.
  int n = 1;
  while (step + n < kStepsPerBar && patternAt(pattern, step + n) == '-') ++n;
  return n;
}

int scaleSemitones(Scale scale, int degreeIndex) {
  static constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
  static constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};
  // Rounds toward minus infinity for negative degrees. Degree −3 gives octave −1 and index 4, and
  // −7 gives octave −1 and index 0.
  const int octave = degreeIndex >= 0 ? degreeIndex / 7 : -((6 - degreeIndex) / 7);
  const int idx = degreeIndex - octave * 7;
  return octave * 12 + (scale == Scale::Major ? kMajor : kMinor)[idx];
}

// A melody token as a semitone offset from the melody's tonic; false for a hold ('-') or a rest
// ('.'). Anything else that is not a note is an error in the score.
bool parseMelodyToken(const std::string& tok, Scale scale, int& semitones) {
  if (tok == "-" || tok == ".") return false;
  size_t i = 0;
  int accidental = 0;
  if (tok[i] == '#') {
    accidental = 1;
    ++i;
  } else if (tok[i] == 'b') {
    accidental = -1;
    ++i;
  }
  // An accidental must be followed by a digit 1–7; "#" alone, or a 0, throws.
  if (i >= tok.size() || tok[i] < '1' || tok[i] > '7') throw std::invalid_argument("bad melody token " + tok);
  int degree = tok[i] - '1';
  // Each apostrophe adds seven degrees (an octave) and each comma removes seven. For example, "2'"
  // is degree 8, which in major gives 12 + 2 = 14 semitones.
  for (++i; i < tok.size(); ++i) {
    if (tok[i] == '\'') {
      degree += 7;
    } else if (tok[i] == ',') {
      degree -= 7;
    } else {
      throw std::invalid_argument("bad melody token " + tok);
    }
  }
  // The accidental is added after the scale lookup. "#7" in minor is 10 + 1 = 11, "b3" in major is
  // 4 − 1 = 3.
  semitones = scaleSemitones(scale, degree) + accidental;
  return true;
}

// The tokens of a melody; '|' separates bars wherever it stands.
std::vector<std::string> melodyTokens(std::string melody) {
  // Bar marks become spaces, so tokens keep their positions whether or not '|' is surrounded by
  // spaces.
  for (char& c : melody)
    if (c == '|') c = ' ';
  return splitWords(melody);
}

class Sequencer {
 public:
  // bus_ holds pointers to the three buffers and song_ is a reference, so both must outlive the
  // sequencer.
  Sequencer(const Song& song, double framesPerStep, StereoBuffer& dry, StereoBuffer& echo,
            StereoBuffer& reverb)
      : song_(song), fps_(framesPerStep), bus_{&dry, &echo, &reverb}, rng_(song.seed) {}

  // Sections are laid end to end in steps; each starts where the previous section's bars end.
  void run() {
    int sectionStart = 0;
    for (const Section& s : song_.sections) {
      renderSection(s, sectionStart);
      sectionStart += s.bars * kStepsPerBar;
    }
  }

 private:
  // Each position is rounded on its own, so rounding does not accumulate. At 4680.74 frames per
  // step, step 3 starts at frame 14042.
  size_t frameAt(double step) const { return static_cast<size_t>(std::llround(step * fps_)); }
  size_t framesFor(double steps) const { return static_cast<size_t>(std::llround(steps * fps_)); }

  // Drum hits last one step and are scaled by the song's drum mix level.
  void hit(Instrument inst, int step, double velocity, double pitch, double reverbSend, double pan = 0) {
    Note n;
    n.start = frameAt(step);
    n.length = framesFor(1);
    n.pitch = pitch;
    n.velocity = velocity * song_.mix.drums;
    n.pan = pan;
    n.reverbSend = reverbSend;
    // The seed depends only on the song seed, the step and the instrument, so each hit's seed is
    // independent of every other note.
    playNote(inst, n, bus_,
             song_.seed * 1000003u + static_cast<uint64_t>(step) * 16u + static_cast<uint64_t>(inst));
  }

  void renderSection(const Section& s, int start) {
    const Mix& m = song_.mix;
    for (int bar = 0; bar < s.bars; ++bar) {
      const int barStart = start + bar * kStepsPerBar;
      // Toms play only in a section's last bar, crashes only in its first.
      const bool lastBar = bar == s.bars - 1;
      for (int k = 0; k < kStepsPerBar; ++k) {
        const int step = barStart + k;
        // Drums.
        if (double v = drumVelocity(patternAt(s.kick, k)); v > 0)
          hit(Instrument::Kick, step, v * s.level, 0, 0);
        // Kicks (above) have no reverb send and no pan; snares sit at 0.8 of their pattern
        // velocity, panned slightly right.
        if (double v = drumVelocity(patternAt(s.snare, k)); v > 0)
          hit(Instrument::Snare, step, v * 0.8 * s.level, 0, m.drumReverb, 0.05);
        if (const char h = patternAt(s.hat, k); drumVelocity(h) > 0) {
          // Draws from rng_ in step order, as the arpeggio does. Adding or removing any hat or
          // arpeggio note shifts every later random value in the song.
          const double v = drumVelocity(h) * (0.9 + 0.2 * rng_.uniform()) * 0.45 * s.level;
          hit(h == 'o' ? Instrument::OpenHat : Instrument::ClosedHat, step, v, 0, m.drumReverb * 0.5, 0.3);
        }
        if (bar == 0) {
          if (double v = drumVelocity(patternAt(s.crash, k)); v > 0)
            hit(Instrument::Crash, step, v * 0.5 * s.level, 0, m.drumReverb, -0.3);
        }
        if (lastBar && s.toms) {
          const char t = patternAt(s.toms, k);
          // 'h' is 50 and 'm' is 45; any other sounding character falls to 40. 'h' pans right and
          // the rest pan left.
          const double pitch = t == 'h' ? 50 : t == 'm' ? 45 : 40;
          if (drumVelocity(t) > 0)
            hit(Instrument::Tom, step, 0.9 * s.level, pitch, m.drumReverb, t == 'h' ? 0.3 : -0.3);
        }
        // Bass.
        if (const char b = patternAt(s.bass, k); b != '.' && b != '-' && s.bass) {
          // Any character other than '.' or '-' plays the root, and 'R', '3' or '5' change it. A
          // null pattern never reaches here because patternAt returns '.' for it.
          const Chord c = chordAt(s, bar, k);
          // The root lands in [33, 45). A (9) gives 33, E (4) gives 40, and '5' on E gives 47.
          int pitch = placeInOctave(c.rootPc, 33);
          if (b == 'R') pitch += 12;
          // intervals[1] is the third: 3 semitones for a minor chord, 4 for a major one.
          if (b == '3') pitch += c.intervals[1];
          if (b == '5') pitch += 7;
          Note n;
          n.start = frameAt(step);
          // Holds count toward the length, then 0.9 leaves a gap: "r-------" is 8 steps, which
          // sounds 7.2 steps.
          n.length = framesFor(heldSteps(s.bass, k) * 0.9);
          n.pitch = pitch;
          n.velocity = 0.85 * m.bass * s.level;
          playNote(Instrument::Bass, n, bus_, 0);
        }
        // Arpeggio.
        if (const char a = patternAt(s.arp, k); a >= '0' && a <= '9' && s.arp) {
          // Voiced upward from 60. A digit at or past the tone count goes up an octave: with a
          // triad, '4' plays tones[1] + 12, while a seventh chord's four tones make '4' play
          // tones[0] + 12.
          const std::vector<int> tones = voicing(chordAt(s, bar, k), 60);
          const int i = a - '0';
          Note n;
          n.start = frameAt(step);
          n.length = framesFor(1.6);
          n.pitch = tones[i % tones.size()] + 12 * (i / static_cast<int>(tones.size()));
          n.velocity = (0.75 + 0.25 * rng_.uniform()) * m.arp * s.level;
          // Pairs of steps alternate sides: steps 0–1 go left, 2–3 right, and so on.
          n.pan = (k % 4 < 2) ? -0.35 : 0.35;
          n.echoSend = m.arpEcho;
          n.reverbSend = m.arpReverb;
          playNote(Instrument::Pluck, n, bus_, 0);
        }
        // Brass stabs.
        if (patternAt(s.stabs, k) == 'x' && s.stabs) {
          const Chord c = chordAt(s, bar, k);
          std::vector<int> tones = voicing(c, 60);
          // Adds the root once more in [48, 60), below the voicing.
          tones.push_back(placeInOctave(c.rootPc, 48));
          for (size_t v = 0; v < tones.size(); ++v) {
            Note n;
            n.start = frameAt(step);
            n.length = framesFor(heldSteps(s.stabs, k) * 0.92);
            n.pitch = tones[v];
            n.velocity = 0.7 * m.stabs * s.level;
            // The tones spread from −0.4 to the right. With four tones the pans are −0.4, −0.2, 0
            // and 0.2, and the low root, added last, is the rightmost.
            n.pan = -0.4 + 0.8 * static_cast<double>(v) / tones.size();
            n.reverbSend = m.stabReverb;
            playNote(Instrument::Brass, n, bus_, 0);
          }
        }
      }
      // The pad is struck once per bar after its steps; the melody is placed once per section
      // after all bars.
      if (s.pad) renderPadBar(s, bar, barStart);
    }
    if (s.melody) renderMelody(s, start);
  }

  // One pad chord per chord change of the bar (a chord that continues into the next bar of the
  // section is held rather than struck again).
  void renderPadBar(const Section& s, int bar, int barStart) {
    const std::vector<std::string> parts = splitWords(s.chords[bar % s.chords.size()]);
    const int len = kStepsPerBar / static_cast<int>(parts.size());
    for (size_t p = 0; p < parts.size(); ++p) {
      // The first chord is skipped when the previous bar of the same section ended on it, because
      // the extension below already holds it. A section's bar 0 is always struck.
      const bool continues = p == 0 && bar > 0 && parts.front() == lastChordOfBar(s, bar - 1);
      if (continues) continue;
      int steps = len;
      // Extend over following bars whose first chord is the same.
      if (p + 1 == parts.size()) {
        // Only a bar's last chord extends. It takes the first chord slot of each following bar
        // that starts with the same chord, and stops after a bar that changes chord within itself.
        // For the chords Am F Am Am, bar 2's Am holds for 32 steps.
        for (int b = bar + 1; b < s.bars; ++b) {
          const std::vector<std::string> next = splitWords(s.chords[b % s.chords.size()]);
          if (next.front() != parts[p]) break;
          steps += kStepsPerBar / static_cast<int>(next.size());
          if (next.size() > 1) break;
        }
      }
      const Chord c = parseChord(parts[p]);
      // Voiced upward from 55.
      for (int note : voicing(c, 55)) {
        Note n;
        n.start = frameAt(barStart + static_cast<int>(p) * len);
        n.length = framesFor(steps);
        n.pitch = note;
        n.velocity = song_.mix.pad * s.level;
        n.reverbSend = song_.mix.padReverb;
        // The seed depends on the bar's start step and the note's pitch.
        playNote(Instrument::Pad, n, bus_,
                 song_.seed + static_cast<uint64_t>(barStart) * 7u + static_cast<uint64_t>(note));
      }
    }
  }

  std::string lastChordOfBar(const Section& s, int bar) const {
    return splitWords(s.chords[bar % s.chords.size()]).back();
  }

  void renderMelody(const Section& s, int start) {
    const std::vector<std::string> toks = melodyTokens(s.melody);
    // The melody sounds an octave above the song's tonic.
    const int melodyTonic = song_.tonic + 12;
    for (size_t i = 0; i < toks.size(); ++i) {
      int semis = 0;
      // i counts holds and rests too, so token i always starts at step start + 2i.
      if (!parseMelodyToken(toks[i], song_.scale, semis)) continue;
      size_t held = 1;
      while (i + held < toks.size() && toks[i + held] == "-") ++held;
      Note n;
      n.start = frameAt(start + 2.0 * static_cast<double>(i));
      // Only '-' tokens extend a note. "6 - - 5" holds the 6 for 3 tokens, which is 6 steps, and
      // 0.92 makes it 5.52 steps.
      n.length = framesFor(2.0 * static_cast<double>(held) * 0.92);
      n.pitch = melodyTonic + semis;
      // Tokens at i % 4 == 0 fall on beats 1 and 3 of each eight-token bar and keep full velocity;
      // the others get 0.88.
      n.velocity = song_.mix.lead * s.level * (i % 4 == 0 ? 1.0 : 0.88);
      n.pan = 0.1;
      n.echoSend = song_.mix.leadEcho;
      n.reverbSend = song_.mix.leadReverb;
      playNote(s.leadVoice, n, bus_, 0);
    }
  }

  const Song& song_;
  double fps_;
  Bus bus_;
  dsp::Rng rng_;
};

StereoBuffer render(const Song& song, double framesPerStep, size_t frames, bool circular) {
  // All three buffers and echoOut are built with the caller's circular flag.
  StereoBuffer dry(frames, circular), echo(frames, circular), reverb(frames, circular);
  Sequencer(song, framesPerStep, dry, echo, reverb).run();
  const Mix& m = song.mix;
  // The echo's output also feeds the reverb a little, so repeats sit in the same room.
  StereoBuffer echoOut(frames, circular);
  // The delay in frames is rounded once. For example, 3 steps at 5512.5 frames per step gives
  // 16538.
  applyEcho(echo, echoOut, static_cast<size_t>(std::llround(m.echoSteps * framesPerStep)), m.echoFeedback,
            m.echoLevel);
  for (size_t i = 0; i < frames; ++i) {
    dry.left[i] += echoOut.left[i];
    dry.right[i] += echoOut.right[i];
    // Only 0.3 of the echo output goes to the reverb, while all of it goes to the dry mix.
    reverb.left[i] += echoOut.left[i] * 0.3f;
    reverb.right[i] += echoOut.right[i] * 0.3f;
  }
  applyReverb(reverb, dry, m.reverbRoom, m.reverbDamping, m.reverbLevel);
  removeDc(dry, 12.0);
  // Normalizing first means softLimit's fixed arguments act on the same level for every song; the
  // last normalize then sets the song's peakDb.
  normalize(dry, 0.0);
  softLimit(dry, 0.6, 1.0);
  normalize(dry, song.peakDb);
  return dry;
}

}  // namespace

int totalSteps(const Song& song) {
  int steps = 0;
  for (const Section& s : song.sections) steps += s.bars * kStepsPerBar;
  return steps;
}

StereoBuffer renderSong(const Song& song) {
  // Frames per beat divided by four steps per beat. For example, a rate of 44100 at 120 BPM gives
  // 5512.5 frames per step, which need not be a whole number.
  const double fps = kRate * 60.0 / song.bpm / 4.0;
  // ceil keeps the last partial frame. The tail adds whole seconds of frames after the final step.
  const size_t frames = static_cast<size_t>(std::ceil(totalSteps(song) * fps + song.tailSeconds * kRate));
  StereoBuffer b = render(song, fps, frames, false);
  fadeEdges(b, static_cast<size_t>(song.fadeInSeconds * kRate),
            static_cast<size_t>(song.fadeOutSeconds * kRate));
  return b;
}

StereoBuffer renderLoop(const Song& song, size_t loopFrames) {
  // No tail here: all steps divide the given frames exactly. For example, 599 135 / 128 is about
  // 4680.74 frames per step.
  const double fps = static_cast<double>(loopFrames) / totalSteps(song);
  return render(song, fps, loopFrames, true);
}

}  // namespace assetgen::music
