// The list box and drag list of host::ui on the null back ends: messages in,
// notifications and draw requests out, driven by injected mouse and key
// events on a manual clock with a recording parent.
#include <gtest/gtest.h>
#include <host/listbox.h>
#include <host/text.h>
#include <host/ui.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace host;
using namespace host::ui;

namespace {

constexpr uint8_t kEsc = 1, kUp = 200, kDown = 208, kHome = 199, kEnd = 207, kPageDown = 209, kShift = 42,
                  kCtrl = 29;
constexpr int32_t kItemH = 10;
// The list used by most tests: 200 x 50 at (100, 100), five rows of 10.
constexpr int32_t kX = 100, kY = 100, kW = 200, kH = 50;

struct Draw {
  int32_t item;
  bool selected;
  video::Rect rect;
};
struct DragSeen {
  uint32_t code;
  Point cursor;
  int32_t itemUnderCursor;  // dragItemFromPoint(auto scroll) asked by the handler
};

struct Parent {
  std::vector<uint16_t> notes;  // WM_COMMAND codes
  std::vector<Draw> draws;
  std::vector<DragSeen> drags;
  std::vector<uint32_t> mainMessages;  // everything else the main window got
  int32_t strayDraws = 0;              // draw requests of a list already destroyed
  int32_t measureAnswer = kItemH;
  LResult beginAnswer = 1;
  LResult draggingAnswer = kDragCursorMove;
  // Called with each message before it is recorded; may destroy windows.
  std::function<void(uint32_t msg, WParam w, LParam l)> hook;
};
Parent* gParent = nullptr;

LResult parentProc(Hwnd window, uint32_t msg, WParam w, LParam l) {
  Parent& p = *gParent;
  if (msg == WM_DRAWITEM && !isWindow(reinterpret_cast<const DrawItem*>(l)->control)) ++p.strayDraws;
  if (p.hook) p.hook(msg, w, l);
  if (msg == WM_MEASUREITEM) {
    reinterpret_cast<MeasureItem*>(l)->itemHeight = p.measureAnswer;
    return 1;
  }
  if (msg == WM_DRAWITEM) {
    const auto* d = reinterpret_cast<const DrawItem*>(l);
    p.draws.push_back({d->itemId, (d->state & kStateSelected) != 0, d->item});
    return 1;
  }
  if (msg == WM_COMMAND) {
    p.notes.push_back(static_cast<uint16_t>(hiWord(w)));
    return 0;
  }
  if (msg == dragListMessage()) {
    const auto* info = reinterpret_cast<const DragListInfo*>(l);
    int32_t under = -1;
    if (info->notification == kDragging && isWindow(info->list))
      under = dragItemFromPoint(info->list, info->cursor, true);
    p.drags.push_back({info->notification, info->cursor, under});
    if (info->notification == kDragBegin) return p.beginAnswer;
    if (info->notification == kDragging) return p.draggingAnswer;
    return 0;
  }
  p.mainMessages.push_back(msg);
  return defaultWindowProc(window, msg, w, l);
}

class ListBoxTest : public testing::Test {
 public:  // the case tables below drive the fixture from lambdas
  void SetUp() override {
    ASSERT_TRUE(text::setAliasFile(BV_SOURCE_DIR "/host/fonts/brevorn-fonts.conf"));
    test::reset();
    gParent = &parent;
    sys::setClock(&clock);
    main = createMainWindow("t", parentProc, Backend::Null);
    ASSERT_NE(main, nullptr);
    display = video::Display::create(Backend::Null);
    ASSERT_EQ(display->setMode({1024, 768, 32}), kOk);
    drain();
  }
  void TearDown() override {
    test::reset();
    sys::setClock(nullptr);
    gParent = nullptr;
  }
  void drain() {
    Message m;
    while (peekMessage(m, true))
      if (m.msg != kMsgQuit) dispatchMessage(m);
  }
  void clear() {
    parent.notes.clear();
    parent.draws.clear();
    parent.drags.clear();
    parent.mainMessages.clear();
    parent.strayDraws = 0;
  }
  Hwnd makeList(uint32_t style, int32_t items) {
    Hwnd l = createListBox(main, 7, style);
    moveWindow(l, kX, kY, kW, kH, false);
    for (int32_t i = 0; i < items; ++i) listAddString(l, "item " + std::to_string(i));
    test::paintControls();
    clear();
    return l;
  }
  // Centre of row `row` (0 = the top visible row).
  static int32_t rowY(int32_t row) { return kY + row * kItemH + kItemH / 2; }
  void press(int32_t x, int32_t y) { test::mouseButton(true, true, x, y); }
  void release(int32_t x, int32_t y) {
    test::mouseButton(true, false, x, y);
    drain();
  }
  void click(int32_t x, int32_t y) {
    press(x, y);
    release(x, y);
  }
  void key(uint8_t code) {
    test::key(code, true);
    test::key(code, false);
    drain();
  }
  void withKey(uint8_t modifier, const std::function<void()>& f) {
    test::key(modifier, true);
    f();
    test::key(modifier, false);
    drain();
  }
  std::vector<int32_t> drawnItems() const {
    std::vector<int32_t> v;
    for (const Draw& d : parent.draws) v.push_back(d.item);
    return v;
  }
  size_t count(uint16_t note) const { return std::count(parent.notes.begin(), parent.notes.end(), note); }

  // Destroys `list` from inside the first message that matches.
  void armDestroy(std::function<bool(uint32_t, WParam, LParam)> when) {
    parent.hook = [this, when](uint32_t m, WParam w, LParam l) {
      if (isWindow(list) && when(m, w, l)) destroyWindow(list);
    };
  }

  Parent parent;
  Hwnd list = nullptr;
  sys::ManualClock clock{1000};
  Hwnd main = nullptr;
  std::unique_ptr<video::Display> display;
};

TEST_F(ListBoxTest, ItemHeightComesFromTheParentAndDrawRequestsCoverTheVisibleItemsThenTheRest) {
  uint32_t measuredId = 0;
  parent.hook = [&](uint32_t msg, WParam, LParam l) {
    if (msg == WM_MEASUREITEM) measuredId = reinterpret_cast<MeasureItem*>(l)->controlId;
  };
  Hwnd l = makeList(0, 0);
  EXPECT_EQ(measuredId, 7u);
  EXPECT_EQ(listItemHeight(l), kItemH);
  EXPECT_EQ(listVisibleRows(l), 5);

  // An empty list asks only for the area below the (absent) last item: all of it.
  invalidate(l);
  test::paintControls();
  ASSERT_EQ(parent.draws.size(), 1u);
  EXPECT_EQ(parent.draws[0].item, -1);
  EXPECT_EQ(parent.draws[0].rect, (video::Rect{0, 0, kW, kH}));

  // Three items, the middle one selected: one request each in client
  // coordinates, then the rest below them. Several changes give one repaint.
  clear();
  for (const char* s : {"a", "b", "c"}) listAddString(l, s);
  listSetCurSel(l, 1);
  test::paintControls();
  ASSERT_EQ(drawnItems(), (std::vector<int32_t>{0, 1, 2, -1}));
  EXPECT_FALSE(parent.draws[0].selected);
  EXPECT_TRUE(parent.draws[1].selected);
  EXPECT_EQ(parent.draws[2].rect, (video::Rect{0, 20, kW, 30}));
  EXPECT_EQ(parent.draws[3].rect, (video::Rect{0, 30, kW, kH}));
  clear();
  test::paintControls();
  EXPECT_TRUE(parent.draws.empty());  // nothing changed, nothing asked

  // More items than rows: the scroll bar takes the right edge off the items
  // and the area below the last visible item is empty.
  for (int32_t i = 0; i < 7; ++i) listAddString(l, "x");
  test::paintControls();
  ASSERT_EQ(drawnItems(), (std::vector<int32_t>{0, 1, 2, 3, 4, -1}));
  EXPECT_EQ(parent.draws[0].rect.width(), kW - kListScrollBarWidthPx);
  EXPECT_EQ(parent.draws[5].rect.height(), 0);
  const ListScrollParts bar = listScrollParts(l);
  EXPECT_EQ(bar.upArrow.left, kX + kW - kListScrollBarWidthPx);
  // The bar is painted into the overlay, the items are not.
  const std::vector<uint32_t> shown = display->composeVisible();
  EXPECT_NE(shown[size_t(bar.thumb.top + 2) * 1024 + bar.thumb.left + 4] & 0xFFFFFF, 0u);
  EXPECT_EQ(shown[size_t(kY + 5) * 1024 + kX + 5] & 0xFFFFFF, 0u);

  // Suspended: changes ask for nothing, an explicit invalidate still does,
  // resuming repaints everything.
  clear();
  listSetRedraw(l, false);
  listDeleteString(l, 0);
  listSetTopIndex(l, 2);
  test::paintControls();
  EXPECT_TRUE(parent.draws.empty());
  invalidate(l);
  test::paintControls();
  EXPECT_EQ(drawnItems(), (std::vector<int32_t>{2, 3, 4, 5, 6, -1}));
  clear();
  listSetRedraw(l, true);
  test::paintControls();
  EXPECT_EQ(drawnItems(), (std::vector<int32_t>{2, 3, 4, 5, 6, -1}));

  // A hidden list (size 0) asks for nothing.
  clear();
  moveWindow(l, 0, 0, 0, 0, false);
  invalidate(l);
  test::paintControls();
  EXPECT_TRUE(parent.draws.empty());
}

TEST_F(ListBoxTest, WithoutAnAnswerTheItemsAreAsHighAsTheFontAndSortedListsKeepCaseInsensitiveOrder) {
  parent.measureAnswer = 0;
  Hwnd l = createListBox(main, 3, kListSorted);
  EXPECT_EQ(listItemHeight(l), text::measureText(listFont(l), "Ag").cy + 2);
  for (const char* s : {"beta", "Alpha", "gamma", "alpha", "\xC9t\xE9", "delta"}) listAddString(l, s);
  std::vector<std::string> got;
  for (int32_t i = 0; i < listCount(l); ++i) got.push_back(listGetText(l, i));
  EXPECT_EQ(got, (std::vector<std::string>{"Alpha", "alpha", "beta", "delta", "gamma", "\xC9t\xE9"}));
  // Inserting at an index does not sort.
  EXPECT_EQ(listInsertString(l, 0, "zulu"), 0);
  EXPECT_EQ(listGetText(l, 0), "zulu");
  EXPECT_EQ(listInsertString(l, -1, "aaa"), 7);
}

TEST_F(ListBoxTest, OutOfRangeIndexesAndForeignHandlesAreRefused) {
  Hwnd l = makeList(0, 3);
  listSetCurSel(l, 1);
  video::Rect r{1, 2, 3, 4};
  struct Case {
    const char* what;
    std::function<int32_t()> call;
  };
  const Case cases[] = {
      {"delete -1", [&] { return listDeleteString(l, -1); }},
      {"delete past end", [&] { return listDeleteString(l, 3); }},
      {"insert past end", [&] { return listInsertString(l, 4, "x"); }},
      {"select past end", [&] { return listSetCurSel(l, 3); }},
      {"set sel in single mode", [&] { return listSetSel(l, true, 0); }},
      {"get sel -2", [&] { return listGetSel(l, -2); }},
      {"top past end", [&] { return listSetTopIndex(l, 9); }},
      {"text length", [&] { return int32_t(sendMessage(l, kMsgListGetTextLength, 3, 0)); }},
      {"add without text", [&] { return int32_t(sendMessage(l, kMsgListAddString, 0, 0)); }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), kListError) << c.what;
  EXPECT_EQ(listCount(l), 3);
  EXPECT_EQ(listGetCurSel(l), 1);  // refused requests changed nothing
  EXPECT_EQ(listGetText(l, 3), "");
  EXPECT_FALSE(listItemRect(l, 3, r));
  EXPECT_EQ(r, (video::Rect{1, 2, 3, 4}));
  EXPECT_EQ(listItemFromPoint(l, 5, 35), kListError);  // below the last item

  // Another kind of control and a dead handle answer like an empty list.
  Hwnd edit = createEdit(main, 9, 0);
  EXPECT_EQ(listAddString(edit, "x"), kListError);
  EXPECT_EQ(listGetCurSel(edit), kListError);
  EXPECT_FALSE(makeDragList(edit));
  destroyWindow(l);
  EXPECT_EQ(listAddString(l, "x"), kListError);
  EXPECT_EQ(listCount(l), 0);
  EXPECT_TRUE(listSelectedItems(l).empty());
}

TEST_F(ListBoxTest, SingleSelectionFollowsClicksAndKeysAndNotifiesOnlyUserChanges) {
  Hwnd l = makeList(0, 12);
  click(kX + 10, rowY(2));
  EXPECT_EQ(focus(), l);
  EXPECT_EQ(listGetCurSel(l), 2);
  EXPECT_EQ(parent.notes, (std::vector<uint16_t>{kNotifySelChange}));
  click(kX + 10, rowY(2) + kItemH * 10);  // far below the list: nothing
  clock.advance(1000);
  click(kX + 10, rowY(2));  // the same item again, not a double click: no change
  EXPECT_EQ(parent.notes.size(), 1u);

  // Keys move the selection and scroll it into view; each change notifies.
  // (The main window never sees the keys the list used.)
  clear();
  key(kDown);
  EXPECT_EQ(listGetCurSel(l), 3);
  key(kPageDown);  // a page is the visible rows less one
  EXPECT_EQ(listGetCurSel(l), 7);
  EXPECT_EQ(listTopIndex(l), 3);
  key(kEnd);
  EXPECT_EQ(listGetCurSel(l), 11);
  EXPECT_EQ(listTopIndex(l), 7);
  key(kEnd);  // already there
  key(kHome);
  EXPECT_EQ(listTopIndex(l), 0);
  key(kUp);  // already at the first
  EXPECT_EQ(count(kNotifySelChange), 4u);
  for (uint32_t m : parent.mainMessages) EXPECT_NE(m, kMsgKeyDown);
  // Every repaint after a key asks for the rows from the new top.
  ASSERT_FALSE(parent.draws.empty());
  EXPECT_EQ(parent.draws.front().item, 0);

  // Messages change the selection without notifying.
  clear();
  EXPECT_EQ(listSetCurSel(l, 5), 5);
  EXPECT_EQ(listSetCurSel(l, -1), kListError);
  EXPECT_EQ(listGetCurSel(l), kListError);
  EXPECT_TRUE(parent.notes.empty());
}

TEST_F(ListBoxTest, DoubleClickNeedsTheSameItemWithinTheInterval) {
  Hwnd l = makeList(0, 4);
  struct Case {
    const char* what;
    int32_t secondRow;
    uint32_t gapMs;
    bool doubleClick;
  };
  const Case cases[] = {
      {"quick, same item", 1, kListDoubleClickMs - 1, true},
      {"too slow", 1, kListDoubleClickMs, false},
      {"other item", 2, 10, false},
      {"below the last item", 4, 10, false},
  };
  for (const Case& c : cases) {
    clock.advance(5000);
    clear();
    click(kX + 10, rowY(1));
    clock.advance(c.gapMs);
    click(kX + 10, rowY(c.secondRow));
    EXPECT_EQ(count(kNotifyDoubleClick), c.doubleClick ? 1u : 0u) << c.what;
  }
  // A third quick click is not a second double click.
  clock.advance(5000);
  clear();
  for (int i = 0; i < 3; ++i) click(kX + 10, rowY(0));
  EXPECT_EQ(count(kNotifyDoubleClick), 1u);
  EXPECT_EQ(listGetCurSel(l), 0);
}

TEST_F(ListBoxTest, ExtendedSelectionWithCtrlShiftDraggingAndKeys) {
  Hwnd l = makeList(kListExtendedSel, 8);
  click(kX + 10, rowY(1));
  withKey(kCtrl, [&] { click(kX + 10, rowY(3)); });
  EXPECT_EQ(listSelectedItems(l), (std::vector<int32_t>{1, 3}));
  withKey(kShift, [&] { click(kX + 10, rowY(4)); });  // range from the anchor (3)
  EXPECT_EQ(listSelectedItems(l), (std::vector<int32_t>{3, 4}));
  withKey(kCtrl, [&] { click(kX + 10, rowY(3)); });  // toggles off
  EXPECT_EQ(listSelectedItems(l), (std::vector<int32_t>{4}));
  EXPECT_EQ(listGetCurSel(l), kListError);  // the caret item (3) is not selected
  EXPECT_EQ(listCaretIndex(l), 3);

  // Dragging with the button held selects the range it covers.
  press(kX + 10, rowY(0));
  test::mouseMove(kX + 10, rowY(2));
  release(kX + 10, rowY(2));
  EXPECT_EQ(listSelectedItems(l), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(listGetCurSel(l), 2);

  // Shift with the keys extends from the anchor, plain keys select one.
  withKey(kShift, [&] { key(kDown); });
  EXPECT_EQ(listSelectedItems(l), (std::vector<int32_t>{0, 1, 2, 3}));
  key(kDown);
  EXPECT_EQ(listSelectedItems(l), (std::vector<int32_t>{4}));

  EXPECT_EQ(listSetSel(l, true, -1), 0);
  EXPECT_EQ(sendMessage(l, kMsgListGetSelCount, 0, 0), 8);
  EXPECT_EQ(listSetSel(l, false, 2), 0);
  EXPECT_EQ(listGetSel(l, 2), 0);
  EXPECT_EQ(listGetSel(l, 3), 1);
  EXPECT_EQ(listSetSel(l, true, 8), kListError);

  // Deleting items keeps the selection on the same entries.
  listDeleteString(l, 0);
  EXPECT_EQ(listSelectedItems(l), (std::vector<int32_t>{0, 2, 3, 4, 5, 6}));
}

TEST_F(ListBoxTest, WheelArrowsPagesAndThumbScrollWithinTheRange) {
  Hwnd l = makeList(0, 20);  // top index 0..15
  test::mouseMove(kX + 10, kY + 10);
  test::mouseWheel(-2);
  EXPECT_EQ(listTopIndex(l), 2 * kListWheelRows);
  test::mouseWheel(-10);
  EXPECT_EQ(listTopIndex(l), 15);
  test::mouseWheel(1);
  EXPECT_EQ(listTopIndex(l), 15 - kListWheelRows);
  // Away from the list the wheel is the main window's.
  test::mouseMove(600, 600);
  test::mouseWheel(1);
  drain();
  EXPECT_EQ(listTopIndex(l), 12);
  EXPECT_EQ(std::count(parent.mainMessages.begin(), parent.mainMessages.end(), kMsgMouseWheel), 1);

  listSetTopIndex(l, 0);
  ListScrollParts parts = listScrollParts(l);
  click(parts.downArrow.left + 2, parts.downArrow.top + 2);
  EXPECT_EQ(listTopIndex(l), 1);
  // Held, the arrow repeats after the delay, then at the repeat rate.
  press(parts.downArrow.left + 2, parts.downArrow.top + 2);
  EXPECT_EQ(listTopIndex(l), 2);
  clock.advance(kScrollRepeatDelayMs);
  test::paintControls();
  clock.advance(kScrollRepeatMs);
  test::paintControls();
  release(parts.downArrow.left + 2, parts.downArrow.top + 2);
  EXPECT_EQ(listTopIndex(l), 4);
  // Page area below the thumb: a page of full rows.
  parts = listScrollParts(l);
  click(parts.thumb.left + 2, parts.thumb.bottom + 1);
  EXPECT_EQ(listTopIndex(l), 9);
  // The thumb dragged to the bottom scrolls to the end, and back to the top.
  parts = listScrollParts(l);
  press(parts.thumb.left + 2, parts.thumb.top + 1);
  test::mouseMove(parts.thumb.left + 2, kY + kH + 40);
  EXPECT_EQ(listTopIndex(l), 15);
  test::mouseMove(parts.thumb.left + 2, kY - 40);
  EXPECT_EQ(listTopIndex(l), 0);
  release(parts.thumb.left + 2, kY - 40);
  // Scrolling never changed the selection.
  EXPECT_EQ(listGetCurSel(l), kListError);
  EXPECT_TRUE(parent.notes.empty());
  // Deleting from the end keeps the last item on the last row.
  listSetTopIndex(l, 15);
  for (int i = 0; i < 3; ++i) listDeleteString(l, listCount(l) - 1);
  EXPECT_EQ(listTopIndex(l), 12);
}

TEST_F(ListBoxTest, DragBeginsAfterPressAndMoveThenDraggingDropped) {
  Hwnd l = makeList(0, 10);
  ASSERT_TRUE(makeDragList(l));
  press(kX + 10, rowY(1));
  EXPECT_EQ(listGetCurSel(l), 1);  // the press still selects
  test::mouseMove(kX + 10 + kDragThresholdPx - 1, rowY(1));
  EXPECT_TRUE(parent.drags.empty());
  test::mouseMove(kX + 10, rowY(3));
  ASSERT_EQ(parent.drags.size(), 2u);
  EXPECT_EQ(parent.drags[0].code, kDragBegin);
  EXPECT_EQ(parent.drags[0].cursor.y, rowY(1));  // where the press was
  EXPECT_EQ(parent.drags[1].code, kDragging);
  EXPECT_EQ(parent.drags[1].itemUnderCursor, 3);
  EXPECT_EQ(cursor(), Cursor::Move);
  EXPECT_EQ(listGetCurSel(l), 1);  // the list does not track during a drag

  // Above the list: one row of scrolling per tick, not per move.
  listSetTopIndex(l, 4);
  clear();
  test::mouseMove(kX + 10, kY - 5);
  test::mouseMove(kX + 12, kY - 5);
  EXPECT_EQ(listTopIndex(l), 3);
  clock.advance(kDragTickMs);
  test::paintControls();  // the timer sends dragging with the pointer held still
  EXPECT_EQ(listTopIndex(l), 2);
  ASSERT_EQ(parent.drags.size(), 3u);
  for (const DragSeen& d : parent.drags) {
    EXPECT_EQ(d.code, kDragging);
    EXPECT_EQ(d.itemUnderCursor, -1);
  }
  // Beside the list (outside its width) nothing scrolls.
  clock.advance(kDragTickMs);
  test::mouseMove(kX - 30, kY - 5);
  EXPECT_EQ(listTopIndex(l), 2);

  clear();
  release(kX + 10, rowY(2));
  ASSERT_EQ(parent.drags.size(), 1u);
  EXPECT_EQ(parent.drags[0].code, kDragDropped);
  EXPECT_EQ(parent.drags[0].cursor.y, rowY(2));
  EXPECT_EQ(cursor(), Cursor::Arrow);
  clock.advance(kDragTickMs * 3);
  test::paintControls();
  EXPECT_EQ(parent.drags.size(), 1u);  // the timer stopped with the drag
}

TEST_F(ListBoxTest, RefusedDragLeavesAPlainSelectionDrag) {
  Hwnd l = makeList(0, 10);
  makeDragList(l);
  parent.beginAnswer = 0;
  press(kX + 10, rowY(0));
  test::mouseMove(kX + 10, rowY(2));
  test::mouseMove(kX + 10, rowY(3));
  release(kX + 10, rowY(3));
  ASSERT_EQ(parent.drags.size(), 1u);
  EXPECT_EQ(parent.drags[0].code, kDragBegin);
  EXPECT_EQ(listGetCurSel(l), 3);
}

TEST_F(ListBoxTest, EscapeOrRightPressCancelsADragAndIsUsedUp) {
  Hwnd l = makeList(0, 10);
  makeDragList(l);
  for (bool byKey : {true, false}) {
    clock.advance(1000);
    clear();
    press(kX + 10, rowY(1));
    test::mouseMove(kX + 10, rowY(3));
    if (byKey) {
      key(kEsc);
    } else {
      test::mouseButton(false, true, kX + 10, rowY(3));
      test::mouseButton(false, false, kX + 10, rowY(3));
    }
    EXPECT_EQ(cursor(), Cursor::Arrow);
    test::mouseMove(kX + 10, rowY(4));  // nothing more until the release
    release(kX + 10, rowY(4));
    drain();
    std::vector<uint32_t> codes;
    for (const DragSeen& d : parent.drags) codes.push_back(d.code);
    EXPECT_EQ(codes, (std::vector<uint32_t>{kDragBegin, kDragging, kDragCancelled})) << byKey;
    for (uint32_t m : parent.mainMessages) {
      EXPECT_NE(m, kMsgKeyDown);
      EXPECT_NE(m, kMsgRButtonDown);
    }
  }
  // Without a drag, Escape is the window's.
  clear();
  key(kEsc);
  EXPECT_EQ(std::count(parent.mainMessages.begin(), parent.mainMessages.end(), kMsgKeyDown), 1);
}

TEST_F(ListBoxTest, InsertionMarkPointsAtAnItemEdgeLeftOfTheListAndGoesAway) {
  Hwnd l = makeList(0, 3);
  makeDragList(l);
  auto shown = [&](int32_t x, int32_t y) {
    return display->composeVisible()[size_t(y) * 1024 + x] & 0xFFFFFF;
  };
  dragDrawInsert(main, l, 2);
  const video::Rect mark = dragInsertRect(l);
  ASSERT_GT(mark.width(), 0);
  EXPECT_LE(mark.right, kX);                                 // beside the list, not over it
  EXPECT_EQ((mark.top + mark.bottom) / 2, kY + 2 * kItemH);  // centred on the top edge of item 2
  test::paintControls();
  const int32_t cx = mark.left + 2, cy = (mark.top + mark.bottom) / 2;
  EXPECT_NE(shown(cx, cy), 0u);
  dragDrawInsert(main, l, 3);  // after the last item
  EXPECT_EQ((dragInsertRect(l).top + dragInsertRect(l).bottom) / 2, kY + 3 * kItemH);
  for (int32_t refused : {-1, 4}) {
    dragDrawInsert(main, l, refused);
    EXPECT_EQ(dragInsertRect(l).width(), 0) << refused;
  }
  test::paintControls();
  EXPECT_EQ(shown(cx, cy), 0u);
  dragDrawInsert(nullptr, l, 1);  // not the list's parent
  EXPECT_EQ(dragInsertRect(l).width(), 0);
}

TEST_F(ListBoxTest, DestroyingTheListInsideAnyOfItsNotificationsIsSafe) {
  struct Case {
    const char* what;
    std::function<bool(uint32_t, WParam, LParam)> when;  // destroy on this message
    std::function<void(ListBoxTest&, Hwnd)> act;
  };
  auto note = [](uint16_t code) {
    return [code](uint32_t m, WParam w, LParam) { return m == WM_COMMAND && hiWord(w) == code; };
  };
  auto drag = [](uint32_t code) {
    return [code](uint32_t m, WParam, LParam l) {
      return m == dragListMessage() && reinterpret_cast<const DragListInfo*>(l)->notification == code;
    };
  };
  const Case cases[] = {
      {"selection change", note(kNotifySelChange), [](ListBoxTest& t, Hwnd) { t.click(kX + 10, rowY(1)); }},
      {"double click", note(kNotifyDoubleClick),
       [](ListBoxTest& t, Hwnd) {
         t.click(kX + 10, rowY(1));
         t.click(kX + 10, rowY(1));
       }},
      {"key selection", note(kNotifySelChange),
       [](ListBoxTest& t, Hwnd l) {
         setFocus(l);
         t.key(kDown);
       }},
      {"selection tracking above the list, by the timer",
       [n = std::make_shared<int>(0)](uint32_t m, WParam w, LParam) {
         return m == WM_COMMAND && hiWord(w) == kNotifySelChange && ++*n == 3;
       },
       [](ListBoxTest& t, Hwnd l) {
         t.parent.beginAnswer = 0;  // no drag: the list tracks
         listSetTopIndex(l, 5);
         t.press(kX + 10, rowY(2));         // change 1
         test::mouseMove(kX + 10, kY - 5);  // change 2: one row up
         t.clock.advance(1000);
         test::paintControls();  // change 3, from the timer
       }},
      {"draw request", [](uint32_t m, WParam, LParam) { return m == WM_DRAWITEM; },
       [](ListBoxTest&, Hwnd l) {
         invalidate(l);
         test::paintControls();
       }},
      {"drag begin", drag(kDragBegin),
       [](ListBoxTest& t, Hwnd) {
         t.press(kX + 10, rowY(0));
         test::mouseMove(kX + 10, rowY(3));
       }},
      {"dragging", drag(kDragging),
       [](ListBoxTest& t, Hwnd) {
         t.press(kX + 10, rowY(0));
         test::mouseMove(kX + 10, rowY(3));
       }},
      {"dragging by the timer", drag(kDragging),
       [drag](ListBoxTest& t, Hwnd) {
         t.parent.hook = nullptr;  // armed below, after the drag began
         t.press(kX + 10, rowY(0));
         test::mouseMove(kX + 10, rowY(3));
         t.armDestroy(drag(kDragging));
         t.clock.advance(kDragTickMs);
         test::paintControls();
       }},
      {"dropped", drag(kDragDropped),
       [](ListBoxTest& t, Hwnd) {
         t.press(kX + 10, rowY(0));
         test::mouseMove(kX + 10, rowY(3));
       }},
      {"cancelled", drag(kDragCancelled),
       [](ListBoxTest& t, Hwnd) {
         t.press(kX + 10, rowY(0));
         test::mouseMove(kX + 10, rowY(3));
         t.key(kEsc);
       }},
  };
  for (const Case& c : cases) {
    test::reset();
    clear();
    parent.hook = nullptr;
    parent.beginAnswer = 1;
    main = createMainWindow("t", parentProc, Backend::Null);
    list = makeList(0, 10);
    makeDragList(list);
    armDestroy(c.when);
    c.act(*this, list);
    // Whatever comes next goes nowhere near the dead list.
    test::mouseMove(kX + 20, rowY(4));
    release(kX + 20, rowY(4));
    test::mouseButton(false, true, kX + 20, rowY(4));
    test::mouseButton(false, false, kX + 20, rowY(4));
    key(kEsc);
    clock.advance(kDragTickMs * 2);
    test::paintControls();
    test::paintControls();
    EXPECT_FALSE(isWindow(list)) << c.what;
    EXPECT_EQ(parent.strayDraws, 0) << c.what;
    EXPECT_EQ(cursor(), Cursor::Arrow) << c.what;
    EXPECT_EQ(listCount(list), 0) << c.what;
  }
}

}  // namespace
