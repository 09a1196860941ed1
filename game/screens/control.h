// Screen controls: the base class of every screen (main menu, options, key
// configuration, pre-game setup, map preview, the game), the switch between
// screens and the screens' common per-frame and message work.
//
// Exactly one screen is current (currentControl). The main loop calls
// its Frame while the application is active; the window procedure offers it
// every message first. Screens change only through switchTo, always from
// inside a screen operation.
#pragma once

#include <host/ui.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "screens/focus.h"

namespace bv {

class OComCtrl;

// Keys that act once (F5, Print Screen, and the screens' own Escape, Enter,
// F7, F8) are accepted at most once per this interval, and not before it has
// passed since the screen was entered.
inline constexpr std::uint32_t kKeyRepeatMs = 500;

class BaseControl {
 public:
  // A screen with `childCount` child slots (ids 0 .. childCount-1).
  explicit BaseControl(int childCount);
  virtual ~BaseControl();
  BaseControl(const BaseControl&) = delete;
  BaseControl& operator=(const BaseControl&) = delete;

  // ---- virtual operations, in slot order ---------------------------------------
  // The screen became current: empties the child table, resets the flags and
  // ticks, and makes the back page the control surface. A derived Enter then
  // sets its mode, creates its children and sets needsRedraw.
  virtual void Enter();
  // The screen stops being current: deletes every child, copies the visible
  // page to the back page and flips, stops the countdown.
  virtual void Leave();
  // Common per-frame work: ticks, input, Alt+Tab, music upkeep, the F5 music
  // rescan and the Print Screen shot (each debounced), and a pending full
  // redraw with the children.
  virtual void Frame();
  // Draws the whole screen on the back page (base: nothing).
  virtual void Redraw();
  // Common child-control handling; returns the message's result, or -1 when
  // the message was not handled and the default handling should continue.
  virtual host::ui::LResult HandleMessage(host::ui::Hwnd window, std::uint32_t message, host::ui::WParam w,
                                          host::ui::LParam l);

  // ---- keyboard and gamepad -------------------------------------------------------
  // The items the focus can rest on, in Tab order, with their rectangles as
  // laid out now (base: none, so the screen takes no focus).
  virtual std::vector<FocusItem> focusItems() const;
  // Carries out a menu action; true when it was used. Keys arrive as
  // messages (Return and Escape without a focused item are left to the
  // screen's own polled keys); the pads are read in Frame. Base: the arrows
  // and Tab move the focus (a pad's Up and Down step through a focused list
  // or drop-down list first, its Left and Right move a focused scroll bar),
  // Accept presses the focused item (keyboard Accept is debounced like the
  // screens' other keys), and from a pad Accept without a focused item
  // calls acceptDefault and Back calls goBack.
  virtual bool menuAction(MenuAction action, bool fromPad);
  // What Return does on this screen before the focus was placed (the pads'
  // A then does the same); base: nothing.
  virtual void acceptDefault() {}
  // What Escape does on this screen (the pads' B then does the same); base:
  // nothing.
  virtual void goBack() {}
  // Puts the focus on the item `id` (-1: no item): a text field, drop-down
  // list or list box then also takes the keyboard, any other item leaves the
  // keyboard with the screen. Updates the marks.
  void setFocusTo(int id);
  // The focused item's id, or -1 while the focus has not been placed.
  int focusedId = -1;
  // The item under the mouse pointer, or -1.
  int hoverId = -1;

  // ---- child table ---------------------------------------------------------------
  // The child at control id `id`, or null for an id outside the table or an
  // empty slot (a command posted just before a switch can name an id of
  // another screen's table).
  OComCtrl* child(std::int64_t id) const;
  // Registers a wrapper at its id, owned by the screen until Leave; a wrapper
  // already there is deleted. An id outside the table deletes the wrapper.
  void setChild(int id, std::unique_ptr<OComCtrl> control);
  // Deletes every registered child.
  void deleteChildren();

  // ---- members -------------------------------------------------------------------
  std::vector<std::unique_ptr<OComCtrl>> children;  // indexed by control id
  const int childCount;
  std::uint8_t needsRedraw = 0;       // the next Frame redraws everything
  std::uint32_t enterTick = 0;        // tick count when the screen was entered
  std::uint32_t lastKeyTick = 0;      // last accepted debounced key action
  std::uint32_t currentTick = 0;      // tick count at the start of this Frame
  std::uint32_t previousTick = 0;     // currentTick of the previous Frame
  std::uint8_t keyReady = 0;          // set once kKeyRepeatMs passed since lastKeyTick
  std::uint8_t musicKeyEnabled = 0;   // F5 is honoured
  std::uint8_t flipAfterRedraw = 0;   // flip once before the next full redraw
  int framesSinceEnter = 0;           // Frame calls since Enter
  int countdown = 0;                  // milliseconds; a delay before a switch
  std::uint8_t countdownRunning = 0;  // the countdown is active

 protected:
  // Presses item `id` for Accept: a button or check box gets the click it
  // would get from the mouse (posted, like the screens' key commands; a
  // button with a press sound plays it), a text field passes the focus on
  // to the next item. Returns false for items it does not know.
  virtual bool pressItem(int id);
  // Shows the focus and the hover highlight around their items' rectangles
  // as laid out now, and follows the keyboard focus when a click moved it
  // into another control. Called by Frame; screens that re-lay out call it
  // again.
  void updateMarks();
  // Reads both pads' menu buttons and carries out their actions (Frame).
  void readPads();

  // Takes a debounced key action: true (and the key gate closed for the next
  // kKeyRepeatMs) when the gate is open and the key is down.
  bool takeKeyAction(bool keyIsDown);

 private:
  PadMenuReader padReaders_[2];
  host::ui::Hwnd lastKeyboardFocus_ = nullptr;
};

// The screen the main loop drives and the window procedure asks first; null
// before start-up has finished and after the Quit command. One for the
// program (not part of the saved settings).
extern BaseControl* currentControl;

// Mark slots and looks of the two highlights.
inline constexpr std::uint32_t kHoverMarkSlot = 0;
inline constexpr std::uint32_t kFocusMarkSlot = 1;

// The only way to change screens: the current screen's Leave (while it is
// still current), currentControl = next, then next's Enter (with next
// already current). A null current screen skips Leave; a null next leaves
// no screen current.
void switchTo(BaseControl* next);

// The screens of the program, each one object for the whole run. The program
// registers them at start; others look them up (the base Frame needs to know
// the game screen, the window procedure ends a game through it).
enum class ScreenId { Game, Menu, Options, KeySet, PreGame, MiniMap, Count };
void registerScreen(ScreenId id, BaseControl* screen);
// The registered screen, or null.
BaseControl* screen(ScreenId id);

}  // namespace bv
