// The pre-game screen: the play list, the score table and the start of the
// next round.
#include "screens/pregame.h"

#include <host/listbox.h>
#include <host/ui.h>

#include <algorithm>
#include <string>

#include "core/settings.h"
#include "platform/draw.h"
#include "platform/effects.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/sheet_regions.h"
#include "platform/typeface.h"
#include "screens/controls.h"
#include "screens/game_control.h"
#include "screens/listbox.h"
#include "screens/menu.h"
#include "screens/minimap.h"

namespace bv {

namespace ui = host::ui;

namespace {

// This menu-sheet area becomes backgroundTile in Enter. The page, both lists and every button are
// filled from it.
constexpr Rect kMenuBackground{0, 600, 756, 1112};
// Button pictures in the menu sheet: normal, pressed.
constexpr Rect kAddNormal{290, 162, 335, 197}, kAddPressed{335, 162, 380, 197};
constexpr Rect kRemoveNormal{380, 162, 425, 197}, kRemovePressed{425, 162, 470, 197};
constexpr Rect kClearNormal{294, 197, 367, 231}, kClearPressed{367, 197, 440, 231};
constexpr Rect kStartNormal{153, 52, 306, 104}, kStartPressed{306, 52, 459, 104};
constexpr Rect kMenuNormal{459, 52, 612, 104}, kMenuPressed{612, 52, 765, 104};

// Layout of the lists (1024-wide coordinates).
constexpr int kMapListLeft = 674, kMapListRight = 974, kListsBottom = 600;
// Rows of the map list before and after the first round, each 20 layout
// pixels high (at least the height of the small print on a small page).
constexpr int kMapRowsFirst = 21, kMapRowsLater = 12;
// These heights are passed to interfaceFieldHeight when a list measures its rows. The map height
// also sizes mapListRect.
constexpr int kMapItemHeight = 20, kPlayItemHeight = 21;
constexpr int kPlayListLeft = 50, kPlayListTop = 348, kPlayListRight = 550;
constexpr int kHeadingGap = 40;
// This is the layout y of the top of the empty-list hint.
constexpr int kHintY = 635;

// A rectangle of the 1024 x 768 layout on the screen.
Rect scaled(int left, int top, int right, int bottom) {
  return layoutRect(left, top, right, bottom);
}
// A picture of size w x h with its top-left at (x, y) of the layout.
Rect placed(double x, double y, int w, int h) {
  return layoutPlaced(x, y, w, h);
}
// A picture centred on x with its top at y.
Rect centredAt(double x, double y, const Rect& picture) {
  // The picture's left edge is x minus half its width, so a 200-wide picture centred on 300 starts
  // at 200.
  return placed(x - picture.width() / 2.0, y, picture.width(), picture.height());
}

// The source colour key leaves the picture's keyed pixels out, so the page beneath shows through
// them.
void copyKeyed(const Rect& dest, const Rect& picture, Surface* target) {
  blt(&dest, display.menuBitmap.get(), target, &picture,
      host::video::kBltSrcColorKey | host::video::kBltWait);
}

// Each slot is true when that player's setup has a non-zero active flag.
std::array<bool, 4> takingPart() {
  std::array<bool, 4> p{};
  for (int i = 0; i < kPlayerCount; ++i)
    p[static_cast<std::size_t>(i)] = settings.playerSetups[i].active != 0;
  return p;
}

}  // namespace

// ---- construction and layout ------------------------------------------------------------

PreGameControl::PreGameControl() : BaseControl(kPreGameChildCount) {
  // The screen starts with an empty match record and no resolved maps.
  ResetMatch();
}

PreGameControl::~PreGameControl() = default;

void PreGameControl::ResetMatch() {
  MatchRecord::ResetMatch();
  // Clearing foundMaps makes FromSettings show the saved entries again, not the maps resolved in
  // the ended match.
  settings.foundMaps.clear();
}

// The list grows upward from y 600. Its top is 600 - 20 × 21 = 180 before the first round and 600
// - 20 × 12 = 360 later. Redraw places the heading with the same formula.
Rect PreGameControl::mapListRect(std::int32_t played) {
  const int rows = played == 0 ? kMapRowsFirst : kMapRowsLater;
  return scaled(kMapListLeft, kListsBottom - kMapItemHeight * rows, kMapListRight, kListsBottom);
}

Rect PreGameControl::playListRect() {
  return scaled(kPlayListLeft, kPlayListTop, kPlayListRight, kListsBottom);
}

Rect PreGameControl::victoryLineRect() {
  // Under the victory picture, which is centred on x 774 and on the play
  // list's middle minus 10 (its bottom then lies at 617.5).
  return scaled(574, 622, 974, 652);
}

host::text::FontSpec PreGameControl::bigFontSpec() {
  return interfaceFont(TypeSize::Label);
}

// The text takes its texture from the kScoreNormal area of the menu sheet and has a shadow offset
// 2 by 2.
void PreGameControl::drawVictoryLine(const std::string& name, host::text::Font& font, Surface* target) {
  const sheetregions::Rect& t = sheetregions::kScoreNormal;
  drawShadowTexturedText(name + kVictoriousText, victoryLineRect(), display.menuBitmap.get(), t.x, t.y, font,
                         2, 2, host::text::kAlignCenter | host::text::kAlignVCenter | host::text::kSingleLine,
                         target, t.h);
}

OListBox* PreGameControl::mapList() const {
  // The result is null when that child is absent, as the map list is once the match is over; every
  // caller checks for it.
  return dynamic_cast<OListBox*>(child(PreMapList));
}

OListBox* PreGameControl::playListBox() const {
  return dynamic_cast<OListBox*>(child(PrePlayList));
}

// ---- entering and leaving -------------------------------------------------------------------

void PreGameControl::Enter() {
  BaseControl::Enter();
  const DisplayMode mode = settings.menuMode();
  const std::int32_t depthBefore = display.depth;
  // The waiting round is retiled only when the mode change succeeded and the colour depth really
  // changed.
  if (applyDisplayMode(mode.width, mode.height, mode.depth) && display.depth != depthBefore) {
    // A round waiting behind the menus takes its pictures from the reloaded sheet.
    if (link.retileWaitingRound) link.retileWaitingRound();
  }
  // Both surfaces are blanked and flipped before the back surface becomes the drawing target of
  // the controls.
  if (display.back) host::video::fill(display.back, nullptr, 0);
  if (display.primary) host::video::fill(display.primary, nullptr, 0);
  flip();
  display.controlSurface = display.back;

  uiColorDark = makeColor(81, 15, 0);
  uiColorLight = makeColor(170, 95, 30);
  backgroundTile = kMenuBackground;

  // This must run before the controls are built, because matchOver decides which of them exist and
  // where the Menu button sits.
  CheckMatchEnd(takingPart(), settings.roundsToWin);
  if (matchOver) {
    stopMusic();
    fadeOutJingles();
    playJingle(kMatchWonJingle);
  }

  // The fonts are made before the lists take raw pointers to them with setFont, and Leave releases
  // them.
  nameFont = std::make_unique<host::text::Font>(interfaceFont(TypeSize::Small));
  listFont = std::make_unique<host::text::Font>(interfaceFont(TypeSize::Label));
  bigFont = std::make_unique<host::text::Font>(bigFontSpec());

  ui::Hwnd parent = ui::mainWindow();
  Surface* menu = display.menuBitmap.get();
  if (!matchOver) {
    const Rect r = mapListRect(roundsPlayed);
    auto maps = std::make_unique<OListBox>(r.left, r.top, r.right, r.bottom, PreMapList, parent, menu,
                                           backgroundTile, false, true);
    maps->setFont(nameFont.get());
    for (const std::string& name : mapListEntries()) maps->addString(name);
    setChild(PreMapList, std::move(maps));
  }

  const Rect r = playListRect();
  auto plays = std::make_unique<MapListBox>(r.left, r.top, r.right, r.bottom, PrePlayList, parent, menu,
                                            backgroundTile, &roundsPlayed, &results);
  plays->setFont(listFont.get());
  ui::makeDragList(plays->window);
  // The registered id is compared against in HandleMessage. It stays 0 until this point, and
  // HandleMessage skips the comparison while it is 0.
  dragListMessage = ui::registerMessage(ui::kDragListMessageName);
  playList = PlayList::FromSettings(settings.selectedMaps, settings.foundMaps, roundsPlayed);
  // The rows are filled from playList.entries, so list row i and entry i stay the same text. Every
  // edit below changes both at the same index.
  for (const std::string& entry : playList.entries) plays->addString(entry);
  plays->setSelection(playList.selected);
  setChild(PrePlayList, std::move(plays));
  draggedEntry = -1;

  auto button = [&](int id, int x, int y, int w, int h, const Rect& normal, const Rect& pressed) {
    const Rect b = placed(x, y, w, h);
    auto control =
        std::make_unique<OButton>(b.left, b.top, b.right, b.bottom, id, parent, normal, pressed, menu, true);
    control->backgroundSurface = menu;
    control->backgroundTile = backgroundTile;
    setChild(id, std::move(control));
  };
  if (!matchOver) {
    button(PreAdd, 590, 410, 45, 35, kAddNormal, kAddPressed);
    button(PreRemove, 590, 510, 45, 35, kRemoveNormal, kRemovePressed);
    button(PreClear, 576, 460, 73, 34, kClearNormal, kClearPressed);
    button(PreStart, 559, 696, 153, 52, kStartNormal, kStartPressed);
  }
  // Once the match is over Menu is the only button, so it moves to x 436; otherwise it sits beside
  // Start at 559.
  button(PreMenu, matchOver ? 436 : 312, 696, 153, 52, kMenuNormal, kMenuPressed);
  needsRedraw = 1;
}

void PreGameControl::Leave() {
  // The old settings.selectedMaps is read before it is overwritten, because the played entries are
  // copied from it.
  settings.selectedMaps = playList.ToSelectedMaps(settings.selectedMaps);
  draggedEntry = -1;
  BaseControl::Leave();
  nameFont.reset();
  listFont.reset();
  bigFont.reset();
}

// ---- the frame --------------------------------------------------------------------------------

void PreGameControl::Frame() {
  BaseControl::Frame();
  // Esc and Enter post a command instead of acting at once, so they go through the same path as a
  // click.
  if (takeKeyAction(keyDown(kKeyEsc))) goBack();
  // Enter starts the default action only when no control has the focus.
  if (focusedId < 0 && takeKeyAction(keyDown(kKeyEnter))) acceptDefault();
  // This runs once, on the third frame after entering. It applies the menu-music setting and puts
  // the hint on the shown surface.
  if (framesSinceEnter == 3) {
    if (settings.musicInMenus && !isMusicOn()) playNextTrack(nullptr);
    if (!settings.musicInMenus && isMusicOn()) fadeOutMusic();
    drawHint(display.primary);
  }
}

void PreGameControl::drawHint(Surface* target) {
  // Tiling the background first erases any hint drawn earlier. The hint picture then returns only
  // while no entry is left to play, so each edit can call this to refresh it.
  if (matchOver || !target) return;
  const Rect where = centredAt((kPlayListLeft + kPlayListRight) / 2.0, kHintY, kEmptyListHint);
  tile(backgroundTile, display.menuBitmap.get(), target, &where, false);
  if (!playList.HasNext()) copyKeyed(where, kEmptyListHint, target);
}

// ---- drawing ----------------------------------------------------------------------------------

void PreGameControl::Redraw() {
  Surface* back = display.back;
  if (!back) return;
  Surface* menu = display.menuBitmap.get();
  tile(backgroundTile, menu, back, nullptr, false);
  copyKeyed(centredAt(512, 15, kPreGameTitle), kPreGameTitle, back);
  const double playMiddle = (kPlayListLeft + kPlayListRight) / 2.0;
  copyKeyed(centredAt(playMiddle, kPlayListTop - kHeadingGap, kPlayListHeading), kPlayListHeading, back);
  if (!matchOver) {
    // This must match mapListRect, or the heading would not sit 40 above the list.
    const int mapTop = kListsBottom - kMapItemHeight * (roundsPlayed == 0 ? kMapRowsFirst : kMapRowsLater);
    copyKeyed(centredAt((kMapListLeft + kMapListRight) / 2.0, mapTop - kHeadingGap, kMapListHeading),
              kMapListHeading, back);
    drawHint(back);
  } else {
    // (348 + 600) / 2 - 10 = 464, so the trophy is centred on y 464 of the layout.
    const double pictureTop = (kPlayListTop + kListsBottom) / 2.0 - 10 - kVictoryPicture.height() / 2.0;
    const Rect trophy = centredAt(774, pictureTop, kVictoryPicture);
    // The trophy stands in front of the page on a soft shadow.
    castShadow(back, {0, 0, display.screenWidth, display.screenHeight}, trophy, menu, kVictoryPicture,
               std::max(3, scale(8)), std::max(3, scale(6)));
    copyKeyed(trophy, kVictoryPicture, back);
    // The winner index is checked before playerSetups is indexed with it.
    if (bigFont && matchWinner >= 0 && matchWinner < kPlayerCount)
      drawVictoryLine(settings.playerSetups[matchWinner].name, *bigFont, back);
  }
  drawScoreTable(back);

  // The bevels need the back surface locked; if the lock fails they are skipped for this frame.
  if (lock(back) != host::kOk) return;
  for (int id : {PreMapList, PrePlayList})
    if (OComCtrl* c = child(id)) bevel(c->rectangle, false, 3, uiColorDark, uiColorLight, 40);
  for (int y : {80, 668}) bevel(layoutRect(50, y, 974, y), false, 2, uiColorDark, uiColorLight, 40);
  bevel({3, 3, display.screenWidth - 3, display.screenHeight - 3}, true, 3, uiColorDark, uiColorLight, 40);
  unlock();
}

void PreGameControl::drawScoreTable(Surface* back) {
  if (!bigFont) return;
  Surface* menu = display.menuBitmap.get();
  const std::array<bool, 4> part = takingPart();
  const int present = static_cast<int>(std::count(part.begin(), part.end(), true));
  // Each absent player lowers the table by 15, so two players move it down 30 and the rows stay
  // centred.
  const int t = 15 * (4 - present);
  copyKeyed(placed(120, 110 + t, kScoreHeadingNames.width(), kScoreHeadingNames.height()), kScoreHeadingNames,
            back);
  copyKeyed(placed(430, 110 + t, kScoreHeadingWins.width(), kScoreHeadingWins.height()), kScoreHeadingWins,
            back);
  const std::int32_t rounds = settings.roundsToWinChecked();
  // This is the step winMarks uses, repeated here to place the odd players' marks.
  const std::int32_t step = std::min<std::int32_t>(40, 460 / rounds);
  const sheetregions::Rect& normal = sheetregions::kScoreNormal;
  const sheetregions::Rect& highlight = sheetregions::kScoreWinner;
  const std::uint32_t format = host::text::kAlignLeft | host::text::kAlignVCenter | host::text::kSingleLine;
  int row = 0;
  for (int p = 0; p < kPlayerCount; ++p) {
    if (!part[static_cast<std::size_t>(p)]) continue;
    const int y = 160 + t + 30 * row++;
    const std::string& name = settings.playerSetups[p].name;
    const host::text::Extent extent = host::text::measureText(*bigFont, name);
    const Rect nameRect = scaled(130, y, 440, y + 30);
    drawShadowText(name, nameRect, *bigFont, PlayerTextColour(p), 2, 2, format, back);
    const std::string count = std::to_string(wins[static_cast<std::size_t>(p)]);
    // The match winner's win count uses the winner texture.
    const sheetregions::Rect& tex = p == matchWinner ? highlight : normal;
    drawShadowTexturedText(count, scaled(440, y, 490, y + 30), menu, tex.x, tex.y, *bigFont, 2, 2,
                           host::text::kAlignCenter | host::text::kAlignVCenter | host::text::kSingleLine,
                           back, tex.h);
    if (lock(back) == host::kOk) {
      // The connecting line runs from 10 scaled pixels past the name to x 440. It is drawn only if
      // the name leaves room for it.
      const int lineStart = nameRect.left + extent.cx + scale(10);
      if (lineStart < layoutX(440))
        bevel({lineStart, layoutY(y + 15), layoutX(440), layoutY(y + 15)}, false, 1, uiColorDark,
              uiColorLight, 40);
      unlock();
    }
    // Odd players' marks start a third of a step further right, about 13.3 for a step of 40, so
    // neighbouring rows do not line up.
    const double markLeft = 510 + (p % 2 == 1 ? step / 3.0 : 0.0);
    for (const WinMark& m : winMarks(wins[static_cast<std::size_t>(p)], rounds, roundsPlayed > 0)) {
      const Rect& picture = m.won ? kWinMark : kOpenWinMark;
      copyKeyed(
          placed(markLeft + m.offset, y + 15 - picture.height() / 2.0, picture.width(), picture.height()),
          picture, back);
    }
  }
}

// ---- commands -----------------------------------------------------------------------------------

void PreGameControl::readSelection() {
  // The user can change the list's selection directly, so each edit reads it first.
  if (OListBox* list = playListBox()) playList.selected = list->getSelection();
}

void PreGameControl::add() {
  OListBox* maps = mapList();
  OListBox* plays = playListBox();
  if (!maps || !plays) return;
  playEffect(SfxUfoBeep, 0);
  std::vector<std::string> names;
  // Every selected row of the map list is added, in list order.
  for (std::int32_t index : ui::listSelectedItems(maps->window))
    names.push_back(ui::listGetText(maps->window, index));
  readSelection();
  const std::int32_t at = playList.Add(names);
  // Nothing was selected in the map list, so nothing is inserted, though the beep has already
  // played.
  if (at < 0) return;
  for (std::size_t i = 0; i < names.size(); ++i)
    ui::listInsertString(plays->window, at + static_cast<std::int32_t>(i), names[i]);
  plays->setSelection(playList.selected);
  drawHint(display.primary);
}

void PreGameControl::remove() {
  OListBox* plays = playListBox();
  if (!plays) return;
  readSelection();
  // The index is taken before Remove changes the selection, because the deleted row is the old
  // one.
  const std::int32_t at = playList.selected;
  const std::int32_t top = ui::listTopIndex(plays->window);
  // Example: top row 5, 10 visible rows and 15 entries give 5 + 10 >= 15, so the list is scrolled
  // to its end.
  const bool atEnd = top > 0 && top + ui::listVisibleRows(plays->window) >= playList.size();
  if (!playList.Remove()) return;
  playEffect(SfxUfoBeep, 0);
  ui::listDeleteString(plays->window, at);
  plays->setSelection(playList.selected);
  // A list scrolled to its end moves up by the row it lost.
  if (atEnd) ui::listSetTopIndex(plays->window, top - 1);
  ui::invalidate(plays->window);
  drawHint(display.primary);
}

void PreGameControl::clear() {
  OListBox* plays = playListBox();
  if (!plays) return;
  playEffect(SfxClear, 0);
  readSelection();
  const std::int32_t before = playList.size();
  playList.Clear();
  // The rows are deleted from the end down to the new size, so the index of each row not yet
  // deleted stays valid.
  for (std::int32_t i = before - 1; i >= playList.size(); --i) ui::listDeleteString(plays->window, i);
  plays->setSelection(playList.selected);
  ui::invalidate(plays->window);
  drawHint(display.primary);
}

void PreGameControl::start() {
  if (!playList.HasNext()) {
    drawHint(display.primary);
    playEffect(SfxNotPossible, 0);
    return;
  }
  // The preview screen is switched to only when it exists; the round itself is not started here.
  if (BaseControl* preview = screen(ScreenId::MiniMap)) switchTo(preview);
}

void PreGameControl::backToMenu() {
  BaseControl* menu = screen(ScreenId::Menu);
  if (!menu) return;
  // Leave must run while the match record still holds roundsPlayed. Resetting first would save the
  // played, resolved names instead of the random entries chosen for them.
  Leave();
  if (matchOver) ResetMatch();
  currentControl = menu;
  menu->Enter();
}

std::vector<FocusItem> PreGameControl::focusItems() const {
  std::vector<FocusItem> items;
  // This order is the keyboard focus order. Controls missing once the match is over are left out.
  for (int id : {PrePlayList, PreAdd, PreClear, PreRemove, PreMapList, PreMenu, PreStart})
    if (const OComCtrl* c = child(id)) items.push_back({id, c->rectangle});
  return items;
}

void PreGameControl::acceptDefault() {
  // The command goes through HandleMessage, which ignores it if that button is not on the screen.
  ui::postMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(matchOver ? PreMenu : PreStart, 0), 0);
}

void PreGameControl::goBack() {
  ui::postMessage(ui::mainWindow(), ui::WM_COMMAND, ui::makeWParam(PreMenu, 0), 0);
}

bool PreGameControl::pressItem(int id) {
  if (id == PreMapList && mapList()) {
    add();
    return true;
  }
  if (id == PrePlayList && playListBox()) {
    // Pressing the play list removes its selected entry only while the match goes on; the press
    // counts as handled either way.
    if (!matchOver) remove();
    return true;
  }
  return BaseControl::pressItem(id);
}

bool PreGameControl::moveSelectedEntry(int direction) {
  OListBox* plays = playListBox();
  if (!plays || matchOver) return false;
  readSelection();
  const std::int32_t from = playList.selected;
  // Any negative direction moves up and anything else moves down. CanDrag(to) stops the entry from
  // crossing into the played entries.
  const std::int32_t to = from + (direction < 0 ? -1 : 1);
  if (from < 0 || !playList.CanDrag(to) || !playList.Move(from, to)) {
    playEffect(SfxNotPossible, 0);
    return false;
  }
  ui::listDeleteString(plays->window, from);
  ui::listInsertString(plays->window, to, playList.entries[static_cast<std::size_t>(to)]);
  plays->setSelection(to);
  ui::invalidate(plays->window);
  playEffect(SfxClick, 0);
  return true;
}

host::ui::LResult PreGameControl::dragMessage(const host::ui::DragListInfo& info) {
  OListBox* plays = playListBox();
  // Only drag messages of this screen's play list are handled.
  if (!plays || info.list != plays->window) return 0;
  switch (info.notification) {
    case ui::kDragBegin: {
      const std::int32_t index = ui::dragItemFromPoint(plays->window, info.cursor, false);
      // A played row, or no row at all, refuses the drag by returning 0. Accepting it turns off
      // list drawing until the drop.
      if (!playList.CanDrag(index)) return 0;
      draggedEntry = index;
      ui::listSetRedraw(plays->window, false);
      return 1;
    }
    case ui::kDragging: {
      const std::int32_t top = ui::listTopIndex(plays->window);
      const std::int32_t index = ui::dragItemFromPoint(plays->window, info.cursor, true);
      const std::int32_t from = draggedEntry;
      // The entry follows the cursor row by row. draggedEntry tracks its new index so the next
      // move starts from there.
      const bool moved = index >= roundsPlayed && playList.Move(from, index);
      if (moved) {
        ui::listDeleteString(plays->window, from);
        ui::listInsertString(plays->window, index, playList.entries[static_cast<std::size_t>(index)]);
        plays->setSelection(index);
        draggedEntry = index;
      }
      // The list is repainted when a row moved or the list scrolled during the drag.
      if (moved || ui::listTopIndex(plays->window) != top) ui::invalidate(plays->window);
      return ui::kDragCursorMove;
    }
    case ui::kDragDropped:
    case ui::kDragCancelled:
      draggedEntry = -1;
      // Drawing is turned back on whether the drag ended in a drop or was cancelled.
      ui::listSetRedraw(plays->window, true);
      return 0;
    default:
      return 0;
  }
}

ui::LResult PreGameControl::HandleMessage(ui::Hwnd window, std::uint32_t message, ui::WParam w,
                                          ui::LParam l) {
  // Ctrl+Up and Ctrl+Down move the play list's selected entry while the
  // list has the focus (the list leaves these keys to its parent).
  if (message == ui::kMsgKeyDown && (l & ui::kKeyCtrlFlag) && !(l & ui::kKeyAltFlag) &&
      focusedId == PrePlayList && (w == ui::kVkUp || w == ui::kVkDown)) {
    moveSelectedEntry(w == ui::kVkUp ? -1 : 1);
    return 0;
  }
  const ui::LResult result = BaseControl::HandleMessage(window, message, w, l);
  // The base handler runs first. Both lists then get their row height from the interface font,
  // with the layout height passed in.
  if (message == ui::WM_MEASUREITEM && l) {
    auto* measure = reinterpret_cast<ui::MeasureItem*>(l);
    if (measure->controlId == PreMapList || measure->controlId == PrePlayList) {
      measure->itemHeight = measure->controlId == PreMapList
                                ? interfaceFieldHeight(TypeSize::Small, kMapItemHeight)
                                : interfaceFieldHeight(TypeSize::Label, kPlayItemHeight);
      return 1;
    }
    return result;
  }
  // Drag messages come under the id registered in Enter, with the list's id in w and the drag
  // details in l.
  if (dragListMessage != 0 && message == dragListMessage && l && w == PrePlayList)
    return dragMessage(*reinterpret_cast<const ui::DragListInfo*>(l));
  if (message != ui::WM_COMMAND) return result;
  // A command carries the control id in the low word and the notification code in the high word.
  const int id = static_cast<int>(ui::loWord(w));
  const std::uint32_t code = ui::hiWord(w);
  // Commands act only while their control is on the screen: a command posted
  // just before a switch may name an id this screen has no control for.
  if (!child(id)) return result;
  // A double-click on the map list adds; on the play list it removes, but not once the match is
  // over.
  if (code == ui::kNotifyDoubleClick) {
    if (id == PreMapList) add();
    if (id == PrePlayList && !matchOver) remove();
    return result;
  }
  if (code != ui::kNotifyClicked) return result;
  switch (id) {
    case PreAdd:
      add();
      break;
    case PreRemove:
      remove();
      break;
    case PreClear:
      clear();
      break;
    case PreStart:
      start();
      break;
    case PreMenu:
      backToMenu();
      break;
    default:
      break;
  }
  return result;
}

// ---- the links between the screens ---------------------------------------------------------------

void LinkMatchScreens(MenuControl& menu, GameControl& game, PreGameControl& preGame,
                      MiniMapControl& preview) {
  // The links capture the screens by reference, so each screen must outlive the links.
  // onRoundResult records the round before switching back, and Enter then decides whether the
  // match is over.
  menu.link.matchUnderWay = [&preGame] { return preGame.roundsPlayed > 0; };
  menu.link.startNewMatch = [&preGame] { preGame.ResetMatch(); };
  preview.link.roundIndex = [&preGame] { return preGame.roundsPlayed; };
  preview.link.game = &game;
  preGame.link.retileWaitingRound = [&game] {
    if (game.viewsCreated && game.world) {
      game.Retile();
      game.LayoutViews();
    }
  };
  game.onRoundResult = [&preGame](int winner) {
    preGame.SetRoundResult(winner);
    switchTo(&preGame);
  };
}

}  // namespace bv
