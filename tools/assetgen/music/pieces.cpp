// Scores of the game's music. Melodies put chord tones on the strong beats and move by step
// between them; every piece keeps one key and a plain progression.
#include "music/pieces.h"

namespace assetgen::music {

namespace {

// Drum grooves shared by the pieces (16 steps per bar).
constexpr const char* kHat8 = "x.x.x.x.x.x.x.x.";
// 'X' sounds at full velocity and 'x' at 0.8, so every other eighth note is accented.
constexpr const char* kHat8Accent = "X.x.X.x.X.x.X.x.";
// Sixteenths that alternate between 0.8 and 5/9 (about 0.56), since drumVelocity maps a digit n to
// n/9.
constexpr const char* kHat16 = "x5x5x5x5x5x5x5x5";
// A closed hat at 3/9 on each beat, and 'o', which selects the open hat, at 0.8 on each offbeat
// eighth.
constexpr const char* kHatOffbeat = "3.o.3.o.3.o.3.o.";
// Hits on steps 4 and 12 of 16: the second and fourth beats.
constexpr const char* kBackbeat = "....X.......X...";
constexpr const char* kFourFloor = "X...X...X...X...";
// A single character. patternAt reads '.' past a pattern's end, so this is one hit on step 0, and
// crashes play only in a section's first bar.
constexpr const char* kCrash = "X";
// Used as a toms pattern, which sounds only in a section's last bar. 'h' and 'm' pick pitches 50
// and 45, and 'l' falls to 40. All hits use the same tom velocity.
constexpr const char* kFill = "............hhml";

// 4+8+8+8+4+8+4 = 44 bars at four beats each is 176 beats; at 112 BPM that is about 94 s, plus the
// 2.5 s tail.
Track steelDawn() {
  // A minor, 112 BPM: i - VI - III - VII, a middle part that leans on the major dominant.
  Song s;
  // renderSong turns the tempo into frames per step, with four steps per beat.
  s.bpm = 112;
  // 57 % 12 is 9, the pitch class parseChord gives A. Melodies sound an octave above this, with
  // degree 1 at 69.
  s.tonic = 57;
  s.scale = Scale::Minor;
  // Seeds the sequencer's random hat and arpeggio velocities and the per-note seeds passed to
  // playNote, so each render repeats exactly.
  s.seed = 101;
  // One chord per bar. The eight-bar sections cycle through it twice, because chordAt uses bar %
  // chords.size().
  const std::vector<std::string> verse = {"Am", "F", "C", "G"};
  // Bars 3 and 4 both hold Am, so the pad strikes it once and holds it for 32 steps. The closing E
  // is a major chord, which melodyB's "#7" (G sharp) matches.
  const std::vector<std::string> bridge = {"F", "G", "Am", "Am", "F", "G", "C", "E"};
  // Each token lasts two steps, so eight tokens fill a bar. '|' is only a visual mark: the 64
  // tokens span the eight-bar sections that use this melody.
  const char* melodyA =
      "5 - 3 - 1 - 3 5 | 6 - - 5 6 - 1' - | 7 - 5 - 3 - 5 - | 4 - 2 - 7, - - - |"
      "5 - 3 - 1 - 3 5 | 6 - - 5 6 - 1' 2' | 3' - 2' - 1' - 7 - | 2' - 7 - 5 - 4 -";
  // Its fourth bar is all rests, which leaves that bar to the accompaniment.
  const char* melodyB =
      "1' - 1' - 7 - 6 - | 7 - 7 - 6 - 5 - | 1 - 3 - 5 - - - | . . . . . . . . |"
      "6 - 5 - 6 - 1' - | 7 - 6 - 7 - 2' - | 3' - - - 2' - 1' - | #7 - - - 2' - - -";
  // 'X' plays at 1.0 and 'x' at 0.8, with no reverb send.
  const char* kickA = "X.....x.x.......";
  // 'r' plays the chord root in [33, 45) and '5' the fifth above it. With no '-' holds, each note
  // lasts 0.9 of a step.
  const char* bassA = "r..r..r.r..r..5.";
  // Sections render back to back. level scales the velocity of every part in a section, so the 0.7
  // intro (hats, arpeggio and pad only) is quieter. Sections without toms, such as the fourth,
  // have no end-of-section fill.
  s.sections = {
      {.bars = 4, .chords = verse, .hat = kHat8, .arp = "0.1.2.1.0.1.2.1.", .pad = true, .level = 0.7},
      {.bars = 8,
       .chords = verse,
       .kick = kickA,
       .snare = kBackbeat,
       .hat = kHat8Accent,
       .crash = kCrash,
       .toms = kFill,
       .bass = bassA,
       .arp = "0.2.1.2.0.2.1.2.",
       .pad = true,
       .melody = melodyA},
      {.bars = 8,
       .chords = bridge,
       .kick = "X...x...X...x...",
       .snare = kBackbeat,
       .hat = kHat16,
       .crash = kCrash,
       .toms = kFill,
       .bass = "r.r.r.r.r.r.r.r.",
       .arp = "0123012301230123",
       .pad = true,
       .melody = melodyB},
      {.bars = 8,
       .chords = verse,
       .kick = kickA,
       .snare = kBackbeat,
       .hat = kHat8Accent,
       .crash = kCrash,
       .bass = bassA,
       .arp = "0.1.2.3.4.3.2.1.",
       .pad = true,
       .melody = melodyA},
      {.bars = 4,
       .chords = {"F", "G", "Am", "E"},
       .hat = "x...x...x...x...",
       .arp = "0.2.4.2.1.3.5.3.",
       .pad = true,
       .level = 0.75},
      {.bars = 8,
       .chords = verse,
       .kick = kickA,
       .snare = kBackbeat,
       .hat = kHat8Accent,
       .crash = kCrash,
       .toms = kFill,
       .bass = bassA,
       .arp = "0.2.1.2.0.2.1.2.",
       .pad = true,
       .melody = melodyA},
      {.bars = 4,
       .chords = {"Am", "F", "Am", "Am"},
       .kick = "X...............",
       .hat = "x...x...x...x...",
       .crash = kCrash,
       .bass = "r---------------",
       .pad = true,
       .melody = "1' - - - - - - - | 1' - - - 7 - 6 - | 5 - - - - - - - | . . . . . . . .",
       .level = 0.8},
  };
  // Silence added after the last bar, so echo and reverb can ring out inside the buffer.
  s.tailSeconds = 2.5;
  // fadeEdges applies this fade to the end of the buffer, so it covers the tail and the last 1.5 s
  // of music.
  s.fadeOutSeconds = 4.0;
  // The music generator places this path under gameDir/snd.
  return {"music/track01.mp3", s};
}

// 4+4+8+8+4+8+8+4 = 48 bars is 192 beats, or exactly 90 s at 128 BPM.
Track nightConvoy() {
  // D minor, 128 BPM, driving four-to-the-floor: i - VII - VI - VII, ending on the dominant.
  Song s;
  s.bpm = 128;
  // 50 % 12 is 2, the pitch class of D.
  s.tonic = 50;
  s.scale = Scale::Minor;
  s.seed = 202;
  // render multiplies this by frames per step, so the echo repeats three sixteenths (a dotted
  // eighth) later.
  s.mix.echoSteps = 3;
  // Eight chords, one per bar. The last is A major, which leads back to Dm when the sequence
  // repeats.
  const std::vector<std::string> verse = {"Dm", "C", "Bb", "C", "Dm", "C", "Bb", "A"};
  const std::vector<std::string> chorus = {"Bb", "C", "Dm", "Dm", "Bb", "C", "A", "A"};
  // "#7" in D minor raises degree 7 from 10 to 11 semitones above the tonic: the C sharp of the A
  // chord under that bar.
  const char* melodyA =
      "1' - 5 - 3 - 5 - | 7 - - 4 2 - 7, - | 6 - 1' - 3' - 2' 1' | 7 - - - . . 5 7 |"
      "1' - 5 - 3 - 5 - | 7 - - 4 2 - 7, - | 6 - 1' - 3' - 4' 3' | 2' - #7 - 5 - - -";
  // Its last bar rests after the held 5, while the chord is still A.
  const char* melodyB =
      "3' - 2' - 1' - 6 - | 2' - 1' - 7 - 5 - | 1' - - - 5 - 3 - | 1 - - - . . . . |"
      "6 - 1' - 3' - - - | 4' - 3' - 2' - 1' - | #7 - - - 2' - - - | 5 - - - . . . .";
  // 'R' plays the root an octave higher, so the bass alternates octaves on each eighth.
  const char* bassDrive = "r.R.r.R.r.R.r.R.";
  // The second section adds kick, bass and toms but no melody, at 0.85, as a build. Choruses use
  // "rrR." for two low roots and one high root per beat.
  s.sections = {
      {.bars = 4, .chords = verse, .hat = kHat16, .arp = "0120012001200120", .pad = true, .level = 0.7},
      {.bars = 4,
       .chords = verse,
       .kick = kFourFloor,
       .hat = kHat16,
       .toms = kFill,
       .bass = bassDrive,
       .arp = "0120012001200120",
       .pad = true,
       .level = 0.85},
      {.bars = 8,
       .chords = verse,
       .kick = kFourFloor,
       .snare = kBackbeat,
       .hat = kHatOffbeat,
       .crash = kCrash,
       .toms = kFill,
       .bass = bassDrive,
       .arp = "0120012001200120",
       .pad = true,
       .melody = melodyA},
      {.bars = 8,
       .chords = chorus,
       .kick = kFourFloor,
       .snare = kBackbeat,
       .hat = kHat16,
       .crash = kCrash,
       .toms = kFill,
       .bass = "rrR.rrR.rrR.rrR.",
       .arp = "0.1.2.3.2.1.2.3.",
       .pad = true,
       .melody = melodyB},
      {.bars = 4,
       .chords = {"Bb", "C", "Dm", "Dm"},
       .hat = "....o.......o...",
       .arp = "0123432101234321",
       .pad = true,
       .level = 0.75},
      {.bars = 8,
       .chords = verse,
       .kick = kFourFloor,
       .snare = kBackbeat,
       .hat = kHatOffbeat,
       .crash = kCrash,
       .toms = kFill,
       .bass = bassDrive,
       .arp = "0120012001200120",
       .pad = true,
       .melody = melodyA},
      {.bars = 8,
       .chords = chorus,
       .kick = kFourFloor,
       .snare = kBackbeat,
       .hat = kHat16,
       .crash = kCrash,
       .toms = kFill,
       .bass = "rrR.rrR.rrR.rrR.",
       .arp = "0.1.2.3.2.1.2.3.",
       .pad = true,
       .melody = melodyB},
      {.bars = 4,
       .chords = {"Dm", "Bb", "C", "Dm"},
       .kick = "X.......X.......",
       .hat = "x...x...x...x...",
       .crash = kCrash,
       .bass = "r-------r-------",
       .arp = "0.1.2.1.0.1.2.1.",
       .pad = true,
       .level = 0.8},
  };
  // Each track uses the same 2.5 s tail and 4 s fade.
  s.tailSeconds = 2.5;
  s.fadeOutSeconds = 4.0;
  return {"music/track02.mp3", s};
}

// 4+8+8+8+4+8+8+4 = 52 bars is 208 beats, about 89 s at 140 BPM.
Track brightFront() {
  // C major, 140 BPM, upbeat: I - V - vi - IV with a IV - V - I middle part.
  Song s;
  s.bpm = 140;
  // 48 % 12 is 0, the pitch class of C, so melody degree 1 is 60.
  s.tonic = 48;
  s.scale = Scale::Major;
  s.seed = 303;
  // An echo two steps later, an eighth note at four steps per beat.
  s.mix.echoSteps = 2;
  const std::vector<std::string> verse = {"C", "G", "Am", "F"};
  const std::vector<std::string> chorus = {"F", "G", "C", "Am", "F", "G", "C", "C"};
  const char* melodyA =
      "3 - 5 - 1' - 7 1' | 2' - 7 - 5 - - - | 6 - 1' - 3' - 2' 1' | 4' - 3' - 1' - - - |"
      "3 - 5 - 1' - 7 1' | 2' - 7 - 5 - 2' - | 3' - - 2' 1' - 6 - | 4 - 6 - 5 - - -";
  const char* melodyB =
      "6 - 6 - 1' - 6 - | 7 - 7 - 2' - 7 - | 1' - 5 - 3 - 5 - | 6 - - - 3 - - - |"
      "4' - 3' - 1' - 6 - | 7 - 2' - 5' - 4' - | 3' - - - 1' - - - | 1' - - - . . . .";
  // The off-beat 'x' kicks at 0.8 push against the downbeat 'X'.
  const char* kickUp = "X.....x...x.....";
  // The trailing '3' is a quiet 3/9 snare on the bar's last step, leading into the next bar.
  const char* snareUp = "....X.......X..3";
  // Per bar: the root, the fifth, the root again, the root an octave up, then the fifth, each
  // lasting 0.9 of a step.
  const char* bassBounce = "r...r.5.r...R.5.";
  // The closing section adds brass stabs held for eight steps ("x-------"), which last 7.36 steps
  // after the 0.92 factor.
  s.sections = {
      {.bars = 4, .chords = verse, .hat = kHat8, .arp = "0.1.2.3.2.1.2.3.", .pad = true, .level = 0.7},
      {.bars = 8,
       .chords = verse,
       .kick = kickUp,
       .snare = snareUp,
       .hat = kHat8Accent,
       .crash = kCrash,
       .toms = kFill,
       .bass = bassBounce,
       .arp = "0.1.2.3.2.1.2.3.",
       .pad = true,
       .melody = melodyA},
      {.bars = 8,
       .chords = chorus,
       .kick = kickUp,
       .snare = snareUp,
       .hat = kHat16,
       .crash = kCrash,
       .toms = kFill,
       .bass = "r.r.5.r.r.r.5.R.",
       .arp = "0.2.4.2.0.2.4.2.",
       .pad = true,
       .melody = melodyB},
      {.bars = 8,
       .chords = verse,
       .kick = kickUp,
       .snare = snareUp,
       .hat = kHat8Accent,
       .crash = kCrash,
       .bass = bassBounce,
       .arp = "0123012301230123",
       .pad = true,
       .melody = melodyA},
      {.bars = 4,
       .chords = {"Am", "F", "C", "G"},
       .hat = "x...x...x...x...",
       .arp = "0.2.4.2.1.3.5.3.",
       .pad = true,
       .level = 0.75},
      {.bars = 8,
       .chords = chorus,
       .kick = kickUp,
       .snare = snareUp,
       .hat = kHat16,
       .crash = kCrash,
       .toms = kFill,
       .bass = "r.r.5.r.r.r.5.R.",
       .arp = "0.2.4.2.0.2.4.2.",
       .pad = true,
       .melody = melodyB},
      {.bars = 8,
       .chords = verse,
       .kick = kickUp,
       .snare = snareUp,
       .hat = kHat8Accent,
       .crash = kCrash,
       .toms = kFill,
       .bass = bassBounce,
       .arp = "0.1.2.3.2.1.2.3.",
       .pad = true,
       .melody = melodyA},
      {.bars = 4,
       .chords = {"F", "G", "C", "C"},
       .kick = "X.......X.......",
       .hat = "x...x...x...x...",
       .crash = kCrash,
       .bass = "r-------r-------",
       .stabs = "x-------x-------",
       .pad = true,
       .melody = "6 - - - 4' - - - | 7 - - - 2' - - - | 1' - - - - - - - | - - - - . . . .",
       .level = 0.85},
  };
  s.tailSeconds = 2.5;
  s.fadeOutSeconds = 4.0;
  return {"music/track03.mp3", s};
}

}  // namespace

// Builds the three tracks anew on each call; the generator encodes them in this order.
std::vector<Track> musicTracks() {
  return {steelDawn(), nightConvoy(), brightFront()};
}

Song roundOverJingle() {
  // A minor: a snare pick-up (the player fades jingles in), two stabs, then a held A major chord.
  Song s;
  s.bpm = 130;
  // 45 % 12 is 9 (A), so the melody's degree 1 is 57.
  s.tonic = 45;
  // In the minor scale degree 3 is 3 semitones. The closing "#3'" is degree 9, which gives 12 + 3
  // = 15, and the sharp makes 16. 57 + 16 = 73, the C sharp that makes the final chord A major.
  s.scale = Scale::Minor;
  s.seed = 3;
  // "F G" splits the bar: F on steps 0–7 and G on 8–15. The snare "2468" rises through 2/9, 4/9,
  // 6/9 and 8/9 before the stabs and crash on step 4. Two bars at 130 BPM are about 3.7 s, plus a
  // 1 s tail.
  s.sections = {
      {.bars = 1,
       .chords = {"F G"},
       .kick = "....X...X.......",
       .snare = "2468....x...x.x.",
       .crash = "....X",
       .stabs = "....x---x---x-x-",
       .melody = ". . 1' - 2' - 2' 3'",
       .leadVoice = Instrument::Brass},
      {.bars = 1,
       .chords = {"A"},
       .kick = "X...............",
       .crash = "X",
       .bass = "r---------------",
       .stabs = "x---------------",
       .pad = true,
       .melody = "#3' - - - - - - -",
       .leadVoice = Instrument::Brass},
  };
  // Multiplies every melody note's velocity, which lifts the brass lead over the stabs.
  s.mix.lead = 1.2;
  s.tailSeconds = 1.0;
  // Shorter than the tail, so the fade begins only after the last bar has ended.
  s.fadeOutSeconds = 0.6;
  return s;
}

Song victoryJingle() {
  // C major fanfare: pick-up roll, a rising call over I - IV V - vi IV - V I, a held tonic.
  Song s;
  s.bpm = 132;
  // 60 % 12 is 0 (C), so the melody's degree 1 is 72.
  s.tonic = 60;
  s.scale = Scale::Major;
  s.seed = 1;
  // "5," is degree 4 − 7 = −3, which scaleSemitones turns into octave −1, index 4: −12 + 7 = −5,
  // the G below 72. The middle section splits each of its three bars between two chords, with 24
  // melody tokens. The last bar's single tom 'X' plays at pitch 40. Five bars at 132 BPM are about
  // 9.1 s, plus a 1.4 s tail.
  s.sections = {
      {.bars = 1,
       .chords = {"C"},
       .kick = "....X.......x...",
       .snare = "3579....x...x...",
       .hat = kHat8,
       .crash = "....X",
       .bass = "....r...r...r...",
       .stabs = "....x---x---x---",
       .pad = true,
       .melody = ". . 5, 1 3 5 - 3",
       .leadVoice = Instrument::Brass},
      {.bars = 3,
       .chords = {"F G", "Am F", "G C"},
       .kick = "X.......x.......",
       .snare = kBackbeat,
       .hat = kHat8,
       .bass = "r...r...r...r...",
       .stabs = "x---x---x---x---",
       .pad = true,
       .melody = "4 - 6 - 5 - 7, 2 | 3 - 1 - 6 - 4 - | 5 - 7 - 2' - 7 -",
       .leadVoice = Instrument::Brass},
      {.bars = 1,
       .chords = {"C"},
       .kick = "X...............",
       .snare = "x.x.xxxxX.......",
       .crash = "X",
       .toms = "X...............",
       .bass = "r---------------",
       .stabs = "x---------------",
       .pad = true,
       .melody = "1' - - - - - - -",
       .leadVoice = Instrument::Brass},
  };
  // Scales the brass melody as in the round jingle.
  s.mix.lead = 1.2;
  s.tailSeconds = 1.4;
  s.fadeOutSeconds = 0.8;
  return s;
}

// Eight bars that renderLoop stretches to a fixed number of frames.
Song menuLoop() {
  // A minor, moody and half-time: i - VI - III - VII - i - VI - iv - V, back to the start.
  Song s;
  // renderLoop divides the loop's frames by 128 steps (8 × 16). With the generator's 599 135
  // frames, that is about 4680.74 frames per step.
  s.bpm = 141.3;  // only for reference: renderLoop spreads the eight bars over the loop
  s.tonic = 57;
  s.scale = Scale::Minor;
  s.seed = 20;
  // Six steps, a dotted quarter at four steps per beat; in frames this is about 28 084 at the
  // loop's step length.
  s.mix.echoSteps = 6;
  s.mix.echoFeedback = 0.4;
  // The echo send of each melody note.
  s.mix.leadEcho = 0.45;
  s.mix.lead = 0.8;
  // A single section of eight bars with one chord per bar. It ends on E major, which leads back to
  // Am when the loop wraps, and the melody's "#7" (G sharp) matches that chord. The hat's final
  // 'o' is an open hat on the bar's last step.
  s.sections = {
      {.bars = 8,
       .chords = {"Am", "F", "C", "G", "Am", "F", "Dm", "E"},
       .kick = "X.........x.....",
       .snare = "........x.......",
       .hat = "3.2.4.2.3.2.4.2o",
       .bass = "r-------r---5---",
       .arp = "0.1.2.1.3.2.1.2.",
       .pad = true,
       .melody = "5 - - - 1' - 7 - | 6 - - - 3 - - - | 5 - - - 7 - 1' - | 2' - - - 7 - - - |"
                 "5 - - - 1' - 2' - | 3' - - - 1' - 6 - | 4 - - - 6 - 1' - | #7 - - - 2' - - -"},
  };
  // The target of the last normalize in render.
  s.peakDb = -3.0;
  return s;
}

}  // namespace assetgen::music
