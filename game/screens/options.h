// The options screen: the four players (taking part, name, controller), the
// music and sound options, the display mode of games, three view options, the
// round wins of a match and the vehicle speed. Check boxes and scroll bars
// change their settings at once; edit fields, combo boxes and the display
// mode are read back when the screen is left (also when the window is closed
// on this screen: the program's shutdown runs the current screen's Leave).
#pragma once

#include <host/text.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/modes.h"
#include "screens/control.h"

namespace bv {

// Control ids (also the children slots).
enum OptionsId : int {
  OptName0 = 0,  // 3p: name edit of player p, 3p+1 its check box, 3p+2 its controller combo
  OptMusicInGame = 12,
  OptMusicInMenus = 13,
  OptMusicVolume = 14,
  OptEffectsVolume = 15,
  OptMusicFolder = 16,
  OptRounds = 17,
  OptSpeed = 20,
  OptView1 = 21,  // 21..23
  OptDisplayMode = 24,
  OptBack = 25,
  OptKeys = 26,
};
inline constexpr int kOptionsChildCount = 27;

// The display modes the screen lists: the entries of `modes` from the first
// one at least 800 x 600 on. `skipped` receives how many leading entries were
// left out.
std::vector<DisplayMode> listedModes(const std::vector<DisplayMode>& modes, int& skipped);
// The text of a listed mode, "1024 x 768 , 16 bit".
std::string modeText(const DisplayMode& mode);
// The entry shown selected for the game mode: the equal entry, else the
// largest entry not above it, else the first; -1 for an empty list.
int modeSelection(const std::vector<DisplayMode>& listed, const DisplayMode& game);
// The rounds field's value: its leading decimal digits (text that is not a
// number counts as 0, a value too large saturates), at least 1.
std::int32_t roundsFromText(std::string_view text);
// The music folder as stored: at most 254 characters including the
// separator the music search appends when it is missing.
std::string storedMusicFolder(std::string_view text);

class OptionsControl : public BaseControl {
 public:
  OptionsControl();

  void Enter() override;
  void Leave() override;
  void Frame() override;
  void Redraw() override;
  host::ui::LResult HandleMessage(host::ui::Hwnd window, std::uint32_t message, host::ui::WParam w,
                                  host::ui::LParam l) override;
  // Row by row: each player's check box, name and controller, then the
  // sound panel, the display panel, the rules panel, Keys and Back.
  std::vector<FocusItem> focusItems() const override;
  void goBack() override;

  // The game screen installs this: a game in progress applies vehicleSpeed
  // to its vehicles (SetPlayersSpeed). Until the game screen exists nothing
  // is called.
  std::function<void()> setPlayersSpeed;

  // Panels (players, sound, display, rules) in screen pixels.
  Rect panels[4];

 private:
  void createControls();
  OComCtrl* bar(int id) const { return child(id); }

  std::unique_ptr<host::text::Font> nameFont;
  std::unique_ptr<host::text::Font> listFont;
  int skippedModes = 0;
  std::vector<DisplayMode> modeEntries;
};

}  // namespace bv
