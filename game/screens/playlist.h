// The match kept between the rounds, without any screen: the round results
// and wins, the decision of the match winner, the play list being edited on
// the pre-game screen, the marks of the score table, and the map names (the
// maps of the map folder, the random entry resolved to one of them). The
// pre-game and map preview screens are thin views over these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "world/mapfile.h"

namespace bv {

// The play-list entry that stands for a map picked at random when its round
// comes.
inline constexpr const char* kRandomMapEntry = "# RANDOM #";
// The text of a drawn round in the play list.
inline constexpr const char* kDrawText = "- draw -";

// The rounds of one match: who won each round and how many rounds every
// player has won.
struct MatchRecord {
  std::int32_t roundsPlayed = 0;       // rounds of this match that have ended
  std::vector<std::int32_t> results;   // winner of each round: 0-3, or -1 for a draw
  std::array<std::int32_t, 4> wins{};  // round wins per player number
  std::int32_t matchWinner = -1;       // the player who won the match, -1 while none
  std::uint8_t matchOver = 0;          // a taking-part player has reached the rounds to win

  // A new match: no rounds, no wins, no winner.
  void ResetMatch();
  // A round ended with `winner` (0-3); any other value is a draw. The round
  // counts as played either way.
  void SetRoundResult(std::int32_t winner);
  // Decides whether the match is over: among the taking-part players with at
  // least `roundsToWin` wins (below 1 counts as 1), the one with the most
  // wins is the match winner, ties going to the lower player number.
  void CheckMatchEnd(const std::array<bool, 4>& takingPart, std::int32_t roundsToWin);
};

// One mark of a player's row in the score table, `offset` pixels (1024-wide
// layout) right of the row's first mark: a won round, or an open one still
// to win.
struct WinMark {
  std::int32_t offset = 0;
  bool won = false;
};
// The marks of a row: one per win and, once a round has been played, open
// marks up to `roundsToWin` (below 1 counts as 1), at a step of
// min(40, 460 / roundsToWin). Marks that would land on the same spot (a very
// large roundsToWin) are drawn once, as the last of them would show, so the
// count stays small whatever the setting holds.
std::vector<WinMark> winMarks(std::int32_t wins, std::int32_t roundsToWin, bool roundPlayed);

// The play list as the pre-game screen edits it. Entries before
// `roundsPlayed` were played and are locked: nothing removes, moves or
// inserts before them.
class PlayList {
 public:
  // The list shown for the saved play list: a played entry shows the map
  // that was really played (foundMaps, which resolved "# RANDOM #"), the
  // others show the saved entry. The selection is the next entry to play, or
  // the last entry when the list is shorter (none when empty).
  static PlayList FromSettings(const std::vector<std::string>& selectedMaps,
                               const std::vector<std::string>& foundMaps, std::int32_t roundsPlayed);

  // Inserts the names, in their order, after the selected entry but never
  // before the first unplayed one; the last inserted becomes selected.
  // Returns the index of the first inserted entry, or -1 when none was given.
  std::int32_t Add(const std::vector<std::string>& names);
  // Removes the selected entry when it is not played yet; the entry then at
  // that index becomes selected, or the previous one when the last entry was
  // removed. False when nothing was removed.
  bool Remove();
  // Removes every unplayed entry; a selection among them is dropped.
  void Clear();
  // Moves the entry at `from` to `to` (both unplayed and in the list) and
  // selects it there. False when it did not move.
  bool Move(std::int32_t from, std::int32_t to);
  // Whether an entry at `index` may be dragged (it exists and is unplayed).
  bool CanDrag(std::int32_t index) const;
  // An entry waits to be played.
  bool HasNext() const { return roundsPlayed < size(); }

  // The saved play list after editing: the played entries as they were
  // chosen in `selectedMaps` (a random entry stays random), then this
  // list's unplayed entries.
  std::vector<std::string> ToSelectedMaps(const std::vector<std::string>& selectedMaps) const;

  std::int32_t size() const { return static_cast<std::int32_t>(entries.size()); }

  std::vector<std::string> entries;  // the texts shown, in order
  std::int32_t roundsPlayed = 0;     // entries before this index are locked
  std::int32_t selected = -1;        // the selected entry, -1 for none
};

// The map list of the pre-game screen: "# RANDOM #", then the bare names of
// the "*.map" files directly in `folder` and in `userFolder` (the player's
// own maps; "" for none), each name once, sorted without regard to case.
// Names that would not stay inside the folder are left out. Without
// arguments: the shipped maps and the player's own (userMapFolder()).
std::vector<std::string> mapListEntries(const std::string& folder, const std::string& userFolder = {});
std::vector<std::string> mapListEntries();
// The map a play-list entry stands for: "# RANDOM #" becomes the bare name
// of a random "*.map" file directly in `folder` or `userFolder` (each name
// counted once), never of a subfolder ("" when there is none); any other
// entry is kept as it is. Without folders: the shipped and the player's maps.
std::string resolveMapEntry(const std::string& entry, const std::string& folder,
                            const std::string& userFolder = {});
std::string resolveMapEntry(const std::string& entry);

}  // namespace bv
