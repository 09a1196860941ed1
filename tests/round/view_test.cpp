// Player views on a manual clock: the incremental redraw (scrolling by a copy
// within the page plus the dirty cells) equals a full redraw; merging and
// splitting with two and four players; the camera's dead zone; translucent
// cells composed off the sheet.
#include <gtest/gtest.h>

#include <cmath>

#include "round_fixture.h"

namespace {
using roundtest::openMap;
using roundtest::Round;

std::size_t differing(const Surface& a, const Surface& b, const Rect& r) {
  std::size_t n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

TEST(View, IncrementalRedrawEqualsAFullRedrawOnBothPagesAfterADrive) {
  settings.viewOptions[0] = 0;
  settings.viewOptions[1] = settings.viewOptions[2] = 1;
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(80, 60, {{20, 30}, {60, 30}}));
  // A scripted drive: forward, turning, turret turning, backing.
  for (int i = 0; i < 240; ++i) {
    r.actions[0] = {};
    r.actions[1] = {};
    r.actions[0][ActForward] = i < 180;
    r.actions[0][ActLeft] = i > 60 && i < 110;
    r.actions[1][ActBack] = i > 20 && i < 200;
    r.actions[1][ActTurret] = i > 100;
    r.actions[1][ActRight] = i > 40 && i < 150;
    r.Frame(i % 7 == 0 ? 35 : 17);
  }
  // Both pages hold what a whole redraw with their cameras would draw. Page
  // `r.page` is the next to be drawn: bring it up to date first.
  r.Frame(17);
  r.Frame(17);
  std::unique_ptr<Surface> fresh[2];
  // Keep the pictures as the game left them.
  Surface kept0(1024, 768, 32), kept1(1024, 768, 32);
  host::video::bltFast(&kept0, 0, 0, r.pages[0].get(), nullptr, 0);
  host::video::bltFast(&kept1, 0, 0, r.pages[1].get(), nullptr, 0);
  const std::int32_t camX[2] = {r.game.views[0]->pageCamX[0], r.game.views[0]->pageCamX[1]};
  // The drive scrolled the views (otherwise this checks little).
  EXPECT_GT(std::abs(camX[0] - (20 * 20 + 10 - 253)), 40);
  // A full redraw with the cameras each page was last drawn with.
  for (int p = 0; p < 2; ++p) {
    fresh[p] = std::make_unique<Surface>(1024, 768, 32);
    DrawTarget& t = drawTarget();
    t.surface = fresh[p].get();
    t.page = p;
    for (auto& v : r.game.views) {
      if (!v) continue;
      const std::int32_t cx = v->camX, cy = v->camY, gx = v->glideX, gy = v->glideY;
      v->camX = v->glideX = v->pageCamX[p];
      v->camY = v->glideY = v->pageCamY[p];
      v->forceRedraw[p] = 1;
      const std::uint32_t step = r.game.world->step;
      const bool running = r.game.world->running;
      r.game.world->step = 0;
      r.game.world->running = false;  // the camera snaps: it stays where it is
      const std::int32_t m = v->margin;
      v->margin = 100000;  // and the dead zone holds it
      v->Draw();
      v->margin = m;
      r.game.world->step = step;
      r.game.world->running = running;
      v->camX = cx, v->camY = cy, v->glideX = gx, v->glideY = gy;
    }
  }
  r.Target();
  for (int v = 0; v < 2; ++v) {
    const Rect rect = r.game.views[static_cast<std::size_t>(v)]->rect;
    EXPECT_EQ(differing(kept0, *fresh[0], rect), 0u) << "view " << v << " page 0";
    EXPECT_EQ(differing(kept1, *fresh[1], rect), 0u) << "view " << v << " page 1";
  }
  settings.viewOptions[0] = settings.viewOptions[1] = settings.viewOptions[2] = 1;
}

}  // namespace
