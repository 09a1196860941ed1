// Moving objects: exact positions, pixel-by-pixel collision-checked moves,
// the drive model and teleport jumps.
#include "world/moving.h"

#include <algorithm>
#include <cmath>

#include "world/world.h"

namespace bv {

namespace {
// Halves round toward +infinity: 2.5 gives 3 and -2.5 gives -2.
std::int32_t roundHalfUp(double v) {
  return static_cast<std::int32_t>(std::floor(v + 0.5));
}
int signOf(double v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}
}  // namespace

// Trace of (0,0) to (3,1): dx 3, dy 1, err -1. The points are (0,0), then (1,0) with err 1, then
// (2,1) with err -3, then the end (3,1). When start equals end, the y-major loop runs zero times
// and only the end is returned.
std::vector<LinePoint> LinePoints(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  std::vector<LinePoint> points;
  std::int32_t dx = x2 - x1, dy = y2 - y1;
  const std::int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  dx = std::abs(dx);
  dy = std::abs(dy);
  std::int32_t x = x1, y = y1;
  // When dx equals dy, the y-major branch runs.
  if (dx > dy) {
    std::int32_t err = 2 * dy - dx;
    for (std::int32_t i = 0; i < dx; ++i) {
      points.push_back({x, y});
      if (err > 0) {
        y += sy;
        err += 2 * dy - 2 * dx;
      } else {
        err += 2 * dy;
      }
      x += sx;
    }
  } else {
    std::int32_t err = 2 * dx - dy;
    for (std::int32_t i = 0; i < dy; ++i) {
      points.push_back({x, y});
      if (err > 0) {
        x += sx;
        err += 2 * dx - 2 * dy;
      } else {
        err += 2 * dx;
      }
      y += sy;
    }
  }
  // The loop leaves x and y on the end point without pushing it, so the end appears exactly once.
  points.push_back({x2, y2});
  return points;
}

GOMoving::GOMoving() = default;
GOMoving::GOMoving(std::int32_t w, std::int32_t h, std::int32_t count, Surface* source)
    : GameObject(w, h, count, source) {}
GOMoving::GOMoving(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, Surface* source)
    : GameObject(x1, y1, x2, y2, source) {}

// The exact position is reset to the whole pixel, so any fraction is dropped and the next Move
// starts from the integer position.
void GOMoving::MoveTo(std::int32_t nx, std::int32_t ny) {
  Sprite::MoveTo(nx, ny);
  exactX = x;
  exactY = y;
}

double GOMoving::MotionHeading() const {
  return throttle < 0 ? heading + kPi : heading;
}

void GOMoving::MoveExact(double ex, double ey) {
  // bounds[2] and bounds[3] are exclusive, hence the - 1.
  if (clamp) {
    ex = std::clamp(ex, static_cast<double>(bounds[0]), static_cast<double>(bounds[2] - 1));
    ey = std::clamp(ey, static_cast<double>(bounds[1]), static_cast<double>(bounds[3] - 1));
  }
  exactX = ex;
  exactY = ey;
  // prevX and prevY hold the integer position from before this call.
  prevX = x;
  prevY = y;
  const std::int32_t nx = roundHalfUp(ex), ny = roundHalfUp(ey);
  if (world && registered) {
    // When the rounded pixel is unchanged and the object is already placed, the world is not
    // touched. Otherwise the object is removed while x and y still hold the old position, then
    // inserted once they hold the new one.
    if (nx == x && ny == y && placementEntries > 0) return;
    world->RemoveObject(this);
    x = nx;
    y = ny;
    world->InsertObject(this);
  } else {
    x = nx;
    y = ny;
  }
}

bool GOMoving::Probe(std::int32_t nx, std::int32_t ny, std::int32_t curX, std::int32_t curY) {
  std::int32_t dirs = 0;
  if (nx < curX) dirs |= kDirLeft;
  if (nx > curX) dirs |= kDirRight;
  if (ny < curY) dirs |= kDirUp;
  if (ny > curY) dirs |= kDirDown;
  // Hit-box edges at the candidate position, measured from the hot spot. Right and bottom are
  // exclusive, hence the - 1.
  const std::int32_t left = nx + hitBox.left - hotX, top = ny + hitBox.top - hotY;
  const std::int32_t right = nx + hitBox.right - hotX - 1, bottom = ny + hitBox.bottom - hotY - 1;
  probeClear = true;
  for (std::int32_t row = CellOf(top); row <= CellOf(bottom); ++row)
    for (std::int32_t col = CellOf(left); col <= CellOf(right); ++col)
      world->SendToCell(col, row, MsgOverlapProbe, this, 0, nx, ny, dirs);
  return probeClear;
}

bool GOMoving::Walk(const std::vector<LinePoint>& points, std::int32_t& curX, std::int32_t& curY, bool& moveX,
                    bool& moveY) {
  // Each point is tried on the axes still allowed. With slide, the axis the block names is
  // dropped, and the same point is retried on the one axis that remains.
  for (const LinePoint& pt : points) {
    if (!moveX && !moveY) return true;
    while (true) {
      const std::int32_t nx = moveX ? pt.x : curX, ny = moveY ? pt.y : curY;
      if (Probe(nx, ny, curX, curY)) {
        if (moveX) curX = nx;
        if (moveY) curY = ny;
        break;
      }
      // Without slide, or with one axis already lost, any block ends the walk.
      if (!slide || !moveX || !moveY) {
        moveX = moveY = false;
        // blockedBoth is kept only when the block named no axis.
        if (blockedX || blockedY) blockedBoth = false;
        HandleMessage(MsgBlocked, nullptr, 0, 0, 0, 0);
        return true;
      }
      if (blockedX || blockedBoth) moveX = false;
      if (blockedY || blockedBoth) moveY = false;
      if (moveX == moveY) {
        // Both axes given up, or a block that named no axis: the move ends here.
        moveX = moveY = false;
        if (blockedX || blockedY) blockedBoth = false;
        HandleMessage(MsgBlocked, nullptr, 0, 0, 0, 0);
        return true;
      }
      // One axis remains: the same point again along it.
    }
  }
  // The whole line was walked without a final stop.
  return false;
}

void GOMoving::Move(double angle, double distance, double dx, double dy) {
  double targetX, targetY;
  // Explicit dx and dy win over angle and distance. The angle counts with y pointing up, so the
  // sine is subtracted from a y that grows downward.
  if (dx != 0 || dy != 0) {
    targetX = exactX + dx;
    targetY = exactY + dy;
  } else {
    targetX = exactX + distance * std::cos(angle);
    targetY = exactY - distance * std::sin(angle);
  }
  // A non-finite target leaves the object untouched.
  if (!std::isfinite(targetX) || !std::isfinite(targetY)) return;
  const std::int32_t tx = roundHalfUp(targetX), ty = roundHalfUp(targetY);
  // Inside the same pixel only the fraction changes: no probe and no placement update.
  if (tx == x && ty == y) {
    exactX = targetX;
    exactY = targetY;
    return;
  }
  if (!world) {
    MoveExact(targetX, targetY);
    return;
  }
  const std::int32_t startX = x, startY = y;
  std::int32_t curX = startX, curY = startY;
  blockedX = blockedY = blockedBoth = false;
  bool moveX = true, moveY = true;
  Walk(LinePoints(startX, startY, tx, ty), curX, curY, moveX, moveY);
  // Only when the straight line made no progress at all is the x part tried alone, then the y part
  // if x gave nothing.
  if (slide && curX == startX && curY == startY) {
    blockedX = blockedY = blockedBoth = false;
    moveX = true, moveY = true;
    Walk(LinePoints(startX, startY, tx, startY), curX, curY, moveX, moveY);
    if (curX == startX && curY == startY) {
      blockedX = blockedY = blockedBoth = false;
      moveX = true, moveY = true;
      Walk(LinePoints(startX, startY, startX, ty), curX, curY, moveX, moveY);
    }
  }
  // An axis that fell short ends on the reached pixel and is marked blocked, while a reached axis
  // keeps the exact fractional target. Target (10.4, 5.2) stopped at x 8 gives (8, 5.2) with
  // blockedX set.
  double ex = targetX, ey = targetY;
  if (curX != tx) {
    blockedX = true;
    ex = curX;
  }
  if (curY != ty) {
    blockedY = true;
    ey = curY;
  }
  MoveExact(ex, ey);
}

void GOMoving::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                             std::int32_t c, std::int32_t d) {
  // Messages the object sent itself, such as its own overlap probes, are ignored.
  if (sender == this) return;
  switch (id) {
    case MsgLineHit:
      probeClear = false;
      return;
    case MsgOutOfWorld:
    case MsgCollision:
      probeClear = false;
      if (a) blockedX = true;
      if (b) blockedY = true;
      if (c) blockedBoth = true;
      return;
    case MsgReply:
      // A reply with b = 80 sets groundFactor to 0.8, scaling the drive limit in Update.
      groundFactor = b * 0.01;
      return;
    case MsgPush: {
      auto* pusher = dynamic_cast<GOMoving*>(sender);
      if (!pusher) return;
      const double vx = pusher->GetPushVx(), vy = pusher->GetPushVy();
      // The x case takes the pusher's whole x velocity and its y velocity scaled by f = min(|vx /
      // vy|, 1). With vx -2 and vy 4, f is 0.5, so pushVy grows by 2. Touching sides outside both
      // cases are ignored.
      if (((d & 2) && vx < 0) || ((d & 8) && vx > 0)) {
        const double f = vy == 0 ? 0.0 : std::min(std::fabs(vx / vy), 1.0);
        pushVx += vx;
        pushVy += f * vy;
        pushSpeedX = std::max(pushSpeedX, pusher->pushSpeedX);
        pushSpeedY = std::max(pushSpeedY, f * pusher->pushSpeedY);
      } else if (((d & 1) && vy < 0) || ((d & 4) && vy > 0)) {
        const double g = vx == 0 ? 0.0 : std::min(std::fabs(vy / vx), 1.0);
        pushVx += g * vx;
        pushVy += vy;
        pushSpeedX = std::max(pushSpeedX, g * pusher->pushSpeedX);
        pushSpeedY = std::max(pushSpeedY, pusher->pushSpeedY);
      }
      return;
    }
    case MsgTeleportCapture:
      // Only vehicles whose cooldown has run out are caught. The offset from the teleport's point
      // (a, b) is kept, so the landing keeps the same relative place.
      if (category == kCategoryVehicle && teleportCooldown <= 0) {
        teleportTo = ObjectHandle{static_cast<std::uint32_t>(c)};
        teleportOffsetX = x - a;
        teleportOffsetY = y - b;
      }
      return;
    default:
      GameObject::HandleMessage(id, sender, a, b, c, d);
  }
}

bool GOMoving::TakeTeleportJump(bool checkLanding) {
  if (!teleportTo || !world) return false;
  GameObject* dest = world->Resolve(teleportTo);
  // The request is cleared before any check, so a refused jump is not tried again next frame.
  teleportTo = ObjectHandle{};
  auto* pad = dynamic_cast<TeleportDestination*>(dest);
  if (!dest || !pad || !pad->IsFreeForJump()) return false;
  const std::int32_t landX = dest->x + teleportOffsetX, landY = dest->y + teleportOffsetY;
  // Probing with the current point equal to the landing point sends direction bits 0.
  if (checkLanding && !Probe(landX, landY, landX, landY)) return false;
  MoveExact(landX, landY);
  dest->HandleMessage(MsgTeleportDone, this, 0, 0, 0, 0);
  return true;
}

void GOMoving::Update() {
  GameObject::Update();
  if (!world) return;
  const std::int32_t step = static_cast<std::int32_t>(world->step);
  teleportCooldown = std::max(0, teleportCooldown - step);
  if (TakeTeleportJump(true)) teleportCooldown = kTeleportCooldownMs;
  const double driveX = std::cos(heading) * throttle * driveWeight;
  const double driveY = std::sin(heading) * throttle * driveWeight;
  // Damped pushes: weak pushes fade, strong ones pass almost whole.
  auto damp = [&](double p) {
    const double denominator = driveWeight / 3.0 + std::fabs(p);
    return denominator == 0 ? 0.0 : p * std::fabs(p) / denominator;
  };
  const double dampedX = damp(pushVx), dampedY = damp(pushVy);
  const double vx = dampedX + driveX, vy = dampedY + driveY;
  // When the sign of v matches the sign of the drive, the speed is the larger of the drive limit
  // and pushSpeed, scaled by min(v / drive, 1). Otherwise, including when the drive is 0, the push
  // alone sets it as v / |pushV| * pushSpeed.
  auto axisSpeed = [&](double v, double drive, double trig, double pushV, double pushSpeed) {
    if (v == 0) return 0.0;
    if (signOf(v) == signOf(drive)) {
      const double ratio = std::min(v / drive, 1.0);
      const double limit = std::max(std::fabs(trig * throttle) * groundFactor * topSpeed, pushSpeed);
      return signOf(v) * limit * ratio;
    }
    return pushV == 0 ? 0.0 : (v / std::fabs(pushV)) * pushSpeed;
  };
  const double speedX = axisSpeed(vx, driveX, std::cos(heading), pushVx, pushSpeedX);
  const double speedY = axisSpeed(vy, driveY, std::sin(heading), pushVy, pushSpeedY);
  // These speeds become what touched objects read as pusher->pushSpeedX and pushSpeedY in MsgPush.
  pushSpeedX = std::fabs(speedX);
  pushSpeedY = std::fabs(speedY);
  const double moveX = speedX * step, moveY = speedY * step;
  // Speeds count y upward, and Move's dy counts downward, hence -moveY.
  if (moveX != 0 || moveY != 0) Move(0, 0, moveX, -moveY);
  // The pushes handed on during QueryTouching keep the combined velocity only while it still
  // points like the damped push; otherwise they keep the drive alone.
  pushVx = signOf(vx) == signOf(dampedX) ? vx : driveX;
  pushVy = signOf(vy) == signOf(dampedY) ? vy : driveY;
  if (pushVx != 0 || pushVy != 0) world->QueryTouching(MsgPush, this, 0, 0, 0);
  // The ground answers with MsgReply, which sets groundFactor for the next update.
  if (topSpeed != 0) world->SendToCell(x / kCellSize, y / kCellSize, MsgGroundQuery, this, 0, 0, 0, 0);
  // Pushes received before the next update add up from zero.
  pushVx = pushVy = pushSpeedX = pushSpeedY = 0;
}

}  // namespace bv
