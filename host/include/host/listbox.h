// host::ui list boxes: owner-drawn lists of strings with a vertical scroll
// bar, and the drag list made from one.
//
// A list box is a child control (ControlKind::ListBox) whose items the parent
// paints: during creation the list asks the parent for the height of its
// items (WM_MEASUREITEM), and whenever its picture changes (content,
// selection, scrolling, size, invalidate) it sends, at the next pass of the
// queue when it is empty, one WM_DRAWITEM per visible item followed by one
// with itemId -1 for the area below the last item (also for an empty list).
// Those records carry rectangles inside the list (client coordinates, origin
// at the list's top-left corner). The list never erases anything itself.
//
// The vertical scroll bar is painted by this layer into the display's
// overlay (like edits and combo boxes), over the right edge of the list, and
// only while the list holds more items than fit. Items are then narrower by
// kListScrollBarWidthPx.
//
// The list is driven with messages (sendMessage, or the typed helpers below
// that send them). Notifications go to the parent as WM_COMMAND with
// w = makeWParam(control id, code), l = the list, sent (not posted); the
// parent may destroy the list from inside any notification or draw request.
#pragma once

#include <host/ui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::ui {

// ---------------------------------------------------------------------------
// Creation.

// Style bits of createListBox.
constexpr uint32_t kListSorted = 1;       // addString keeps the items in case-insensitive order
constexpr uint32_t kListExtendedSel = 2;  // several items may be selected (click, Shift, Ctrl)

// Asks the parent for the item height while a list box is created:
// w = control id, l = MeasureItem*. The parent writes itemHeight and answers
// 1; without an answer (or a height below 1) the items are as high as the
// list's font needs.
constexpr uint32_t kMsgMeasureItem = 0x002C;
constexpr uint32_t WM_MEASUREITEM = kMsgMeasureItem;
struct MeasureItem {
  uint32_t controlId = 0;
  int32_t itemId = 0;      // always 0: every item has the same height
  int32_t itemWidth = 0;   // the list's width (0 while it is not placed yet)
  int32_t itemHeight = 0;  // filled in by the parent
};

// Width of the vertical scroll bar, in logical pixels.
constexpr int32_t kListScrollBarWidthPx = 16;
// Rows moved by one step of the mouse wheel.
constexpr int32_t kListWheelRows = 3;
// Two left presses on the same item within this time make a double click.
constexpr uint32_t kListDoubleClickMs = 500;

// Creates a visible list box child of `parent` at (0,0) with size 0 x 0,
// after asking the parent for the item height. nullptr for a dead parent.
// A click on the list focuses it.
Hwnd createListBox(Hwnd parent, uint32_t id, uint32_t style);

// ---------------------------------------------------------------------------
// Messages to a list box. Indexes are 0-based; kListError answers a refused
// request (an index outside the list, a request the mode does not allow).
// Texts are cp1252.
constexpr LResult kListError = -1;

// l = const std::string_view*: appends the text (or, sorted, inserts it at
// its place); answers its index.
constexpr uint32_t kMsgListAddString = 0x0180;
// w = index (as int32_t; -1 appends), l = const std::string_view*: inserts
// there without sorting; answers the index or kListError for an index past
// the end.
constexpr uint32_t kMsgListInsertString = 0x0181;
// w = index: removes that item; answers the number of items left.
constexpr uint32_t kMsgListDeleteString = 0x0182;
// Removes every item; answers 0.
constexpr uint32_t kMsgListResetContent = 0x0183;
// Answers the number of items.
constexpr uint32_t kMsgListGetCount = 0x0184;
// w = index, l = std::string* that receives the text; answers its length.
constexpr uint32_t kMsgListGetText = 0x0185;
// w = index: answers the text's length.
constexpr uint32_t kMsgListGetTextLength = 0x0186;
// w = index (-1 = none): single selection selects that item alone; extended
// selection selects only that item and puts the caret on it. Answers the
// index (kListError for -1 or a refused index, which changes nothing).
// Scrolls the item into view. No notification.
constexpr uint32_t kMsgListSetCurSel = 0x0187;
// Answers the selected item (single selection), or the caret item when it
// is selected (extended selection); kListError when there is none.
constexpr uint32_t kMsgListGetCurSel = 0x0188;
// Extended selection only: w = 1 selects, 0 deselects, l = index (-1 = every
// item). Answers 0, or kListError (single selection, bad index).
constexpr uint32_t kMsgListSetSel = 0x0189;
// w = index: answers 1 when it is selected, 0 when not, kListError for a bad
// index.
constexpr uint32_t kMsgListGetSel = 0x018A;
// Answers the number of selected items.
constexpr uint32_t kMsgListGetSelCount = 0x018B;
// l = std::vector<int32_t>* that receives the selected indexes in ascending
// order; answers their number.
constexpr uint32_t kMsgListGetSelItems = 0x018C;
// Answers the caret item (the one the keys move from), kListError when empty.
constexpr uint32_t kMsgListGetCaretIndex = 0x018D;
// Answers the first visible item.
constexpr uint32_t kMsgListGetTopIndex = 0x018E;
// w = index: scrolls so that it is the first visible item, as far as the
// list allows (the last item never rises above the last full row). Answers
// the new top index, or kListError for a bad index.
constexpr uint32_t kMsgListSetTopIndex = 0x018F;
// w = index, l = video::Rect* that receives the item's rectangle in client
// coordinates (rows above the top index lie above 0). Answers 0 or
// kListError for a bad index.
constexpr uint32_t kMsgListGetItemRect = 0x0190;
// l = makeLParam(x, y) in client coordinates: answers the item shown there,
// or kListError outside the items (on the scroll bar, below the last item).
constexpr uint32_t kMsgListItemFromPoint = 0x0191;
// Answers the item height in pixels.
constexpr uint32_t kMsgListGetItemHeight = 0x0192;
// w = height (at least 1): changes the item height and repaints.
constexpr uint32_t kMsgListSetItemHeight = 0x0193;
// w = 0 suspends the draw requests that changes of content, selection and
// scrolling make; w = 1 resumes them and repaints the whole list. An
// explicit invalidate() repaints the list even while suspended. The scroll
// bar always follows.
constexpr uint32_t kMsgSetRedraw = 0x000B;

// List box notifications (high word of WM_COMMAND's w); never 0, which is a
// click. kNotifySelChange (ui.h) is sent when the user changed the selection
// (mouse or keys; not for the messages above).
constexpr uint16_t kNotifyDoubleClick = 2;  // a double click on an item

// Typed forms of the messages above (each sends its message). A dead handle
// or another kind of control gives kListError, and 0 for the count, top
// index and item height, "" for a text.
int32_t listAddString(Hwnd list, std::string_view cp1252);
int32_t listInsertString(Hwnd list, int32_t index, std::string_view cp1252);
int32_t listDeleteString(Hwnd list, int32_t index);
void listResetContent(Hwnd list);
int32_t listCount(Hwnd list);
// The item's text; "" for a bad index.
std::string listGetText(Hwnd list, int32_t index);
int32_t listSetCurSel(Hwnd list, int32_t index);
int32_t listGetCurSel(Hwnd list);
int32_t listSetSel(Hwnd list, bool selected, int32_t index);
int32_t listGetSel(Hwnd list, int32_t index);
std::vector<int32_t> listSelectedItems(Hwnd list);
int32_t listCaretIndex(Hwnd list);
int32_t listTopIndex(Hwnd list);
int32_t listSetTopIndex(Hwnd list, int32_t index);
// False (and `out` untouched) for a bad index.
bool listItemRect(Hwnd list, int32_t index, video::Rect& out);
int32_t listItemFromPoint(Hwnd list, int32_t clientX, int32_t clientY);
int32_t listItemHeight(Hwnd list);
void listSetItemHeight(Hwnd list, int32_t height);
void listSetRedraw(Hwnd list, bool on);
// The font the items are meant to be written in: the one given with
// setFont, else the layer's default face.
text::Font& listFont(Hwnd list);
// Rows that fit the list wholly (at least 1).
int32_t listVisibleRows(Hwnd list);
// Where the scroll bar is painted, in screen pixels (all empty while hidden).
struct ListScrollParts {
  video::Rect upArrow, downArrow, thumb;
};
ListScrollParts listScrollParts(Hwnd list);

// ---------------------------------------------------------------------------
// Drag lists: a list box whose items the user reorders by dragging.
//
// A left press on the list works as usual (it selects); once the pointer
// then moves kDragThresholdPx away with the button held, the parent gets
// kDragBegin. Answering nonzero starts the drag: from then on every mouse
// move, and a timer every kDragTickMs while the button is held, send
// kDragging (the list's own tracking is off meanwhile); releasing the button
// sends kDragDropped; Escape or a right press sends kDragCancelled (that key
// or press reaches no window procedure; the polled keyboard state still sees
// the key). Answering 0 refuses the drag and the press goes on as a plain
// selection. Destroying the list during a drag ends it without further
// messages.
//
// The messages go to the parent with the value dragListMessage(), w = the
// list's control id and l = const DragListInfo*.

// Name the drag-list message is registered under (registerMessage), so a
// screen can register the same name and get the same value.
constexpr std::string_view kDragListMessageName = "commctrl_DragListMsg";
// The registered message value of the drag-list notifications.
uint32_t dragListMessage();

// Drag-list notification codes (DragListInfo::notification).
enum DragNotification : uint32_t {
  kDragBegin = 1,      // answer nonzero to start dragging
  kDragging = 2,       // answer a DragCursor
  kDragDropped = 3,    // the button was released; the drag is over
  kDragCancelled = 4,  // Escape or a right press; the drag is over
};
// Answers to kDragging: the pointer shape during the drag.
enum DragCursor : LResult {
  kDragCursorUnchanged = 0,
  kDragCursorStop = 1,
  kDragCursorCopy = 2,  // shown as the arrow
  kDragCursorMove = 3,
};
struct DragListInfo {
  uint32_t notification = 0;
  Hwnd list = nullptr;
  Point cursor;  // the pointer in screen (logical) pixels; for kDragBegin, where the press was
};

// Distance the pointer moves with the button held before a drag begins.
constexpr int32_t kDragThresholdPx = 4;
// Interval of the kDragging timer and the least time between two automatic
// scroll steps of dragItemFromPoint.
constexpr uint32_t kDragTickMs = 200;

// Makes `list` a drag list; false for a handle that is no list box.
bool makeDragList(Hwnd list);

// The item under a point in screen pixels, or -1 (outside the items, below
// the last one). With `autoScroll`, a point above or below the list (with x
// within the list's width) scrolls it one row toward the point, at most once
// per kDragTickMs, and answers -1: a parent calls this from its kDragging
// handler so that holding the pointer above or below keeps scrolling.
int32_t dragItemFromPoint(Hwnd list, Point screen, bool autoScroll);

// Shows the insertion mark (an arrow left of the list pointing at the top
// edge of item `item`, or at the bottom of the last item when item equals the
// count) in the overlay; -1 removes it. `parent` is the list's parent.
void dragDrawInsert(Hwnd parent, Hwnd list, int32_t item);
// Where the insertion mark is painted (screen pixels), empty when none.
video::Rect dragInsertRect(Hwnd list);

}  // namespace host::ui
