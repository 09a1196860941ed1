// The game screen: owns the world of the current round and one view per
// player, runs the frame (world update, views, status panels, time bar), adds
// the round events (pointers to far opponents, air strikes as time runs out,
// the overtime kill), watches for the end of the round and hands its result
// on. Escape or F12 freezes the round behind the main menu; entering the
// screen again resumes it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "objects/player.h"
#include "screens/control.h"
#include "screens/player_view.h"
#include "screens/view_overlay.h"
#include "world/world.h"

namespace bv {

class MenuControl;

class GameControl : public BaseControl {
 public:
  GameControl();
  ~GameControl() override;

  void Enter() override;
  void Leave() override;
  void Frame() override;
  void Redraw() override;
  host::ui::LResult HandleMessage(host::ui::Hwnd window, std::uint32_t message, host::ui::WParam w,
                                  host::ui::LParam l) override;

  // Builds the world from the file of map `name` (mapPath; a name that would
  // leave the folder gives the empty world), loads the players' keys and runs one
  // update with a zero step.
  void LoadMap(const std::string& name);
  // Builds the world from map bytes already in memory (tests, benchmarks).
  void LoadMapBytes(const std::uint8_t* data, std::size_t size, const std::string& name);
  void DestroyWorld();
  // Assigns the view and panel rectangles for the current display size.
  void LayoutViews();
  // Every player's top speed from the settings (the options screen calls it).
  void SetPlayersSpeed();
  void DrawTimeBar(bool partial);
  void DrawLogoStrip();
  // The game display mode changed depth while a round exists: every object
  // takes the reloaded sheet.
  void Retile();
  // Draws the frozen round over the whole of `target` (the menu's back page):
  // the round is drawn at the size of the game mode on a surface of its own
  // and stretched over the target, whatever the game and menu modes are.
  void DrawFrozenPicture(Surface* target);

  // The player of number k (0-3) in the world, or null.
  GOPlayer* Player(int k) const;

  // Milliseconds of world time until the next air strike: the time down to
  // 15 s left, then to the next multiple of 5 s left. When under 5 s are
  // left it is the time to the end of the period: the strike comes with the
  // first frame after the clock starts its next period. Read-only, for the
  // warnings in the views.
  std::int32_t StrikeDueInMs() const;
  // The text of the round-end banner for the players alive now: "<name> wins
  // the round" for the one survivor (the highest number when several are,
  // as the result takes), "Draw" for none.
  std::string RoundEndText() const;
  // The rectangle all views cover together (empty without views).
  Rect ViewsArea() const;

  std::unique_ptr<World> world;
  std::array<std::unique_ptr<PlayerView>, 4> views;
  bool viewsCreated = false;
  std::uint32_t startTick = 0;
  std::int32_t startFrame = 0;
  bool noSurvivor = false;
  bool timeBarFull[2] = {true, true};
  bool roundOver = false;
  std::int32_t endCountdown = 0;

  // Where worlds take their services (the game's by default; tests and the
  // replay harness install a manual clock, a silent sink and their own pages).
  std::function<WorldServices()> services;
  // Which player numbers take part (the settings' active players by default).
  std::function<std::array<bool, 4>()> participants;
  // Receives the winner (-1 for a draw) when the round has ended; by default
  // the round returns to the main menu. The match screen installs its own.
  std::function<void(int winner)> onRoundResult;
  // Display size used for the layout (the display's when 0).
  std::int32_t layoutWidth = 0, layoutHeight = 0;
  // The last round's winner (-1 draw), or -2 while none ended.
  int lastWinner = -2;
  // What the banner and the warnings covered on each page.
  ViewOverlays overlays;
  // The phase of the flashing time bar drawn last (-1 before it flashes).
  int timeBarPhase = -1;

 private:
  // A new world's name, the players' keys and one update with a zero step.
  void SettleWorld(const std::string& name);
  void AddRoundEvents();
  // The banner while the round's end counts down, else the strike warnings.
  void DrawOverlays(Surface* target, int page);
  void DrawBanner(Surface* target, int page);
  void DrawStrikeWarnings(Surface* target, int page);
  void EndRound(int winner);
  Surface* Target() const;
  // The frame colours of the views in the current page format.
  void SetFrameColours();
  // The mode may have changed while the round was frozen (options, the
  // menu's or the pre-game screen's own mode): sheet, layout, colours and
  // both pages are made anew for the current one.
  void RebuildForMode();
  // The surface the frozen round is drawn on for the menu (kept between pauses).
  std::unique_ptr<Surface> frozen_;
  std::int32_t ScreenW() const;
  std::int32_t ScreenH() const;
};

// The one game screen of the program.
GameControl& gameControl();
// Connects the main menu with the game screen: the frozen game behind the
// menu, Play resuming it, New game ending a round in progress.
void LinkMenuWithGame(MenuControl& menu, GameControl& game);

}  // namespace bv
