/*
 * Lists the words a map source may use for objects and answers fixed questions about type ids. A
 * named object has a base id and parameter specs, and each chosen value adds an offset, so one
 * object line yields one id. The find functions scan their tables in order and return the first
 * match or null. The id predicates and footprintOfId test inclusive ranges over that same id
 * space, and those ranges cover the ids these tables can produce.
 */
#include "catalogue.h"

namespace mapc {
namespace {

// Kinds 1..3 step by two so that the burnt flag (offset 1) fills the odd id between them: tree
// kind=2 burnt=yes is 505 + 2 + 1 = 508.
constexpr ParamValue kVariant3[] = {{"1", 0}, {"2", 2}, {"3", 4}};
constexpr ParamValue kBurnt[] = {{"no", 0}, {"yes", 1}};
constexpr ParamValue kBoulder[] = {{"1", 0}, {"2", 1}, {"3", 2}};
constexpr ParamValue kWreck[] = {{"1", 0}, {"2", 3}};
constexpr ParamValue kDecoration[] = {{"1", 0}, {"2", 1}};
constexpr ParamValue kDirection[] = {{"n", 0}, {"ne", 1}, {"e", 2}, {"se", 3},
                                     {"s", 4}, {"sw", 5}, {"w", 6}, {"nw", 7}};
constexpr ParamValue kAxis[] = {{"h", 0}, {"v", 3}};
constexpr ParamValue kGap[] = {{"1", 0}, {"2", 1}, {"3", 2}};
constexpr ParamValue kSwitch[] = {{"open", 0}, {"close", 1}};
// No value has offset 0, so turret ids run 701..704 and the base 700 itself is never produced.
constexpr ParamValue kTurret[] = {{"cannon", 1}, {"small", 2}, {"mg", 3}, {"rocket", 4}};
constexpr ParamValue kPlayer[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}};
constexpr ParamValue kFlagOwner[] = {{"none", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}};
// Names and numbers 1..12 share offsets, so crate weapon=cannon and weapon=1 both give 1311.
constexpr ParamValue kWeapon[] = {
    {"cannon", 1},     {"turbo_cannon", 2},
    {"b_cannon", 3},   {"mine", 4},
    {"plasma", 5},     {"plasma2", 6},
    {"ga_rocket", 7},  {"ag_rocket", 8},
    {"aa_rocket", 9},  {"machine_gun", 10},
    {"time_bomb", 11}, {"air_strike", 12},
    {"1", 1},          {"2", 2},
    {"3", 3},          {"4", 4},
    {"5", 5},          {"6", 6},
    {"7", 7},          {"8", 8},
    {"9", 9},          {"10", 10},
    {"11", 11},        {"12", 12},
};
constexpr ParamValue kFactor[] = {{"2", 0},   {"5", 1},   {"10", 2},    {"50", 3},
                                  {"100", 4}, {"500", 5}, {"100000", 6}};
constexpr ParamValue kPowerUp[] = {{"shield", 0}, {"speed", 1}, {"invisibility", 2}};
constexpr ParamValue kFire[] = {{"big", 0}, {"small", 1}};
constexpr ParamValue kKind10[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},
                                  {"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}, {"9", 9}};

// Every defaultOffset here is 0, so an absent optional parameter counts as its offset-0 value,
// such as kind 1 or burnt=no.
constexpr ParamSpec kTreeParams[] = {{"kind", kVariant3, false, 0}, {"burnt", kBurnt, false, 0}};
constexpr ParamSpec kBurntParams[] = {{"burnt", kBurnt, false, 0}};
constexpr ParamSpec kBoulderParams[] = {{"kind", kBoulder, false, 0}};
constexpr ParamSpec kWreckParams[] = {{"kind", kWreck, false, 0}};
constexpr ParamSpec kDecorationParams[] = {{"kind", kDecoration, false, 0}};
constexpr ParamSpec kDirectionParams[] = {{"dir", kDirection, true, 0}};
constexpr ParamSpec kGateParams[] = {{"axis", kAxis, true, 0}, {"gap", kGap, true, 0}};
constexpr ParamSpec kSwitchParams[] = {{"action", kSwitch, true, 0}};
constexpr ParamSpec kTurretParams[] = {{"kind", kTurret, true, 0}};
constexpr ParamSpec kPlayerParams[] = {{"number", kPlayer, true, 0}};
constexpr ParamSpec kPointerParams[] = {{"player", kPlayer, true, 0}};
constexpr ParamSpec kFlagParams[] = {{"owner", kFlagOwner, false, 0}};
constexpr ParamSpec kCrateParams[] = {{"weapon", kWeapon, true, 0}};
constexpr ParamSpec kFactorParams[] = {{"factor", kFactor, true, 0}};
constexpr ParamSpec kPowerUpParams[] = {{"kind", kPowerUp, true, 0}};
constexpr ParamSpec kFireParams[] = {{"size", kFire, false, 0}};
constexpr ParamSpec kKind10Params[] = {{"kind", kKind10, false, 0}};
constexpr ParamSpec kEffectParams[] = {{"kind", kPowerUp, true, 0}};

// An empty parameter list: an object line of such a kind accepts no key=value words at all.
constexpr std::span<const ParamSpec> kNone{};

// Base ids plus parameter offsets: player 499 plus number 1..4 gives the starts 500..503, and gate
// 592 plus axis and gap gives 592..597. Names should differ, since findObjectKind returns the
// first match.
constexpr ObjectKind kObjectKinds[] = {
    {"player", 499, kPlayerParams},
    {"tree", 505, kTreeParams},
    {"bush", 511, kTreeParams},
    {"sapling", 517, kTreeParams},
    {"talltree", 523, kBurntParams},
    {"post", 525, kBurntParams},
    {"boulder", 550, kBoulderParams},
    {"turretbase", 553, kNone},
    {"wreck", 554, kWreckParams},
    {"tower", 555, kBurntParams},
    {"decoration", 650, kDecorationParams},
    {"carcass", 751, kNone},
    {"steer", 800, kDirectionParams},
    {"gate", 592, kGateParams},
    {"switch", 598, kSwitchParams},
    {"turret", 700, kTurretParams},
    {"fireball_source", 705, kNone},
    {"gunship", 710, kDirectionParams},
    {"helicopter", 720, kNone},
    {"helipad", 862, kNone},
    {"den", 749, kNone},
    {"monster", 750, kNone},
    {"teleport", 860, kNone},
    {"repair", 861, kNone},
    {"flag", 870, kFlagParams},
    {"mine", 1300, kNone},
    {"barrel", 1301, kNone},
    {"crate", 1310, kCrateParams},
    {"multiplier", 1340, kFactorParams},
    {"powerup", 1350, kPowerUpParams},
    {"fire", 1110, kFireParams},
    // Objects the game creates during a round; accepted in test maps only.
    {"heli_shadow", 721, kNone},
    {"jet", 722, kNone},
    {"jet_shadow", 723, kNone},
    {"pointer", 809, kPointerParams},
    {"explosion", 1100, kKind10Params},
    {"effect", 1120, kEffectParams},
    {"shot", 1200, kKind10Params},
    {"timebomb", 1302, kNone},
};

bool inRange(int id, int first, int last) {
  return id >= first && id <= last;
}

}  // namespace

const GroundFamily* findGroundFamily(char symbol) {
  for (const GroundFamily& f : kGroundFamilies)
    if (f.symbol == symbol) return &f;
  return nullptr;
}

const GroundFamily* groundFamilyOfId(int typeId) {
  // Grass has no transitions and owns only its four ids 100..103, so it is tested before the loop,
  // which skips it.
  if (inRange(typeId, 100, 103)) return &kGroundFamilies[0];
  for (const GroundFamily& f : kGroundFamilies)
    if (f.hasTransitions && inRange(typeId, f.firstId, f.firstId + 27)) return &f;
  return nullptr;
}

const ItemSymbol* findItemSymbol(char symbol) {
  for (const ItemSymbol& s : kItemSymbols)
    if (s.symbol == symbol) return &s;
  return nullptr;
}

std::span<const ObjectKind> objectKinds() {
  return kObjectKinds;
}

const ObjectKind* findObjectKind(std::string_view name) {
  for (const ObjectKind& k : kObjectKinds)
    if (k.name == name) return &k;
  return nullptr;
}

// Ranges cover whole parameter spans: 1100..1111 holds explosions 1100..1109 as well as fire 1110
// and 1111.
bool isClaimedId(int id) {
  return inRange(id, 100, 299) || inRange(id, 505, 526) || inRange(id, 550, 557) || inRange(id, 560, 591) ||
         inRange(id, 650, 651) || id == 751 || inRange(id, 800, 807) || inRange(id, 820, 851) ||
         inRange(id, 500, 503) || inRange(id, 592, 599) || inRange(id, 701, 705) || inRange(id, 710, 723) ||
         id == 749 || id == 750 || inRange(id, 810, 813) || inRange(id, 860, 862) || inRange(id, 870, 874) ||
         inRange(id, 1100, 1111) || inRange(id, 1120, 1122) || inRange(id, 1200, 1209) ||
         inRange(id, 1300, 1302) || inRange(id, 1311, 1322) || inRange(id, 1340, 1346) ||
         inRange(id, 1350, 1352);
}

// Flag 870 (owner none) is left out, so a neutral flag stays allowed in ordinary maps while owned
// flags 871..874 do not.
bool isGameCreatedId(int id) {
  return inRange(id, 721, 723) || inRange(id, 810, 813) || inRange(id, 871, 874) || inRange(id, 1100, 1109) ||
         inRange(id, 1120, 1122) || inRange(id, 1200, 1209) || id == 1302;
}

Footprint footprintOfId(int id) {
  // Each of these covers 2 x 2 cells from the record cell: player starts, turret base, wreck,
  // tower, carcass, turrets and the monster.
  if (isPlayerStartId(id) || inRange(id, 553, 557) || id == 751 || inRange(id, 701, 704) || id == 750)
    return {0, 0, 2, 2};
  if (id == 650) return {0, 0, 2, 3};
  if (id == 651) return {0, 0, 3, 2};
  // Gates: the record cell is the first gap cell; the posts stand on the walls at both ends.
  if (inRange(id, 592, 594)) return {0, 0, id - 592 + 1, 1};
  if (inRange(id, 595, 597)) return {0, 0, 1, id - 595 + 1};
  // Gunships: the cells under the hull box for the starting heading.
  if (inRange(id, 710, 717)) {
    const int k = id - 710;
    // k is the heading counted clockwise from north. North and south hulls are 3 wide and 5 tall,
    // east and west ones 5 by 3, and diagonal ones a 3 x 3 box shifted one cell right and down.
    if (k == 0 || k == 4) return {0, 0, 3, 5};
    if (k == 2 || k == 6) return {0, 0, 5, 3};
    return {1, 1, 3, 3};
  }
  if (id == 720 || inRange(id, 860, 862)) return {0, 0, 3, 3};
  if (id == 749) return {0, 0, 4, 4};
  // Any other id covers just its record cell, which are Footprint's default values.
  return {};
}

bool blocksVehiclesId(int id) {
  // Bushes 511..516, turret base 553, the small turret 702, mines and flags fall outside these
  // ranges, so they do not block.
  return inRange(id, 505, 510) || inRange(id, 517, 526) || inRange(id, 550, 552) || inRange(id, 554, 557) ||
         inRange(id, 560, 591) || inRange(id, 820, 851) || inRange(id, 592, 597) || id == 701 ||
         inRange(id, 703, 705) || inRange(id, 710, 717) || id == 720 || id == 749 || id == 750 || id == 1301;
}

bool isWallId(int id) {
  // These ranges start at the item symbols' first wall ids 560, 576, 820 and 836 and leave room
  // for the connection bits added to each.
  return inRange(id, 560, 591) || inRange(id, 820, 851);
}

}  // namespace mapc
