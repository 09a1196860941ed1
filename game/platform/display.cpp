// The display: the mode switch, the flip chain, the sheet bitmaps with their
// colour key, the copy primitives and lost-page handling.
#include "platform/display.h"

#include <host/sys.h>

#include <cstdio>
#include <future>

namespace bv {

// The one display state, read and written by every function in this file and in draw.cpp.
DisplayState display;

namespace {

namespace video = host::video;

// The default failure hook: it prints the message on a line of its own and returns false, the
// value that reportInitFailure passes on.
bool stderrFailure(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  return false;
}

// The installed hook. setInitFailHandler never leaves it null, so reportInitFailure calls it
// without a check.
InitFailHandler initFailHandler = stderrFailure;

// Both sheets converted for pages of one depth (see preloadSheetBitmaps).
struct LoadedSheets {
  // A depth of 0 marks an empty result. It never matches loadDepth(), which gives only 16 or 32,
  // so an empty result is never taken as loaded sheets.
  std::int32_t depth = 0;
  std::unique_ptr<Surface> game, menu;
};
// The preload's result; valid() while a preload was started and not taken.
std::future<LoadedSheets> sheetPreload;

// Waits for a pending preload and returns its sheets. get() leaves the future invalid, so a second
// call returns an empty LoadedSheets. A caller that discards the result destroys the preloaded
// surfaces.
LoadedSheets takeSheetPreload() {
  if (!sheetPreload.valid()) return {};
  return sheetPreload.get();
}

// Forgets the pages and the work surface before the pages are made anew.
void releasePages() {
  // Unlocks first, so no lock outlives the pages it may point into. The work surface was made for
  // the old pages, and workSurface() makes it anew on its next use.
  unlock();
  display.primary = nullptr;
  display.back = nullptr;
  display.workSurface.reset();
}

// Any depth other than 32, including 0 before a mode is set, loads sheets in 16-bit format.
// preloadSheetBitmaps uses the same rule, so the two depths can match.
int32_t loadDepth() {
  return display.depth == 32 ? 32 : 16;
}

}  // namespace

void setInitFailHandler(InitFailHandler handler) {
  // A null handler puts the default back instead of leaving the hook unset.
  initFailHandler = handler ? handler : stderrFailure;
}

bool reportInitFailure(const char* message) {
  // The hook's own result is ignored. False is returned every time, so callers can write return
  // reportInitFailure(...).
  initFailHandler(message);
  return false;
}

bool initDisplay(host::Backend backend) {
  display.device = video::Display::create(backend);
  if (!display.device) return reportInitFailure("Failed to create DirectDraw object.");
  std::vector<DisplayMode> offered;
  // Each host mode is copied into a DisplayMode. buildModeList turns these into the list that
  // chooseMode searches.
  for (const video::Mode& m : display.device->enumerateModes())
    offered.push_back({m.width, m.height, m.depth});
  display.modes = buildModeList(offered);
  if (display.modes.empty()) return reportInitFailure("Failed to enumerate display modes.");
  // The start-up mode. chooseMode may settle on a smaller listed mode when this one is not
  // offered.
  return setDisplayMode(1024, 768, 16);
}

bool setDisplayMode(int32_t width, int32_t height, int32_t depth) {
  // The pages are released before anything can fail. After any failure below, primary and back
  // stay null, and restoreSurfaces and drawLoadingText then treat the display as having no pages.
  releasePages();
  DisplayMode chosen;
  if (!display.device || !chooseMode(display.modes, {width, height, depth}, chosen))
    return reportInitFailure("Failed to set display mode.");
  display.currentMode = chosen;
  display.screenWidth = chosen.width;
  display.screenHeight = chosen.height;
  display.depth = chosen.depth;
  // The layout follows the chosen size, not the requested one. For example, 1280 x 1024 scales by
  // min(1.25, 1.333) = 1.25.
  display.layout = layoutFor(chosen.width, chosen.height);
  display.layoutScale = static_cast<double>(display.layout.scaleNum) / display.layout.scaleDen;
  // The host is given the resolved mode, so the state set above matches what is actually shown.
  if (display.device->setMode({chosen.width, chosen.height, chosen.depth}) != host::kOk)
    return reportInitFailure("Failed to set display mode.");
  display.primary = display.device->primary();
  if (!display.primary) return reportInitFailure("Failed to create primary surface.");
  display.back = display.device->back();
  if (!display.back) return reportInitFailure("Failed to create back surface.");
  // Both pages are pages of a real flip chain: the picture alternates.
  display.pageTracking = true;
  // The pixel format is read from the primary page as the host made it, so makeColor produces
  // values for the mode actually set.
  const video::PixelFormat& f = display.primary->format();
  display.format = makePixelFormat(f.bits, f.rMask, f.gMask, f.bMask);
  // A fresh chain starts with the first page in front.
  display.pageIndex = 0;
  return true;
}

bool applyDisplayMode(int32_t width, int32_t height, int32_t depth) {
  // Compare what the request resolves to, so that a request the list cannot
  // meet exactly does not reset the display on every screen change.
  DisplayMode chosen;
  // Returns false both when nothing changes and when setDisplayMode fails. Callers cannot tell the
  // two apart by the result.
  if (chooseMode(display.modes, {width, height, depth}, chosen) && chosen == display.currentMode)
    return false;
  // Captured before setDisplayMode overwrites display.depth.
  const bool depthChanged = chosen.depth != display.depth;
  if (!setDisplayMode(width, height, depth)) return false;
  // The pages are new: owner-drawn controls paint on the new back page.
  display.controlSurface = display.back;
  if (depthChanged) {
    // The sheets are in the old pixel format. tileSource is cleared with them so nothing keeps
    // pointing at a freed surface.
    display.gameBitmap.reset();
    display.menuBitmap.reset();
    display.tileSource = nullptr;
    // With gameBitmap null, restoreSurfaces only restores the pages and returns before reloading
    // or blanking. loadSheetBitmaps then makes the sheets in the new format, taking a preload of
    // that depth if one exists.
    restoreSurfaces();
    loadSheetBitmaps();
  } else {
    // Same depth: restoreSurfaces reloads the existing sheets in place and blanks the pages.
    restoreSurfaces();
  }
  // Both pages are blanked and one flip is made, so the new mode shows black whichever page ends
  // up in front.
  video::fill(display.primary, nullptr, 0);
  video::fill(display.back, nullptr, 0);
  flip();
  return true;
}

void releaseDisplay() {
  // Waits for any pending preload and drops its sheets, so the worker has finished before the
  // display goes away.
  takeSheetPreload();
  releasePages();
  display.gameBitmap.reset();
  display.menuBitmap.reset();
  display.tileSource = nullptr;
  // The device goes last, after every surface reference held here has been dropped.
  display.device.reset();
}

host::Status restoreSurfaces() {
  // Set even when there is nothing to restore, so every call leads to a world redraw.
  display.surfacesRestored = true;
  // With no pages there is nothing to restore; kOk is returned.
  if (!display.primary || !display.device) return host::kOk;
  if (display.device->surfacesLost()) {
    host::Status st = display.device->restore();
    // A failed restore is returned with the sheets untouched. flip and the copy primitives pass
    // this status on.
    if (st != host::kOk) return st;
    // The host makes the first page the front again.
    display.pageIndex = 0;
  }
  // Before the sheets are loaded there is nothing to reload, and the pages are not blanked.
  if (!display.gameBitmap) return host::kOk;
  // A failed reload shows only on the debug output, from reloadBitmap; the restore still counts as
  // successful.
  reloadBitmap(display.gameBitmap.get(), kGameBitmapFile);
  if (display.menuBitmap) reloadBitmap(display.menuBitmap.get(), kMenuBitmapFile);
  // Blanking hides whatever a lost page held until the caller redraws.
  video::fill(display.primary, nullptr, 0);
  video::fill(display.back, nullptr, 0);
  return host::kOk;
}

namespace {

// The lost-page protocol around one operation.
template <typename Op>
host::Status withRestore(Op&& op) {
  // The operation is retried while the host is still drawing. A lost page is restored and its
  // status returned without running the operation again, so kOk can mean the work was skipped. Any
  // other status is returned as it is.
  for (;;) {
    host::Status st = op();
    if (st == video::DDERR_SURFACELOST) return restoreSurfaces();
    if (st == video::DDERR_WASSTILLDRAWING) continue;
    return st;
  }
}

void togglePage() {
  // Alternates pageIndex: 0 ^ 1 = 1 and 1 ^ 1 = 0. Flips made before pageTracking is set leave it
  // at 0.
  if (display.pageTracking) display.pageIndex ^= 1;
}

}  // namespace

host::Status flip() {
  if (!display.device) return host::E_INVALIDARG;
  for (;;) {
    // true asks the host to wait until the flip can be made, which paces the frame loop.
    host::Status st = display.device->flip(true);
    if (st == host::kOk) {
      // The page index changes only on a successful flip.
      togglePage();
      return st;
    }
    // A lost page is restored and the flip skipped (the picture is redrawn).
    if (st == video::DDERR_SURFACELOST) return restoreSurfaces();
    // While the host is still drawing, the flip is tried again.
    if (st != video::DDERR_WASSTILLDRAWING) return st;
  }
}

host::Status flipNoWait() {
  if (!display.device) return host::E_INVALIDARG;
  for (;;) {
    // Unlike flip(), a lost page is restored and the flip tried again. Any other failure,
    // including DDERR_WASSTILLDRAWING, goes straight back to the caller.
    host::Status st = display.device->flip(false);
    if (st == host::kOk) {
      togglePage();
      return st;
    }
    if (st != video::DDERR_SURFACELOST) return st;
    st = restoreSurfaces();
    if (st != host::kOk) return st;
  }
}

host::Status bltFast(int32_t x, int32_t y, Surface* source, Surface* destination, const Rect* sourceRect,
                     uint32_t flags) {
  // Only the destination is checked; a null source is passed through to the host.
  if (!destination) return host::E_INVALIDARG;
  return withRestore([&] { return video::bltFast(destination, x, y, source, sourceRect, flags); });
}

host::Status blt(const Rect* destinationRect, Surface* source, Surface* destination, const Rect* sourceRect,
                 uint32_t flags, uint32_t fillPixel) {
  if (!destination) return host::E_INVALIDARG;
  return withRestore(
      [&] { return video::blt(destination, destinationRect, source, sourceRect, flags, fillPixel); });
}

host::Status lock(Surface* surface) {
  if (!surface) return host::E_INVALIDARG;
  // Releasing any earlier lock keeps at most one surface locked. lockInfo is cleared so a failed
  // lock leaves lockedPixels() empty.
  unlock();
  display.lockInfo = {};
  return withRestore([&] {
    host::Status st = surface->lock(display.lockInfo);
    // lockedSurface is set only on success. After a lost page, withRestore returns the restore's
    // status with nothing locked, so callers must test lockedSurface or lockedPixels(), not the
    // status alone.
    if (st == host::kOk) display.lockedSurface = surface;
    return st;
  });
}

void unlock() {
  // Safe to call with nothing locked; it then only clears the state.
  if (display.lockedSurface) display.lockedSurface->unlock();
  display.lockedSurface = nullptr;
  display.lockInfo = {};
}

PixelBuffer lockedPixels() {
  PixelBuffer b;
  // Returns a default PixelBuffer when nothing is locked or the lock gave no memory.
  if (!display.lockedSurface || !display.lockInfo.pixels) return b;
  const video::LockInfo& li = display.lockInfo;
  b.pixels = li.pixels;
  b.pitch = li.pitch;
  b.width = li.width;
  b.height = li.height;
  // The format is rebuilt from the lock's masks, so it describes the locked surface, which may
  // differ from the pages.
  b.format = makePixelFormat(li.format.bits, li.format.rMask, li.format.gMask, li.format.bMask);
  return b;
}

std::unique_ptr<Surface> loadBitmap(std::string_view name) {
  return video::loadBmp(name, loadDepth());
}

host::Status reloadBitmap(Surface* surface, std::string_view name) {
  if (!surface) return host::E_INVALIDARG;
  // Any host failure is reported as E_FAIL, after a debug message.
  host::Status st = video::reloadBmp(*surface, name);
  if (st != host::kOk) {
    host::sys::debugOutput("ddcopybitmap failed\n");
    return host::E_FAIL;
  }
  return host::kOk;
}

void preloadSheetBitmaps(std::int32_t depth) {
  // An earlier preload is waited for and dropped before a new one replaces it.
  takeSheetPreload();
  const std::int32_t d = depth == 32 ? 32 : 16;
  // Only host::video's file reading and conversion run on the worker; it
  // touches no game state.
  sheetPreload = std::async(std::launch::async, [d] {
    LoadedSheets s;
    s.depth = d;
    s.game = video::loadBmp(kGameBitmapFile, d);
    s.menu = video::loadBmp(kMenuBitmapFile, d);
    return s;
  });
}

bool loadSheetBitmaps() {
  LoadedSheets pre = takeSheetPreload();
  // The preload is used only when its depth matches and both sheets loaded. Otherwise both sheets
  // are loaded again on this thread.
  if (pre.depth == loadDepth() && pre.game && pre.menu) {
    display.gameBitmap = std::move(pre.game);
    display.menuBitmap = std::move(pre.menu);
  } else {
    pre = {};  // the old surfaces go before new ones are made
    display.gameBitmap = loadBitmap(kGameBitmapFile);
    display.menuBitmap = loadBitmap(kMenuBitmapFile);
  }
  // Set even when loading failed, in which case it is null.
  display.tileSource = display.gameBitmap.get();
  if (!display.gameBitmap || !display.menuBitmap) return false;
  // Cyan (0, 255, 255) is the key of both sheets. Because the menu sheet is keyed last,
  // display.colorKeyValue ends up holding its value.
  setColorKey(display.gameBitmap.get(), 0, 255, 255);
  setColorKey(display.menuBitmap.get(), 0, 255, 255);
  return true;
}

void setColorKey(Surface* surface, int red, int green, int blue) {
  if (!surface) return;
  // The colour is mapped through this surface's own format. Values outside 0..255 wrap modulo 256
  // in the cast.
  uint32_t key =
      surface->mapRgb(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue));
  // The last key set wins. blendWith falls back to it when a source surface has no key of its own.
  display.colorKeyValue = key;
  surface->setColorKey(key);
}

uint32_t makeColor(int red, int green, int blue) {
  // Uses the page format, not the format of any sheet.
  return makeColor(display.format, red, green, blue);
}

int scale(double value) {
  return display.layout.size(value);
}

int layoutX(double value) {
  return display.layout.x(value);
}

int layoutY(double value) {
  return display.layout.y(value);
}

Rect layoutRect(double left, double top, double right, double bottom) {
  return {layoutX(left), layoutY(top), layoutX(right), layoutY(bottom)};
}

Rect layoutPlaced(double x, double y, double width, double height) {
  const int left = layoutX(x), top = layoutY(y);
  // The size is scaled on its own, so the width is exactly scale(width); for example, 50 at scale
  // 1.25 gives 63. In layoutRect, the width is the difference of two separately rounded positions.
  return {left, top, left + scale(width), top + scale(height)};
}

void drawLoadingText(host::text::Font& font) {
  // Needs both pages; before a mode is set it draws nothing.
  if (!display.primary || !display.back) return;
  video::fill(display.primary, nullptr, 0);
  video::fill(display.back, nullptr, 0);
  Rect screen{0, 0, display.screenWidth, display.screenHeight};
  const uint32_t format = host::text::kAlignCenter | host::text::kAlignVCenter | host::text::kSingleLine;
  // The text goes on both pages, so it shows whichever page is in front.
  host::text::drawText(*display.primary, "Loading...", screen, font, {220, 160, 60}, format);
  host::text::drawText(*display.back, "Loading...", screen, font, {220, 160, 60}, format);
  // Shown at once: the rest of start-up runs before the message loop would
  // present it.
  display.device->markFrontDirty();
  display.device->presentIfDirty();
}

}  // namespace bv
