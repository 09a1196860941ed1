// Generator "docs": the help page doc/en/index.html that the main menu's Help button opens.
// One self-contained HTML file (inline style, no scripts, no outside links). The key tables
// are built from the default key sets so that the page and the defaults cannot drift apart.
#include <array>
#include <string>

#include "generator.h"
#include "sound/wav.h"

namespace assetgen::docs {
namespace {

// Gives one row of the key table that keyTable writes: the player action, what it does, the
// default key in each of the three keyboard sets, and the joystick or pad control for it.
struct KeyAction {
  // Goes into the first column unchanged; the prose after the table names the same actions
  // ("Turret", "Turn left", "Turn right"), so a rename here must be made there too.
  const char* action;
  // Second column, inserted as raw HTML: an entity or tag written here is read by the browser, so
  // a literal ampersand or angle bracket has to be written as an entity.
  const char* what;
  // Each entry is wrapped by kbd and lands in its own cell, in array order, under the headings
  // Keyboard 1, Keyboard 2 and Keyboard 3.
  std::array<const char*, 3> keys;  // key sets 1, 2, 3
  // Last column, written as plain text and not wrapped in kbd, because it describes sticks and
  // buttons rather than naming a key.
  const char* joystick;
};

// Default keys of the three keyboard controllers, by player action.
constexpr std::array<KeyAction, 7> kKeys = {{
    {"Forward", "drive forwards", {"NumPad 8", "E", "U"}, "stick or d-pad up"},
    {"Turn right", "turn right (with Turret held: turn the turret right)", {"NumPad 6", "F", "K"}, "stick or d-pad right"},
    {"Reverse", "drive backwards", {"NumPad 2", "C", "M"}, "stick or d-pad down"},
    {"Turn left", "turn left (with Turret held: turn the turret left)", {"NumPad 4", "S", "H"}, "stick or d-pad left"},
    {"Fire", "fire the selected weapon", {"Enter", "Tab", "Y"}, "button 1; pad: A or right shoulder"},
    {"Turret", "hold to aim the turret with Left and Right", {"Right Shift", "Left Shift", "G"}, "button 3; pad: X or left shoulder"},
    {"Weapon", "select the next weapon that has ammunition", {"Right Ctrl", "Left Ctrl", "B"}, "button 2; pad: B or Y"},
}};

// Gives one row of a weapon table; both kTankWeapons and kEnemyWeapons use it, so weaponTable
// serves both.
struct WeaponInfo {
  // Shown in bold in the first column.
  const char* name;
  // Inserted as raw HTML, which is why the texts can use entities such as &mdash; and why a plain
  // ampersand or angle bracket must not appear in them.
  const char* text;
};

// The eight weapons of a tank, in the order the Weapon key cycles through them.
constexpr std::array<WeaponInfo, 8> kTankWeapons = {{
    {"Turbo Cannon",
     "Your main gun, never out of ammunition. One shell every half second; it explodes where it hits."},
    {"Mine",
     "Lays a mine in the cell under your muzzle. It arms once you have driven off it and blows up under the "
     "next "
     "vehicle that rolls over it &mdash; yours included. A mine cannot be laid onto an occupied cell."},
    {"G/A Rocket",
     "A ground-to-air rocket: slower than a shell but with a big blast. Good against helicopters."},
    {"Plasma Gun",
     "Bursts of three glowing bolts, a quarter of a second apart, then a second and a half to recharge."},
    {"Machine Gun",
     "Bursts of twenty bullets; each bullet does little damage, the burst does a lot. Two seconds between "
     "bursts."},
    {"B Cannon", "Fires shells that bounce off walls and rocks: shoot round corners."},
    {"Time Bomb",
     "Drops a bomb that ticks for fifteen seconds, blinking faster and faster, then bursts into a ring of "
     "twenty shards. Bombs can be pushed."},
    {"Air Strike",
     "Calls in one jet for every living opponent. Each jet crosses the map and rockets its target."},
}};

// Weapons the map's machines use against you.
constexpr std::array<WeaponInfo, 7> kEnemyWeapons = {{
    {"Cannon", "Heavy turrets and gunship turrets: slow, heavy shells."},
    {"TMachine Gun", "Machine-gun towers: long bursts of bullets that hit vehicles on the ground."},
    {"HMachine Gun", "Helicopters: heavy bullets, two hundred to a burst."},
    {"A/G Rocket", "Helicopters and the jets of an air strike: air-to-ground rockets."},
    {"A/A Rocket", "Helicopters: air-to-air rockets against other aircraft."},
    {"G/A TRocket", "Rocket turrets: salvos of eight rockets, then a four-second reload."},
    {"Fireball", "Monster dens and fire vents: slow balls of fire that burn what they touch."},
}};

// The whole stylesheet, pasted between the style tags by helpPage; the raw string keeps its line
// breaks, so the rules start on the line after the opening tag. Its selectors (header, nav, main,
// kbd, .note, dt, dd, footer) style the elements that helpPage and its table builders emit.
const char* const kStyle = R"(
body { margin: 0; background: #1d1a16; color: #e8e0d0; font: 16px/1.55 "DejaVu Sans", Verdana, sans-serif; }
header { background: linear-gradient(#5a2a08, #2a1204); border-bottom: 3px solid #aa5f1e; padding: 22px 32px; }
h1, h2, h3, nav, th, dt { font-family: "DejaVu Sans Condensed", "DejaVu Sans", sans-serif; font-weight: bold; }
header h1 { margin: 0; font-size: 34px; letter-spacing: 2px; color: #ffc850; text-shadow: 2px 2px 0 #000; }
header p { margin: 4px 0 0; color: #e0b080; }
nav { background: #2a241d; padding: 8px 32px; border-bottom: 1px solid #4a3a28; }
nav a { color: #ffc850; margin-right: 18px; text-decoration: none; }
nav a:hover { text-decoration: underline; }
main { max-width: 980px; margin: 0 auto; padding: 8px 32px 40px; }
h2 { color: #ffc850; border-bottom: 2px solid #aa5f1e; padding-bottom: 4px; margin-top: 36px; }
h3 { color: #f0a860; margin-bottom: 4px; }
table { border-collapse: collapse; width: 100%; margin: 12px 0; }
th, td { border: 1px solid #4a3a28; padding: 6px 10px; text-align: left; vertical-align: top; }
th { background: #3a2a18; color: #ffd890; }
tr:nth-child(even) td { background: #25201a; }
kbd { background: #3a3128; border: 1px solid #6a5a48; border-bottom-width: 3px; border-radius: 4px;
      padding: 0 6px; font: 14px "DejaVu Sans Mono", monospace; color: #ffe8c0; white-space: nowrap; }
.note { background: #2d2418; border-left: 4px solid #aa5f1e; padding: 8px 14px; margin: 14px 0; }
dt { font-weight: bold; color: #ffd890; margin-top: 10px; }
dd { margin-left: 22px; }
footer { color: #8a7a68; font-size: 13px; text-align: center; padding: 20px; border-top: 1px solid #4a3a28; }
)";

// Wraps one key name in a kbd element, which kStyle draws as a raised key cap; for example
// kbd("E") gives "<kbd>E</kbd>". The name is not escaped.
std::string kbd(const char* key) {
  return std::string("<kbd>") + key + "</kbd>";
}

// Builds the default-key table from kKeys, so the page shows whatever the array holds rather than
// a second hand-written copy.
std::string keyTable() {
  // Six header cells, which must stay in step with the six cells each row gets below: action,
  // description, three key sets, joystick.
  std::string h =
      "<table>\n<tr><th>Action</th><th>What it does</th><th>Keyboard 1</th><th>Keyboard 2</th>"
      "<th>Keyboard 3</th><th>Joystick</th></tr>\n";
  // One table row per entry, in array order; with the seven entries of kKeys the first row reads
  // Forward, drive forwards, NumPad 8, E, U, stick or d-pad up.
  for (const KeyAction& k : kKeys) {
    // std::string is needed on the left so that the + chain appends to a string instead of trying
    // to add two char pointers.
    h += std::string("<tr><td>") + k.action + "</td><td>" + k.what + "</td>";
    // The three key-set cells come out in the order of the keys array.
    for (const char* key : k.keys) h += "<td>" + kbd(key) + "</td>";
    // Closes the row, so every row has exactly the six cells the header declares.
    h += std::string("<td>") + k.joystick + "</td></tr>\n";
  }
  // The table ends with a newline, so the text helpPage appends next starts on its own line.
  return h + "</table>\n";
}

// Takes a pointer and a count rather than a std::array, so the eight tank weapons and the seven
// enemy weapons, arrays of different sizes, share this one function; count must not exceed the
// elements behind first.
std::string weaponTable(const WeaponInfo* first, size_t count) {
  // Two header columns, matching the two cells each row gets.
  std::string h = "<table>\n<tr><th>Weapon</th><th>How it works</th></tr>\n";
  // Rows follow the array order exactly; nothing here sorts or filters them.
  for (size_t i = 0; i < count; ++i)
    h += std::string("<tr><td><b>") + first[i].name + "</b></td><td>" + first[i].text + "</td></tr>\n";
  // Same closing newline as keyTable, so the heading helpPage adds next begins on a new line.
  return h + "</table>\n";
}

// Assembles the page top to bottom in one string: head and stylesheet, then header, navigation and
// the sections, with the generated tables spliced into the hand-written prose at fixed points. The
// nav links point at the id attributes of the h2 headings further down (goal, start, controls,
// weapons, pickups, map, options), so renaming a section means changing both.
std::string helpPage() {
  std::string h;
  // Declares utf-8; the characters outside plain text are written as entities in the literals.
  h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  h += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  h += "<title>Brevorn &ndash; how to play</title>\n<style>";
  // Spliced in unchanged; any edit to kStyle shows up on the page without a change here.
  h += kStyle;
  h += "</style>\n</head>\n<body>\n";
  // Raw strings hold the hand-written sections so the quotes in attributes need no escaping; each
  // one ends where a generated table has to go.
  h +=
      R"(<header><h1>BREVORN</h1><p>Tank battles for one to four players on one screen &mdash; how to play</p></header>
<nav><a href="#goal">Goal</a><a href="#start">Starting</a><a href="#controls">Controls</a><a href="#weapons">Weapons</a><a href="#pickups">Pick-ups</a><a href="#map">On the map</a><a href="#options">Options</a></nav>
<main>
<h2 id="goal">The goal</h2>
<p>Every player drives a tank with a turning turret. A <b>round</b> ends when at most one tank is left: the
survivor wins the round. The first player to win the number of rounds set on the options screen (five
unless you change it) wins the <b>match</b>.</p>
<p>Each map has a time limit, shown by the bar at the bottom of the screen. An alarm sounds sixteen seconds
before the end; during the last fifteen seconds jets fly air strikes at every tank still alive, one wave every
five seconds, and they keep coming after the time is up. Twenty seconds into overtime every tank that is still
standing is destroyed, and if nobody survives the round is a draw.</p>

<h2 id="start">Starting a game</h2>
<ol>
<li>In the main menu choose <b>New game</b>.</li>
<li>Build the play list from the maps found in the game's <code>map/</code> folder (the <b># RANDOM #</b> entry picks a map for you each time);
drag entries to reorder them.</li>
<li>Start: the map preview shows the whole map, its author and time limit, and where every player starts.
Start again to play, or go back to change the list.</li>
</ol>
<p>Press <kbd>Esc</kbd> (or <kbd>F12</kbd>) during a round to pause and open the main menu; <b>Play</b>
resumes the round after a one-second countdown.</p>

<h2 id="controls">Controls</h2>
<p>Each player uses one of three keyboard key sets or a joystick (chosen on the options screen). These are
the default keys; the key configuration screen, reached from the options, lets you change any of them.</p>
)";
  // Placed right after the Controls introduction, which tells the reader these are the default
  // keys.
  h += keyTable();
  // Refers to the Turret, Turn left and Turn right actions by the names used in kKeys.
  h += R"(<p>Without <b>Turret</b> held, <b>Turn left</b> and <b>Turn right</b> turn the whole tank and the turret
turns with it. With <b>Turret</b> held, they turn only the turret, so you can drive one way and shoot another. Your
weapons, the selected weapon's name and its ammunition are shown in your panel next to your health; the
ammunition turns red while the weapon reloads.</p>
<h3>Other keys</h3>
<table>
<tr><th>Key</th><th>Where</th><th>What it does</th></tr>
<tr><td><kbd>Esc</kbd> / <kbd>F12</kbd></td><td>in a round</td><td>pause and go to the main menu</td></tr>
<tr><td><kbd>Enter</kbd></td><td>main menu</td><td>before any control is highlighted: new game, or continue the game or match under way</td></tr>
<tr><td><kbd>F5</kbd></td><td>anywhere</td><td>look for music again in the music folder and play</td></tr>
<tr><td><kbd>Print Screen</kbd></td><td>anywhere</td><td>save a screenshot as <code>snapshot1.bmp</code>, <code>snapshot2.bmp</code>, &hellip; in <code>~/.local/share/brevorn</code> (in the game folder when it runs from there)</td></tr>
<tr><td><kbd>Alt</kbd> + <kbd>Enter</kbd></td><td>anywhere</td><td>switch between full screen and a window</td></tr>
<tr><td><kbd>F7</kbd></td><td>in a round</td><td>practice key: destroy every tank and end the round</td></tr>
<tr><td><kbd>F8</kbd></td><td>in a round</td><td>practice key: halve the time that is left</td></tr>
</table>

<h3>Gamepads</h3>
<p>The first two gamepads or joysticks plugged in are <b>Joystick 1</b> and <b>Joystick 2</b>; pick them as a
player's controller on the options screen. Pads can be plugged in and out at any time, also during a round:
a pad that comes back takes the joystick slot it had. On a pad the left stick or the d-pad drives,
<b>A</b> or the right shoulder button fires, <b>X</b> or the left shoulder button holds the turret, and
<b>B</b> or <b>Y</b> selects the next weapon. A joystick that the game does not know as a pad uses its
first two axes and buttons 1 (fire), 2 (weapon) and 3 (turret). Pads that are not recognised can be
described in <code>~/.config/brevorn/gamecontrollerdb.txt</code> (one SDL mapping a line).</p>

<h3 id="menus">Menus without a mouse</h3>
<p>Every screen around a round works with the keyboard or a gamepad alone. A yellow frame shows the control
that has the focus (a pad steps through a list and then on to the next control); the pointer's control gets a thin white frame.</p>
<table>
<tr><th>Key</th><th>Gamepad</th><th>What it does</th></tr>
<tr><td><kbd>Tab</kbd> / <kbd>Shift</kbd> + <kbd>Tab</kbd></td><td></td><td>focus the next / previous control</td></tr>
<tr><td><kbd>Up Arrow</kbd> <kbd>Down Arrow</kbd> <kbd>Left Arrow</kbd> <kbd>Right Arrow</kbd></td><td>d-pad or stick</td><td>move the focus to the nearest control that way; in a list or a drop-down list, choose an entry; on a volume or speed bar, change its value</td></tr>
<tr><td><kbd>Enter</kbd></td><td>A or Start</td><td>press the focused button, switch the focused check box, add the selected maps (map list), remove the selected entry (play list); in a text field, go on to the next control</td></tr>
<tr><td><kbd>Esc</kbd></td><td>B</td><td>back to the screen before</td></tr>
<tr><td><kbd>Ctrl</kbd> + <kbd>Up Arrow</kbd> / <kbd>Down Arrow</kbd></td><td></td><td>play list: move the selected entry up / down</td></tr>
<tr><td><kbd>Shift</kbd> + arrows</td><td></td><td>map list: select several maps</td></tr>
<tr><td><kbd>Alt</kbd> + <kbd>Down Arrow</kbd></td><td></td><td>open the focused drop-down list</td></tr>
</table>
<p>On the key configuration screen, press <kbd>Enter</kbd> on a key slot (or click it), let go, then press the
new key; <kbd>Esc</kbd> keeps the old one. A key bound twice is shown in red. <b>Defaults</b> under a column's heading gives
that keyboard its default keys again.</p>

<h2 id="weapons">Weapons</h2>
<p>Every tank carries eight weapons. Only the Turbo Cannon starts loaded; the others need ammunition from
crates found on the map. The <b>Weapon</b> key steps through the weapons that have ammunition, in this order:</p>
)";
  // The prose just before this says the rows are in the order the Weapon key steps through, so
  // reordering kTankWeapons changes what the page claims about that order.
  h += weaponTable(kTankWeapons.data(), kTankWeapons.size());
  // An h3 inside the Weapons section, so it gets no entry of its own in the nav bar.
  h += "<h3>What the map fires back</h3>\n";
  // The enemy table uses the same two-column layout as the tank table.
  h += weaponTable(kEnemyWeapons.data(), kEnemyWeapons.size());
  // The rest of the page (pick-ups, the map, options, note and footer) is one raw string ending
  // with the closing html tag, so nothing may be appended after it.
  h += R"(<p>Some crates hold ammunition for weapons a tank has no launcher for (the Cannon, the A/G and A/A
Rockets, and the plasma gun of the gunships, whose crate looks different from yours): they give you nothing.</p>

<h2 id="pickups">Pick-ups</h2>
<dl>
<dt>Weapon crates</dt><dd>Drive over a crate to collect one round (or one bomb, mine or air strike) for the
weapon it shows. The weapon's icon flashes in your panel.</dd>
<dt>Multipliers (&times;2, &times;5, &times;10, &times;50, &times;100, &times;500, &times;100000)</dt>
<dd>A multiplier next to crates or power-ups multiplies what each of them gives; next to two multipliers
the factors add up. A multiplier disappears when the pick-ups around it are gone. A weapon whose ammunition
goes past 99999 becomes unlimited.</dd>
<dt>Force field</dt><dd>A shimmering shield: nothing hurts you for fifteen seconds (times the multiplier).</dd>
<dt>Speed</dt><dd>Your tank drives 1.6 times as fast for fifteen seconds.</dd>
<dt>Invisibility</dt><dd>Your tank becomes almost transparent for fifteen seconds: turrets, helicopters and
monsters lose sight of you, and the other players have to look hard.</dd>
</dl>
<p>Monsters take power-ups too, but never weapon crates.</p>

<h2 id="map">On the map</h2>
<dl>
<dt>Turrets</dt><dd>Heavy cannons, machine-gun towers and rocket turrets guard parts of some maps and fire at
whoever comes near. They can be destroyed.</dd>
<dt>Flags</dt><dd>Drive up to a neutral flag to claim it: it takes your colour, and the turrets and
helicopters around it work for you from then on. Neutral flags keep nearby turrets asleep until someone
claims them.</dd>
<dt>Helicopters</dt><dd>Parked on a helipad, a helicopter starts its rotor when a player claims it, takes off
after ten seconds and hunts the claimer's enemies with rockets and machine guns.</dd>
<dt>Gunships</dt><dd>Boats that sail the waters of a map for ever, with two turrets on deck.</dd>
<dt>Monsters and dens</dt><dd>Monsters come out of their dens and bite. Destroy a den to stop them; it
collapses with a rumble. Fire vents spit fireballs.</dd>
<dt>Gates and switches</dt><dd>Drive onto a floor switch to open or close the gates it controls.</dd>
<dt>Teleports</dt><dd>Drive onto a teleport pad and you come out on another free pad, chosen at random.</dd>
<dt>Repair pads</dt><dd>Stand on a repair pad to win back your health, a chime for every hundred points.</dd>
<dt>Mines, barrels and time bombs</dt><dd>Barrels can be pushed and blow up with a large blast after taking
damage. Mines hide in the ground.</dd>
<dt>Walls, trees and bushes</dt><dd>Walls crumble under fire, trees and bushes burn, and fire spreads to
what is next to it. Tanks cannot cross water.</dd>
</dl>

<h2 id="options">Options</h2>
<ul>
<li><b>Players</b>: who takes part, each player's name and controller (Keyboard 1&ndash;3, Joystick 1&ndash;2).
Up to four players share the screen, each with their own view; views of players close to each other merge.</li>
<li><b>Keys</b>: opens the key configuration screen: click a slot (or press <kbd>Enter</kbd> on it), then press the new key.</li>
<li><b>Sound</b>: the volume of effects and of music, music in menus and in games, and the music folder.
Every MP3 file and every MOD or XM module in the music folder and its subfolders is played in random order
(the default folder is <code>snd/</code>, which holds three tracks of our own in <code>snd/music/</code>); put
your own MP3 files or modules there and press <kbd>F5</kbd>. With no track at all, a looping menu tune plays
instead.</li>
<li><b>Game</b>: the display mode of the game, three view options, the rounds needed to win a match and the
speed of the tanks.</li>
</ul>
<div class="note">Maps are files in the <code>map/</code> folder of the game. Every picture, sound, piece of
music and map of this game was made by the game's own generators.</div>
</main>
<footer>Brevorn &mdash; help</footer>
</body>
</html>
)";
  // The string is complete HTML, doctype to closing tag, returned by value.
  return h;
}

// The function registered as the "docs" generator; it matches GeneratorFn, taking the game folder
// and reporting success as a bool.
bool generateHelpPage(const std::filesystem::path& gameDir) {
  // The page is built fresh on every run, so the file always matches the current kKeys and weapon
  // arrays.
  const std::string page = helpPage();
  // The chars of the string become the bytes of the file unchanged; the target is
  // gameDir/doc/en/index.html, and the call's result is the generator's result, false meaning the
  // write failed.
  return writeFileBytes(gameDir / "doc" / "en" / "index.html",
                        std::vector<uint8_t>(page.begin(), page.end()));
}

// A namespace-scope object, so its constructor runs during static initialisation, before main,
// handing the name "docs" and the function to the generator registry that the assetgen command
// selects from by name.
const Registration reg("docs", generateHelpPage);

}  // namespace
}  // namespace assetgen::docs
