// The computer driver: its path costs and search, the choice of a goal and
// the actions it gives a player's tank each frame.
#include "objects/computer.h"

#include <algorithm>
#include <cmath>

#include "core/settings.h"
#include "objects/collectable.h"
#include "objects/flag.h"
#include "objects/flame.h"
#include "objects/gate.h"
#include "objects/mine.h"
#include "objects/player.h"
#include "objects/teleport.h"
#include "objects/turret.h"
#include "objects/weapon.h"
#include "world/geometry.h"
#include "world/pathfinder.h"

namespace bv {

namespace {

constexpr ComputerLevel kLevels[3] = {
    {kComputerEasy, 700, 0.30, false, 900},
    {kComputerNormal, 300, 0.10, false, 400},
    {kComputerHard, 100, 0.0, true, 120},
};

// One of the turret's 64 directions.
constexpr double kTurretStep = kTwoPi / 64;
// How often the way is searched again, and after how long a goal that was
// not reached is given up.
constexpr std::int32_t kReplanMs = 800;
constexpr std::int32_t kGoalGiveUpMs = 12000;
// How far the driver looks for opponents and for things on its way.
constexpr double kSightPx = 640;
constexpr double kPickupReachPx = 220;
// Standing this close to an opponent in sight, it stops and only shoots.
constexpr double kHoldDistancePx = 200;
// A waypoint counts as reached this close; the last one of a pick-up, switch
// or pad closer.
constexpr double kWaypointPx = 8, kFinalPx = 4;
// Heading errors: above the first it turns on the spot, above the second it
// steers at all.
constexpr double kTurnOnSpotRad = 0.35, kSteerRad = 0.06;
// Stuck: moved less than this in the period while driving.
constexpr std::int32_t kStuckPeriodMs = 700;
constexpr double kStuckPx = 3;
constexpr std::int32_t kReverseMs = 500;
// Weak below this health: hostile turrets' reach then counts as danger.
constexpr std::int32_t kWeakHealth = kPlayerMaxHealth * 35 / 100;
// Extra path costs of dangerous cells (terrain costs are 1..10).
constexpr std::int32_t kFireCost = 60, kMineCost = 400, kMineNearCost = 40, kTurretCost = 25,
                       kCloseSwitchCost = 30;
// Shots fly at about this speed (px/ms) when leading a target.
constexpr double kShotSpeed = 0.7;

double halfTurn(double a) {
  a = std::fmod(a, kTwoPi);
  if (a > kPi) a -= kTwoPi;
  if (a < -kPi) a += kTwoPi;
  return a;
}

// The bearing from (x1, y1) to (x2, y2) in screen coordinates (y down),
// counter-clockwise from east.
double bearingTo(double x1, double y1, double x2, double y2) {
  return WrapAngle(std::atan2(-(y2 - y1), x2 - x1));
}

// The middle of an object's hit box, where a tank must go to touch it.
void boxMiddle(const GameObject& o, double& mx, double& my) {
  const HitBox b = o.BoxAt(o.x, o.y);
  if (b.right > b.left && b.bottom > b.top) {
    mx = (b.left + b.right) / 2.0;
    my = (b.top + b.bottom) / 2.0;
  } else {
    mx = o.x;
    my = o.y;
  }
}

bool contains(const std::vector<std::uint32_t>& v, std::uint32_t s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

template <typename F>
void forEachObject(World& w, F&& f) {
  for (GameObject* list : {w.targetables, w.objects})
    for (GameObject* o = list; o; o = o->next)
      if (!o->dead) f(*o);
}

bool isPickup(std::int32_t typeId) {
  return (typeId >= kFirstCrateId && typeId <= kLastCrateId) ||
         (typeId >= kFirstPowerUpId && typeId <= kLastPowerUpId) || typeId == kNeutralFlagId;
}

// The tank's middle (its hit box is 20 x 20 round the hot spot plus one).
double midX(const GOPlayer& p) {
  return p.exactX + 1;
}
double midY(const GOPlayer& p) {
  return p.exactY + 1;
}

}  // namespace

const ComputerLevel* FindComputerLevel(std::int32_t level) {
  for (const ComputerLevel& l : kLevels)
    if (l.level == level) return &l;
  return nullptr;
}

ComputerPlayer::ComputerPlayer(std::int32_t level) {
  const ComputerLevel* l = FindComputerLevel(level);
  spec_ = l ? *l : kLevels[1];
}

ComputerPlayer::~ComputerPlayer() = default;

std::uint32_t ComputerPlayer::Next() {
  rng_ = rng_ * 1103515245u + 12345u;
  return (rng_ >> 16) & 0x7FFF;
}

double ComputerPlayer::Uniform() {
  return static_cast<double>(Next()) / 16383.5 - 1.0;
}

// ---- the way ---------------------------------------------------------------------

void ComputerPlayer::BuildCosts(GOPlayer& self) {
  World& w = *self.world;
  if (!finder_ || costCols_ != w.cols || costRows_ != w.rows) {
    costCols_ = w.cols;
    costRows_ = w.rows;
    costs_.assign(static_cast<std::size_t>(w.cols + 2) * static_cast<std::size_t>(w.rows + 2), kImpassable);
    finder_ = std::make_unique<PathFinder>(costs_, w.cols + 2, w.rows + 2);
  }
  const std::int32_t width = w.cols + 2;
  for (std::int32_t r = 0; r < w.rows; ++r)
    for (std::int32_t c = 0; c < w.cols; ++c)
      costs_[static_cast<std::size_t>((c + 1) + (r + 1) * width)] = w.GetCost(c, r);
  auto add = [&](std::int32_t c, std::int32_t r, std::int32_t extra) {
    if (!w.InGrid(c, r)) return;
    std::int32_t& cost = costs_[static_cast<std::size_t>((c + 1) + (r + 1) * width)];
    if (cost < kImpassable) cost = std::min(cost + extra, kImpassable - 1);
  };
  const bool weak = self.health < kWeakHealth;
  forEachObject(w, [&](GameObject& o) {
    const std::int32_t col = CellOf(o.x), row = CellOf(o.y);
    if (o.typeId == kLargeFlameId || o.typeId == kSmallFlameId) {
      for (std::int32_t dr = -1; dr <= 1; ++dr)
        for (std::int32_t dc = -1; dc <= 1; ++dc) add(col + dc, row + dr, kFireCost);
    } else if (o.typeId == kLaidMineId && contains(knownMines_, o.serial)) {
      for (std::int32_t dr = -1; dr <= 1; ++dr)
        for (std::int32_t dc = -1; dc <= 1; ++dc)
          add(col + dc, row + dr, dc == 0 && dr == 0 ? kMineCost : kMineNearCost);
    } else if (o.typeId == kCloseSwitchId) {
      add(col, row, kCloseSwitchCost);
    } else if (weak && o.typeId >= kFirstTurretId && o.typeId <= kLastTurretId) {
      auto* t = dynamic_cast<GOTurret*>(&o);
      if (!t || t->health <= 0) return;
      // Its own side (a turret serving itself is dormant) and ours are no danger.
      if (t->owner == self.Handle() || t->owner == t->Handle()) return;
      const std::int32_t reach = t->range / kCellSize + 1;
      for (std::int32_t dr = -reach; dr <= reach; ++dr)
        for (std::int32_t dc = -reach; dc <= reach; ++dc) {
          const double px = (col + dc) * kCellSize + kCellSize / 2.0,
                       py = (row + dr) * kCellSize + kCellSize / 2.0;
          const double dx = px - t->x, dy = py - t->y;
          if (dx * dx + dy * dy > static_cast<double>(t->range) * t->range) continue;
          double angle = bearingTo(t->x, t->y, px, py);
          if (TurretArcTest(t->arcMin, t->arcMax, angle, false)) add(col + dc, row + dr, kTurretCost);
        }
    }
  });
}

std::optional<std::vector<ComputerPlayer::Waypoint>> ComputerPlayer::PathTo(GOPlayer& self, std::int32_t px,
                                                                            std::int32_t py, double* length) {
  World& w = *self.world;
  const std::int32_t fc = CellOf(static_cast<std::int32_t>(midX(self))),
                     fr = CellOf(static_cast<std::int32_t>(midY(self)));
  const std::int32_t tc = CellOf(px), tr = CellOf(py);
  if (!finder_ || !w.InGrid(fc, fr) || !w.InGrid(tc, tr)) return std::nullopt;
  auto found = finder_->Find(fc + 1, fr + 1, tc + 1, tr + 1, true);
  if (!found) return std::nullopt;
  std::vector<Waypoint> way;
  double len = 0, lx = midX(self), ly = midY(self);
  for (const PathPoint& p : *found) {
    if (p.col < 0) break;
    Waypoint wp{p.col * kCellSize + kCellSize / 2, p.row * kCellSize + kCellSize / 2};
    len += std::hypot(wp.x - lx, wp.y - ly);
    lx = wp.x;
    ly = wp.y;
    way.push_back(wp);
  }
  // The last corner is the goal's cell: go for the point itself.
  if (!way.empty()) {
    len += std::hypot(px - lx, py - ly) - 0.0;
    way.back() = {px, py};
  }
  if (length) *length = len;
  return way;
}

void ComputerPlayer::Plan(GOPlayer& self) {
  World& w = *self.world;
  replanMs_ = kReplanMs;
  BuildCosts(self);
  const double sx = midX(self), sy = midY(self);

  // Standing on the switch that was the goal: if still no opponent can be
  // reached, that switch opened nothing useful.
  GameObject* oldGoal = w.Resolve(goalObject_);

  // The nearest opponent by the length of the way.
  GOPlayer* enemy = nullptr;
  std::vector<Waypoint> enemyWay;
  double enemyLen = 0;
  for (GameObject* o : w.players) {
    auto* p = dynamic_cast<GOPlayer*>(o);
    if (!p || p == &self || !p->alive || p->dead || (p->effects & EffectInvisible)) continue;
    double len = 0;
    auto way = PathTo(self, static_cast<std::int32_t>(midX(*p)), static_cast<std::int32_t>(midY(*p)), &len);
    if (way && (!enemy || len < enemyLen)) {
      enemy = p;
      enemyWay = std::move(*way);
      enemyLen = len;
    }
  }

  // A pick-up close to where it is (and not further than the opponent).
  GameObject* pickup = nullptr;
  std::vector<Waypoint> pickupWay;
  double pickupLen = 0;
  forEachObject(w, [&](GameObject& o) {
    if (!isPickup(o.typeId)) return;
    double mx, my;
    boxMiddle(o, mx, my);
    if (std::hypot(mx - sx, my - sy) > kPickupReachPx) return;
    double len = 0;
    auto way = PathTo(self, static_cast<std::int32_t>(mx), static_cast<std::int32_t>(my), &len);
    if (!way || len > kPickupReachPx * 1.4 || (enemy && len > enemyLen)) return;
    if (!pickup || len < pickupLen) {
      pickup = &o;
      pickupWay = std::move(*way);
      pickupLen = len;
    }
  });

  auto take = [&](Goal g, GameObject* o, std::vector<Waypoint> way) {
    if (g != goal_ || !o || o->Handle() != goalObject_) goalAgeMs_ = 0;
    goal_ = g;
    goalObject_ = o ? o->Handle() : ObjectHandle{};
    path_ = std::move(way);
    pathIndex_ = 0;
  };

  if (pickup) return take(Goal::Pickup, pickup, std::move(pickupWay));
  if (enemy) return take(Goal::Opponent, enemy, std::move(enemyWay));

  if (goal_ == Goal::Switch && oldGoal) {
    double mx, my;
    boxMiddle(*oldGoal, mx, my);
    if (std::hypot(mx - sx, my - sy) < kCellSize) triedSwitches_.push_back(oldGoal->serial);
  }
  if (goal_ == Goal::Teleport && oldGoal) {
    double mx, my;
    boxMiddle(*oldGoal, mx, my);
    if (std::hypot(mx - sx, my - sy) < kCellSize) triedPads_.push_back(oldGoal->serial);
  }

  // No opponent can be reached: a switch that opens a gate, else a teleport.
  for (const bool pads : {false, true}) {
    GameObject* best = nullptr;
    std::vector<Waypoint> bestWay;
    double bestLen = 0;
    forEachObject(w, [&](GameObject& o) {
      if (pads ? (o.typeId != kTeleportId || contains(triedPads_, o.serial))
               : (o.typeId != kOpenSwitchId || contains(triedSwitches_, o.serial)))
        return;
      double mx, my;
      boxMiddle(o, mx, my);
      double len = 0;
      auto way = PathTo(self, static_cast<std::int32_t>(mx), static_cast<std::int32_t>(my), &len);
      if (way && (!best || len < bestLen)) {
        best = &o;
        bestWay = std::move(*way);
        bestLen = len;
      }
    });
    if (best) return take(pads ? Goal::Teleport : Goal::Switch, best, std::move(bestWay));
  }
  // Everything tried: try again from the start next time round.
  triedSwitches_.clear();
  triedPads_.clear();

  // Nothing to go for: roam to a random reachable cell nearby.
  if (goal_ == Goal::Roam && pathIndex_ < path_.size() && goalAgeMs_ < kGoalGiveUpMs) return;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::int32_t c =
        CellOf(static_cast<std::int32_t>(sx)) + static_cast<std::int32_t>(Next() % 31) - 15;
    const std::int32_t r =
        CellOf(static_cast<std::int32_t>(sy)) + static_cast<std::int32_t>(Next() % 31) - 15;
    if (!w.InGrid(c, r) || w.GetCost(c, r) >= kImpassable) continue;
    auto way = PathTo(self, c * kCellSize + kCellSize / 2, r * kCellSize + kCellSize / 2, nullptr);
    if (way && !way->empty()) return take(Goal::Roam, nullptr, std::move(*way));
  }
  take(Goal::None, nullptr, {});
}

// ---- sight and aim ----------------------------------------------------------------

GOPlayer* ComputerPlayer::Sighted(GOPlayer& self) {
  World& w = *self.world;
  GOPlayer* best = nullptr;
  double bestDist = 0;
  for (GameObject* o : w.players) {
    auto* p = dynamic_cast<GOPlayer*>(o);
    if (!p || p == &self || !p->alive || p->dead || (p->effects & EffectInvisible)) continue;
    const double d = std::hypot(p->x - self.x, p->y - self.y);
    if (d > kSightPx || (best && d >= bestDist)) continue;
    // A wall or anything else solid between the two hides it.
    if (self.TraceRay(self.x, self.y, p->x, p->y, 3, self.collidesWith)) continue;
    best = p;
    bestDist = d;
  }
  return best;
}

void ComputerPlayer::Look(GOPlayer& self, GOPlayer& enemy) {
  const double dt = static_cast<double>(spec_.reactionMs);
  if (seenValid_ && enemy.Handle() == aimed_) {
    seenVx_ = (enemy.exactX - seenX_) / dt;
    seenVy_ = (enemy.exactY - seenY_) / dt;
    // A jump (teleport) is no speed.
    if (std::hypot(seenVx_, seenVy_) > 0.5) seenVx_ = seenVy_ = 0;
  } else {
    seenVx_ = seenVy_ = 0;
    sightMs_ = 0;
  }
  aimed_ = enemy.Handle();
  seenX_ = enemy.exactX;
  seenY_ = enemy.exactY;
  seenValid_ = true;
  aimError_ = Uniform() * spec_.aimErrorRad;
  (void)self;
}

bool ComputerPlayer::ChooseWeapon(GOPlayer& self, double distance, PlayerActions& out) {
  WeaponSet& set = *self.weapons;
  // Preferred weapons by range: close, middle, far.
  static constexpr std::int32_t kClose[] = {10, 5, 3, 2}, kMiddle[] = {5, 2, 3}, kFar[] = {12, 2, 5};
  const std::int32_t* list = kFar;
  std::size_t n = std::size(kFar);
  if (distance < 160) {
    list = kClose;
    n = std::size(kClose);
  } else if (distance < 420) {
    list = kMiddle;
    n = std::size(kMiddle);
  }
  Weapon* wanted = nullptr;
  for (std::size_t i = 0; i < n && !wanted; ++i)
    if (Weapon* wp = set.Find(list[i]); wp && wp->ammo != 0) wanted = wp;
  // An air strike is for any range once it is there.
  if (Weapon* strike = set.Find(12); strike && strike->ammo != 0) wanted = strike;
  if (!wanted || wanted == set.selected) {
    weaponKeyDown_ = false;
    return true;
  }
  // One press per weapon step: down one frame, up the next.
  weaponKeyDown_ = !weaponKeyDown_;
  out[ActWeapon] = weaponKeyDown_;
  return false;
}

// ---- the frame -------------------------------------------------------------------

PlayerActions ComputerPlayer::Decide(GOPlayer& self) {
  PlayerActions out{};
  if (!self.world || !self.weapons) return out;
  World& w = *self.world;
  if (!seeded_) {
    rng_ = static_cast<std::uint32_t>(w.Random()) * 32768u + static_cast<std::uint32_t>(w.Random()) +
           static_cast<std::uint32_t>(self.number);
    seeded_ = true;
    lastX_ = self.exactX;
    lastY_ = self.exactY;
  }
  const std::int32_t step = static_cast<std::int32_t>(w.step);

  // Mines laid within sight are known (a mine takes the ground's colour
  // once laid; seen being laid, it is remembered).
  forEachObject(w, [&](GameObject& o) {
    if (o.typeId != kLaidMineId || contains(seenMines_, o.serial)) return;
    seenMines_.push_back(o.serial);
    if (o.owner == self.Handle() || std::hypot(o.x - self.x, o.y - self.y) < kSightPx)
      knownMines_.push_back(o.serial);
  });

  // A teleport jump moves the tank far in one frame: the way is new.
  const bool jumped = std::hypot(self.exactX - lastX_, self.exactY - lastY_) > 3 * kCellSize;
  replanMs_ -= step;
  goalAgeMs_ += step;
  GameObject* goalObject = w.Resolve(goalObject_);
  const bool goalGone = (goal_ == Goal::Pickup || goal_ == Goal::Opponent) && !goalObject;
  // At the end of the way (a switch or pad is stood on until the next plan),
  // but not searching more than every 200 ms.
  const bool pathDone = pathIndex_ >= path_.size() && goal_ != Goal::Switch && goal_ != Goal::Teleport &&
                        replanMs_ < kReplanMs - 200;
  if (replanMs_ <= 0 || goalGone || jumped || pathDone || goalAgeMs_ > kGoalGiveUpMs) {
    if (goalAgeMs_ > kGoalGiveUpMs) goal_ = Goal::None;
    Plan(self);
  }

  // Stuck against something while driving: back off with a turn.
  stuckCheckMs_ += step;
  if (stuckCheckMs_ >= kStuckPeriodMs) {
    const double moved = std::hypot(self.exactX - lastX_, self.exactY - lastY_);
    const bool wanted = self.throttle != 0 && reverseMs_ <= 0;
    if (wanted && moved < kStuckPx) {
      reverseMs_ = kReverseMs;
      reverseLeft_ = (Next() & 1) != 0;
      replanMs_ = std::min(replanMs_, kReverseMs);
    }
    stuckCheckMs_ = 0;
    lastX_ = self.exactX;
    lastY_ = self.exactY;
  }
  if (jumped) {
    lastX_ = self.exactX;
    lastY_ = self.exactY;
  }

  // The opponent in sight, looked at again at the level's reaction rate.
  // A new opponent in sight is noticed only at the next look.
  lookMs_ -= step;
  GOPlayer* enemy = dynamic_cast<GOPlayer*>(w.Resolve(aimed_));
  if (enemy && (!enemy->alive || (enemy->effects & EffectInvisible))) enemy = nullptr;
  if (lookMs_ <= 0) {
    lookMs_ = spec_.reactionMs;
    enemy = Sighted(self);
    if (enemy) Look(self, *enemy);
  }
  if (!enemy) {
    aimed_ = {};
    seenValid_ = false;
    sightMs_ = 0;
  }
  double enemyDist = 0;
  if (enemy && seenValid_) {
    sightMs_ += step;
    // Where it is believed to be now (the last look, moved on by its speed
    // for a leading driver), and where the shot should go.
    double ex = seenX_, ey = seenY_;
    enemyDist = std::hypot(ex - self.exactX, ey - self.exactY);
    if (spec_.leadsTarget) {
      const double t = enemyDist / kShotSpeed;
      ex = enemy->exactX + seenVx_ * t;
      ey = enemy->exactY + seenVy_ * t;
    }
    aimAngle_ = WrapAngle(bearingTo(self.exactX, self.exactY, ex, ey) + aimError_);
  } else {
    aimAngle_ = WrapAngle(self.heading);
  }

  // The way: the heading to the next waypoint.
  double wanted = self.heading;
  bool drive = false;
  while (pathIndex_ < path_.size()) {
    const Waypoint& wp = path_[pathIndex_];
    const bool last = pathIndex_ + 1 == path_.size();
    const double d = std::hypot(wp.x - midX(self), wp.y - midY(self));
    if (d > (last && goal_ != Goal::Opponent ? kFinalPx : kWaypointPx)) {
      wanted = bearingTo(midX(self), midY(self), wp.x, wp.y);
      drive = true;
      break;
    }
    ++pathIndex_;
  }
  // Close to an opponent in sight it stands and shoots.
  if (enemy && seenValid_ && goal_ == Goal::Opponent && enemyDist < kHoldDistancePx) drive = false;
  const double bodyError = halfTurn(wanted - self.heading);

  // The turret: 64 directions; turn it until it shows the aim's direction.
  const std::int32_t aimFrame = static_cast<std::int32_t>(std::lround(aimAngle_ / kTurretStep)) % 64;
  const std::int32_t turretFrame =
      static_cast<std::int32_t>(std::lround(WrapAngle(self.turretAngle) / kTurretStep)) % 64;
  const std::int32_t frameDiff = ((aimFrame - turretFrame) % 64 + 96) % 64 - 32;

  if (reverseMs_ > 0) {
    reverseMs_ -= step;
    out[ActBack] = true;
    out[reverseLeft_ ? ActLeft : ActRight] = true;
  } else {
    const bool mustTurn = drive && std::fabs(bodyError) > kTurnOnSpotRad;
    const bool turretFirst = frameDiff != 0 && (enemy || !drive || std::fabs(bodyError) <= kSteerRad);
    if (!mustTurn && turretFirst) {
      out[ActTurret] = true;
      out[frameDiff > 0 ? ActLeft : ActRight] = true;
      out[ActForward] = drive;
    } else {
      if (drive && std::fabs(bodyError) > kSteerRad) out[bodyError > 0 ? ActLeft : ActRight] = true;
      out[ActForward] = drive && !mustTurn;
    }
  }

  // Fire when the shot would hit: the opponent in sight long enough, the
  // turret on the aim (within the tank's half width at that range) and the
  // weapon ready.
  if (enemy && seenValid_) {
    const bool ready = ChooseWeapon(self, enemyDist, out);
    const double tolerance = std::max(kTurretStep * 0.5, std::atan2(10.0, std::max(enemyDist, 1.0)));
    const bool onAim = std::fabs(halfTurn(self.turretAngle - aimAngle_)) <= tolerance + 1e-9;
    Weapon* wpn = self.weapons->selected;
    if (ready && onAim && sightMs_ >= spec_.fireDelayMs && wpn && wpn->ammo != 0) out[ActFire] = true;
  } else {
    weaponKeyDown_ = false;
  }
  return out;
}

}  // namespace bv
