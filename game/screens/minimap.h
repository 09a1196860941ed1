// The map preview: the screen between the pre-game setup and the round. On
// entering it decides which map the coming round uses (a "# RANDOM #" entry
// becomes one of the map folder's maps), records that choice and has the game
// screen load the map, so the round's world exists while the preview shows
// it: its name, author and time limit, a picture of the whole map with every
// player's start marked and labelled. Start begins the round after a
// one-second countdown; back discards the world and returns to the pre-game
// setup.
#pragma once

#include <host/text.h>
#include <host/ui.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "screens/control.h"

namespace bv {

class GameControl;

// Control ids (also the command numbers).
enum MiniMapId : int {
  MiniMapStart = 0,
  MiniMapBack = 1,
};
inline constexpr int kMiniMapChildCount = 2;
// Delay between the (last) start command and the round.
inline constexpr int kMiniMapStartDelayMs = 1000;

class MiniMapControl : public BaseControl {
 public:
  MiniMapControl();
  ~MiniMapControl() override;

  void Enter() override;
  void Leave() override;
  void Frame() override;
  void Redraw() override;
  host::ui::LResult HandleMessage(host::ui::Hwnd window, std::uint32_t message, host::ui::WParam w,
                                  host::ui::LParam l) override;
  // Back, then Start.
  std::vector<FocusItem> focusItems() const override;
  void acceptDefault() override;
  void goBack() override;

  // "Created by " + author + ", time limit " + whole seconds + " s"; a limit
  // below one second is written as 0.
  static std::string infoLine(const std::string& author, std::int32_t timeLeftMs);
  // Where the start of a player at world position (x, y) is marked on the
  // picture `picture` of a map of cols x rows cells. False (no marker) when
  // the point lies outside the picture, so nothing is drawn beyond it.
  static bool markerPoint(const Rect& picture, std::int32_t cols, std::int32_t rows, std::int32_t x,
                          std::int32_t y, std::int32_t& px, std::int32_t& py);

  // What the preview takes from the match (LinkMatchScreens installs it): the
  // index of the coming round's entry in the play list (0 when not linked) and
  // the game screen that loads and runs the round (the program's game screen
  // when not linked).
  struct MatchLink {
    std::function<std::int32_t()> roundIndex;
    GameControl* game = nullptr;
  };
  MatchLink link;

  // The map name this visit loaded (a random entry resolved).
  std::string loadedMap;
  // The rectangle the last Redraw's map picture covered.
  Rect pictureRect;

 private:
  GameControl* game() const;

  std::unique_ptr<host::text::Font> titleFont;
  std::unique_ptr<host::text::Font> infoFont;
};

}  // namespace bv
