// The match record, the play list being edited and the map names of the map
// folder.
#include "screens/playlist.h"

#include <algorithm>
#include <cctype>

#include <host/sys.h>

#include "platform/filelist.h"

namespace bv {

namespace {

// kMarkStep caps the gap between two score marks, and kMarkRowWidth is the width shared out among
// the marks. With 5 rounds to win, 460 / 5 = 92 is capped to 40; with 20 rounds the gap is 23.
constexpr std::int32_t kMarkStep = 40;
constexpr std::int32_t kMarkRowWidth = 460;

// The cast to unsigned char keeps std::tolower defined for bytes above 127. The result is the
// case-free key for sorting the map names.
std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// ---- the match record --------------------------------------------------------------

void MatchRecord::ResetMatch() {
  roundsPlayed = 0;
  results.clear();
  wins.fill(0);
  matchWinner = -1;
  matchOver = 0;
}

// A winner outside 0-3 is stored as -1, so only a real player number can index the four-slot wins
// array.
void MatchRecord::SetRoundResult(std::int32_t winner) {
  if (winner < 0 || winner > 3) winner = -1;
  results.push_back(winner);
  if (winner >= 0) ++wins[static_cast<std::size_t>(winner)];
  ++roundsPlayed;
}

// Every call works out both flags from the wins alone. The strict > keeps the earlier player on a
// tie: with wins {3,3,1,0}, everyone taking part and 3 rounds to win, the match is over and player
// 0 wins.
void MatchRecord::CheckMatchEnd(const std::array<bool, 4>& takingPart, std::int32_t roundsToWin) {
  const std::int32_t needed = std::max<std::int32_t>(roundsToWin, 1);
  matchOver = 0;
  matchWinner = -1;
  for (int p = 0; p < 4; ++p) {
    const std::int32_t w = wins[static_cast<std::size_t>(p)];
    if (!takingPart[static_cast<std::size_t>(p)] || w < needed) continue;
    matchOver = 1;
    if (matchWinner < 0 || w > wins[static_cast<std::size_t>(matchWinner)]) matchWinner = p;
  }
}

// With 2 wins, 5 rounds to win and a round played, the step is 40 and the count is max(2,5) = 5.
// That gives offsets 0, 40, 80, 120 and 160, and the first two are won. Before any round only the
// won marks are made, and wins above roundsToWin simply add marks.
std::vector<WinMark> winMarks(std::int32_t wins, std::int32_t roundsToWin, bool roundPlayed) {
  const std::int32_t rounds = std::max<std::int32_t>(roundsToWin, 1);
  const std::int32_t step = std::min(kMarkStep, kMarkRowWidth / rounds);
  const std::int32_t won = std::max<std::int32_t>(wins, 0);
  const std::int32_t count = roundPlayed ? std::max(won, rounds) : won;
  std::vector<WinMark> marks;
  if (count == 0) return marks;
  // The step is 0 only when rounds is above 460. The one mark is won exactly when the last mark,
  // index count-1, would be below won.
  if (step == 0) {
    // Every mark on the same spot: the last one drawn is what shows.
    marks.push_back({0, count <= won});
    return marks;
  }
  marks.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) marks.push_back({i * step, i < won});
  return marks;
}

// ---- the play list ---------------------------------------------------------------------

PlayList PlayList::FromSettings(const std::vector<std::string>& selectedMaps,
                                const std::vector<std::string>& foundMaps, std::int32_t roundsPlayed) {
  PlayList list;
  // Indexes before roundsPlayed show the resolved name when foundMaps reaches that far and the
  // saved entry otherwise. A negative count is treated as 0.
  list.roundsPlayed = std::max<std::int32_t>(roundsPlayed, 0);
  for (std::size_t i = 0; i < selectedMaps.size(); ++i) {
    const bool played = static_cast<std::int32_t>(i) < list.roundsPlayed && i < foundMaps.size();
    list.entries.push_back(played ? foundMaps[i] : selectedMaps[i]);
  }
  // With 3 entries and 1 round played the selection is 1. With 5 rounds played it is the last
  // entry, 2.
  if (!list.entries.empty()) list.selected = std::min(list.roundsPlayed, list.size() - 1);
  return list;
}

std::int32_t PlayList::Add(const std::vector<std::string>& names) {
  if (names.empty()) return -1;
  // This is the insertion point. Example: selected -1, roundsPlayed 2 and size 4 give 2; selected
  // 3 in 4 entries appends at 4. A roundsPlayed beyond the list is clamped to its end.
  const std::int32_t at = std::clamp(std::max(selected + 1, roundsPlayed), 0, size());
  entries.insert(entries.begin() + at, names.begin(), names.end());
  selected = at + static_cast<std::int32_t>(names.size()) - 1;
  return at;
}

bool PlayList::Remove() {
  // The selection must be an unplayed entry inside the list.
  if (selected < roundsPlayed || selected >= size()) return false;
  entries.erase(entries.begin() + selected);
  // After the last entry is removed the selection falls back by one. An emptied list gets size() -
  // 1 = -1, which is no selection.
  if (selected >= size()) selected = size() - 1;
  return true;
}

void PlayList::Clear() {
  // Only the first roundsPlayed entries are kept; std::max stops a negative count from reaching
  // the size_t cast.
  if (roundsPlayed < size()) entries.resize(static_cast<std::size_t>(std::max(roundsPlayed, 0)));
  if (selected >= size()) selected = -1;
}

bool PlayList::CanDrag(std::int32_t index) const {
  return index >= roundsPlayed && index >= 0 && index < size();
}

// `to` is applied to the list after the erase, so the entry always ends at `to`. Moving 1 to 3 in
// A B C D gives A C D B.
bool PlayList::Move(std::int32_t from, std::int32_t to) {
  if (!CanDrag(from) || !CanDrag(to) || from == to) return false;
  std::string text = std::move(entries[static_cast<std::size_t>(from)]);
  entries.erase(entries.begin() + from);
  entries.insert(entries.begin() + to, std::move(text));
  selected = to;
  return true;
}

std::vector<std::string> PlayList::ToSelectedMaps(const std::vector<std::string>& selectedMaps) const {
  // The played part is taken from the saved list, so a played "# RANDOM #" stays random instead of
  // becoming the name shown. Only as many entries are kept as selectedMaps holds.
  const std::size_t kept = std::min(selectedMaps.size(), static_cast<std::size_t>(std::max(roundsPlayed, 0)));
  std::vector<std::string> out(selectedMaps.begin(),
                               selectedMaps.begin() + static_cast<std::ptrdiff_t>(kept));
  for (std::int32_t i = roundsPlayed; i < size(); ++i) out.push_back(entries[static_cast<std::size_t>(i)]);
  return out;
}

// ---- map names ------------------------------------------------------------------------------

namespace {

// The plain bare names of the "*.map" files directly in `folder`, in the
// order the folder scan gives them.
std::vector<std::string> mapNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  // Names that fail isPlainMapName are dropped in the loop below.
  if (folder.empty()) return names;
  const FileList files(folder, std::string("*") + kMapExtension, false);
  for (const std::string& path : files.entries()) {
    std::string name = bareMapName(path);
    if (isPlainMapName(name)) names.push_back(std::move(name));
  }
  return names;
}

// The shipped names, then the player's names that are not shipped names too.
std::vector<std::string> mergedMapNames(const std::string& folder, const std::string& userFolder) {
  // Only the shipped part, the first `shipped` names, is searched for a match. The end iterator is
  // rebuilt on each pass because push_back may move the storage.
  std::vector<std::string> names = mapNamesIn(folder);
  const std::size_t shipped = names.size();
  for (std::string& name : mapNamesIn(userFolder))
    if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(shipped), name) ==
        names.begin() + static_cast<std::ptrdiff_t>(shipped))
      names.push_back(std::move(name));
  return names;
}

}  // namespace

std::vector<std::string> mapListEntries(const std::string& folder, const std::string& userFolder) {
  std::vector<std::string> names = mergedMapNames(folder, userFolder);
  // Names that differ only in case are ordered by plain byte order, so "Arena" comes before
  // "arena" and the comparison stays a strict ordering.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = lowered(a), lb = lowered(b);
    return la != lb ? la < lb : a < b;
  });
  // The random entry is added after sorting, so it always heads the list.
  names.insert(names.begin(), kRandomMapEntry);
  return names;
}

std::vector<std::string> mapListEntries() {
  return mapListEntries(kMapFolder, userMapFolder());
}

std::string resolveMapEntry(const std::string& entry, const std::string& folder, const std::string& userFolder) {
  // The random entry is matched by its exact text.
  if (entry != kRandomMapEntry) return entry;
  // The top folders only, as the map list: a round loads a bare name from the
  // map folders, so a map of a subfolder would load another map or none.
  if (userFolder.empty()) {
    const FileList files(folder, std::string("*") + kMapExtension, false);
    const std::optional<std::string> pick = files.randomEntry();
    // With no player folder, FileList picks straight from the one folder.
    return pick ? bareMapName(*pick) : std::string();
  }
  const std::vector<std::string> names = mergedMapNames(folder, userFolder);
  if (names.empty()) return std::string();
  // The modulo keeps the random value inside the merged names, so each name has a share of the
  // pick.
  return names[static_cast<std::size_t>(host::sys::random15()) % names.size()];
}

std::string resolveMapEntry(const std::string& entry) {
  return resolveMapEntry(entry, kMapFolder, userMapFolder());
}

}  // namespace bv
