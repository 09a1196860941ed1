// brevorn: the game program. Makes its own folder the working folder (so the
// data, the settings file and the log are found wherever it is started from),
// creates the screens and runs the program.
#include <host/sys.h>

#include "app/app.h"
#include "screens/control.h"
#include "screens/game_control.h"
#include "screens/keyset.h"
#include "screens/menu.h"
#include "screens/minimap.h"
#include "screens/options.h"
#include "screens/pregame.h"

int main() {
  using namespace bv;
  host::sys::changeToExecutableFolder();
  // The screens live for the whole run.
  static MenuControl menu;
  registerScreen(ScreenId::Menu, &menu);
  static OptionsControl options;
  registerScreen(ScreenId::Options, &options);
  static KeySetControl keySet;
  registerScreen(ScreenId::KeySet, &keySet);
  static PreGameControl preGame;
  registerScreen(ScreenId::PreGame, &preGame);
  static MiniMapControl miniMap;
  registerScreen(ScreenId::MiniMap, &miniMap);
  GameControl& game = gameControl();
  registerScreen(ScreenId::Game, &game);
  LinkMenuWithGame(menu, game);
  // New game and Play go through the pre-game screen, and every round ends there.
  LinkMatchScreens(menu, game, preGame, miniMap);
  // A speed changed on the options screen reaches the players of a round in progress.
  options.setPlayersSpeed = [&game] { game.SetPlayersSpeed(); };
  return runProgram(host::Backend::Sdl);
}
