// The display: the mode list and the choice of a mode, the two pages of the
// flip chain, the game and menu sheet bitmaps with their cyan colour key, the
// layout scale, the copy primitives with the uniform handling of lost pages,
// and the page flip. One instance (`display`), main thread only.
#pragma once

#include <host/text.h>
#include <host/video.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/modes.h"
#include "platform/pixels.h"

namespace bv {

using Surface = host::video::Surface;
using Rect = host::video::Rect;

// The state of the display. The pages belong to the host display; the
// off-screen surfaces are owned here.
struct DisplayState {
  std::unique_ptr<host::video::Display> device;
  Surface* primary = nullptr;            // the visible page
  Surface* back = nullptr;               // the page all drawing goes to
  std::unique_ptr<Surface> workSurface;  // text work surface, made on first use (see draw.h)
  std::unique_ptr<Surface> gameBitmap;   // "gfx/game32.bmp"
  std::unique_ptr<Surface> menuBitmap;   // "gfx/menu32.bmp"
  Surface* tileSource = nullptr;         // where the world takes tiles and sprites: the game bitmap
  std::vector<DisplayMode> modes;        // 16- and 32-bit modes, sorted ascending
  DisplayMode currentMode;
  std::int32_t screenWidth = 0, screenHeight = 0, depth = 0;
  double layoutScale = 1.0;          // the screens' layout scale (layout.scaleNum / scaleDen)
  LayoutFrame layout;                // the screens' 1024 x 768 layout on this mode: scale and margins
  PixelFormat format;                // masks and channel shifts of the pages
  bool pageTracking = false;         // set once the back page is a real page of a flip chain
  int pageIndex = 0;                 // which page is the back buffer; toggled by every flip
  bool surfacesRestored = false;     // set by restoreSurfaces; the world redraw clears it
  std::uint32_t colorKeyValue = 0;   // pixel value of the colour key last set
  Surface* lockedSurface = nullptr;  // the one surface locked for direct access
  host::video::LockInfo lockInfo;    // its memory while locked
  // The surface owner-drawn child controls paint on when the system asks them
  // to: the back page while a full redraw is pending (after a screen's Enter,
  // after re-activation, after a mode change), else the visible page.
  Surface* controlSurface = nullptr;
};
extern DisplayState display;

// Start-up failures are reported through this hook (the application's
// failure path: log, release, message box, end). It returns false, which the
// caller passes on. The default writes the message to stderr.
using InitFailHandler = bool (*)(const char* message);
void setInitFailHandler(InitFailHandler handler);
// Calls the installed hook with the message; returns false.
bool reportInitFailure(const char* message);

// File names of the two sheets.
inline constexpr const char* kGameBitmapFile = "gfx/game32.bmp";
inline constexpr const char* kMenuBitmapFile = "gfx/menu32.bmp";

// Creates the display on a back end, lists the modes and sets 1024 x 768 x 16.
bool initDisplay(host::Backend backend);
// Chooses a mode for the request (exact, else the largest smaller one), sets
// it and makes both pages anew; false (through the failure hook) when no mode
// fits.
bool setDisplayMode(std::int32_t width, std::int32_t height, std::int32_t depth);
// Sets the mode of a screen: nothing when it equals the current one; after a
// change of depth both sheets are loaded again in the new format. The pages
// are blanked and flipped. Returns true when the mode changed.
bool applyDisplayMode(std::int32_t width, std::int32_t height, std::int32_t depth);
// Releases everything of the display (shutdown).
void releaseDisplay();

// Restores lost pages: sets surfacesRestored, restores the pages, reloads both
// sheets and blanks both pages. 0 on success.
host::Status restoreSurfaces();
// Flips and waits for the flip (paces the frame loop); toggles pageIndex.
host::Status flip();
// Flips without waiting: DDERR_WASSTILLDRAWING when the last frame still shows.
host::Status flipNoWait();

// The two copy primitives, with the lost-page protocol: a lost page is
// restored and the copy skipped (0 returned). A null destination gives
// E_INVALIDARG. Flags are host::video's (kBltSrcColorKey, kBltColorFill, ...).
host::Status bltFast(std::int32_t x, std::int32_t y, Surface* source, Surface* destination,
                     const Rect* sourceRect, std::uint32_t flags);
host::Status blt(const Rect* destinationRect, Surface* source, Surface* destination, const Rect* sourceRect,
                 std::uint32_t flags, std::uint32_t fillPixel = 0);

// Locks one surface for direct pixel work (display.lockInfo); unlock() releases
// it. Only one surface is locked at a time.
host::Status lock(Surface* surface);
void unlock();
// The locked surface's memory as a PixelBuffer (empty when nothing is locked).
PixelBuffer lockedPixels();

// Loads a BMP file into a new off-screen surface of the current depth;
// nullptr when the file is absent or not a valid bitmap.
std::unique_ptr<Surface> loadBitmap(std::string_view name);
// Loads a BMP file again into an existing surface; E_FAIL when it cannot.
host::Status reloadBitmap(Surface* surface, std::string_view name);
// Loads both sheets and sets their cyan key; the game bitmap becomes the tile
// source. False when either is missing. Takes the sheets of a preload of the
// display's depth when one was started (waiting for it to finish).
bool loadSheetBitmaps();
// Starts reading and converting both sheets for pages of `depth` bits on a
// worker thread, so that the work needs neither the window nor the display
// and runs beside their creation. loadSheetBitmaps() joins it; a preload of
// another depth than the display's is dropped there and the sheets are
// loaded again. releaseDisplay() joins and drops one that was never taken.
void preloadSheetBitmaps(std::int32_t depth);
// Sets the surface's source colour key to the colour as the surface converts
// it (so it equals the key colour of a bitmap converted into it); the value is
// also kept in display.colorKeyValue.
void setColorKey(Surface* surface, int red, int green, int blue);

// Pixel value of a colour in the current page format.
std::uint32_t makeColor(int red, int green, int blue);
// The screens' layout is written for 1024 x 768. On the current mode it is
// scaled by min(width / 1024, height / 768) and centred (display.layout), so
// a 4:3 mode scales by its width with no margins and a wider or taller mode
// shows the whole layout with the screen's background in the margins.
// A layout length (a width, a height, a font size, a gap) scaled, rounded
// half up.
int scale(double value);
// A layout x / y position: the margin plus the scaled value.
int layoutX(double value);
int layoutY(double value);
// A rectangle of layout positions.
Rect layoutRect(double left, double top, double right, double bottom);
// A rectangle w x h (layout lengths) with its top-left at layout position (x, y).
Rect layoutPlaced(double x, double y, double width, double height);

// Blanks both pages and draws "Loading..." centred on each, so it shows
// whichever page is visible (start-up).
void drawLoadingText(host::text::Font& font);

}  // namespace bv
