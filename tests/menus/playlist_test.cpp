// The match bookkeeping and the play list without any screen: results and
// wins, the match winner, the marks of the score table, editing the play
// list (add, remove, clear, drag), the saved list, and the map names.
#include "screens/playlist.h"

#include <gtest/gtest.h>
#include <host/sys.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

using namespace bv;

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

constexpr std::array<bool, 4> kTwoPlayers{true, true, false, false};

TEST(MatchRecord, TheFirstPlayerToReachTheRoundsToWinIsTheMatchWinner) {
  MatchRecord m;
  m.ResetMatch();
  for (int winner : {1, 0}) {
    m.SetRoundResult(winner);
    m.CheckMatchEnd(kTwoPlayers, 2);
    EXPECT_FALSE(m.matchOver);
    EXPECT_EQ(m.matchWinner, -1);
  }
  m.SetRoundResult(1);
  m.CheckMatchEnd(kTwoPlayers, 2);
  EXPECT_TRUE(m.matchOver);
  EXPECT_EQ(m.matchWinner, 1);
  EXPECT_EQ(m.roundsPlayed, 3);
  EXPECT_EQ(m.results, (std::vector<std::int32_t>{1, 0, 1}));
  EXPECT_EQ(m.wins, (std::array<std::int32_t, 4>{1, 2, 0, 0}));

  m.ResetMatch();
  EXPECT_EQ(m.roundsPlayed, 0);
  EXPECT_TRUE(m.results.empty());
  EXPECT_EQ(m.wins, (std::array<std::int32_t, 4>{}));
  m.CheckMatchEnd(kTwoPlayers, 2);
  EXPECT_FALSE(m.matchOver);
}

TEST(MatchRecord, ADrawCountsAsPlayedAndGivesNoWin) {
  MatchRecord m;
  // -1 is a draw; a winner that names no player is taken as one too.
  for (int winner : {-1, 4, -7}) m.SetRoundResult(winner);
  EXPECT_EQ(m.roundsPlayed, 3);
  EXPECT_EQ(m.results, (std::vector<std::int32_t>{-1, -1, -1}));
  EXPECT_EQ(m.wins, (std::array<std::int32_t, 4>{}));
}

TEST(MatchRecord, MatchEndRules) {
  struct Case {
    const char* what;
    std::array<std::int32_t, 4> wins;
    std::array<bool, 4> takingPart;
    std::int32_t roundsToWin;
    bool over;
    std::int32_t winner;
  };
  const Case cases[] = {
      {"nobody there yet", {1, 1, 0, 0}, kTwoPlayers, 2, false, -1},
      {"more wins decide", {2, 3, 0, 0}, kTwoPlayers, 2, true, 1},
      {"a tie goes to the lower number", {0, 3, 0, 3}, {true, true, true, true}, 3, true, 1},
      {"players not taking part are not counted", {0, 0, 5, 0}, kTwoPlayers, 2, false, -1},
      {"rounds to win below 1 count as 1", {0, 0, 0, 0}, kTwoPlayers, 0, false, -1},
      {"one win is enough then", {0, 1, 0, 0}, kTwoPlayers, -5, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchRecord m;
    m.wins = c.wins;
    m.CheckMatchEnd(c.takingPart, c.roundsToWin);
    EXPECT_EQ(bool(m.matchOver), c.over);
    EXPECT_EQ(m.matchWinner, c.winner);
  }
}

TEST(WinMarks, OneMarkPerWinThenOpenMarksUpToTheRoundsToWin) {
  const std::vector<WinMark> marks = winMarks(2, 5, true);
  ASSERT_EQ(marks.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(marks[i].offset, 40 * i);
    EXPECT_EQ(marks[i].won, i < 2);
  }
  // Before the first round only the wins show (none).
  EXPECT_TRUE(winMarks(0, 5, false).empty());
  // 20 rounds: the row narrows to 460 / 20 = 23 pixels a mark.
  EXPECT_EQ(winMarks(0, 20, true).back().offset, 19 * 23);
  // More wins than rounds to win (the setting was lowered): every win shows.
  EXPECT_EQ(winMarks(4, 2, true).size(), 4u);
}

TEST(WinMarks, SettingsBelowOneOrHugeNeverDivideByZeroNorDrawEndlessly) {
  for (std::int32_t rounds : {0, -3}) {
    const std::vector<WinMark> marks = winMarks(0, rounds, true);
    ASSERT_EQ(marks.size(), 1u) << rounds;  // as with 1
    EXPECT_FALSE(marks[0].won);
  }
  // 461 and more: every mark at the same spot, drawn once, as the last would show.
  const std::vector<WinMark> open = winMarks(3, 2000000000, true);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].offset, 0);
  EXPECT_FALSE(open[0].won);
  EXPECT_EQ(winMarks(1000, 1000, true).size(), 1u);
  EXPECT_TRUE(winMarks(1000, 1000, true)[0].won);
}

// ---- the play list --------------------------------------------------------------------

PlayList listOf(Names entries, std::int32_t played, std::int32_t selected) {
  PlayList l;
  l.entries = std::move(entries);
  l.roundsPlayed = played;
  l.selected = selected;
  return l;
}

TEST(PlayList, AddInsertsAfterTheSelectionButNeverBeforeThePlayedEntries) {
  struct Case {
    const char* what;
    PlayList before;
    Names added;
    Names after;
    std::int32_t selected;
  };
  const Case cases[] = {
      {"into an empty list", listOf({}, 0, -1), {"a", "b"}, {"a", "b"}, 1},
      {"after the selection", listOf({"x", "y", "z"}, 0, 0), {"a", "b"}, {"x", "a", "b", "y", "z"}, 2},
      {"after the last", listOf({"x", "y"}, 0, 1), {"a"}, {"x", "y", "a"}, 2},
      {"a played selection", listOf({"x", "y", "z"}, 2, 0), {"a"}, {"x", "y", "a", "z"}, 2},
      {"no selection", listOf({"x", "y", "z"}, 1, -1), {"a"}, {"x", "a", "y", "z"}, 1},
      {"a selection past the end", listOf({"x"}, 0, 7), {"a"}, {"x", "a"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayList l = c.before;
    l.Add(c.added);
    EXPECT_EQ(l.entries, c.after);
    EXPECT_EQ(l.selected, c.selected);
  }
  PlayList l = listOf({"x"}, 0, 0);
  EXPECT_EQ(l.Add({}), -1);
  EXPECT_EQ(l.entries, Names{"x"});
}

TEST(PlayList, RemoveTakesOnlyUnplayedEntries) {
  struct Case {
    const char* what;
    PlayList before;
    bool removed;
    Names after;
    std::int32_t selected;
  };
  const Case cases[] = {
      {"the next one takes its place", listOf({"a", "b", "c"}, 0, 1), true, {"a", "c"}, 1},
      {"the last one: the previous is selected", listOf({"a", "b", "c"}, 1, 2), true, {"a", "b"}, 1},
      {"the only one", listOf({"a"}, 0, 0), true, {}, -1},
      {"a played one stays", listOf({"a", "b"}, 1, 0), false, {"a", "b"}, 0},
      {"no selection", listOf({"a", "b"}, 0, -1), false, {"a", "b"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayList l = c.before;
    EXPECT_EQ(l.Remove(), c.removed);
    EXPECT_EQ(l.entries, c.after);
    EXPECT_EQ(l.selected, c.selected);
  }
}

TEST(PlayList, ClearDropsTheUnplayedTail) {
  PlayList l = listOf({"a", "b", "c", "d"}, 2, 3);
  l.Clear();
  EXPECT_EQ(l.entries, (Names{"a", "b"}));
  EXPECT_EQ(l.selected, -1);
  EXPECT_FALSE(l.HasNext());
  PlayList kept = listOf({"a", "b", "c"}, 2, 1);
  kept.Clear();
  EXPECT_EQ(kept.selected, 1);
  // Adding after a clear continues after the played entries.
  l.Add({"e"});
  EXPECT_EQ(l.entries, (Names{"a", "b", "e"}));
  EXPECT_TRUE(l.HasNext());
}

TEST(PlayList, DraggingMovesOnlyAmongTheUnplayedEntries) {
  PlayList l = listOf({"p", "a", "b", "c"}, 1, 1);
  EXPECT_TRUE(l.Move(1, 3));
  EXPECT_EQ(l.entries, (Names{"p", "b", "c", "a"}));
  EXPECT_EQ(l.selected, 3);
  EXPECT_TRUE(l.Move(3, 1));
  EXPECT_EQ(l.entries, (Names{"p", "a", "b", "c"}));
  EXPECT_EQ(l.selected, 1);
  // A played entry is neither dragged nor passed; nothing moves outside the list.
  for (auto [from, to] : {std::pair{0, 2}, {2, 0}, {2, 2}, {2, 4}, {-1, 2}, {2, -1}}) {
    EXPECT_FALSE(l.Move(from, to)) << from << " -> " << to;
    EXPECT_EQ(l.entries, (Names{"p", "a", "b", "c"}));
  }
  EXPECT_FALSE(l.CanDrag(0));
  EXPECT_TRUE(l.CanDrag(3));
  EXPECT_FALSE(l.CanDrag(4));
}

TEST(PlayList, PlayedEntriesShowTheMapsReallyPlayedWhileTheSavedListKeepsTheRandomEntries) {
  const Names selected{kRandomMapEntry, kRandomMapEntry, "arena"};
  const Names found{"duel", "fortress"};
  PlayList l = PlayList::FromSettings(selected, found, 2);
  EXPECT_EQ(l.entries, (Names{"duel", "fortress", "arena"}));
  EXPECT_EQ(l.selected, 2);
  EXPECT_EQ(l.ToSelectedMaps(selected), selected);
  // Edits reach the saved list; the played entries stay as they were chosen.
  l.Add({"riverside"});
  l.Move(3, 2);
  EXPECT_EQ(l.ToSelectedMaps(selected), (Names{kRandomMapEntry, kRandomMapEntry, "riverside", "arena"}));
  l.Clear();
  EXPECT_EQ(l.ToSelectedMaps(selected), (Names{kRandomMapEntry, kRandomMapEntry}));
}

TEST(PlayList, TheSelectionStartsAtTheNextEntryToPlay) {
  EXPECT_EQ(PlayList::FromSettings({"a", "b", "c"}, {}, 0).selected, 0);
  EXPECT_EQ(PlayList::FromSettings({"a", "b", "c"}, {"a"}, 1).selected, 1);
  // All played: the last one.
  EXPECT_EQ(PlayList::FromSettings({"a", "b"}, {"a", "b"}, 2).selected, 1);
  EXPECT_EQ(PlayList::FromSettings({}, {}, 0).selected, -1);
  // A saved list restored at the start of a match shows its entries as saved.
  EXPECT_EQ(PlayList::FromSettings({"b", kRandomMapEntry}, {}, 0).entries, (Names{"b", kRandomMapEntry}));
}

// ---- map names -------------------------------------------------------------------------

class MapFolder : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("bv_playlist_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
  }
  void TearDown() override { fs::remove_all(dir); }
  void touch(const fs::path& p) { std::ofstream(dir / p) << "x"; }
  std::string folder() const { return (dir / "").string(); }
  fs::path dir;
};

TEST_F(MapFolder, TheMapListIsTheRandomEntryThenTheFolderSMapsSorted) {
  for (const char* f : {"wild.map", "Arena.MAP", "beach.map", "notes.txt", "sub/deep.map"}) touch(f);
  fs::create_directories(dir / "folder.map");
  EXPECT_EQ(mapListEntries(folder()), (Names{kRandomMapEntry, "Arena", "beach", "wild"}));
  fs::remove_all(dir);
  EXPECT_EQ(mapListEntries(folder()), (Names{kRandomMapEntry}));
}

// A round loads "map/" + bare name: a map of a subfolder would load another
// map of that name, or none, so the pick takes the top folder's maps only.
TEST_F(MapFolder, TheRandomEntryResolvesToTheBareNameOfAMapOfTheTopFolderOnly) {
  for (const char* f : {"one.map", "two.map", "sub/three.map", "sub/one.map"}) touch(f);
  host::sys::seedRandom(1);
  std::set<std::string> seen;
  for (int i = 0; i < 60; ++i) seen.insert(resolveMapEntry(kRandomMapEntry, folder()));
  EXPECT_EQ(seen, (std::set<std::string>{"one", "two"}));
  // Other entries are kept as they are.
  EXPECT_EQ(resolveMapEntry("two", folder()), "two");
  EXPECT_EQ(resolveMapEntry("../x", folder()), "../x");
}

TEST_F(MapFolder, ARandomPickWithNoMapsIsTheEmptyName) {
  touch("readme.txt");
  EXPECT_EQ(resolveMapEntry(kRandomMapEntry, folder()), "");
  EXPECT_EQ(resolveMapEntry(kRandomMapEntry, (dir / "missing/").string()), "");
}

// The player's own maps (the user's data folder of an installed game) join
// the shipped ones: one entry per name, and the random entry picks from both.
TEST_F(MapFolder, ThePlayersMapsJoinTheShippedOnesOncePerName) {
  fs::create_directories(dir / "user");
  for (const char* f : {"arena.map", "duel.map", "user/duel.map", "user/mine.map", "user/Zed.map"}) touch(f);
  const std::string user = (dir / "user" / "").string();
  EXPECT_EQ(mapListEntries(folder(), user), (Names{kRandomMapEntry, "arena", "duel", "mine", "Zed"}));
  host::sys::seedRandom(7);
  std::map<std::string, int> seen;
  for (int i = 0; i < 200; ++i) ++seen[resolveMapEntry(kRandomMapEntry, folder(), user)];
  EXPECT_EQ(seen.size(), 4u);  // arena, duel, mine, Zed: "duel" is one candidate, not two
  for (const auto& [name, count] : seen) EXPECT_GT(count, 20) << name;
  // No shipped maps at all: the player's own still play.
  fs::remove(dir / "arena.map");
  fs::remove(dir / "duel.map");
  EXPECT_EQ(mapListEntries(folder(), user), (Names{kRandomMapEntry, "duel", "mine", "Zed"}));
}

}  // namespace
