// Moving objects: an exact floating-point position beside the sprite's
// integer one, collision-checked moves pixel by pixel (stopping at walls or
// sliding along them), a drive model (heading, throttle, top speed, ground
// speed), pushes between movers and teleport jumps.
#pragma once

#include <cstdint>
#include <vector>

#include "world/game_object.h"

namespace bv {

// How long a mover that jumped cannot be caught by a teleport again.
inline constexpr std::int32_t kTeleportCooldownMs = 3000;

// Implemented by teleports: whether a jump may land there now.
class TeleportDestination {
 public:
  virtual ~TeleportDestination() = default;
  virtual bool IsFreeForJump() = 0;
};

// One point of a pixel line.
struct LinePoint {
  std::int32_t x = 0, y = 0;
  bool operator==(const LinePoint&) const = default;
};
// The points a collision-checked move visits from (x1, y1) to (x2, y2): every
// point of the line except the end, stepping one pixel along the longer axis
// each time and one along the shorter axis whenever the midpoint error is
// positive; the end point is visited after them. (This is the fixed stepping
// rule of moves; a test freezes it.)
std::vector<LinePoint> LinePoints(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

class GOMoving : public GameObject {
 public:
  GOMoving();
  GOMoving(std::int32_t width, std::int32_t height, std::int32_t frameCount, Surface* surface);
  GOMoving(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, Surface* surface);

  // Slot 0: the sprite move, then the exact position follows.
  void MoveTo(std::int32_t x, std::int32_t y) override;
  // Slot 1: animation, teleport, drive and push physics, ground query.
  void Update() override;
  // Slot 7: collisions, ground replies, pushes, teleport captures.
  void HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b, std::int32_t c,
                     std::int32_t d) override;
  ~GOMoving() override = default;

  // Sets the exact position (clamped to bounds when clamping) and moves the
  // object's placements to the rounded position.
  void MoveExact(double ex, double ey);
  void MoveExactBy(double dx, double dy) { MoveExact(exactX + dx, exactY + dy); }
  // Collision-checked move to (exactX + dx, exactY + dy), or along `angle` by
  // `distance` when dx and dy are both 0.
  void Move(double angle, double distance, double dx, double dy);
  double GetPushVx() const { return pushVx; }
  double GetPushVy() const { return pushVy; }
  // The heading of the motion: reversed while backing up.
  double MotionHeading() const;
  // A teleport caught the object during the last move: jumps to the
  // destination (keeping the offset) when it reports itself free and, with
  // `checkLanding`, when the own box at the landing point overlaps nothing
  // the object collides with (so a vehicle never lands where it could not
  // move out again); then tells the destination. teleportTo is cleared
  // either way; true when the jump happened.
  bool TakeTeleportJump(bool checkLanding);

  double exactX = 0, exactY = 0;
  double topSpeed = 0;
  double groundFactor = 1.0;
  double turnRate = 0;
  double heading = 0;
  bool slide = true;
  bool blockedX = false, blockedY = false, blockedBoth = false;
  std::int32_t throttle = 0;
  double driveWeight = 0;
  double pushVx = 0, pushVy = 0;
  double pushSpeedX = 0, pushSpeedY = 0;
  ObjectHandle teleportTo;
  std::int32_t teleportOffsetX = 0, teleportOffsetY = 0;
  std::int32_t teleportCooldown = 0;

 private:
  // Walks the points of a line with the probes; returns whether it stopped for good.
  bool Walk(const std::vector<LinePoint>& points, std::int32_t& curX, std::int32_t& curY, bool& moveX,
            bool& moveY);
  bool Probe(std::int32_t nx, std::int32_t ny, std::int32_t curX, std::int32_t curY);
};

}  // namespace bv
