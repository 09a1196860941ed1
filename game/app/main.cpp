// brevorn: the game program. Reads its few options, settles its folders
// (portable: its own folder holds everything; installed: the data folder is
// the working folder and the player's files go to the user's folders),
// creates the screens and runs the program.
#include <host/sys.h>
#include <host/ui.h>
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "core/folders.h"
#include "screens/control.h"
#include "screens/game_control.h"
#include "screens/keyset.h"
#include "screens/menu.h"
#include "screens/minimap.h"
#include "screens/options.h"
#include "screens/pregame.h"

int main(int argc, char** argv) {
  using namespace bv;
  // Blocks of a megabyte and more (pages, sheets, a sheet's file and decoded
  // picture while it loads) are mapped on their own and given back when
  // freed. glibc's default raises that threshold to the size of the largest
  // block freed so far, after which such blocks come from the heap and what
  // they leave behind stays resident (about 30 MB in a 1920 x 1080 round).
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  const CommandLine commandLine =
      parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (commandLine.action) {
    case CommandLine::Action::Help:
      std::fputs(usageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::fputs(versionText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Usage:
      std::fprintf(stderr, "brevorn: unknown argument '%s'\n", commandLine.bad.c_str());
      std::fputs(usageText().c_str(), stderr);
      return 2;
    case CommandLine::Action::Run:
      break;
  }
  if (!setUpFolders(commandLine.portable)) {
    std::fprintf(stderr, "brevorn: cannot enter the data folder %s\n", folders().data.c_str());
    return 1;
  }
  if (commandLine.fullscreen != 0) host::ui::setStartFullscreen(commandLine.fullscreen > 0);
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
