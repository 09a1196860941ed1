// OListBox and MapListBox painting their items on the null display: the
// platform layer's draw requests routed to Draw as the screens route them,
// checked pixel by pixel against a menu sheet of known colours.
#include "screens/listbox.h"

#include <gtest/gtest.h>
#include <host/listbox.h>
#include <host/sys.h>
#include <host/text.h>
#include <host/ui.h>

#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "objects/player.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/sheet_regions.h"

using namespace bv;

namespace ui = host::ui;

namespace {

// The list: 300 x 60 at (100, 100), rows of 12 (five rows).
constexpr int kLeft = 100, kTop = 100, kRight = 400, kBottom = 160, kRowH = 12;
constexpr int kId = 1;
// The tiled background region of the sheet (a pattern) and the solid
// colours of the text textures.
const Rect kTile{0, 0, 32, 32};
struct Band {
  int row, height, r, g, b;
};
constexpr Band kNormalTexture{OListBox::kTextureRowNormal, 12, 0, 0, 255};
constexpr Band kSelectedTexture{OListBox::kTextureRowSelected, 12, 255, 0, 0};
constexpr Band kComingTexture{sheetregions::kPlayListComing.y, 18, 255, 255, 0};
constexpr Band kPlayedTexture{sheetregions::kPlayListPlayed.y, 18, 0, 255, 255};
constexpr Band kPlaySelTexture{sheetregions::kPlayListSelected.y, 18, 255, 0, 255};

OListBox* gList = nullptr;
int gRowHeight = kRowH;

ui::LResult proc(ui::Hwnd window, uint32_t msg, ui::WParam w, ui::LParam l) {
  if (msg == ui::WM_MEASUREITEM) {
    reinterpret_cast<ui::MeasureItem*>(l)->itemHeight = gRowHeight;
    return 1;
  }
  if (msg == ui::WM_DRAWITEM && gList && ui::loWord(w) == kId) {
    gList->Draw(reinterpret_cast<const ui::DrawItem*>(l), display.primary);
    return 1;
  }
  return ui::defaultWindowProc(window, msg, w, l);
}

class ListBoxPaintTest : public testing::Test {
 protected:
  void SetUp() override {
    host::text::setBackend(host::Backend::Null);  // box glyphs, no font lookup
    host::sys::setClock(&clock);
    main = ui::createMainWindow("t", proc, host::Backend::Null);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(initDisplay(host::Backend::Null));
    ASSERT_TRUE(setDisplayMode(1024, 768, 32));
    // A sheet with a patterned tile region and solid texture bands.
    display.menuBitmap = display.device->createSurface(800, 1400);
    sheet = display.menuBitmap.get();
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const Rect px{x, y, x + 1, y + 1};
        fillRect(&px, sheet, makeColor(40 + x * 4, 40 + y * 4, 90));
      }
    for (const Band& b :
         {kNormalTexture, kSelectedTexture, kComingTexture, kPlayedTexture, kPlaySelTexture}) {
      const Rect band{0, b.row, 800, b.row + b.height};
      fillRect(&band, sheet, makeColor(b.r, b.g, b.b));
    }
    blackPages();
    saved = settings.toBytes();
  }
  void TearDown() override {
    gList = nullptr;
    gRowHeight = kRowH;
    list.reset();
    releaseDisplay();
    ui::test::reset();
    host::sys::setClock(nullptr);
    settings.fromBytes(saved);
    host::text::setBackend(host::Backend::Sdl);
  }
  void blackPages() {
    fillRect(nullptr, display.primary, 0);
    fillRect(nullptr, display.back, 0);
  }
  void drain() {
    ui::Message m;
    while (ui::peekMessage(m, true))
      if (m.msg != ui::kMsgQuit) ui::dispatchMessage(m);
  }
  OListBox& make(bool extended) {
    list = std::make_unique<OListBox>(kLeft, kTop, kRight, kBottom, kId, main, sheet, kTile, false, extended);
    list->setFont(&font);
    gList = list.get();
    return *list;
  }
  std::uint32_t tileAt(int x, int y) const { return sheet->pixel(x % 32, y % 32); }
  // Counts of the pixels of row `row` (0 = top visible) that show the tile,
  // the green fill and a colour, over the span [x0, x1).
  struct RowPixels {
    int tile = 0, green = 0, color = 0, other = 0;
  };
  RowPixels rowPixels(int row, std::uint32_t color, int x0 = kLeft, int x1 = kRight, int h = kRowH) const {
    RowPixels p;
    const std::uint32_t green =
        makeColor(OListBox::kSelectedRed, OListBox::kSelectedGreen, OListBox::kSelectedBlue);
    for (int y = kTop + row * h; y < kTop + (row + 1) * h; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t v = display.primary->pixel(x, y);
        if (v == tileAt(x, y))
          ++p.tile;
        else if (v == green)
          ++p.green;
        else if (v == color)
          ++p.color;
        else
          ++p.other;
      }
    return p;
  }
  static std::uint32_t colorOf(const Band& b) { return makeColor(b.r, b.g, b.b); }

  host::sys::ManualClock clock{1000};
  host::text::Font font{host::text::FontSpec{"verdana", 11, 0, 400}};
  ui::Hwnd main = nullptr;
  Surface* sheet = nullptr;
  std::unique_ptr<OListBox> list;
  std::vector<std::uint8_t> saved;
};

TEST_F(ListBoxPaintTest, ItemsShowTextOverTheTileOrTheGreenFillAndTheTileBelowTheLastItem) {
  OListBox& l = make(false);
  EXPECT_EQ(l.ownerDrawn, 1);
  for (const char* s : {"alpha", "bravo", "charlie"}) l.addString(s);
  l.setSelection(1);
  EXPECT_EQ(l.getSelection(), 1);
  drain();

  const RowPixels unselected = rowPixels(0, colorOf(kNormalTexture));
  EXPECT_GT(unselected.tile, 0);
  EXPECT_EQ(unselected.green, 0);
  EXPECT_GT(unselected.color, 0);  // the text, in the normal texture
  const RowPixels selected = rowPixels(1, colorOf(kSelectedTexture));
  EXPECT_EQ(selected.tile, 0);
  EXPECT_GT(selected.green, 0);
  EXPECT_GT(selected.color, 0);  // the text, in the selected texture
  EXPECT_EQ(rowPixels(2, colorOf(kSelectedTexture)).color, 0);
  // The text starts 4 pixels in: the first columns are background only.
  for (int y = kTop + kRowH; y < kTop + 2 * kRowH; ++y)
    for (int x = kLeft; x < kLeft + 4; ++x)
      EXPECT_EQ(display.primary->pixel(x, y),
                makeColor(OListBox::kSelectedRed, OListBox::kSelectedGreen, OListBox::kSelectedBlue));
  // Below the last item: the tile, down to the list's bottom and no further.
  for (int row = 3; row < 5; ++row) {
    const RowPixels below = rowPixels(row, 0);
    EXPECT_EQ(below.tile, (kRight - kLeft) * kRowH) << row;
  }
  EXPECT_EQ(display.primary->pixel(200, kBottom), 0u);
}

TEST_F(ListBoxPaintTest, AnEmptyListShowsTheTileAndTheWholeBackgroundCanBeAskedFor) {
  make(false);
  drain();
  for (int row = 0; row < 5; ++row) EXPECT_EQ(rowPixels(row, 0).tile, (kRight - kLeft) * kRowH) << row;

  blackPages();
  ui::DrawItem whole;
  whole.itemId = OListBox::kBackgroundItem;
  list->Draw(&whole, display.primary);
  for (int row = 0; row < 5; ++row) EXPECT_EQ(rowPixels(row, 0).tile, (kRight - kLeft) * kRowH) << row;
  // No target: nothing at all.
  blackPages();
  list->Draw(&whole, nullptr);
  EXPECT_EQ(display.primary->pixel(kLeft + 1, kTop + 1), 0u);
}

TEST_F(ListBoxPaintTest, ScrollingWithTheKeysRepaintsEveryVisibleItem) {
  OListBox& l = make(false);
  for (int i = 0; i < 12; ++i) l.addString("entry " + std::to_string(i));
  l.setSelection(0);
  drain();
  ui::setFocus(l.window);
  const int itemRight = kRight - ui::kListScrollBarWidthPx;
  for (int step = 0; step < 7; ++step) {
    blackPages();              // whatever is not painted again stays black
    ui::test::key(208, true);  // Down
    ui::test::key(208, false);
    drain();
    const int selected = step + 1;
    const int topIndex = ui::listTopIndex(l.window);
    EXPECT_EQ(topIndex, std::max(0, selected - 4));
    for (int row = 0; row < 5; ++row) {
      const RowPixels p = rowPixels(row, 0, kLeft, itemRight);
      if (topIndex + row == selected) {
        EXPECT_GT(p.green, 0) << step << "/" << row;
        EXPECT_EQ(p.tile, 0) << step << "/" << row;
      } else {
        EXPECT_GT(p.tile, 0) << step << "/" << row;
        EXPECT_EQ(p.green, 0) << step << "/" << row;
      }
    }
  }
}

TEST_F(ListBoxPaintTest, MapListBoxWritesPlayedComingAndSelectedEntriesWithTheirTexturesAndTheWinners) {
  gRowHeight = 18;
  settings.playerSetups[1].name = "WWWWWW";
  std::int32_t roundsPlayed = 2;
  std::vector<std::int32_t> results{1, -1};
  // Four rows of 18, all visible.
  list = std::make_unique<MapListBox>(kLeft, kTop, kRight, kTop + 4 * 18, kId, main, sheet, kTile,
                                      &roundsPlayed, &results);
  gList = list.get();
  MapListBox& l = static_cast<MapListBox&>(*list);
  l.setFont(&font);
  for (const char* s : {"m", "m", "m", "m"}) l.addString(s);
  l.setSelection(3);
  drain();
  EXPECT_EQ(l.resultText(0), "WWWWWW");
  EXPECT_EQ(l.resultText(1), "- draw -");
  EXPECT_EQ(l.resultText(2), "");

  const int mid = (kLeft + kRight) / 2;
  // A winner's name is written in his colour, a draw in the played texture.
  const TextColor blue = PlayerTextColour(1), amber = PlayerTextColour(-1);
  const std::uint32_t winnerColour = makeColor(blue.r, blue.g, blue.b);
  struct Row {
    int row;
    Band texture;
    bool rightText;       // in the texture
    bool rightInWinners;  // in player 2's colour
  };
  for (const Row& r : {Row{0, kPlayedTexture, false, true}, Row{1, kPlayedTexture, true, false},
                       Row{2, kComingTexture, false, false}, Row{3, kPlaySelTexture, false, false}}) {
    const std::uint32_t c = colorOf(r.texture);
    EXPECT_GT(rowPixels(r.row, c, kLeft, mid, 18).color, 0) << r.row;  // the map name
    EXPECT_EQ(rowPixels(r.row, c, mid, kRight, 18).color > 0, r.rightText) << r.row;
    EXPECT_EQ(rowPixels(r.row, winnerColour, mid, kRight, 18).color > 0, r.rightInWinners) << r.row;
  }
  EXPECT_GT(rowPixels(3, 0, kLeft, kRight, 18).green, 0);
  // The round just played (the second, a draw) is framed in amber: its top
  // and bottom lines and both sides; no other row is.
  const std::uint32_t frame = makeColor(amber.r, amber.g, amber.b);
  EXPECT_EQ(rowPixels(1, frame, kLeft, kRight, 18).color, 2 * (kRight - kLeft) + 2 * (18 - 2));
  for (int row : {0, 2, 3}) EXPECT_EQ(rowPixels(row, frame, kLeft, kRight, 18).color, 0) << row;
  // Without the match state nothing counts as played.
  MapListBox loose(kLeft, kTop, kRight, kBottom, 9, main, sheet, kTile, nullptr, nullptr);
  EXPECT_EQ(loose.resultText(0), "");
}

}  // namespace
