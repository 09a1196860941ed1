// The weapon part of a player's status panel drawn on an off-screen surface:
// the icons row with its overlays, the selected weapon's name and the
// ammunition text in white or light red, and only the dirty parts redrawn.
#include <gtest/gtest.h>
#include <host/text.h>

#include "platform/display.h"
#include "weapon_fixture.h"

using namespace bv;

namespace {
using weapontest::Arena;

constexpr std::uint8_t kTexture[3] = {200, 150, 50};  // the text texture's colour
constexpr std::uint8_t kBackground[3] = {10, 20, 30};

// The menu bitmap (background pattern and text texture) and the text work
// surface the panel draws with, installed for one test.
struct PanelDisplay {
  PanelDisplay() {
    host::text::setBackend(host::Backend::Null);  // box glyphs, no font lookup
    auto menu = std::make_unique<Surface>(1024, 1400, 32);
    const std::uint32_t back = menu->mapRgb(kBackground[0], kBackground[1], kBackground[2]);
    const std::uint32_t texture = menu->mapRgb(kTexture[0], kTexture[1], kTexture[2]);
    for (int y = 0; y < menu->height(); ++y)
      for (int x = 0; x < menu->width(); ++x) menu->setPixel(x, y, y >= 1142 && y < 1166 ? texture : back);
    display.menuBitmap = std::move(menu);
    display.workSurface = std::make_unique<Surface>(1024, 768, 32);
    display.workSurface->setColorKey(display.workSurface->mapRgb(0, 255, 255));
  }
  ~PanelDisplay() {
    host::text::setBackend(host::Backend::Sdl);
    display.menuBitmap.reset();
    display.workSurface.reset();
  }
};

// Pixels of a colour inside a rectangle.
int CountColour(const Surface& s, const Rect& r, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const std::uint32_t value = s.mapRgb(red, green, blue);
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += s.pixel(x, y) == value;
  return n;
}

TEST(Panel, WeaponIconsNameAndAmmunition) {
  PanelDisplay installed;
  Arena a({{5, 10}});
  GOPlayer* p = a.Player(0);
  const Surface& sheet = *a.sheet;
  Surface page(512, 50, 32);
  p->panel = Rect{0, 0, 512, 50};
  // The icons row starts at (5, 28), one slot every 24 pixels; the name is
  // right-aligned in (232, 28)-(432, 48); the ammunition box B is
  // (442, 31)-(506, 44), its text drawn 2 pixels to the right.
  auto slot = [](int i) { return 5 + 24 * i; };
  const Rect nameRight{382, 28, 432, 48};
  const Rect ammo{442, 31, 508, 44};
  auto textureIn = [&](const Rect& r) { return CountColour(page, r, kTexture[0], kTexture[1], kTexture[2]); };
  auto white = [&] { return CountColour(page, ammo, 255, 255, 255); };
  auto lightRed = [&] { return CountColour(page, ammo, 255, 100, 100); };

  p->DrawPanel(&page, 0, true);
  // Turbo Cannon selected: the selection frame over its icon; the seven
  // empty weapons carry the empty overlay.
  EXPECT_EQ(page.pixel(slot(0) + 1, 29), sheet.pixel(201, 1401));
  for (int i = 1; i < 8; ++i) EXPECT_EQ(page.pixel(slot(i) + 1, 29), sheet.pixel(561, 1401)) << i;
  // "Turbo Cannon" ends at the right of the name box and does not reach its left part.
  EXPECT_GT(textureIn(nameRight), 20);
  EXPECT_EQ(textureIn(Rect{232, 28, 290, 48}), 0);
  // "unlimited", ready: white.
  EXPECT_GT(white(), 20);
  EXPECT_EQ(lightRed(), 0);

  // A shot: the ammunition text turns light red; nothing else is redrawn.
  const std::uint32_t sentinel = page.mapRgb(1, 2, 3);
  page.setPixel(slot(3) + 2, 30, sentinel);
  page.setPixel(300, 40, sentinel);
  Weapon* cannon = p->weapons->selected;
  ASSERT_TRUE(cannon->CanFire());
  cannon->Fire(p->x + 1, p->y - 1, p->turretAngle, 20);
  p->DrawPanel(&page, 0, false);
  EXPECT_GT(lightRed(), 20);
  EXPECT_EQ(white(), 0);
  EXPECT_EQ(page.pixel(slot(3) + 2, 30), sentinel);
  EXPECT_EQ(page.pixel(300, 40), sentinel);
  // Reloaded: white again without any key pressed.
  a.world->now += 500;
  p->DrawPanel(&page, 0, false);
  EXPECT_GT(white(), 20);
  EXPECT_EQ(lightRed(), 0);

  // A pick-up of mines highlights the mine icon (no longer empty).
  p->HandleMessage(MsgCollect, nullptr, 4, 3, 0, 0);
  p->DrawPanel(&page, 0, false);
  EXPECT_NE(page.pixel(slot(3) + 2, 30), sentinel) << "the icons row is redrawn";
  EXPECT_EQ(page.pixel(slot(1) + 1, 29), sheet.pixel(501, 1401));

  // Switching to the mine: the cannon's icon shows alone, centred in its
  // slot (a 10 x 10 icon from (5, 5)); the name and the count follow.
  p->weapons->Next();
  ASSERT_EQ(p->weapons->selected->typeId, 4);
  p->DrawPanel(&page, 0, false);
  EXPECT_EQ(page.pixel(slot(0) + 5, 28 + 5), sheet.pixel(270, 1400));
  EXPECT_EQ(page.pixel(slot(0) + 14, 28 + 14), sheet.pixel(279, 1409));
  EXPECT_EQ(page.pixel(slot(0) + 1, 29), page.mapRgb(kBackground[0], kBackground[1], kBackground[2]));
  EXPECT_GT(textureIn(nameRight), 10);
  EXPECT_EQ(textureIn(Rect{232, 28, 360, 48}), 0) << "\"Mine\" is shorter";
  EXPECT_GT(white(), 5);

  // The highlight ends after 2000 ms of world steps: the selection frame shows.
  a.world->step = 2000;
  p->DrawPanel(&page, 0, false);
  EXPECT_EQ(page.pixel(slot(1) + 1, 29), sheet.pixel(201, 1401));
}

// A panel of 320 pixels (two views side by side at 640 x 480): the name box
// would reach over the icons row, so the name starts after the row's eight
// slots (5 + 8 * 24 + 4 = 201) and is left out when it cannot fit there.
TEST(Panel, OnANarrowPanelTheNameNeverCoversTheIcons) {
  PanelDisplay installed;
  Arena a({{5, 10}});
  GOPlayer* p = a.Player(0);
  Surface page(320, 50, 32);
  p->panel = Rect{0, 0, 320, 50};
  auto textureIn = [&](const Rect& r) { return CountColour(page, r, kTexture[0], kTexture[1], kTexture[2]); };
  const Rect iconsRow{0, 28, 201, 48};
  const Rect nameBox{201, 28, 240, 48};

  p->DrawPanel(&page, 0, true);
  ASSERT_EQ(p->weapons->Count(), 8);
  EXPECT_EQ(textureIn(iconsRow), 0) << "\"Turbo Cannon\" drawn over the icons";
  EXPECT_EQ(textureIn(nameBox), 0) << "a name that does not fit is left out, not cut";

  // "Mine" fits the 39 pixels left: it is drawn there, right-aligned.
  p->HandleMessage(MsgCollect, nullptr, 4, 3, 0, 0);
  p->weapons->Next();
  ASSERT_EQ(p->weapons->selected->typeId, 4);
  p->DrawPanel(&page, 0, true);
  EXPECT_GT(textureIn(nameBox), 10);
  EXPECT_EQ(textureIn(iconsRow), 0);
}

}  // namespace
