// Owner-drawn list boxes of the menu screens. The platform layer keeps the
// strings, the selection and the scrolling and asks the screen to paint each
// visible item (WM_DRAWITEM, routed by BaseControl to Draw): the items are
// written in textured text over the screen's background tile, a selected one
// over a green fill. MapListBox is the pre-game play list, which also shows
// who won the rounds already played.
#pragma once

#include <host/listbox.h>
#include <host/text.h>
#include <host/ui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screens/controls.h"

namespace bv {

// A list box (owner-drawn, fixed item height, with strings, vertical scroll
// bar, notifying its parent). The platform layer asks for every visible item
// again after any scrolling, key or selection change, so no list needs a
// window procedure of its own to keep its picture whole.
class OListBox : public OComCtrl {
 public:
  // The parent answers WM_MEASUREITEM for this id with the item height while
  // the list is created. sorted: addString keeps the items in order;
  // extendedSelection: several items can be selected.
  OListBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t id,
           host::ui::Hwnd parent, Surface* backgroundSurface, const Rect& backgroundTile, bool sorted,
           bool extendedSelection);

  // Paints what the record asks for on `target` (nothing without a target;
  // without a record the whole list is asked to repaint itself):
  //  - itemId -1: the background tile from the row below the last item (the
  //    list's top when it is empty) down to the list's bottom;
  //  - itemId -2: the background tile over the whole list;
  //  - an item: composed on the back page (green fill when selected, else
  //    the background tile; its text 4 pixels in, vertically centred, in
  //    textured text with a shadow) and copied to the target when the target
  //    is another surface.
  void Draw(const host::ui::DrawItem* item, Surface* target) override;

  // Appends the text (sorted lists insert it at its place).
  void addString(std::string_view cp1252);
  // Selects the item (-1: none).
  void setSelection(std::int32_t index);
  // The selected item, or -1.
  std::int32_t getSelection() const;
  // Font the items are written in (not owned), repainted.
  void setFont(host::text::Font* font);

  Surface* backgroundSurface = nullptr;  // where the background tile is taken from
  Rect backgroundTile;                   // the tiled region of backgroundSurface

  // Item id of a draw request for the whole background of the list (the
  // program's own request; the platform layer never sends it).
  static constexpr std::int32_t kBackgroundItem = -2;
  // Fill behind a selected item: the rust of the menus' highlights, which the
  // selected text texture's pale gold reads well on.
  static constexpr int kSelectedRed = 150, kSelectedGreen = 84, kSelectedBlue = 26;
  // Menu-sheet rows of the item text textures.
  static constexpr int kTextureRowNormal = 1206;
  static constexpr int kTextureRowSelected = 1218;
  static constexpr int kTextureRows = 12;  // each strip's height

 protected:
  // The rectangle of a draw record's item in screen pixels, limited to the
  // list's top and bottom; false when nothing of it is left.
  bool itemScreenRect(const host::ui::DrawItem& item, Rect& out) const;
  // Tiles the background over `r` (screen pixels) of `target`.
  void drawBackground(const Rect& r, Surface* target) const;
  // The background of records -1 and -2; true when the record was one.
  bool drawEmptyArea(const host::ui::DrawItem& item, Surface* target);
  // Copies `r` of the back page to the same place on `target` when the
  // target is not the back page.
  static void copyFromBack(const Rect& r, Surface* target);
  // The common start of drawing an item: answers the record without an item
  // and the empty-area records, else paints the item's background on the back
  // page (green when selected) and gives its screen rectangle; false when
  // nothing is left to draw.
  bool beginItem(const host::ui::DrawItem* item, Surface* target, Rect& r, bool& selected);
};

// The pre-game play list: a single-selection list (the screen makes it a drag
// list with host::ui::makeDragList) whose items show the
// map name and, for rounds already played, the round's winner.
class MapListBox : public OListBox {
 public:
  // roundsPlayed and results (the winner of each played round: a player
  // number 0-3, or -1 for a draw) belong to the screen and are read at every
  // paint; null pointers count as no round played.
  MapListBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t id,
             host::ui::Hwnd parent, Surface* backgroundSurface, const Rect& backgroundTile,
             const std::int32_t* roundsPlayed, const std::vector<std::int32_t>* results);

  // As OListBox::Draw, but an item is written with the texture of a
  // selected, a played or a coming entry, and a played entry shows its
  // winner's name in the winner's colour (or "- draw -") right-aligned; the
  // entry of the round just played is framed in that colour.
  void Draw(const host::ui::DrawItem* item, Surface* target) override;

  // The text shown right-aligned for played entry `index`: the winner's
  // name from the settings, "- draw -", or "" for an entry not played.
  std::string resultText(std::int32_t index) const;
  // The winner (0-3) of played entry `index`, or -1 for a draw or an entry not played.
  std::int32_t roundWinner(std::int32_t index) const;

  const std::int32_t* roundsPlayed = nullptr;
  const std::vector<std::int32_t>* results = nullptr;
};

}  // namespace bv
