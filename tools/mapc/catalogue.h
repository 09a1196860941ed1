// What a map source can name: ground families, the symbols of the item grid,
// the named objects with their parameters, and facts about every type id that
// the compiler needs to validate a map (which ids the game creates by itself,
// which cells an object covers, which objects block ground vehicles).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace mapc {

// A ground family: one symbol of the ground grid and its tile ids. Families
// with transitions own 28 consecutive ids: pairs 0 and 1 are four variants of
// the full tile, pairs 2..13 show base grass along sides or at corners (see
// tiling.h). Grass is the base and has four full variants only.
struct GroundFamily {
  char symbol;
  std::string_view name;
  std::int16_t firstId;
  bool hasTransitions;
  bool blocksVehicles;  // water and rock: no tank or monster crosses them
};

inline constexpr GroundFamily kGroundFamilies[] = {
    {'.', "grass", 100, false, false}, {'d', "dirt", 104, true, false},   {'~', "water", 132, true, true},
    {'=', "road", 160, true, false},   {'s', "sand", 188, true, false},   {'m', "mud", 216, true, false},
    {'^', "rock", 244, true, true},    {'g', "gravel", 272, true, false},
};

const GroundFamily* findGroundFamily(char symbol);
const GroundFamily* groundFamilyOfId(int typeId);

// How an item of the item grid joins its neighbours.
enum class WallGroup { None, Brick, Hard };

// One symbol of the item grid. Items with several ids pick one per cell by
// the cell hash; walls add their connection bits to the first id.
struct ItemSymbol {
  char symbol;
  std::string_view name;
  std::int16_t ids[3];
  int idCount;
  WallGroup wall;
};

inline constexpr ItemSymbol kItemSymbols[] = {
    {'#', "wall", {560}, 1, WallGroup::Brick},
    {'%', "damaged wall", {820}, 1, WallGroup::Brick},
    {'&', "badly damaged wall", {836}, 1, WallGroup::Brick},
    {'H', "hard wall", {576}, 1, WallGroup::Hard},
    {'o', "boulder", {550, 551, 552}, 3, WallGroup::None},
    {'b', "bush", {511, 513, 515}, 3, WallGroup::None},
    {'T', "tree", {505, 507, 509}, 3, WallGroup::None},
    {'t', "sapling", {517, 519, 521}, 3, WallGroup::None},
    {'Y', "tall tree", {523}, 1, WallGroup::None},
    {'i', "post", {525}, 1, WallGroup::None},
    {'B', "barrel", {1301}, 1, WallGroup::None},
    {'*', "mine", {1300}, 1, WallGroup::None},
    {'F', "flag", {870}, 1, WallGroup::None},
    {'1', "player 1 start", {500}, 1, WallGroup::None},
    {'2', "player 2 start", {501}, 1, WallGroup::None},
    {'3', "player 3 start", {502}, 1, WallGroup::None},
    {'4', "player 4 start", {503}, 1, WallGroup::None},
};

// '.' and ' ' in the item grid stand for "no item".
const ItemSymbol* findItemSymbol(char symbol);

// A parameter value of a named object and what it adds to the object's base id.
struct ParamValue {
  std::string_view text;
  int offset;
};

struct ParamSpec {
  std::string_view key;
  std::span<const ParamValue> values;
  bool required;
  int defaultOffset;  // used when the parameter is optional and absent
};

// A named object of the object lines: type id = baseId + the offsets of its parameters.
struct ObjectKind {
  std::string_view name;
  int baseId;
  std::span<const ParamSpec> params;
};

std::span<const ObjectKind> objectKinds();
const ObjectKind* findObjectKind(std::string_view name);

// Cells an object covers, relative to its record cell.
struct Footprint {
  int dcol = 0, drow = 0, cols = 1, rows = 1;
};

// True when some class of the game creates an object for this id.
bool isClaimedId(int typeId);
// Ids that only the game itself creates during a round (shots, explosions,
// aircraft shadows, jets, pointers, effects, player flags, time bombs): only
// test maps may hold them.
bool isGameCreatedId(int typeId);
// The cells under the object's hull or pad (not its overhanging picture).
Footprint footprintOfId(int typeId);
// Objects that stop ground vehicles (walls, trees, boulders, turrets, dens, ...).
bool blocksVehiclesId(int typeId);
// Walls of the connecting brick family (all three damage stages) and hard walls.
bool isWallId(int typeId);
// Player start ids 500..503.
inline bool isPlayerStartId(int typeId) {
  return typeId >= 500 && typeId <= 503;
}

}  // namespace mapc
