// Wrappers of the edit field, the combo box and the scroll bar that the
// platform layer paints itself.
#include "screens/syscontrols.h"

namespace bv {

namespace ui = host::ui;

OEdit::OEdit(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id_, ui::Hwnd parent,
             bool autoScroll, uint32_t extraStyles)
    : OComCtrl(left, top, right, bottom, id_, 0) {
  // The window style joins the auto horizontal scroll flag, when autoScroll is set, with the
  // caller's extra styles, so autoScroll with kEditNumber sets both flags.
  window = ui::createEdit(parent, static_cast<uint32_t>(id_),
                          (autoScroll ? ui::kEditAutoHScroll : 0u) | extraStyles);
  place();
}

// The draw item is ignored: with a target the window is only invalidated so the platform layer
// repaints it itself; with a null target nothing happens.
void OEdit::Draw(const ui::DrawItem*, Surface* target) {
  if (target) ui::invalidate(window);
}

void OEdit::setText(std::string_view text) {
  ui::setText(window, text);
}

std::string OEdit::getText() const {
  // Reads the text through the platform layer with a limit of 255.
  return ui::getText(window, 255);
}

void OEdit::setFont(host::text::Font* font) {
  ui::setFont(window, font, true);
}

OCombo::OCombo(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id_, ui::Hwnd parent,
               int32_t fieldHeight)
    : OComCtrl(left, top, right, bottom, id_, 0) {
  window = ui::createCombo(parent, static_cast<uint32_t>(id_));
  // The closed field's height is set apart from the control rectangle, whose height also covers
  // the room of the open list.
  ui::comboSetFieldHeight(window, fieldHeight);
  place();
}

void OCombo::Draw(const ui::DrawItem*, Surface* target) {
  if (target) ui::invalidate(window);
}

void OCombo::addString(std::string_view text) {
  ui::comboAdd(window, text);
}

void OCombo::setSelection(int32_t index) {
  ui::comboSetSel(window, index);
}

int32_t OCombo::getSelection() const {
  // -1 when nothing is selected.
  return ui::comboGetSel(window);
}

void OCombo::setFont(host::text::Font* font) {
  ui::setFont(window, font, true);
}

OScrollBar::OScrollBar(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t id_, ui::Hwnd parent)
    : OComCtrl(left, top, right, bottom, id_, 0) {
  window = ui::createScrollBar(parent, static_cast<uint32_t>(id_));
  place();
}

void OScrollBar::Draw(const ui::DrawItem*, Surface* target) {
  if (target) ui::invalidate(window);
}

void OScrollBar::setup(int32_t minimum, int32_t maximum, int32_t pos, int32_t page) {
  // The range is set first, then the position, then the page; the header's rule keeps the position
  // within minimum .. maximum - page + 1, so range 0..100 with page 11 allows positions up to 90.
  ui::scrollSetRange(window, minimum, maximum, false);
  ui::scrollSetPos(window, pos, false);
  ui::scrollSetPage(window, page, false);
}

int32_t OScrollBar::position() const {
  return ui::scrollGet(window).pos;
}

}  // namespace bv
