// Player views on a manual clock: the incremental redraw (scrolling by a copy
// within the page plus the dirty cells) equals a full redraw; merging and
// splitting with two and four players; the camera's dead zone; translucent
// cells composed off the sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "objects/jet.h"
#include "objects/registry.h"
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

// A scripted drive of two players (forward, turning, turret turning,
// backing; player 0 firing when `firing`) on a map of `timeLimitSeconds`,
// after which both pages must hold what a whole redraw with their cameras
// would draw. `during` runs after every frame.
void expectIncrementalEqualsFull(std::int32_t timeLimitSeconds, bool firing,
                                 const std::function<void(Round&)>& during = {}) {
  settings.viewOptions[0] = 0;
  settings.viewOptions[1] = settings.viewOptions[2] = 1;
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(80, 60, {{20, 30}, {60, 30}}, timeLimitSeconds));
  for (int i = 0; i < 240; ++i) {
    r.actions[0] = {};
    r.actions[1] = {};
    r.actions[0][ActForward] = i < 180;
    r.actions[0][ActLeft] = i > 60 && i < 110;
    r.actions[0][ActFire] = firing && i > 30 && i < 200;
    r.actions[1][ActBack] = i > 20 && i < 200;
    r.actions[1][ActTurret] = i > 100;
    r.actions[1][ActRight] = i > 40 && i < 150;
    r.Frame(i % 7 == 0 ? 35 : 17);
    if (during) during(r);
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

TEST(View, IncrementalRedrawEqualsAFullRedrawOnBothPagesAfterADrive) {
  expectIncrementalEqualsFull(120, false);
}

// A strike warning comes and goes over the scrolling views while a tank
// fires (muzzle flashes, shells): nothing of them stays behind on a page.
TEST(View, WarningsAndMuzzleFlashesLeaveNoTraceOnEitherPage) {
  ASSERT_TRUE(host::text::setAliasFile(BV_SOURCE_DIR "/host/fonts/brevorn-fonts.conf"));
  // The strike's jets are left out (tiny invisible stand-ins): only the
  // warning before them is looked at here. The game's own classes are
  // registered first, so that the stand-ins come before them in the chain.
  RegisterObjectClasses();
  const int token = ObjectFactory::Register([](World&, std::int32_t id) -> std::vector<GameObject*> {
    if (id != kJetTypeId && id != kJetShadowTypeId) return {};
    auto* o = new GameObject();
    o->SetWidth(1);
    o->SetHeight(1);
    o->visible = false;
    return {o};
  });
  int warned = 0, flashed = 0;
  // 18 s: the warning from 17 s left to the strike at 15 s, some 1.7 s before the drive ends.
  expectIncrementalEqualsFull(18, true, [&](Round& r) {
    warned += r.game.overlays.KeptCount(r.page) > 0;
    flashed += r.Player(0)->MuzzleFlashFrame() >= 0;
  });
  ObjectFactory::Unregister(token);
  EXPECT_GT(warned, 40);
  EXPECT_GT(flashed, 20);
}

}  // namespace

namespace {

// Moves player k to world pixel (x, y) at once.
void place(Round& r, int k, double x, double y) {
  r.Player(k)->MoveExact(x, y);
  r.game.world->InsertObject(r.Player(k));
}

void frames(Round& r, int n) {
  for (int i = 0; i < n; ++i) r.Frame(20);
}

TEST(View, TwoPlayersMeetingShareOnePictureAndSplitWhenTheyPart) {
  settings.viewOptions[0] = 1;
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(100, 100, {{20, 50}, {80, 50}}));
  frames(r, 10);
  PlayerView& v0 = *r.game.views[0];
  PlayerView& v1 = *r.game.views[1];
  EXPECT_EQ(v0.mode, 1);
  EXPECT_EQ(v1.mode, 1);
  // They meet: 300 px apart fits the joined 1018 x 702 with 150 to spare.
  place(r, 1, r.Player(0)->exactX + 300, r.Player(0)->exactY);
  r.Frame(20);
  EXPECT_EQ(v0.mode, 4);
  EXPECT_EQ(v1.mode, 4);
  EXPECT_EQ(v0.phase, 1);  // gliding towards the common camera
  frames(r, 150);
  EXPECT_EQ(v0.phase, 3);
  EXPECT_EQ(v1.phase, 3);
  // One picture across the whole screen, drawn by the view at its top-left.
  EXPECT_EQ(v0.drawnRect, (Rect{3, 3, 1021, 705}));
  EXPECT_TRUE(v0.drawing);
  EXPECT_FALSE(v1.drawing);
  // The common camera centres both players.
  const std::int32_t midX = (r.Player(0)->x + r.Player(1)->x) / 2;
  EXPECT_NEAR(v0.camX + 509, midX, 2);
  // The middle of the screen shows the world there, not a view border.
  // They part: each view returns to its own rectangle with a full redraw.
  place(r, 1, r.Player(0)->exactX + 1200, r.Player(0)->exactY);
  r.Frame(20);
  EXPECT_EQ(v0.mode, 1);
  EXPECT_EQ(v1.mode, 1);
  EXPECT_EQ(v0.phase, 0);
  frames(r, 100);
  EXPECT_EQ(v0.drawnRect, v0.rect);
  EXPECT_EQ(v1.drawnRect, v1.rect);
  EXPECT_TRUE(v1.drawing);
}

TEST(View, FourPlayersMergeInPairsAndAllTogether) {
  settings.viewOptions[0] = 1;
  Round r;
  r.Load(openMap(100, 100, {{10, 10}, {90, 10}, {10, 90}, {90, 90}}));
  frames(r, 10);
  auto mode = [&](int i) { return r.game.views[static_cast<std::size_t>(i)]->mode; };
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mode(i), 1);
  // Players 0 and 2 (whose views are stacked on the left) come together,
  // and so do 1 and 3; the two pairs stay far apart.
  place(r, 2, r.Player(0)->exactX + 100, r.Player(0)->exactY + 100);
  place(r, 3, r.Player(1)->exactX - 100, r.Player(1)->exactY + 100);
  r.Frame(20);
  EXPECT_EQ(mode(0), 2);
  EXPECT_EQ(mode(2), 2);
  EXPECT_EQ(mode(1), 2);
  EXPECT_EQ(mode(3), 2);
  frames(r, 150);
  // The merged left column is drawn by the upper view (its top-left corner).
  EXPECT_TRUE(r.game.views[2]->drawing);
  EXPECT_FALSE(r.game.views[0]->drawing);
  EXPECT_EQ(r.game.views[2]->drawnRect, (Rect{3, 53, 509, 705}));
  // All four together: one picture.
  place(r, 1, r.Player(0)->exactX + 200, r.Player(0)->exactY);
  place(r, 3, r.Player(0)->exactX + 200, r.Player(0)->exactY + 100);
  r.Frame(20);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mode(i), 4);
  frames(r, 150);
  EXPECT_TRUE(r.game.views[2]->drawing);  // top-left of the whole area
  EXPECT_EQ(r.game.views[2]->drawnRect, (Rect{3, 53, 1021, 705}));
  // Player 3 leaves: the others pair up again, view 3 goes back to its own.
  place(r, 3, 1900, 1900);
  r.Frame(20);
  EXPECT_EQ(mode(3), 1);
  EXPECT_EQ(mode(0), 2);
  EXPECT_EQ(mode(2), 2);
}

TEST(View, WithMergingOffEveryViewShowsItsOwnPlayer) {
  settings.viewOptions[0] = 0;
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(100, 100, {{20, 50}, {22, 50}}));
  frames(r, 50);
  EXPECT_EQ(r.game.views[0]->mode, 1);
  EXPECT_EQ(r.game.views[1]->mode, 1);
  EXPECT_TRUE(r.game.views[1]->drawing);
  settings.viewOptions[0] = 1;
}

TEST(View, AStillPlayerInsideTheDeadZoneKeepsTheCameraAndASmallMapIsCentred) {
  settings.viewOptions[0] = 0;
  settings.viewOptions[1] = settings.viewOptions[2] = 0;
  {
    Round r;
    r.players = {true, true, false, false};
    r.Load(openMap(100, 100, {{20, 50}, {80, 50}}));
    frames(r, 20);
    PlayerView& v = *r.game.views[0];
    const std::int32_t cx = v.camX, cy = v.camY;
    // A nudge smaller than the margin (50) leaves the camera alone.
    place(r, 0, r.Player(0)->exactX + 30, r.Player(0)->exactY + 20);
    frames(r, 50);
    EXPECT_EQ(v.camX, cx);
    EXPECT_EQ(v.camY, cy);
    // A bigger one pulls it to exactly the margin short of the player.
    place(r, 0, r.Player(0)->exactX + 170, r.Player(0)->exactY);
    frames(r, 100);
    EXPECT_NEAR(r.Player(0)->x - (v.camX + v.rect.width() / 2), 50, 2);
  }
  {
    // 15 x 10 cells (300 x 200 px) in a 1018 x 702 view: centred, never scrolling.
    Round r;
    r.players = {true, false, false, false};
    r.Load(openMap(15, 10, {{3, 3}}));
    r.actions[0][ActForward] = true;
    frames(r, 60);
    PlayerView& v = *r.game.views[0];
    EXPECT_EQ(v.pageCamX[r.page ^ 1], -(1018 - 300) / 2);
    EXPECT_EQ(v.pageCamY[r.page ^ 1], -(702 - 200) / 2);
    // Background around the map on the page last drawn.
    const Surface& pg = *r.pages[r.page ^ 1];
    EXPECT_NE(pg.pixel(3 + 359 + 10, 3 + 251 + 10), 0u);  // inside the map
    EXPECT_EQ(pg.pixel(3 + 100, 3 + 100), 0u);            // outside: the plain background
  }
  settings.viewOptions[0] = settings.viewOptions[1] = settings.viewOptions[2] = 1;
}

// A ghost: a translucent object whose cell must be composed off the sheet.
struct Ghost : GameObject {
  Ghost(Surface* sheet) : GameObject(0, 1400, 20, 1420, sheet) { blend = 128; }
};

TEST(View, TranslucentCellsAreComposedWithoutTouchingTheSheet) {
  Round r;
  r.players = {true, true, false, false};
  r.Load(openMap(100, 100, {{20, 50}, {80, 50}}));
  // Far right in view 1, where a scratch area of the 800-pixel sheet could not reach.
  auto* ghost = new Ghost(r.sheet.get());
  ghost->MoveTo(r.Player(1)->x + 200, r.Player(1)->y);
  r.game.world->InsertObject(ghost);
  Surface before(800, r.sheet->height(), 32);
  host::video::bltFast(&before, 0, 0, r.sheet.get(), nullptr, 0);
  frames(r, 3);
  EXPECT_EQ(differing(before, *r.sheet, Rect{0, 0, 800, r.sheet->height()}), 0u);
  // The ghost shows blended with its own cell only: the cell's ground drawn,
  // then the ghost at half strength; so the pixel is neither pure ground nor pure ghost.
  PlayerView& v = *r.game.views[1];
  const int sx = ghost->x - v.pageCamX[r.page] + v.rect.left + 5;
  const int sy = ghost->y - v.pageCamY[r.page] + v.rect.top + 5;
  ASSERT_GT(sx, 800);
  const std::uint32_t shown = r.pages[r.page]->pixel(sx, sy);
  EXPECT_NE(shown, r.sheet->pixel(5, 1405));
  EXPECT_NE(shown, 0u);
}

}  // namespace
