// The world-object base: placement in the grid, hit boxes, dirty marks and
// the default message handling.
#include "world/game_object.h"

#include <host/sys.h>

#include <algorithm>
#include <cmath>

#include "world/world.h"

namespace bv {

namespace {

// Ray end points travel in one 32-bit message parameter: x in the high and y
// in the low 16 bits, each as a signed 16-bit value, so points left of or
// above the map survive the trip.
std::int32_t packPoint(std::int32_t x, std::int32_t y) {
  // Example: x = -3, y = 5 packs to 0xFFFD0005; unpacking casts the high half 0xFFFD back to int16
  // and gets -3. Coordinates outside -32768..32767 wrap.
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(x & 0xFFFF) << 16) |
                                   static_cast<std::uint32_t>(y & 0xFFFF));
}
void unpackPoint(std::int32_t p, std::int32_t& x, std::int32_t& y) {
  x = static_cast<std::int16_t>(static_cast<std::uint32_t>(p) >> 16);
  y = static_cast<std::int16_t>(static_cast<std::uint32_t>(p) & 0xFFFF);
}
}  // namespace

GameObject::GameObject() {
  InitObject();
}

GameObject::GameObject(std::int32_t w, std::int32_t h, std::int32_t count, Surface* source)
    : Sprite(w, h, count, source) {
  InitObject();
}

GameObject::GameObject(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, Surface* source)
    : Sprite(x1, y1, x2, y2, source) {
  InitObject();
}

GameObject::~GameObject() = default;

void GameObject::InitObject() {
  // Both page entries start at the position the sprite constructor left.
  markedX[0] = markedX[1] = x;
  markedY[0] = markedY[1] = y;
}

void GameObject::Update() {
  // Uses the world's clock inside a world, the system tick count outside one.
  Animate(world ? world->now : host::sys::tickCount());
}

bool GameObject::CanDelete() {
  return true;
}

std::int32_t GameObject::SortKey(std::int32_t) {
  return y;
}

HitBox GameObject::BoxAt(std::int32_t px, std::int32_t py) const {
  // Example: hot spot at (100, 50), hotX 10, hotY 8 and hitBox {2, 3, 18, 15} give {92, 45, 108,
  // 57}.
  return {px - hotX + hitBox.left, py - hotY + hitBox.top, px - hotX + hitBox.right,
          py - hotY + hitBox.bottom};
}

void GameObject::PlacementPos(std::int32_t& px, std::int32_t& py) const {
  if (unique || !world) {
    px = x;
    py = y;
  } else {
    px = world->curX;
    py = world->curY;
  }
}

void GameObject::HandleMessage(std::int32_t id, GameObject* sender, std::int32_t a, std::int32_t b,
                               std::int32_t c, std::int32_t d) {
  // An object ignores its own messages, so its probes never meet itself.
  if (sender == this) return;
  switch (id) {
    case MsgOverlapProbe: {
      // Only categories the sender collides with answer; b and c hold the mover's proposed
      // position and d its direction flags.
      if (!sender || (sender->collidesWith & category) == 0) return;
      std::int32_t px, py;
      PlacementPos(px, py);
      const HitBox mine = BoxAt(px, py);
      const HitBox mover = sender->BoxAt(b, c);
      if (!(mine.left < mover.right && mover.left < mine.right && mine.top < mover.bottom &&
            mover.top < mine.bottom))
        return;
      // A contact is a one-pixel overlap at the edge the mover is travelling towards. Example: the
      // mover goes left and overlaps mine's right edge by one pixel: contactX, so blockX 1 and
      // blockY 0. Both contacts give 0, 0 with corner 1; neither gives 1, 1.
      const bool contactX = (mine.right == mover.left + 1 && (d & kDirLeft)) ||
                            (mover.right == mine.left + 1 && (d & kDirRight));
      const bool contactY =
          (mine.bottom == mover.top + 1 && (d & kDirUp)) || (mover.bottom == mine.top + 1 && (d & kDirDown));
      const std::int32_t blockX = contactY ? 0 : 1, blockY = contactX ? 0 : 1;
      const std::int32_t corner = (contactX && contactY) ? 1 : 0;
      // The sender hears first and gets 1 in the last argument; this object hears second and gets
      // 0.
      sender->HandleMessage(MsgCollision, this, blockX, blockY, corner, 1);
      HandleMessage(MsgCollision, sender, blockX, blockY, corner, 0);
      return;
    }
    case MsgLineHit:
      // TraceRay reads this flag after each cell it probes.
      probeClear = false;
      return;
    case MsgLineProbe: {
      // An object owned by the sender never blocks the sender's ray, and d acts as the category
      // mask.
      if (!sender || (owner && owner.serial == sender->serial)) return;
      if ((d & category) == 0) return;
      std::int32_t px, py, x1, y1, x2, y2;
      PlacementPos(px, py);
      unpackPoint(a, x1, y1);
      unpackPoint(b, x2, y2);
      const HitBox box = BoxAt(px, py);
      // The box grows by the half width c on every side, so a ray passing within c pixels counts
      // as a hit.
      if (SegmentHitsRect(x1, y1, x2, y2, box.left - c, box.top - c, box.right + c, box.bottom + c))
        sender->HandleMessage(MsgLineHit, this, 0, 0, 0, 0);
      return;
    }
    case MsgWhoIsHere:
      if (sender) sender->HandleMessage(MsgReply, this, 0, 0, 0, 0);
      return;
    default:
      return;
  }
}

bool GameObject::TraceRay(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t w,
                          std::int32_t mask) {
  // Set before the walk; with no world the ray counts as unblocked.
  probeClear = true;
  if (!world) return false;
  const std::int32_t dx = x2 - x1, dy = y2 - y1;
  const std::int32_t adx = std::abs(dx), ady = std::abs(dy);
  const std::int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  // s is 1 when dx*dy <= 0 (a 64-bit product, so it cannot overflow), else -1; it sets which way
  // the two lines' offsets lean. With dx, dy both positive, A starts at (x1-w, y1+w) and B at
  // (x1+w, y1-w).
  const std::int32_t s = (static_cast<std::int64_t>(dx) * dy < 1) ? 1 : -1;
  std::int32_t ax = x1 - w, ay = y1 - s * w, bx = x1 + w, by = y1 + s * w;
  const std::int32_t start = packPoint(x1, y1), end = packPoint(x2, y2);
  bool havePrevA = false, havePrevB = false;
  std::int32_t prevAc = 0, prevAr = 0, prevBc = 0, prevBr = 0;
  const bool xMajor = adx >= ady;
  const std::int32_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  // A Bresenham walk: the major axis steps every time, the minor one when err >= 0. Example dx 10,
  // dy 4: err starts at -2, and i runs 0..10 over 11 positions.
  std::int32_t err = 2 * minor - major;
  for (std::int32_t i = 0; i <= major; ++i) {
    const std::int32_t ac = CellOf(ax), ar = CellOf(ay), bc = CellOf(bx), br = CellOf(by);
    const bool aNew = !havePrevA || ac != prevAc || ar != prevAr;
    const bool bNew = !havePrevB || bc != prevBc || br != prevBr;
    const bool same = ac == bc && ar == br;
    // When A and B share a cell that B has just entered, A probes it and B skips it; when B is not
    // new, that cell was probed on the last step. Each cell is probed at most once per step.
    if (aNew && (!same || bNew)) {
      world->SendToCell(ac, ar, MsgLineProbe, this, start, end, w, mask);
      if (!probeClear) return true;
    }
    if (bNew && !same) {
      world->SendToCell(bc, br, MsgLineProbe, this, start, end, w, mask);
      if (!probeClear) return true;
    }
    havePrevA = havePrevB = true;
    prevAc = ac, prevAr = ar, prevBc = bc, prevBr = br;
    if (err >= 0) {
      if (xMajor)
        ay += sy, by += sy;
      else
        ax += sx, bx += sx;
      err -= 2 * major;
    }
    err += 2 * minor;
    if (xMajor)
      ax += sx, bx += sx;
    else
      ay += sy, by += sy;
  }
  return false;
}

void GameObject::MarkImageDirty(std::int32_t px, std::int32_t py) {
  if (!world) return;
  const std::int32_t left = px - hotX, top = py - hotY;
  // Example: top -5 and height 30 give rows CellOf(-5) = -1 through CellOf(24) = 1.
  for (std::int32_t row = CellOf(top); row <= CellOf(top + height - 1); ++row)
    for (std::int32_t col = CellOf(left); col <= CellOf(left + width - 1); ++col) world->MarkDirty(col, row);
}

}  // namespace bv
