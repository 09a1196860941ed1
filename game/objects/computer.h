// The computer driver of a player's tank. Once per frame it turns what can be
// seen on the map (the tanks' positions and health bars, crates, power-ups,
// flags, gates and their switches, teleports, fires, turrets and the mines it
// saw laid) into the seven actions a key set gives, so a computer tank obeys
// exactly the rules a person's does.
//
// It searches paths with the world's path search over the world's costs plus
// its own dangers (fires and known mines always, hostile turrets' reach when
// it is weak), goes for the nearest opponent it can reach, takes crates,
// power-ups and neutral flags that lie close to its way, and, when no
// opponent can be reached, drives onto a switch that opens a gate or onto a
// teleport. It turns its turret onto the opponent in sight and fires when the
// shot would hit, choosing its weapon by the range. The three levels differ
// in how quickly it notices what the opponent does and how well it aims.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/input.h"
#include "world/game_object.h"
#include "world/world.h"

namespace bv {

class GOPlayer;
class PathFinder;

// How one level plays: how often it looks at the opponent again, how far its
// aim strays, whether it leads a moving target and how long an opponent must
// be in sight before it fires.
struct ComputerLevel {
  std::int32_t level;        // kComputerEasy..kComputerHard
  std::int32_t reactionMs;   // between two looks at the opponent
  double aimErrorRad;        // largest error of an aim (uniform in +-)
  bool leadsTarget;          // aims where a moving target will be
  std::int32_t fireDelayMs;  // sight needed before the first shot
};

// The table of the three levels; null for another value.
const ComputerLevel* FindComputerLevel(std::int32_t level);

class ComputerPlayer {
 public:
  // What the driver is heading for.
  enum class Goal { None, Opponent, Pickup, Switch, Teleport, Roam };

  // A driver of level kComputerEasy..kComputerHard (another value plays normal).
  explicit ComputerPlayer(std::int32_t level);
  ~ComputerPlayer();
  ComputerPlayer(const ComputerPlayer&) = delete;
  ComputerPlayer& operator=(const ComputerPlayer&) = delete;

  // This frame's actions for `self` (a live player in a world).
  PlayerActions Decide(GOPlayer& self);

  std::int32_t Level() const { return spec_.level; }
  Goal CurrentGoal() const { return goal_; }
  // The object of the current goal (opponent, pick-up, switch or pad).
  ObjectHandle GoalObject() const { return goalObject_; }

 private:
  struct Waypoint {
    std::int32_t x = 0, y = 0;  // world pixels
  };

  // Chooses the goal and its path; runs every replan period or when the
  // path ran out or the tank got stuck.
  void Plan(GOPlayer& self);
  // Copies the world's costs into the own bordered map and adds the dangers.
  void BuildCosts(GOPlayer& self);
  // A path from the tank to the cell of (px, py) over the own costs, with its
  // length in pixels; none when unreachable.
  std::optional<std::vector<Waypoint>> PathTo(GOPlayer& self, std::int32_t px, std::int32_t py,
                                              double* length);
  // The opponent in sight whom the turret should follow (null when none).
  GOPlayer* Sighted(GOPlayer& self);
  // Samples the opponent's position (at the level's reaction rate) and sets
  // the aim angle.
  void Look(GOPlayer& self, GOPlayer& enemy);
  // Presses the weapon key until the weapon for `distance` is selected.
  bool ChooseWeapon(GOPlayer& self, double distance, PlayerActions& out);
  std::uint32_t Next();  // the driver's own generator (seeded from the world's)
  double Uniform();      // -1..1

  ComputerLevel spec_;
  bool seeded_ = false;
  std::uint32_t rng_ = 0;
  World* world_ = nullptr;  // the world the costs and finder were made for
  std::vector<std::int32_t> costs_;
  std::unique_ptr<PathFinder> finder_;
  std::int32_t costCols_ = 0, costRows_ = 0;

  Goal goal_ = Goal::None;
  ObjectHandle goalObject_;
  std::vector<Waypoint> path_;
  std::size_t pathIndex_ = 0;
  std::int32_t replanMs_ = 0;
  std::int32_t goalAgeMs_ = 0;
  std::vector<std::uint32_t> triedSwitches_;  // switches stood on that opened no way
  std::vector<std::uint32_t> triedPads_;
  std::vector<std::uint32_t> seenMines_, knownMines_;

  // Sight and aim.
  ObjectHandle aimed_;
  std::int32_t lookMs_ = 0;
  std::int32_t sightMs_ = 0;
  double seenX_ = 0, seenY_ = 0, seenVx_ = 0, seenVy_ = 0;
  bool seenValid_ = false;
  double aimError_ = 0;
  double aimAngle_ = 0;
  bool weaponKeyDown_ = false;

  // Getting unstuck.
  std::int32_t stuckCheckMs_ = 0;
  double lastX_ = 0, lastY_ = 0;
  std::int32_t reverseMs_ = 0;
  bool reverseLeft_ = false;
};

}  // namespace bv
