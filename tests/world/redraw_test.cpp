#include <gtest/gtest.h>

#include "../world_rig/world_rig.h"

namespace {
using worldrig::Env;
using worldrig::mapBytes;
using worldrig::Mover;

// A mover drawn from the sheet (a 16 x 16 image with its hot spot in the middle).
Mover* sprite(World& w, Surface* sheet, std::int32_t x, std::int32_t y, std::int32_t sx) {
  auto* m = new Mover(16, 16);
  m->surface = sheet;
  m->SetFrameSource(sx, 1400);
  m->MoveTo(x, y);
  w.InsertObject(m);
  return m;
}

std::size_t differingPixels(const Surface& a, const Surface& b) {
  std::size_t n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

TEST(Redraw, IncrementalRedrawOfAChangedWorldEqualsAFullRedraw) {
  auto sheet = worldrig::patternSheet();
  Env env;
  env.sheet = sheet.get();
  std::vector<mapformat::MapRecord> records;
  for (std::uint8_t row = 0; row < 16; ++row)
    for (std::uint8_t col = 0; col < 20; ++col)
      records.push_back({static_cast<std::int16_t>(100 + (col + row) % 40), col, row});
  for (std::uint8_t col = 3; col < 9; ++col) records.push_back({570, col, 6});
  records.push_back({505, 12, 10});
  records.push_back({511, 14, 3});
  auto world = env.world(mapBytes(20, 16, records));
  Mover* a = sprite(*world, sheet.get(), 55, 55, 0);
  Mover* b = sprite(*world, sheet.get(), 200, 100, 40);

  // The view shows part of the map at an offset that is not a whole cell.
  const Rect view{30, 20, 330, 250};
  const std::int32_t offsetX = 7 - view.left, offsetY = 13 - view.top;
  Surface page(400, 300, 32), fresh(400, 300, 32);
  world->Redraw(&page, 0, view, offsetX, offsetY, true);
  world->ClearDirty(0);

  a->MoveExact(97.6, 71.2);  // moves across cells
  b->MoveExact(203, 100);    // moves within its cells
  for (int i = 0; i < 2; ++i) world->SendToCell(5, 6, MsgGroundBlast, nullptr, 200, 0, 0, 0);
  world->SendToCell(4, 6, MsgGroundBlast, nullptr, 200, 0, 0, 0);
  world->SendToCell(12, 10, MsgFlameOut, nullptr, 0, 0, 0, 0);
  world->SendToCell(5, 6, MsgGroundBlast, nullptr, 200, 0, 0, 0);  // destroyed: neighbours reconnect

  Surface before(400, 300, 32);
  host::video::bltFast(&before, 0, 0, &page, nullptr, 0);
  world->Redraw(&page, 0, view, offsetX, offsetY, false);
  world->Redraw(&fresh, 0, view, offsetX, offsetY, true);
  EXPECT_GT(differingPixels(before, page), 500u);  // the changes were drawn
  EXPECT_EQ(differingPixels(page, fresh), 0u);
  // Outside the view nothing was touched.
  EXPECT_EQ(page.pixel(view.right + 5, 5), 0u);
}

TEST(Redraw, PreviewScalesTheMapIntoTheRectangleCentred) {
  auto sheet = worldrig::patternSheet();
  Env env;
  env.sheet = sheet.get();
  auto world = env.world(mapBytes(10, 5, {{100, 0, 0}, {100, 9, 4}}));
  Surface target(300, 200, 32);
  const Rect used = world->DrawPreview(0, 0, 300, 200, &target);
  EXPECT_EQ(used, (Rect{0, 25, 300, 175}));               // 30 px per cell, centred vertically
  EXPECT_EQ(target.pixel(15, 40), sheet->pixel(10, 10));  // cell (0, 0) scaled by 1.5
  EXPECT_NE(target.pixel(285, 160), 0u);
  EXPECT_EQ(target.pixel(150, 100), 0u);  // empty cells stay as they were
  // A rectangle too small for one pixel per cell draws nothing.
  auto big = env.world(mapBytes(200, 200, {}));
  EXPECT_EQ(big->DrawPreview(0, 0, 100, 100, &target).width(), 0);
}

}  // namespace
