// Drawing on the display: fills, tiles, blends, bevels, frames, the text
// styles and screenshots.
#include "platform/draw.h"

#include <fcntl.h>
#include <host/sys.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/folders.h"
#include "platform/backdrop.h"
#include "platform/pixels.h"

namespace bv {

uint32_t uiColorLight = 0;
uint32_t uiColorDark = 0;
// A source rectangle of 756 x 512 pixels.
Rect backgroundTile{0, 600, 756, 1112};

namespace {

namespace video = host::video;

Rect clipTo(const Rect& r, int32_t width, int32_t height) {
  // Intersects r with 0..width x 0..height. For example, {-5, 10, 1100, 800} on 1024 x 768 gives
  // {0, 10, 1024, 768}. The result can be empty or inverted, so callers test width() and height().
  return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
}

// Locks a surface for a blend, with the lost-page protocol: kOk when locked;
// DDERR_SURFACELOST after a successful restore (the caller skips its work).
host::Status lockForBlend(Surface* s, video::LockInfo& info) {
  // Unlike withRestore in display.cpp, a successful restore returns DDERR_SURFACELOST, so callers
  // know nothing is locked.
  for (;;) {
    host::Status st = s->lock(info);
    if (st == video::DDERR_SURFACELOST) {
      host::Status restored = restoreSurfaces();
      return restored == host::kOk ? video::DDERR_SURFACELOST : restored;
    }
    if (st == video::DDERR_WASSTILLDRAWING) continue;
    return st;
  }
}

PixelBuffer bufferOf(const video::LockInfo& li) {
  return {li.pixels, li.pitch, li.width, li.height,
          makePixelFormat(li.format.bits, li.format.rMask, li.format.gMask, li.format.bMask)};
}

template <typename BlendFn>
host::Status blendWith(Surface* destination, Surface* source, BlendFn&& fn) {
  if (!destination || !source) return host::E_INVALIDARG;
  // The blend functions read both buffers, so the depths must match. Otherwise E_INVALIDARG is
  // returned and nothing is drawn.
  if (destination->depth() != source->depth()) return host::E_INVALIDARG;
  video::LockInfo dl, sl;
  host::Status st = lockForBlend(destination, dl);
  // A lost page counts as success: the blend is skipped, and restoreSurfaces has already asked for
  // a redraw.
  if (st != host::kOk) return st == video::DDERR_SURFACELOST ? host::kOk : st;
  if (source != destination) {
    st = lockForBlend(source, sl);
    if (st != host::kOk) {
      // The destination is unlocked before returning, so a failed source lock leaves no lock
      // behind.
      destination->unlock();
      return st == video::DDERR_SURFACELOST ? host::kOk : st;
    }
  } else {
    // Blending a surface onto itself locks it once and uses the same memory for both buffers.
    sl = dl;
  }
  PixelBuffer d = bufferOf(dl), s = bufferOf(sl);
  // The source's own key is used when it has one, else the key last set by setColorKey.
  const uint32_t key = source->hasColorKey() ? source->colorKey() : display.colorKeyValue;
  fn(d, s, key);
  if (source != destination) source->unlock();
  destination->unlock();
  return host::kOk;
}

int writeAll(int fd, const std::vector<uint8_t>& data) {
  size_t done = 0;
  while (done < data.size()) {
    // Partial writes are continued from where they stopped. A write interrupted by a signal is
    // retried, and an error or a zero-byte write gives -1.
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    done += static_cast<size_t>(n);
  }
  return 0;
}

void showScreenshotError(const char* text) {
  host::sys::messageBox(text, "Screenshot", host::sys::BoxIcon::Stop);
}

// Steps 2 to 6 of the screenshot: read, convert and write the surface into an
// open file. Closes the file; removes it on failure.
bool writeScreenshot(int fd, Surface* surface, const std::string& fileName) {
  // Closes and removes the file so no partial screenshot is left behind. A null message fails
  // without a box.
  auto fail = [&](const char* message) {
    ::close(fd);
    ::unlink(fileName.c_str());
    if (message) showScreenshotError(message);
    return false;
  };
  if (!surface) return fail("Couldn't get surface ddsd for bitmap save");
  std::vector<uint8_t> bmp;
  // A surface already locked through lock() is read through that lock and stays locked afterwards.
  if (display.lockedSurface == surface) {
    bmp = encodeScreenshotBmp(lockedPixels());
  } else {
    video::LockInfo li;
    // Here a lost page counts as a failure; the file is removed.
    if (lockForBlend(surface, li) != host::kOk) return fail("Couldn't lock source");
    bmp = encodeScreenshotBmp(bufferOf(li));
    surface->unlock();
  }
  if (writeAll(fd, bmp) != 0) {
    host::sys::debugOutput("screenshot: write failed\n");
    return fail(nullptr);
  }
  // A failed close still removes the file, without a message.
  if (::close(fd) != 0) {
    ::unlink(fileName.c_str());
    return false;
  }
  return true;
}

std::string screenshotName(int n) {
  // Screenshots are the player's files: the user's data folder when installed.
  return userFilePath(UserFolder::Data, "snapshot" + std::to_string(n) + ".bmp");
}

}  // namespace

host::Status fillRect(const Rect* rect, Surface* surface, uint32_t pixel) {
  // A colour fill needs no source; kBltWait has the host wait rather than return busy.
  return blt(rect, nullptr, surface, nullptr, video::kBltColorFill | video::kBltWait, pixel);
}

host::Status tile(const Rect& sourceRect, Surface* source, Surface* destination, const Rect* destinationRect,
                  bool keyed) {
  // A tile of zero or negative size would loop forever below, so it is refused.
  if (!source || !destination) return host::E_INVALIDARG;
  const int32_t w = sourceRect.width(), h = sourceRect.height();
  if (w <= 0 || h <= 0) return host::E_INVALIDARG;
  Rect d = destinationRect ? *destinationRect : Rect{0, 0, display.screenWidth, display.screenHeight};
  d = clipTo(d, destination->width(), destination->height());
  const uint32_t flags = keyed ? uint32_t{video::kBltSrcColorKey} : 0u;
  host::Status result = host::kOk;
  for (int32_t y = d.top; y < d.bottom;) {
    // Offsets are taken from page coordinates, so the pattern stays aligned to (0, 0) across
    // separate calls. For example, with a 100 x 50 tile and d.left = 130, the first piece takes
    // source columns 30..100 and is 70 wide.
    const int32_t offY = y % h;
    const int32_t bandH = std::min(h - offY, d.bottom - y);
    for (int32_t x = d.left; x < d.right;) {
      const int32_t offX = x % w;
      const int32_t pieceW = std::min(w - offX, d.right - x);
      Rect piece{sourceRect.left + offX, sourceRect.top + offY, sourceRect.left + offX + pieceW,
                 sourceRect.top + offY + bandH};
      // result keeps only the last piece's status.
      result = bltFast(x, y, source, destination, &piece, flags);
      x += pieceW;
    }
    y += bandH;
  }
  // The backdrop lighting covers the whole clipped area once all pieces are down.
  if (backdropLit() && source == display.menuBitmap.get() && sourceRect == kBackdropTile)
    lightBackdrop(destination, d);
  return result;
}

host::Status lightBackdrop(Surface* target, const Rect& rect) {
  if (!target) return host::E_INVALIDARG;
  const Rect r = clipTo(rect, target->width(), target->height());
  if (r.width() <= 0 || r.height() <= 0) return host::kOk;
  video::LockInfo li;
  const host::Status st = lockForBlend(target, li);
  if (st != host::kOk) return st == video::DDERR_SURFACELOST ? host::kOk : st;
  PixelBuffer b = bufferOf(li);
  // The lighting is computed against the screen size, not the target's size.
  const int w = display.screenWidth, h = display.screenHeight;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x)
      writePixel(b, x, y, scalePixel(readPixel(b, x, y), b.format, backdropLight(x, y, w, h)));
  target->unlock();
  return host::kOk;
}

host::Status castShadow(Surface* target, const Rect& clip, const Rect& placed, Surface* source,
                        const Rect& pictureRect, int dx, int dy) {
  if (!target || !source) return host::E_INVALIDARG;
  const int pw = placed.width(), ph = placed.height();
  if (pw <= 0 || ph <= 0 || pictureRect.width() <= 0 || pictureRect.height() <= 0) return host::kOk;
  // The blur reaches a few pixels beyond the moved picture.
  const int spread = std::max(1, std::min(std::abs(dx), std::abs(dy)) / 2);
  // The shadow area is the placed rectangle moved by (dx, dy), grown by the spread, then clipped
  // to clip and to the target.
  Rect area{placed.left + dx - spread, placed.top + dy - spread, placed.right + dx + spread,
            placed.bottom + dy + spread};
  area = {std::max(area.left, clip.left), std::max(area.top, clip.top), std::min(area.right, clip.right),
          std::min(area.bottom, clip.bottom)};
  area = clipTo(area, target->width(), target->height());
  if (area.width() <= 0 || area.height() <= 0) return host::kOk;
  return blendWith(target, source, [&](PixelBuffer& d, const PixelBuffer& s, uint32_t key) {
    // Whether the picture covers page point (px, py) where it is shown.
    auto covers = [&](int px, int py) {
      if (px < placed.left || py < placed.top || px >= placed.right || py >= placed.bottom) return false;
      // Page points map proportionally onto the picture with truncating division. A 200-wide
      // placement of a 100-wide picture maps offset 51 to column 25.
      const int sx = pictureRect.left + (px - placed.left) * pictureRect.width() / pw;
      const int sy = pictureRect.top + (py - placed.top) * pictureRect.height() / ph;
      // Only the colour bits are compared with the key.
      return (readPixel(s, sx, sy) & s.format.allMask) != key;
    };
    const int taps[kShadowTaps][2] = {{0, 0}, {-spread, 0}, {spread, 0}, {0, -spread}, {0, spread}};
    for (int32_t y = area.top; y < area.bottom; ++y)
      for (int32_t x = area.left; x < area.right; ++x) {
        int covered = 0;
        // Each tap looks back through the offset. covered counts how many of the five taps the
        // picture hits, and that count sets the darkening.
        for (const auto& t : taps) covered += covers(x - dx + t[0], y - dy + t[1]);
        if (covered) writePixel(d, x, y, scalePixel(readPixel(d, x, y), d.format, shadowLight(covered)));
      }
  });
}

host::Status blendGlow(int32_t x, int32_t y, Surface* destination, Surface* source, const Rect& sourceRect) {
  return blendWith(destination, source, [&](PixelBuffer& d, const PixelBuffer& s, uint32_t key) {
    // The rectangle is converted field by field to the rectangle type the pixel routines take.
    blendGlowPixels(d, x, y, s, {sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom}, key);
  });
}

host::Status blendAlpha(int32_t x, int32_t y, Surface* destination, Surface* source, const Rect& sourceRect,
                        int alpha) {
  return blendWith(destination, source, [&](PixelBuffer& d, const PixelBuffer& s, uint32_t key) {
    blendAlphaPixels(d, x, y, s, {sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom}, key,
                     alpha);
  });
}

void shadeLine(int x1, int y1, int x2, int y2, int delta) {
  // Draws into the surface locked with lock(); the caller locks first.
  PixelBuffer b = lockedPixels();
  shadeLinePixels(b, x1, y1, x2, y2, delta);
}

void colorLine(int x1, int y1, int x2, int y2, uint32_t pixel) {
  PixelBuffer b = lockedPixels();
  colorLinePixels(b, x1, y1, x2, y2, pixel);
}

void bevel(const Rect& rect, bool raised, int width, uint32_t darkColor, uint32_t lightColor, int delta) {
  PixelBuffer b = lockedPixels();
  bevelPixels(b, {rect.left, rect.top, rect.right, rect.bottom}, raised, width, darkColor, lightColor, delta);
}

void groupFrame(const Rect& rect, Surface* labelSurface, const Rect* labelRect, const Rect& tileRect,
                int width, uint32_t darkColor, uint32_t lightColor, int delta) {
  Surface* target = display.lockedSurface;
  if (!target) return;
  // A sunken bevel with a raised one inset by width inside it forms a groove.
  bevel(rect, false, width, darkColor, lightColor, delta);
  Rect inner{rect.left + width, rect.top + width, rect.right - width, rect.bottom - width};
  bevel(inner, true, width, darkColor, lightColor, delta);
  if (!labelSurface || !labelRect) return;
  const int labelH = labelRect->height();
  Rect dest;
  // The label starts one scaled label height in from the left and is centred vertically on the top
  // edge.
  dest.left = rect.left + scale(labelH);
  dest.top = rect.top - scale(labelH / 2.0);
  dest.right = dest.left + scale(labelRect->width());
  dest.bottom = dest.top + scale(labelH);
  // Released for the copies and locked again at the end, so the caller still holds the lock on
  // return.
  unlock();
  // A strip half a label height wider on each side is tiled first, then the keyed label is
  // stretched over it.
  Rect strip{dest.left - scale(labelH / 2.0), dest.top, dest.right + scale(labelH / 2.0), dest.bottom};
  tile(tileRect, labelSurface, target, &strip, false);
  blt(&dest, labelSurface, target, labelRect, video::kBltSrcColorKey | video::kBltWait);
  lock(target);
}

Surface* workSurface(int32_t width, int32_t height) {
  Surface* current = display.workSurface.get();
  if (current && current->width() >= width && current->height() >= height) return current;
  // With no device or no mode set, whatever exists is returned, possibly null.
  if (!display.device || !display.depth) return current;
  const int32_t maxW = std::max(1024, display.screenWidth), maxH = std::max(768, display.screenHeight);
  // Never smaller than before, so a few sizes of use do not remake it again and again.
  const int32_t w = std::clamp(std::max(width, current ? current->width() : 1), 1, maxW);
  const int32_t h = std::clamp(std::max(height, current ? current->height() : 1), 1, maxH);
  // When the cap allows nothing larger, the current surface is returned even if it is smaller than
  // asked; drawTexturedText clips to it.
  if (current && current->width() >= w && current->height() >= h) return current;
  std::unique_ptr<Surface> made = display.device->createSurface(w, h);
  if (!made) return current;
  // The cyan key is what lets drawTexturedText copy the work surface back without its text pixels.
  setColorKey(made.get(), 0, 255, 255);
  display.workSurface = std::move(made);
  return display.workSurface.get();
}

Surface* workSurface() {
  return workSurface(std::max(1024, display.screenWidth), std::max(768, display.screenHeight));
}

TextExtent drawText(std::string_view text, const Rect& rect, host::text::Font& font, TextColor color,
                    uint32_t format, Surface* surface) {
  if (!surface) return {};
  return host::text::drawText(*surface, text, rect, font, color, format);
}

TextExtent drawShadowText(std::string_view text, const Rect& rect, host::text::Font& font, TextColor color,
                          int dx, int dy, uint32_t format, Surface* surface) {
  Rect moved{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
  // A black copy is drawn at the offset first; the returned extent is the main text's.
  drawText(text, moved, font, {0, 0, 0}, format, surface);
  return drawText(text, rect, font, color, format, surface);
}

TextExtent drawTexturedText(std::string_view text, const Rect& rect, Surface* texture, int originX,
                            int originY, host::text::Font& font, uint32_t format, Surface* target,
                            int textureHeight) {
  if (!texture || !target) return {};
  // Keep the rectangle inside the target and the work surface; the texture
  // origin moves with a clipped left or top edge.
  Rect r = clipTo(rect, target->width(), target->height());
  if (r.width() <= 0 || r.height() <= 0) return {};
  Surface* work = workSurface(r.width(), r.height());
  if (!work) return {};
  r.right = std::min(r.right, r.left + work->width());
  r.bottom = std::min(r.bottom, r.top + work->height());
  if (r.width() <= 0 || r.height() <= 0) return {};
  // Stretching is used only when a textureHeight is given that differs from the rectangle's
  // height.
  const bool stretched = textureHeight > 0 && textureHeight != rect.height();
  const int stripTop = originY;
  // A clipped left or top edge moves the texture origin by the same amount.
  originX += r.left - rect.left;
  originY += r.top - rect.top;
  const int32_t w = r.width(), h = r.height();
  // The target's pixels are saved on the work surface, and the text is drawn on them in the cyan
  // key. The texture is then copied onto the target, and the work surface copied back keyed, so
  // the texture shows only through the text.
  bltFast(0, 0, target, work, &r, 0);
  Rect local{rect.left - r.left, rect.top - r.top, rect.right - r.left, rect.bottom - r.top};
  TextExtent extent = host::text::drawText(*work, text, local, font, {0, 255, 255}, format);
  if (stretched) {
    // The rows of the strip that the visible part of the rectangle covers,
    // stretched onto it.
    const int64_t rh = rect.height();
    // For example, with a rectangle 40 high, textureHeight 20 and 10 rows clipped at the top, the
    // rows start at stripTop + 5. The bottom row is rounded up.
    const int top = stripTop + static_cast<int>((r.top - rect.top) * int64_t(textureHeight) / rh);
    const int bottom =
        stripTop + static_cast<int>(((r.bottom - rect.top) * int64_t(textureHeight) + rh - 1) / rh);
    Rect textureRect{originX, top, originX + w, std::max(bottom, top + 1)};
    const Rect clipped = clipTo(textureRect, texture->width(), texture->height());
    // Drawn only when the needed rows lie fully inside the texture. Otherwise no texture is
    // copied, and the keyed copy back leaves the target as it was.
    if (clipped.width() == w && clipped.height() == textureRect.height())
      blt(&r, texture, target, &textureRect, video::kBltWait);
  } else {
    Rect textureRect{originX, originY, originX + w, originY + h};
    textureRect = clipTo(textureRect, texture->width(), texture->height());
    if (textureRect.width() > 0 && textureRect.height() > 0)
      bltFast(r.left + (textureRect.left - originX), r.top + (textureRect.top - originY), texture, target,
              &textureRect, 0);
  }
  Rect saved{0, 0, w, h};
  bltFast(r.left, r.top, work, target, &saved, video::kBltSrcColorKey);
  return extent;
}

TextExtent drawShadowTexturedText(std::string_view text, const Rect& rect, Surface* texture, int originX,
                                  int originY, host::text::Font& font, int dx, int dy, uint32_t format,
                                  Surface* target, int textureHeight) {
  Rect moved{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
  // The shadow is plain black text; only the main text is textured.
  drawText(text, moved, font, {0, 0, 0}, format, target);
  return drawTexturedText(text, rect, texture, originX, originY, font, format, target, textureHeight);
}

bool saveScreenshot(Surface* surface, const std::string& fileName) {
  // O_TRUNC overwrites an existing file, and O_NOFOLLOW refuses a symbolic link as the final name.
  int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    showScreenshotError("Surface - Could not open output file for Bitmap: Screenshot.bmp!");
    return false;
  }
  return writeScreenshot(fd, surface, fileName);
}

std::string nextScreenshotName() {
  // Returns the first of snapshot1 to snapshot99 that does not exist, else snapshot100, which may
  // already exist.
  for (int n = 1; n <= 99; ++n) {
    std::string name = screenshotName(n);
    if (::access(name.c_str(), F_OK) != 0) return name;
  }
  return screenshotName(100);
}

std::string takeScreenshot() {
  for (int n = 1; n <= 99; ++n) {
    std::string name = screenshotName(n);
    // O_EXCL claims a free name atomically. An existing file moves on to the next number, and any
    // other error stops the search.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return writeScreenshot(fd, display.primary, name) ? name : std::string();
    if (errno != EEXIST) {
      showScreenshotError("Surface - Could not open output file for Bitmap: Screenshot.bmp!");
      return {};
    }
  }
  // When all 99 names are taken, snapshot100 is overwritten. An empty string means failure.
  std::string last = screenshotName(100);
  return saveScreenshot(display.primary, last) ? last : std::string();
}

}  // namespace bv
