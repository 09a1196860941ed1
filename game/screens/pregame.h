// The pre-game screen: the screen between the rounds of a match. It keeps the
// match (the play list, who won each round, every player's wins) and lets
// the players build the play list from the maps of the map folder (with a
// "# RANDOM #" entry), reorder it by dragging and start the next round
// through the map preview. Once a player has won the rounds a match needs it
// announces "<name> is victorious!".
#pragma once

#include <host/listbox.h>
#include <host/text.h>
#include <host/ui.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "screens/control.h"
#include "screens/playlist.h"

namespace bv {

class MenuControl;
class GameControl;
class MiniMapControl;
class OListBox;

// Control ids (also the command numbers of the buttons).
enum PreGameId : int {
  PreMapList = 0,   // the maps of the folder (several may be selected)
  PrePlayList = 1,  // the play list (a drag list)
  PreAdd = 2,
  PreRemove = 3,
  PreClear = 4,
  PreStart = 5,
  PreMenu = 6,
};
inline constexpr int kPreGameChildCount = 7;

// The jingle of a won match.
inline constexpr const char* kMatchWonJingle = "snd/museff01.bve";
// What follows the match winner's name.
inline constexpr const char* kVictoriousText = " is victorious!";

// Menu-sheet pictures of the screen.
inline constexpr Rect kPreGameTitle{0, 367, 350, 417};
inline constexpr Rect kPlayListHeading{312, 234, 486, 265};
inline constexpr Rect kMapListHeading{486, 234, 681, 265};
inline constexpr Rect kVictoryPicture{601, 265, 800, 572};
inline constexpr Rect kScoreHeadingNames{470, 162, 549, 191};
inline constexpr Rect kScoreHeadingWins{440, 197, 503, 222};
inline constexpr Rect kWinMark{765, 0, 800, 52};
inline constexpr Rect kOpenWinMark{765, 71, 800, 123};
inline constexpr Rect kEmptyListHint{0, 467, 226, 488};

class PreGameControl : public BaseControl, public MatchRecord {
 public:
  PreGameControl();
  ~PreGameControl() override;

  void Enter() override;
  void Leave() override;
  void Frame() override;
  void Redraw() override;
  host::ui::LResult HandleMessage(host::ui::Hwnd window, std::uint32_t message, host::ui::WParam w,
                                  host::ui::LParam l) override;
  // Left to right: the play list, Add, Clear, Remove, the map list, Menu,
  // Start.
  std::vector<FocusItem> focusItems() const override;
  // Start (Menu once the match is over).
  void acceptDefault() override;
  void goBack() override;
  // Moves the selected play-list entry one place up (-1) or down (+1), as
  // a drag would; false (with the refusal sound) when it cannot move.
  bool moveSelectedEntry(int direction);

  // A new match: no rounds, results or wins, and no maps played yet
  // (settings.foundMaps emptied). The main menu's New game calls it.
  void ResetMatch();

  // What the pre-game screen asks of the game screen (LinkMatchScreens
  // installs it): after entering changed the colour depth, a round waiting
  // behind the menus takes its pictures from the reloaded sheet. Empty when
  // not linked: nothing is retiled.
  struct MatchLink {
    std::function<void()> retileWaitingRound;
  };
  MatchLink link;

  // ---- layout (screen pixels for the current display width) --------------------
  // The map list for `roundsPlayed` rounds played (taller before the first).
  static Rect mapListRect(std::int32_t roundsPlayed);
  static Rect playListRect();
  // Where the match winner's line is written (under the victory picture).
  static Rect victoryLineRect();
  // Writes "<name> is victorious!" in that rectangle of `target` exactly as
  // the screen does (the score texture of the menu sheet, the big font).
  static void drawVictoryLine(const std::string& name, host::text::Font& font, Surface* target);
  // The big font of names and scores at the current layout scale.
  static host::text::FontSpec bigFontSpec();

  // The play list as shown in list 1 (its texts and selection).
  PlayList playList;
  std::uint32_t dragListMessage = 0;  // the registered drag-list message
  std::int32_t draggedEntry = -1;     // the entry being dragged, -1 when none

 private:
  OListBox* mapList() const;
  OListBox* playListBox() const;
  // Takes list 1's selection into the play-list model.
  void readSelection();
  void add();
  void remove();
  void clear();
  void start();
  void backToMenu();
  // Draws the hint under list 1 when no entry waits to be played, else the
  // background there, on `target`.
  void drawHint(Surface* target);
  host::ui::LResult dragMessage(const host::ui::DragListInfo& info);
  // Return on the map list adds its selection, on the play list removes the
  // selected entry (what a double click does).
  bool pressItem(int id) override;
  void drawScoreTable(Surface* back);

  std::unique_ptr<host::text::Font> nameFont;  // the map list
  std::unique_ptr<host::text::Font> listFont;  // the play list
  std::unique_ptr<host::text::Font> bigFont;   // names and scores
};

// Connects the screens of a match: the menu asks the pre-game screen whether a
// match is under way and starts new matches through it; the preview learns
// from it which round comes (the play-list entry it loads) and loads that map
// into the game screen; a round that has ended hands its winner to the
// pre-game screen and returns there; the pre-game screen has a round waiting
// in the game screen retiled after a change of colour depth.
void LinkMatchScreens(MenuControl& menu, GameControl& game, PreGameControl& preGame, MiniMapControl& preview);

}  // namespace bv
