// The settings record: everything the player configures, a few run-time
// members that belong with it, and the image of the settings file
// "bvdata.dat". One global record (`settings`) is filled with defaults at
// program start, loaded during start-up, edited in place by the menu screens
// and saved during shutdown.
//
// The file's bytes are kept as read: nothing is clamped on load. A member that
// is used as an index, a divisor or a mode must be read through the checked
// accessors below, which turn any stored value into one the game can use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/modes.h"

namespace host::text {
class Font;
}

namespace bv {

// The settings file's name (in the user's config folder when installed).
inline constexpr const char* kSettingsFileName = "bvdata.dat";

// One of the four player slots.
struct PlayerSetup {
  std::string name;  // cp1252, at most 254 characters
  std::uint8_t active = 0;
  // 0, 1, 2 = key set 1..3; 3 = joystick 1; 4 = joystick 2.
  std::int32_t controller = 0;
};

inline constexpr int kKeySetCount = 3;
inline constexpr int kKeySlots = 7;  // one scan code per player action
inline constexpr int kPlayerCount = 4;
inline constexpr int kViewOptionCount = 3;
// Longest text a 255-byte field holds with its terminating zero.
inline constexpr std::size_t kMaxTextLength = 254;
// Size of every text field of the file.
inline constexpr std::size_t kTextFieldSize = 255;
// Size of the file up to and including the map count.
inline constexpr std::size_t kSettingsFixedSize = 1432;
// Map entries taken from a file at most (a count beyond it is a broken file;
// a real play list is far shorter). Bounds the memory a file can claim.
inline constexpr std::int32_t kMaxSelectedMaps = 4096;
// Highest controller number (joystick 2).
inline constexpr std::int32_t kMaxController = 4;
// Who drives a player: a person, or the computer at one of three levels.
inline constexpr std::int32_t kComputerNone = 0, kComputerEasy = 1, kComputerNormal = 2, kComputerHard = 3;

class Settings {
 public:
  // Fills every default and creates the three fonts (which only remember
  // their face and size until first used).
  Settings();
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // Reads "bvdata.dat" (or `path`) over the current members, if the file
  // exists. A field that lies wholly beyond the end of a short file keeps its
  // value; a text without a zero byte is cut at 254 characters; the map list
  // takes the entries present (at most kMaxSelectedMaps). Returns false when
  // the file could not be opened (all members then unchanged).
  bool load(const char* path = kSettingsFileName);
  // Writes the saved members to a temporary file beside `path` and renames it
  // over `path`, so that a crash never leaves a half-written file. Returns
  // false (and leaves the old file) when anything fails.
  bool save(const char* path = kSettingsFileName) const;

  // The file image of the saved members: 1432 bytes plus 255 per map entry.
  std::vector<std::uint8_t> toBytes() const;
  // Reads a file image over the members exactly as load() reads a file.
  void fromBytes(std::span<const std::uint8_t> bytes);

  // Frees the fonts (shutdown, before the text system goes away). The record
  // stays usable; fontMedium etc. are null afterwards.
  void releaseFonts();

  // ---- checked accessors -----------------------------------------------------
  // Scan code of key set `set` (0..2), action slot `slot` (0..6); a stored
  // value outside 0..255, or a set or slot out of range, gives 0 (no key).
  std::int32_t keyCode(int set, int slot) const;
  // Controller of player `player` (0..3): the stored value when it is 0..4,
  // else that player's default. An out-of-range player gives 0.
  std::int32_t controllerOf(int player) const;
  // Rounds needed to win a match: never below 1.
  std::int32_t roundsToWinChecked() const;
  // Volumes clamped to 0..20.
  std::int32_t effectsVolumeChecked() const;
  std::int32_t musicVolumeChecked() const;
  // The vehicles' speed factor clamped to the options screen's range 5..20
  // (a huge value would make every move millions of one-pixel probe steps).
  std::int32_t vehicleSpeedChecked() const;
  // Who drives player `player` (0..3): kComputerNone for a person (the
  // controller applies), else the computer's level 1..3. Taken from bits
  // 4p..4p+3 of `reserved`; any other value there means a person.
  std::int32_t computerLevelOf(int player) const;
  // Stores `level` (kComputerNone..kComputerHard) for the player in `reserved`,
  // leaving the other bits as they were; nothing for a player or level out of range.
  void setComputerLevel(int player, std::int32_t level);
  // The menu and game display modes resolved against the display's mode list
  // (the largest listed mode not above the request); 1024 x 768 x 16 when the
  // request is below every listed mode.
  DisplayMode menuMode() const;
  DisplayMode gameMode() const;

  // ---- saved members (file order differs for the player records) -------------
  std::int32_t gameWidth = 1024;
  std::int32_t gameHeight = 768;
  std::int32_t gameDepth = 16;
  std::int32_t menuWidth = 1024;
  std::int32_t menuHeight = 768;
  std::int32_t menuDepth = 16;
  std::int32_t effectsVolume = 10;  // 0..20
  std::int32_t musicVolume = 10;    // 0..20
  std::uint8_t musicInGame = 0;
  std::uint8_t musicInMenus = 1;
  std::string musicFolder = "snd/";  // cp1252, at most 254 characters

  // Scan codes of the three keyboard controllers, slots in action order
  // (ActForward, ActRight, ActBack, ActLeft, ActFire, ActTurret, ActWeapon).
  std::int32_t keySets[kKeySetCount][kKeySlots];
  PlayerSetup playerSetups[kPlayerCount];
  std::uint8_t viewOptions[kViewOptionCount] = {1, 1, 1};

  // Interface fonts (not saved): "impact" 18/8, "impact" 14/6, "paddington" 50/25.
  std::unique_ptr<host::text::Font> fontMedium;
  std::unique_ptr<host::text::Font> fontSmall;
  std::unique_ptr<host::text::Font> fontLarge;

  // Map names kept between runs (saved) and the maps played so far in the
  // current match (not saved).
  std::vector<std::string> selectedMaps;
  std::vector<std::string> foundMaps;

  std::int32_t roundsToWin = 5;
  // Kept as read and written back; bits 4p..4p+3 hold player p's computer
  // level (computerLevelOf), which older builds keep without knowing it.
  std::int32_t reserved = 0;
  std::int32_t vehicleSpeed = 13;
};

// The defaults of the key sets and players, for tests and the checked accessors.
extern const std::int32_t kDefaultKeySets[kKeySetCount][kKeySlots];
extern const char* const kDefaultPlayerNames[kPlayerCount];

// The one settings record of the program.
extern Settings settings;

}  // namespace bv
