// The scores of the game's music: well-formed patterns and melodies, chords that belong to the
// key, melodies that land on the harmony, and lengths that fit where each piece is played.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <sstream>

#include "music/pieces.h"

namespace {

using namespace assetgen::music;

// Pairs each Song with the label that SCOPED_TRACE prints, so a failure names the piece it came
// from.
struct Named {
  std::string name;
  Song song;
};

// Every music track under its file name, then the two jingles and the menu loop; each test below
// walks this same list.
std::vector<Named> allPieces() {
  std::vector<Named> pieces;
  for (const Track& t : musicTracks()) pieces.push_back({t.fileName, t.song});
  pieces.push_back({"round over jingle", roundOverJingle()});
  pieces.push_back({"victory jingle", victoryJingle()});
  pieces.push_back({"menu loop", menuLoop()});
  return pieces;
}

// Words of a chord list or a melody; '|' separates bars wherever it stands.
std::vector<std::string> words(std::string s) {
  // Bar lines become spaces, so "Am|E" splits into two chords and a bar line glued to a note, as
  // in "|5", still yields the note.
  for (char& c : s)
    if (c == '|') c = ' ';
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// Pitch classes of a chord symbol such as "Bb", "Am" or "G7".
std::set<int> chordPcs(const std::string& name) {
  // Pitch classes with C as 0, indexed by the letter minus 'A'. The first character must be A to
  // G. A flat adds 11 rather than subtracting 1, so the root stays non-negative until the % 12
  // below: "Bb" gives 11 + 11 = 22, which folds to 10.
  static constexpr std::array<int, 7> kLetter = {9, 11, 0, 2, 4, 5, 7};
  int root = kLetter[static_cast<size_t>(name[0] - 'A')];
  size_t i = 1;
  if (i < name.size() && name[i] == '#') ++root, ++i;
  if (i < name.size() && name[i] == 'b') root += 11, ++i;
  const bool minor = i < name.size() && name[i] == 'm';
  // A '7' anywhere adds the minor seventh: "G7" gives {7, 11, 2, 5}.
  const bool seventh = name.find('7') != std::string::npos;
  std::set<int> pcs = {root % 12, (root + (minor ? 3 : 4)) % 12, (root + 7) % 12};
  if (seventh) pcs.insert((root + 10) % 12);
  return pcs;
}

// The pitch class of a melody token: an optional leading '#' or 'b', then scale degree 1 to 7.
// Anything after the digit, such as an octave mark, is ignored because only the pitch class
// matters here.
int melodyPc(const std::string& tok, const Song& s) {
  static constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11}, kMinor = {0, 2, 3, 5, 7, 8, 10};
  size_t i = 0;
  int acc = 0;
  if (tok[0] == '#') acc = 1, ++i;
  if (tok[0] == 'b') acc = -1, ++i;
  // -1 matches no chord tone, because chordPcs only yields 0 to 11, so a bad token counts as off
  // the chord.
  if (i >= tok.size() || tok[i] < '1' || tok[i] > '7') {
    ADD_FAILURE() << "not a note: " << tok;
    return -1;
  }
  const int degree = tok[i] - '1';
  const int semis = (s.scale == Scale::Major ? kMajor : kMinor)[static_cast<size_t>(degree)] + acc;
  // The double modulo keeps negative sums in range: with tonic 0, "b1" gives -1, and ((-1 % 12) +
  // 12) % 12 = 11.
  return ((s.tonic + semis) % 12 + 12) % 12;
}

// "-" holds the previous note and "." is a rest; neither is a new note.
bool isNote(const std::string& tok) {
  return tok != "-" && tok != ".";
}

TEST(AudioPieces, PatternsFitABarAndMelodiesFillTheirSections) {
  for (const Named& p : allPieces()) {
    SCOPED_TRACE(p.name);
    for (const Section& s : p.song.sections) {
      for (const char* pattern : {s.kick, s.snare, s.hat, s.crash, s.toms, s.bass, s.arp, s.stabs}) {
        if (pattern) {
          // A pattern has one character per step, and a bar holds at most 16 steps.
          EXPECT_LE(std::strlen(pattern), 16u) << pattern;
        }
      }
      // This is an ASSERT because the later tests index into chords.
      ASSERT_FALSE(s.chords.empty());
      if (s.melody) {
        // A melody has eight tokens per bar.
        EXPECT_EQ(words(s.melody).size(), static_cast<size_t>(s.bars) * 8) << s.melody;
      }
      for (const char* pattern : {s.bass, s.stabs}) {
        // A hold needs a note before it in the bar.
        if (pattern && std::strlen(pattern) > 0) {
          EXPECT_NE(pattern[0], '-') << pattern;
        }
      }
    }
  }
}

TEST(AudioPieces, ChordsBelongToTheKey) {
  for (const Named& p : allPieces()) {
    SCOPED_TRACE(p.name);
    const Song& s = p.song;
    static constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11}, kMinor = {0, 2, 3, 5, 7, 8, 10};
    std::set<int> allowed;
    for (int iv : s.scale == Scale::Major ? kMajor : kMinor) allowed.insert((s.tonic + iv) % 12);
    if (s.scale == Scale::Minor) {
      allowed.insert((s.tonic + 11) % 12);  // raised seventh: the major dominant
      allowed.insert((s.tonic + 4) % 12);   // raised third: a major tonic to end on
    }
    for (const Section& sec : s.sections)
      for (const std::string& bar : sec.chords)
        for (const std::string& chord : words(bar))
          for (int pc : chordPcs(chord)) {
            // Every pitch class of every chord must lie in the key. In A minor (tonic 9), E major
            // gives {4, 8, 11}, and 8 is only allowed as the raised seventh.
            EXPECT_TRUE(allowed.count(pc)) << chord << " leaves the key";
          }
  }
}

TEST(AudioPieces, MelodiesLandOnChordTonesOnTheStrongBeats) {
  for (const Named& p : allPieces()) {
    SCOPED_TRACE(p.name);
    int strong = 0, onChord = 0;
    for (const Section& sec : p.song.sections) {
      if (!sec.melody) continue;
      const std::vector<std::string> toks = words(sec.melody);
      // With eight tokens a bar, indices 0 and 4 of each bar are the strong beats.
      for (size_t i = 0; i < toks.size(); i += 4) {  // beats 1 and 3 of each bar
        if (!isNote(toks[i])) continue;
        const size_t bar = i / 8;
        // The chord list repeats when a section has fewer entries than bars.
        const std::vector<std::string> parts = words(sec.chords[bar % sec.chords.size()]);
        // A bar's chords split its eight tokens evenly: with two chords, token 4 picks index 4 * 2
        // / 8 = 1, the second chord.
        const std::string& chord = parts[(i % 8) * parts.size() / 8];
        ++strong;
        if (chordPcs(chord).count(melodyPc(toks[i], p.song))) ++onChord;
      }
    }
    // A piece with no melody note on any strong beat fails here instead of passing with an empty
    // ratio.
    ASSERT_GT(strong, 0);
    // This is onChord / strong >= 80% in integers, so no division is needed.
    EXPECT_GE(onChord * 100, strong * 80)
        << onChord << " of " << strong << " strong-beat notes are chord tones";
  }
}

TEST(AudioPieces, TracksLastOneToThreeMinutesAndTheMenuLoopHasEightBars) {
  for (const Track& t : musicTracks()) {
    // A beat lasts 60 / bpm seconds and a step is a quarter of it, so each step lasts 15 / bpm
    // seconds. At 120 bpm, 960 steps take 120 s before the tail is added.
    const double seconds = totalSteps(t.song) * 15.0 / t.song.bpm + t.song.tailSeconds;
    EXPECT_GE(seconds, 60.0) << t.fileName;
    EXPECT_LE(seconds, 180.0) << t.fileName;
  }
  // Eight bars of 16 steps each.
  EXPECT_EQ(totalSteps(menuLoop()), 8 * 16);
}

}  // namespace
