// Player views: the camera, merging of neighbouring views, scrolling the page
// and drawing the dirty cells.
#include "screens/player_view.h"

#include <algorithm>
#include <cmath>

#include "core/settings.h"
#include "objects/player.h"
#include "platform/draw.h"
#include "world/geometry.h"

namespace bv {

namespace {
// Smallest rectangle covering both; no emptiness check, so an empty argument still stretches the
// result.
Rect unite(const Rect& a, const Rect& b) {
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// The result can come out inverted (right below left) when the two do not overlap, so callers test
// it with empty().
Rect intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Zero width or height counts as empty, since right and bottom are exclusive.
bool empty(const Rect& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

// Bounding box of the followed objects' positions.
struct Box {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  // The first object added sets all four edges; without any object the box stays 0..0, which
  // ChooseMode reads as no spread at all.
  bool any = false;
  void add(const GameObject* o) {
    // A null object leaves the box unchanged.
    if (!o) return;
    if (!any) {
      left = right = o->x;
      top = bottom = o->y;
      any = true;
      return;
    }
    left = std::min(left, o->x);
    right = std::max(right, o->x);
    top = std::min(top, o->y);
    bottom = std::max(bottom, o->y);
  }
};
}  // namespace

// The camera is the top-left corner, so centring subtracts half the size: followed at (1000, 800)
// in a 400 x 300 rectangle gives (800, 650).
PlayerView::PlayerView(World* w, GameObject* f, const Rect& r, std::int32_t m)
    : world(w), followed(f), rect(r), margin(m), drawnRect(r) {
  viewW = r.width();
  viewH = r.height();
  if (followed) {
    camX = followed->x - r.width() / 2;
    camY = followed->y - r.height() / 2;
  }
  // Both page cameras start equal to the camera, so the first ScrollPage on either page sees no
  // move.
  pageCamX[0] = pageCamX[1] = glideX = camX;
  pageCamY[0] = pageCamY[1] = glideY = camY;
}

PlayerView::~PlayerView() = default;

void PlayerView::SetRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  rect = Rect{left, top, right, bottom};
  // For 640 x 480 the dead-zone margin becomes 48; the pages no longer match the new rectangle,
  // hence the full redraw.
  margin = std::min(rect.width(), rect.height()) / 10;
  drawnRect = rect;
  ForceRedraw();
}

void PlayerView::SetNeighbours(PlayerView* first, PlayerView* second, PlayerView* third, bool mayMergeFirst,
                               bool mayMergeSecond) {
  // Only the first two neighbours can be merged with as a pair; the third takes part only in the
  // all-merged mode and in its bounding boxes.
  neighbours[0] = first;
  neighbours[1] = second;
  neighbours[2] = third;
  mayMerge[0] = mayMergeFirst;
  mayMerge[1] = mayMergeSecond;
}

void PlayerView::FillBackground(Surface* target, const Rect& r) {
  if (empty(r)) return;
  // The view's own background wins, then the display's menu sheet; with neither the area is filled
  // with 0.
  Surface* tileSource = background ? background : display.menuBitmap.get();
  if (tileSource)
    tile(backgroundTile, tileSource, target, &r, false);
  else
    host::video::fill(target, &r, 0);
}

// ---- camera arithmetic ----------------------------------------------------------------------

CameraPoint DeadZonePoint(double camX, double camY, double targetX, double targetY, double margin) {
  CameraPoint point{camX, camY};
  const double dx = targetX - camX, dy = targetY - camY, dist = std::hypot(dx, dy);
  // A target exactly `margin` away leaves the camera put. Camera (0, 0), target (30, 40), margin
  // 20: dist 50, so the point is (30 - 0.6 * 20, 40 - 0.8 * 20) = (18, 24).
  if (dist > margin) {
    point.x = targetX - dx / dist * margin;
    point.y = targetY - dy / dist * margin;
  }
  return point;
}

double GlideFraction(double distance, double stepMs, bool settling) {
  if (settling) return 1;
  // Written as !(distance > 0) so zero, negative and NaN distances all jump straight to the point.
  if (!(distance > 0)) return 1;
  // Distance 100, step 20: 1 - exp(-0.8) is about 0.551, times 40 / 100 gives about 0.22 of the
  // way this frame.
  double f = (1 - std::exp(-(0.005 * distance + 0.3))) * 2 * stepMs / distance;
  if (!(f > 0)) f = 0;
  return std::min(f, 1.0);
}

DrawCamera ClampCamera(std::int32_t camX, std::int32_t camY, const Rect& use, std::int32_t mapW,
                       std::int32_t mapH) {
  DrawCamera c{camX, camY, use};
  // View 800 wide, map 600: c.x = -100 and the map covers the 600 pixels starting 100 in from
  // use.left.
  if (mapW < use.width()) {
    c.x = -(use.width() - mapW) / 2;
    c.area.left = use.left + (use.width() - mapW) / 2;
    c.area.right = c.area.left + mapW;
  } else {
    c.x = std::clamp(c.x, 0, mapW - use.width());
  }
  if (mapH < use.height()) {
    c.y = -(use.height() - mapH) / 2;
    c.area.top = use.top + (use.height() - mapH) / 2;
    c.area.bottom = c.area.top + mapH;
  } else {
    c.y = std::clamp(c.y, 0, mapH - use.height());
  }
  return c;
}

// ---- the frame, step by step -----------------------------------------------------------------

void PlayerView::Draw() {
  // The steps must run in this order: ChooseMode sets `mode`, StartTransition compares it with the
  // drawn mode, Glide's fraction feeds AdvanceTransition, and Remember finally records what was
  // drawn.
  if (!world) return;
  Surface* target = drawSurface();
  // The two pages keep separate scroll and redraw state, indexed by this bit.
  const int page = drawPage() & 1;
  const std::int32_t mapW = world->cellSize * world->cols, mapH = world->cellSize * world->rows;

  WatchSurvivor();
  const Rect useRect = ChooseMode(mapW, mapH);
  StartTransition();
  bool draws = true;
  const CameraPoint point = CameraTarget(useRect, draws);
  const double f = Glide(point);
  const Rect use = AdvanceTransition(useRect, f, draws);
  viewW = use.width();
  viewH = use.height();
  // The glide keeps the unclamped camera; only the drawing is clamped.
  const DrawCamera camera = ClampCamera(camX, camY, use, mapW, mapH);
  if (draws && target) DrawPage(target, page, use, camera);
  Remember(page, use, camera, draws);
}

void PlayerView::WatchSurvivor() {
  // After the own player died, the view follows a living neighbour's player.
  auto* p = dynamic_cast<GOPlayer*>(followed);
  if (!p || p->alive) return;
  // The timer starts at 5000 and falls by the world's step each frame while the followed player is
  // dead.
  watchTimer -= static_cast<std::int32_t>(world->step);
  // A failed try leaves the timer expired, so the next frame tries the next neighbour; after two
  // tries the view stops looking. A neighbour is tried only while merging with it is allowed.
  if (watchTimer < 1 && watchTries < 2 && mayMerge[watchTries]) {
    PlayerView* n = neighbours[watchTries];
    auto* q = n ? dynamic_cast<GOPlayer*>(n->followed) : nullptr;
    if (q && q->alive) {
      followed = q;
      // Once switched, `followed` is alive again, so the early return holds until that player dies
      // too.
      watchTimer = 6000;
    }
    ++watchTries;
  }
}

Rect PlayerView::ChooseMode(std::int32_t mapW, std::int32_t mapH) {
  // 1: own rectangle; 2, 3: merged with the first or second neighbour; 4: all views merged.
  mode = 1;
  Rect useRect = rect;
  if (!settings.viewOptions[0]) return useRect;
  Rect all = rect;
  Box box;
  box.add(followed);
  for (PlayerView* n : neighbours)
    if (n) {
      all = unite(all, n->rect);
      box.add(n->followed);
    }
  // Merging needs 150 pixels of slack on both axes: all views 1280 x 960 and players spread 1000 x
  // 700 gives 1000 < 1130 and 700 < 810, so mode 4.
  if (box.right - box.left < all.width() - 150 && box.bottom - box.top < all.height() - 150) {
    mode = 4;
    useRect = all;
  } else if (all.width() < mapW || all.height() < mapH) {
    for (int i = 0; i < 2 && mode == 1; ++i) {
      PlayerView* n = neighbours[i];
      // The second neighbour is skipped when it is already merged with its own first neighbour.
      if (!n || !mayMerge[i] || (i != 0 && n->mode == 2)) continue;
      const Rect pair = unite(rect, n->rect);
      Box b2;
      b2.add(followed);
      b2.add(n->followed);
      if (b2.right - b2.left < pair.width() - 150 && b2.bottom - b2.top < pair.height() - 150) {
        // Both views get the same mode number.
        mode = n->mode = i + 2;
        useRect = pair;
      } else if (n->mode == i + 2) {
        // Only a neighbour merged with this view through this slot is released when the pair no
        // longer fits.
        n->mode = 1;
      }
    }
  } else {
    mode = 4;
    useRect = all;
  }
  return useRect;
}

void PlayerView::StartTransition() {
  if (mode == modeDrawn) return;
  if (mode == 1) {
    phase = 0;
  } else if (world->frameNo < 4 || modeDrawn == 4 || !world->running) {
    phase = 3;
  } else {
    phase = 1;
    if (mode != 4 && modeDrawn != 1) {
      drawnRect = rect;
      drawing = 1;
    }
  }
  ForceRedraw();
}

CameraPoint PlayerView::CameraTarget(const Rect& useRect, bool& draws) const {
  if (mode == 1) {
    // The followed object, ahead along the hull and turret as the options say,
    // held within the dead zone.
    const std::int32_t w = rect.width(), h = rect.height();
    // Without a followed object the target is the current camera, so the camera stays put.
    double tx = followed ? followed->x - w / 2 : camX, ty = followed ? followed->y - h / 2 : camY;
    if (auto* p = dynamic_cast<GOPlayer*>(followed)) {
      // Integer division: 640 x 480 gives s = 60, so each enabled look-ahead adds 60 pixels with
      // both options on, 120 with one.
      const double s = std::min(w, h) / 8;
      const bool alongBody = settings.viewOptions[1], alongTurret = settings.viewOptions[2];
      const double len = (alongBody && alongTurret) ? s : 2 * s;
      // Subtracting the sine because screen y grows downwards.
      if (alongBody) tx += len * std::cos(p->heading), ty -= len * std::sin(p->heading);
      if (alongTurret) {
        const double a = p->heading + p->turretOffset;
        tx += len * std::cos(a), ty -= len * std::sin(a);
      }
    }
    return DeadZonePoint(camX, camY, tx, ty, margin);
  }
  // Merged: the middle of the merged players, seen through the merged rectangle;
  // a view that is not its top-left part keeps its own offset and does not draw.
  Box box;
  box.add(followed);
  if (mode == 4) {
    for (PlayerView* n : neighbours)
      if (n) box.add(n->followed);
  } else if (PlayerView* n = neighbours[mode - 2]) {
    box.add(n->followed);
  }
  // Integer halves of the box centre minus half the merged rectangle.
  CameraPoint point{static_cast<double>((box.left + box.right) / 2 - useRect.width() / 2),
                    static_cast<double>((box.top + box.bottom) / 2 - useRect.height() / 2)};
  // The camera is shifted by the view's place in the merged rectangle, so its page offset still
  // matches that part of the merged picture.
  if (rect.left != useRect.left || rect.top != useRect.top) {
    draws = false;
    point.x += rect.left - useRect.left;
    point.y += rect.top - useRect.top;
  }
  return point;
}

double PlayerView::Glide(const CameraPoint& point) {
  const double gdx = point.x - glideX, gdy = point.y - glideY;
  // The same settling test as StartTransition, so such frames jump to the point at once.
  const double f = GlideFraction(std::hypot(gdx, gdy), static_cast<double>(world->step),
                                 world->frameNo < 4 || !world->running);
  // The camera is floored to whole pixels and the glide restarts from there, so no fraction
  // carries over between frames.
  camX = static_cast<std::int32_t>(std::floor(glideX + gdx * f));
  camY = static_cast<std::int32_t>(std::floor(glideY + gdy * f));
  glideX = camX;
  glideY = camY;
  return f;
}

Rect PlayerView::AdvanceTransition(const Rect& useRect, double glided, bool& draws) {
  // A merge waits (phase 2) until every view of it arrived, then all draw merged.
  if (phase == 2 && mode == 4) {
    bool ready = true;
    for (PlayerView* n : neighbours)
      if (n && n->phase != 2) ready = false;
    if (ready) {
      phase = 3;
      ForceRedraw();
      for (PlayerView* n : neighbours)
        if (n) n->phase = 3, n->ForceRedraw();
    }
  } else if (phase == 2 && (mode == 2 || mode == 3)) {
    PlayerView* n = neighbours[mode - 2];
    if (!n || n->phase == 2) {
      phase = 3;
      ForceRedraw();
      if (n) n->phase = 3, n->ForceRedraw();
    }
  }
  if (phase == 1 || phase == 2) {
    draws = drawing;
    // A fraction of 1 means the camera reached its point.
    if (phase == 1 && glided >= 1) phase = 2;
    return drawnRect;
  }
  return useRect;
}

void PlayerView::DrawPage(Surface* target, int page, const Rect& use, const DrawCamera& camera) {
  const bool full = ScrollPage(target, page, use, camera);
  // When the map does not fill the view, the whole view gets the background first, since DrawCells
  // covers only camera.area.
  if (full && !(camera.area == use)) FillBackground(target, use);
  DrawTarget& t = drawTarget();
  const DrawTarget saved = t;
  t.clipOn = true;
  // Object drawing is clipped to the view; the previous draw target is restored afterwards.
  t.clip = use;
  // Screen = world - offset, with the offset being the camera minus the view's left and top.
  DrawCells(target, page, camera.area, camera.x - use.left, camera.y - use.top, full);
  t = saved;
  // The border is redrawn only when the picture beneath was redrawn or this page asked for it.
  if (full || frameRedraw[page]) DrawBorder(target, use, camera.area);
}

bool PlayerView::ScrollPage(Surface* target, int page, const Rect& use, const DrawCamera& camera) {
  // Moves what is still valid on this page by the camera's move since the
  // page was drawn and marks the uncovered strips' cells; true when the page
  // needs a full redraw instead.
  if (world->fullRedraw[page] || forceRedraw[page]) return true;
  const std::int32_t sx = camera.x - pageCamX[page], sy = camera.y - pageCamY[page];
  if (sx == 0 && sy == 0) return false;
  // A move of the whole width or height leaves nothing to reuse.
  if (std::abs(sx) >= use.width() || std::abs(sy) >= use.height()) return true;
  // Camera moved right by 10: `from` is the view minus its left 10 pixels, copied 10 to the left;
  // then the rightmost 10 world columns are marked.
  const Rect from = intersect(Rect{use.left + sx, use.top + sy, use.right + sx, use.bottom + sy}, use);
  if (!empty(from)) host::video::bltFast(target, from.left - sx, from.top - sy, target, &from, 0);
  // The strips uncovered by the copy, in world pixels.
  auto markWorld = [this](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    if (r <= l || b <= t) return;
    // floorDiv keeps negative world coordinates (a centred map) in the right cell; b - 1 and r - 1
    // because the edges are exclusive.
    for (std::int32_t row = floorDiv(t, world->cellSize); row <= floorDiv(b - 1, world->cellSize); ++row)
      for (std::int32_t col = floorDiv(l, world->cellSize); col <= floorDiv(r - 1, world->cellSize); ++col)
        world->MarkDirty(col, row);
  };
  const std::int32_t wl = camera.x, wt = camera.y, wr = camera.x + use.width(), wb = camera.y + use.height();
  if (sx > 0) markWorld(wr - sx, wt, wr, wb);
  if (sx < 0) markWorld(wl, wt, wl - sx, wb);
  if (sy > 0) markWorld(wl, wb - sy, wr, wb);
  if (sy < 0) markWorld(wl, wt, wr, wt - sy);
  return false;
}

void PlayerView::DrawBorder(Surface* target, const Rect& use, const Rect& area) {
  // Without the lock no border is drawn this frame.
  if (target->lock(display.lockInfo) != host::kOk) return;
  display.lockedSurface = target;
  auto inside = [target](const Rect& r) {
    // A rectangle within 2 pixels of the surface's edge gets no bevel.
    return r.left >= 2 && r.top >= 2 && r.right + 2 <= target->width() && r.bottom + 2 <= target->height();
  };
  if (inside(use)) bevel(use, false, 2, frameDark, frameLight, 0);
  if (!(area == use) && inside(area)) bevel(area, false, 2, frameDark, frameLight, 0);
  target->unlock();
  display.lockedSurface = nullptr;
}

void PlayerView::Remember(int page, const Rect& use, const DrawCamera& camera, bool draws) {
  if (draws) {
    // A view that did not draw keeps its old page camera, so its next scroll compares with what
    // the page really shows.
    pageCamX[page] = camera.x;
    pageCamY[page] = camera.y;
  }
  // Only this page's flags are cleared; the other page stays due until it is drawn.
  forceRedraw[page] = 0;
  frameRedraw[page] = 0;
  modeDrawn = mode;
  drawnRect = use;
  drawing = draws;
}

void PlayerView::DrawCells(Surface* target, int page, const Rect& view, std::int32_t offX, std::int32_t offY,
                           bool full) {
  const std::int32_t cs = world->cellSize;
  const std::int32_t c0 = floorDiv(view.left + offX, cs), r0 = floorDiv(view.top + offY, cs);
  const std::int32_t c1 = floorDiv(view.right - 1 + offX, cs), r1 = floorDiv(view.bottom - 1 + offY, cs);
  DrawTarget& t = drawTarget();
  for (std::int32_t row = r0; row <= r1; ++row) {
    for (std::int32_t col = c0; col <= c1; ++col) {
      const std::int32_t left = col * cs - offX, top = row * cs - offY;
      const Rect square = intersect(Rect{left, top, left + cs, top + cs}, view);
      if (empty(square)) continue;
      // Cells outside the grid only get background, and only on a full redraw.
      if (!world->InGrid(col, row)) {
        if (full) FillBackground(target, square);
        continue;
      }
      if (!full && !world->IsDirty(col, row, page)) continue;
      const auto& cell = world->CellPlacements(col, row);
      bool translucent = false;
      for (const Placement* p : cell)
        if (p->object->visible && p->object->blend != 256) translucent = true;
      if (!translucent) {
        // Opaque cells are cleared and drawn directly, clipped to the cell's visible square.
        host::video::fill(target, &square, 0);
        t.clip = square;
        for (const Placement* p : cell) {
          GameObject* o = p->object;
          if (!o->visible) continue;
          // Objects with `unique` set draw at their own position; the others at the placement's
          // position.
          if (o->unique)
            o->Draw(offX, offY);
          else
            o->DrawAt(p->x, p->y, offX, offY);
        }
        continue;
      }
      // Composed on the view's own scratch cell, then copied to the page.
      if (!scratch_ || scratch_->depth() != target->depth() || scratch_->width() != cs)
        scratch_ = std::make_unique<Surface>(cs, cs, target->depth());
      // The scratch is recreated when its depth or width no longer matches, and cleared for every
      // cell.
      host::video::fill(scratch_.get(), nullptr, 0);
      const DrawTarget saved = t;
      t.surface = scratch_.get();
      t.page = page;
      t.clip = Rect{square.left - left, square.top - top, square.right - left, square.bottom - top};
      // Offsetting by the cell's world origin puts the cell at the scratch's (0, 0); the clip and
      // copy source use the same cell-local square.
      const std::int32_t sOffX = col * cs, sOffY = row * cs;
      for (const Placement* p : cell) {
        GameObject* o = p->object;
        if (!o->visible) continue;
        if (o->unique)
          o->Draw(sOffX, sOffY);
        else
          o->DrawAt(p->x, p->y, sOffX, sOffY);
      }
      t = saved;
      const Rect src{square.left - left, square.top - top, square.right - left, square.bottom - top};
      host::video::bltFast(target, square.left, square.top, scratch_.get(), &src, 0);
    }
  }
}

}  // namespace bv
