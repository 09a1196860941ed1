// Sprites: frames, animation, the process-wide draw target and clipped
// drawing.
#include "world/sprite.h"

#include <host/sys.h>

#include <algorithm>
#include <cmath>

#include "platform/display.h"
#include "platform/draw.h"
#include "world/geometry.h"

namespace bv {

namespace {
// Process-wide draw target; a null surface makes drawing fall back to the display's back page and
// page index.
DrawTarget gTarget;
}  // namespace

// Callers set the surface, the clip rectangle and the page through this reference before drawing,
// and reset them afterwards; every sprite draw reads it.
DrawTarget& drawTarget() {
  return gTarget;
}

Surface* drawSurface() {
  return gTarget.surface ? gTarget.surface : display.back;
}

int drawPage() {
  // The result is masked to 0 or 1 because it indexes the two-element drawnX/drawnY records.
  return (gTarget.surface ? gTarget.page : display.pageIndex) & 1;
}

// Frames are laid out in 20-pixel cells on a 40-cell sheet. Example for terrain rows 132-159,
// rectangle (640, 0)-(660, 20): cw = 32 - 32 + 1 = 1, first = (40 - 32) / 1 = 8, so n = 3 gives
// (700, 0). For n = 9, k = 1 and row = 1, which gives (0 + 20, 20).
SheetPos SheetFrame(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t n) {
  const std::int32_t cw = std::max(1, floorDiv(x2 - 1, 20) - floorDiv(x1, 20) + 1);
  const std::int32_t ch = std::max(1, floorDiv(y2 - 1, 20) - floorDiv(y1, 20) + 1);
  // The number of frames that still fit in the first row, from x1's cell up to column 40.
  const std::int32_t first = (40 - floorDiv(x1, 20)) / cw;
  if (n < first) return {x1 + n * cw * 20, y1};
  const std::int32_t perRow = std::max(1, 40 / cw);
  const std::int32_t k = n - first;
  const std::int32_t row = k / perRow + 1;
  // Wrapped rows keep x1's offset inside its cell and step down by whole frame heights.
  return {(x1 % 20) + (k % perRow) * cw * 20, y1 + ch * 20 * row};
}

Sprite::Sprite() {
  // The limits are exclusive, so with clamping on the position can reach screenWidth and
  // screenHeight.
  bounds[2] = display.screenWidth + 1;
  bounds[3] = display.screenHeight + 1;
}

Sprite::Sprite(std::int32_t w, std::int32_t h, std::int32_t count, Surface* source)
    : width(w), height(h), frameCount(std::max(1, count)), surface(source) {
  frameTick = host::sys::tickCount();
  // With this limit, clamping keeps the whole frame on screen: x stays at or below screenWidth -
  // width.
  bounds[2] = display.screenWidth - width + 1;
  bounds[3] = display.screenHeight - height + 1;
}

Sprite::Sprite(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, Surface* source)
    : width(x2 - x1), height(y2 - y1), frameCount(1), surface(source) {
  inlineFrame = {x1, y1};
  frameTick = host::sys::tickCount();
  bounds[2] = display.screenWidth - width + 1;
  bounds[3] = display.screenHeight - height + 1;
}

void Sprite::ClampPosition() {
  if (!clamp) return;
  // The range is [bounds[0], bounds[2] - 1]. When the limit is below the minimum, std::max lets
  // the minimum win.
  x = std::max(bounds[0], std::min(x, bounds[2] - 1));
  y = std::max(bounds[1], std::min(y, bounds[3] - 1));
}

void Sprite::MoveTo(std::int32_t nx, std::int32_t ny) {
  // The previous position is saved before clamping, so prevX/prevY hold the last stored position,
  // not the requested one.
  prevX = x;
  prevY = y;
  x = nx;
  y = ny;
  ClampPosition();
}

void Sprite::MoveBy(std::int32_t dx, std::int32_t dy) {
  prevX = x;
  prevY = y;
  x += dx;
  y += dy;
  ClampPosition();
}

void Sprite::SetBounds(std::int32_t minX, std::int32_t minY, std::int32_t limitX, std::int32_t limitY) {
  bounds[0] = minX;
  bounds[1] = minY;
  bounds[2] = limitX;
  bounds[3] = limitY;
}

void Sprite::Update() {
  Animate();
}

std::int32_t Sprite::Animate() {
  return Animate(host::sys::tickCount());
}

std::int32_t Sprite::Animate(std::uint32_t nowMs) {
  if (framePeriod == 0 || frameCount <= 0) return 0;
  // Unsigned subtraction keeps the elapsed time correct across a tick-count wraparound.
  const std::uint32_t elapsed = nowMs - frameTick;
  if (elapsed < framePeriod) return 0;
  frameTick = nowMs;
  // Catch-up example: period 100 ms, elapsed 350 ms, frame 2 of 4. Advanced = 3 + 2 = 5, so the
  // frame becomes 1 and the call returns 1 completed cycle. The clock restarts at nowMs.
  if (catchUp) {
    const std::int64_t advanced = static_cast<std::int64_t>(elapsed / framePeriod) + frame;
    frame = static_cast<std::int32_t>(advanced % frameCount);
    return static_cast<std::int32_t>(advanced / frameCount);
  }
  const std::int32_t next = frame + 1;
  frame = next >= frameCount ? 0 : next;
  // The return equals frameCount on the step that wraps to 0; for example, from frame 3 of 4 it
  // returns 4.
  return next;
}

std::int32_t Sprite::GetDrawnX() const {
  return drawnX[drawPage()];
}
std::int32_t Sprite::GetDrawnY() const {
  return drawnY[drawPage()];
}

void Sprite::SetFrame(std::int32_t n) {
  // The double modulo keeps negative n in range: n = -1 with 4 frames gives frame 3.
  frame = frameCount > 0 ? ((n % frameCount) + frameCount) % frameCount : 0;
  frameTick = host::sys::tickCount();
}

void Sprite::SetFrames(const std::vector<SheetPos>& table) {
  frames = table;
  // An empty table leaves frameCount unchanged, and FrameSource then uses the inline frame.
  if (!frames.empty()) frameCount = static_cast<std::int32_t>(frames.size());
}

void Sprite::SetFrameSource(std::int32_t sx, std::int32_t sy) {
  inlineFrame = {sx, sy};
}

SheetPos Sprite::FrameSource() const {
  if (frames.empty()) return inlineFrame;
  // A frame index beyond the table uses the nearest table entry, not memory outside it.
  const std::size_t i =
      static_cast<std::size_t>(std::clamp(frame, 0, static_cast<std::int32_t>(frames.size()) - 1));
  return frames[i];
}

void Sprite::SetSurface(Surface* source) {
  surface = source;
}

void Sprite::DrawInPlace() {
  Draw(0, 0);
}

void Sprite::Draw(std::int32_t offsetX, std::int32_t offsetY) {
  DrawAt(x, y, offsetX, offsetY);
}

namespace {
// The drawing target's clip rectangle, never reaching outside the target.
Rect clipRect(const Surface* target) {
  // The clip starts as the whole target and is intersected with the view's clip only when clipping
  // is on.
  Rect clip{0, 0, target->width(), target->height()};
  if (gTarget.clipOn) {
    clip.left = std::max(clip.left, gTarget.clip.left);
    clip.top = std::max(clip.top, gTarget.clip.top);
    clip.right = std::min(clip.right, gTarget.clip.right);
    clip.bottom = std::min(clip.bottom, gTarget.clip.bottom);
  }
  return clip;
}
}  // namespace

void Sprite::DrawAt(std::int32_t px, std::int32_t py, std::int32_t offsetX, std::int32_t offsetY) {
  std::int32_t sx = px - offsetX - hotX;
  std::int32_t sy = py - offsetY - hotY;
  const int page = drawPage();
  // The unclipped position is recorded before any early return, so Erase works from where the
  // sprite would have been even if nothing was copied.
  drawnX[page] = sx;
  drawnY[page] = sy;
  Surface* target = drawSurface();
  if (!target || !surface || width <= 0 || height <= 0) return;
  const SheetPos src = FrameSource();
  Rect source{src.x, src.y, src.x + width, src.y + height};
  const Rect clip = clipRect(target);
  if (clip.left >= sx + width || sx >= clip.right || clip.top >= sy + height || sy >= clip.bottom) return;
  // Trimming the left edge also shifts the source. For example, sx = -5 with clip.left 0 and width
  // 20 moves source.left by 5 and copies 15 columns at x = 0.
  if (sx < clip.left) source.left += clip.left - sx, sx = clip.left;
  if (sy < clip.top) source.top += clip.top - sy, sy = clip.top;
  if (sx + source.width() > clip.right) source.right -= sx + source.width() - clip.right;
  if (sy + source.height() > clip.bottom) source.bottom -= sy + source.height() - clip.bottom;
  if (source.width() <= 0 || source.height() <= 0) return;
  // blend 256 is a plain copy, keyed unless colourKey is off. 255 goes to the brightness blend,
  // and any other value is passed as the constant level.
  if (blend == 256) {
    host::video::bltFast(target, sx, sy, surface, &source, colourKey ? host::video::kBltSrcColorKey : 0);
  } else if (blend == 255) {
    blendGlow(sx, sy, target, surface, source);
  } else {
    blendAlpha(sx, sy, target, surface, source, blend);
  }
}

void Sprite::DrawScaled(std::int32_t px, std::int32_t py, std::int32_t offsetX, std::int32_t offsetY,
                        double s, Surface* target) {
  // Writing !(s > 0.0) also rejects a NaN scale.
  if (!target || !surface || !(s > 0.0) || width <= 0 || height <= 0) return;
  auto round = [](double v) { return static_cast<std::int32_t>(std::floor(v + 0.5)); };
  Rect dest;
  // The hot spot is scaled with the frame. For example, s = 0.5, hotX 10, width 20, px 100 and no
  // offset give dest.left 95 and dest.right 105.
  dest.left = px - offsetX - round(s * hotX);
  dest.top = py - offsetY - round(s * hotY);
  dest.right = dest.left + round(s * width);
  dest.bottom = dest.top + round(s * height);
  if (dest.width() <= 0 || dest.height() <= 0) return;
  const SheetPos src = FrameSource();
  Rect source{src.x, src.y, src.x + width, src.y + height};
  const Rect clip = clipRect(target);
  if (clip.left >= dest.right || dest.left >= clip.right || clip.top >= dest.bottom ||
      dest.top >= clip.bottom)
    return;
  // Clipped destination pixels are converted back to source pixels by dividing by the scale and
  // rounding.
  if (dest.left < clip.left) source.left += round((clip.left - dest.left) / s), dest.left = clip.left;
  if (dest.top < clip.top) source.top += round((clip.top - dest.top) / s), dest.top = clip.top;
  if (dest.right > clip.right) source.right -= round((dest.right - clip.right) / s), dest.right = clip.right;
  if (dest.bottom > clip.bottom)
    source.bottom -= round((dest.bottom - clip.bottom) / s), dest.bottom = clip.bottom;
  // Rounding can leave an empty source or destination even after the overlap test, so both are
  // checked again.
  if (source.width() <= 0 || source.height() <= 0 || dest.width() <= 0 || dest.height() <= 0) return;
  host::video::blt(target, &dest, surface, &source, colourKey ? host::video::kBltSrcColorKey : 0);
}

void Sprite::Erase(Surface* background) {
  const int page = drawPage();
  // kNeverDrawn in drawnX marks a page this sprite has not been drawn on yet.
  if (drawnX[page] == kNeverDrawn || !background) return;
  Surface* target = drawSurface();
  if (!target) return;
  Rect r{drawnX[page], drawnY[page], drawnX[page] + width, drawnY[page] + height};
  // The clip is limited by both surfaces because the same rectangle is read from the background
  // and written to the target at identical coordinates.
  Rect clip{0, 0, std::min(target->width(), background->width()),
            std::min(target->height(), background->height())};
  if (gTarget.clipOn) {
    clip.left = std::max(clip.left, gTarget.clip.left);
    clip.top = std::max(clip.top, gTarget.clip.top);
    clip.right = std::min(clip.right, gTarget.clip.right);
    clip.bottom = std::min(clip.bottom, gTarget.clip.bottom);
  }
  r.left = std::max(r.left, clip.left);
  r.top = std::max(r.top, clip.top);
  r.right = std::min(r.right, clip.right);
  r.bottom = std::min(r.bottom, clip.bottom);
  if (r.width() <= 0 || r.height() <= 0) return;
  host::video::bltFast(target, r.left, r.top, background, &r, 0);
}

}  // namespace bv
