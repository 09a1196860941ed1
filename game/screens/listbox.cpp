// Painting the menu screens' owner-drawn list boxes and their items.
#include "screens/listbox.h"

#include <algorithm>

#include "core/settings.h"
#include "objects/player.h"
#include "platform/draw.h"
#include "platform/sheet_regions.h"

namespace bv {

namespace ui = host::ui;

namespace {

// Text starts 4 pixels inside the item's left edge; MapListBox also keeps it 4 pixels clear of the
// right edge for its right-aligned result.
constexpr int kTextIndentPx = 4;
constexpr int kShadowDx = 2, kShadowDy = 1;
constexpr std::uint32_t kItemTextFormat = host::text::kAlignVCenter | host::text::kSingleLine;
// Shown as the result of a played round whose recorded winner is missing or is not a valid player
// number.
constexpr const char* kDrawnRoundText = "- draw -";

// With neither flag set the style is 0, the unsorted single-selection list that MapListBox asks
// for.
std::uint32_t listStyle(bool sorted, bool extendedSelection) {
  return (sorted ? ui::kListSorted : 0u) | (extendedSelection ? ui::kListExtendedSel : 0u);
}

}  // namespace

OListBox::OListBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                   std::int32_t id_, ui::Hwnd parent, Surface* background, const Rect& tileRect, bool sorted,
                   bool extendedSelection)
    : OComCtrl(left, top, right, bottom, id_, 1), backgroundSurface(background), backgroundTile(tileRect) {
  window = ui::createListBox(parent, static_cast<std::uint32_t>(id_), listStyle(sorted, extendedSelection));
  place();
}

void OListBox::addString(std::string_view text) {
  ui::listAddString(window, text);
}

void OListBox::setSelection(std::int32_t index) {
  ui::listSetCurSel(window, index);
}

std::int32_t OListBox::getSelection() const {
  return ui::listGetCurSel(window);
}

void OListBox::setFont(host::text::Font* font) {
  ui::setFont(window, font, true);
  ui::invalidate(window);
}

bool OListBox::itemScreenRect(const ui::DrawItem& item, Rect& out) const {
  Rect r{rectangle.left + item.item.left, rectangle.top + item.item.top, rectangle.left + item.item.right,
         rectangle.top + item.item.bottom};
  r.top = std::max(r.top, rectangle.top);
  r.bottom = std::min(r.bottom, rectangle.bottom);
  if (r.width() <= 0 || r.height() <= 0) return false;
  out = r;
  return true;
}

void OListBox::drawBackground(const Rect& r, Surface* target) const {
  if (backgroundSurface) tile(backgroundTile, backgroundSurface, target, &r, false);
}

// Returns true for both special ids even when the area turns out empty, so beginItem stops and
// never treats -1 or -2 as an item index.
bool OListBox::drawEmptyArea(const ui::DrawItem& item, Surface* target) {
  if (item.itemId != -1 && item.itemId != kBackgroundItem) return false;
  const std::int32_t count = ui::listCount(window);
  Rect first, last;
  Rect r;
  if (item.itemId == -1) {
    // From the row below the last item (the list's top when there is none)
    // down to the list's bottom.
    if (count > 0 && ui::listItemRect(window, count - 1, last))
      r = {rectangle.left + last.left, rectangle.top + last.bottom, rectangle.left + last.right,
           rectangle.bottom};
    else
      r = rectangle;
  } else {
    // For -2 the whole list height is tiled, narrowed to the horizontal span of the first item row
    // when the list has one.
    r = rectangle;
    if (count > 0 && ui::listItemRect(window, 0, first)) {
      r.left = rectangle.left + first.left;
      r.right = rectangle.left + first.right;
    }
  }
  // The row below the last item can lie below the list, which leaves a zero or negative height,
  // and then nothing is tiled.
  r.top = std::max(r.top, rectangle.top);
  r.bottom = std::min(r.bottom, rectangle.bottom);
  if (r.width() > 0 && r.height() > 0) drawBackground(r, target);
  return true;
}

// Items are always composed on the back page; when that page is the target, the picture is already
// in place.
void OListBox::copyFromBack(const Rect& r, Surface* target) {
  if (target != display.back) bltFast(r.left, r.top, display.back, target, &r, 0);
}

// A null item invalidates the list, and the platform layer then asks again for every visible item.
// The empty-area test comes before itemScreenRect because the special ids have no item rectangle.
bool OListBox::beginItem(const ui::DrawItem* item, Surface* target, Rect& r, bool& selected) {
  if (!target) return false;
  if (!item) {
    ui::invalidate(window);
    return false;
  }
  if (drawEmptyArea(*item, target) || !itemScreenRect(*item, r)) return false;
  selected = (item->state & ui::kStateSelected) != 0;
  // The fill goes onto the back page whatever the target is; copyFromBack moves it later.
  if (selected)
    fillRect(&r, display.back, makeColor(kSelectedRed, kSelectedGreen, kSelectedBlue));
  else
    drawBackground(r, display.back);
  return true;
}

void OListBox::Draw(const ui::DrawItem* item, Surface* target) {
  Rect r;
  bool selected = false;
  if (!beginItem(item, target, r, selected)) return;
  Surface* back = display.back;
  const Rect textRect{r.left + kTextIndentPx, r.top, r.right, r.bottom};
  drawShadowTexturedText(ui::listGetText(window, item->itemId), textRect, display.menuBitmap.get(), 0,
                         selected ? kTextureRowSelected : kTextureRowNormal, ui::listFont(window), kShadowDx,
                         kShadowDy, kItemTextFormat, back, kTextureRows);
  copyFromBack(r, target);
}

MapListBox::MapListBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                       std::int32_t id_, ui::Hwnd parent, Surface* background, const Rect& tileRect,
                       const std::int32_t* played, const std::vector<std::int32_t>* roundResults)
    : OListBox(left, top, right, bottom, id_, parent, background, tileRect, false, false),
      roundsPlayed(played),
      results(roundResults) {}

// Every guard yields -1. Example: roundsPlayed 3 with only 2 results gives -1 for index 2, as does
// a stored winner outside 0..kPlayerCount-1.
std::int32_t MapListBox::roundWinner(std::int32_t index) const {
  if (!roundsPlayed || !results || index < 0 || index >= *roundsPlayed ||
      index >= static_cast<std::int32_t>(results->size()))
    return -1;
  const std::int32_t winner = (*results)[std::size_t(index)];
  return winner >= 0 && winner < kPlayerCount ? winner : -1;
}

// Unlike roundWinner, this tells an entry not played ("") from a played one without a usable
// result, which reads as a draw.
std::string MapListBox::resultText(std::int32_t index) const {
  if (!roundsPlayed || index < 0 || index >= *roundsPlayed) return "";
  if (!results || index >= static_cast<std::int32_t>(results->size())) return kDrawnRoundText;
  const std::int32_t winner = (*results)[std::size_t(index)];
  if (winner < 0 || winner >= kPlayerCount) return kDrawnRoundText;
  return settings.playerSetups[winner].name;
}

void MapListBox::Draw(const ui::DrawItem* item, Surface* target) {
  Rect r;
  bool selected = false;
  if (!beginItem(item, target, r, selected)) return;
  Surface* back = display.back;
  const bool played = roundsPlayed && item->itemId < *roundsPlayed;
  // Selection takes precedence over played, and played over coming, when picking the texture row.
  const int row = selected ? sheetregions::kPlayListSelected.y
                  : played ? sheetregions::kPlayListPlayed.y
                           : sheetregions::kPlayListComing.y;
  host::text::Font& font = ui::listFont(window);
  Surface* texture = display.menuBitmap.get();
  const Rect textRect{r.left + kTextIndentPx, r.top, r.right - kTextIndentPx, r.bottom};
  // All three textures are drawn with the strip height of the selected region.
  const int rows = sheetregions::kPlayListSelected.h;
  drawShadowTexturedText(ui::listGetText(window, item->itemId), textRect, texture, 0, row, font, kShadowDx,
                         kShadowDy, kItemTextFormat, back, rows);
  if (played) {
    // The winner's name in his colour; a draw in the entry's own texture.
    const std::int32_t winner = roundWinner(item->itemId);
    // A negative winner covers both a draw and a missing result, so the right-hand text then
    // reuses the entry's own texture row.
    if (winner >= 0)
      drawShadowText(resultText(item->itemId), textRect, font, PlayerTextColour(winner), kShadowDx, kShadowDy,
                     kItemTextFormat | host::text::kAlignRight, back);
    else
      drawShadowTexturedText(resultText(item->itemId), textRect, texture, 0, row, font, kShadowDx, kShadowDy,
                             kItemTextFormat | host::text::kAlignRight, back, rows);
    // The round just played is framed in its winner's colour (amber for a draw).
    if (item->itemId == *roundsPlayed - 1 && lock(back) == host::kOk) {
      const TextColor c = PlayerTextColour(winner);
      const std::uint32_t frame = makeColor(c.r, c.g, c.b);
      // One pixel is taken off the right and bottom so the frame lines fall on the item's last
      // column and row, inside r.
      const Rect f{r.left, r.top, r.right - 1, r.bottom - 1};
      colorLine(f.left, f.top, f.right, f.top, frame);
      colorLine(f.left, f.bottom, f.right, f.bottom, frame);
      colorLine(f.left, f.top, f.left, f.bottom, frame);
      colorLine(f.right, f.top, f.right, f.bottom, frame);
      unlock();
    }
  }
  // Done last so the frame drawn on the back page reaches the target together with the text.
  copyFromBack(r, target);
}

}  // namespace bv
