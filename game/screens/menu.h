// The main menu: the first screen after start-up and the hub between the game,
// the pre-game setup, the options and the end of the program. Its buttons sit
// on an ellipse around the central emblem; while a game is paused behind it,
// it shows a Play button that resumes the game after a one-second countdown.
#pragma once

#include <host/sys.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "screens/control.h"

namespace bv {

// Control ids of the buttons, which are also the command numbers.
enum MenuCommand : int {
  MenuNewGame = 0,
  MenuQuit = 1,
  MenuPlay = 2,
  MenuOptions = 3,
  MenuHelp = 4,
};

// The rectangle of button slot `slot` of `count` on the ellipse, in the
// layout frame of the screen. Slot 0 is on the right with four buttons and at
// the top with five; the others follow counter-clockwise.
Rect menuButtonRect(const LayoutFrame& frame, int slot, int count);
// The same on a 4:3 screen `screenWidth` pixels wide.
Rect menuButtonRect(std::int32_t screenWidth, int slot, int count);

// The picture rectangles of the buttons in the game bitmap, by id.
struct MenuButtonImages {
  Rect normal;
  Rect pressed;
  int slot;  // position on the ellipse (slot 0 only exists with five buttons)
};
extern const MenuButtonImages kMenuButtons[5];
// The emblem in the game bitmap and the strip at the bottom right in the menu
// bitmap.
inline constexpr Rect kMenuEmblem{0, 2120, 360, 2380};
inline constexpr Rect kMenuCredits{0, 511, 308, 535};
// The help page.
inline constexpr const char* kHelpFile = "doc/en/index.html";

class MenuControl : public BaseControl {
 public:
  MenuControl();

  void Enter() override;
  void Leave() override;
  void Frame() override;
  void Redraw() override;
  host::ui::LResult HandleMessage(host::ui::Hwnd window, std::uint32_t message, host::ui::WParam w,
                                  host::ui::LParam l) override;
  // Play (when shown), New game, Options, Help, Quit.
  std::vector<FocusItem> focusItems() const override;
  // Continue the game or match under way, else a new game.
  void acceptDefault() override;
  // Back to the paused game (nothing without one).
  void goBack() override;

  // What the menu needs from the game and pre-game screens. They install
  // these when they exist; until then no game is in progress, no match is
  // under way, and the commands that lead to them do nothing.
  struct GameLink {
    std::function<bool()> gameInProgress;   // a game is paused behind the menu
    std::function<bool()> matchUnderWay;    // a round of the current match was played
    std::function<void()> drawGamePicture;  // the frozen game onto the back page
    std::function<void()> retileGame;       // the game takes tiles from the new game bitmap
    std::function<void()> endGame;          // the game screen's Leave
    std::function<void()> resumeGame;       // make the game current again, not entered anew
    std::function<void()> startNewMatch;    // the pre-game screen starts a new match
  };
  GameLink link;

  // Whether the help page was handed to the opener by the last Help command
  // (tests).
  bool helpOpened = false;
  // The help page: kHelpFile next to the program (tests point it elsewhere).
  std::string helpPage;
  // Starts the desktop's opener on the page; `ended` learns on another thread
  // whether it could show it. host::sys::openDocument unless a test replaces it.
  std::function<bool(const std::string& page, host::sys::ProgramEnded ended)> openDocument;

 private:
  bool gameInProgress() const { return link.gameInProgress && link.gameInProgress(); }
  bool matchUnderWay() const { return link.matchUnderWay && link.matchUnderWay(); }
  void createButton(int id, int count, bool withBackground);
  void openHelp();
  // Set by the opener's end on its own thread when it could not show the
  // page; the next frame reports it. Shared, so a late end outlives the menu.
  std::shared_ptr<std::atomic<bool>> helpFailed_ = std::make_shared<std::atomic<bool>>(false);
};

// The message box text of a help page that could not be opened.
std::string helpFailureText(const std::string& page);

}  // namespace bv
