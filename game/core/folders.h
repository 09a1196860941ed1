// Where the game finds its data and keeps the player's files.
//
// Portable (run from the build folder, from any folder that holds the marker
// file kPortableMarker beside the executable, or with --portable): the
// executable's folder is the working folder and holds everything, data and
// player's files alike, under the names the game has always used.
//
// Installed (no marker): the data is read from the installed data folder
// (<executable folder>/../share/brevorn, never written), which becomes the
// working folder so that the data names hold as written; the player's files
// go to the XDG base folders of the user, each created with private
// permissions when first written to:
//   config  $XDG_CONFIG_HOME/brevorn (~/.config/brevorn): the settings file
//           and the optional pad mapping file
//   state   $XDG_STATE_HOME/brevorn (~/.local/state/brevorn): the log
//   data    $XDG_DATA_HOME/brevorn (~/.local/share/brevorn): screenshots,
//           the player's own maps (map/) and a relative music folder
// A variable that is unset, empty or not an absolute path is ignored, as the
// XDG rules say.
#pragma once

#include <string>

namespace bv {

// The marker file that keeps a game folder portable.
inline constexpr const char* kPortableMarker = "portable.txt";
// The data folder of an installed game, relative to its executable's folder.
inline constexpr const char* kInstalledDataFolder = "../share/brevorn";

// The environment values the folder rules read.
struct FolderEnvironment {
  std::string home;           // $HOME, or the password database's home
  std::string xdgConfigHome;  // raw values, "" when unset
  std::string xdgStateHome;
  std::string xdgDataHome;
  static FolderEnvironment fromProcess();
};

// The folders of one run. Paths are native (UTF-8), absolute, without a
// final '/'; in the portable case the user folders are "" (the working
// folder).
struct Folders {
  bool portable = true;
  std::string data;      // the executable's folder or the installed data folder
  std::string config;
  std::string state;
  std::string userData;
};

// The folder rules (pure): `portable` when the marker was found or asked for.
Folders decideFolders(const std::string& executableFolder, bool portable, const FolderEnvironment& env);

// Decides the folders of this run from the executable's folder, the marker
// and `forcePortable`, and makes the data folder the working folder. False
// when the working folder cannot be changed (the game then cannot find its
// data).
bool setUpFolders(bool forcePortable);
// The folders of this run (portable with empty paths until setUpFolders, so
// tests and tools keep the working folder).
const Folders& folders();
// Replaces the folders of this run (tests).
void setFolders(const Folders& f);

enum class UserFolder { Config, State, Data };
// The native path of a player's file: `name` inside the user folder, which
// is created (mode 0700, parents as needed) if missing; just `name` in the
// portable case.
std::string userFilePath(UserFolder folder, const std::string& name);
// The user folder's path without creating it ("" when portable).
const std::string& userFolder(UserFolder folder);
// `name` inside the user folder, without creating it; just `name` when
// portable.
std::string userFolderFile(UserFolder folder, const std::string& name);

// Extra pad mappings of the player (SDL's mapping format, one a line), read
// from the config folder if present.
inline constexpr const char* kPadMappingFileName = "gamecontrollerdb.txt";

}  // namespace bv
