// Sprites: rectangles cut from a sheet surface with a hot spot, a frame table,
// a frame clock and a blend level. Menus use bare sprites; world objects derive
// from them. Drawing goes to the process-wide draw target (the surface being
// drawn, the clip rectangle of the view and the display page), which the view
// or the map preview sets before drawing.
#pragma once

#include <host/video.h>

#include <cstdint>
#include <vector>

namespace bv {

using Surface = host::video::Surface;
using Rect = host::video::Rect;

// Where sprites draw: a surface, an optional clip rectangle and the display
// page whose per-page records (last drawn position) the drawing updates.
struct DrawTarget {
  Surface* surface = nullptr;  // null: the display's back page
  bool clipOn = false;
  Rect clip;
  int page = 0;  // 0 or 1; used only when surface is set (else the display's page index)
};

// The current draw target (one per process, main thread only).
DrawTarget& drawTarget();
// The surface and page drawing goes to now, resolving the display defaults.
Surface* drawSurface();
int drawPage();

// Top-left of frame n of a strip on the 800-pixel (40-cell) sheet whose frame
// 0 is (x1, y1)-(x2, y2): frames fill the first row to the right, then wrap
// into rows of floor(40 / cells wide) frames starting at x1 mod 20.
struct SheetPos {
  std::int32_t x = 0, y = 0;
  bool operator==(const SheetPos&) const = default;
};
SheetPos SheetFrame(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t n);

// "Never drawn" marker of drawnX.
inline constexpr std::int32_t kNeverDrawn = 0xFFFF;

class Sprite {
 public:
  // Zero size, one inline frame at (0, 0), bounds the screen plus one pixel.
  Sprite();
  // Frame size and count on a surface; the frame table is set with SetFrames.
  Sprite(std::int32_t width, std::int32_t height, std::int32_t frameCount, Surface* surface);
  // One frame whose source rectangle is (x1, y1)-(x2, y2), right/bottom exclusive.
  Sprite(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, Surface* surface);
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  // ---- virtual operations, in slot order --------------------------------
  // 0: sets the position (remembering the previous one), clamped to bounds when clamping.
  virtual void MoveTo(std::int32_t x, std::int32_t y);
  // 1: per-frame work; for a bare sprite the frame clock.
  virtual void Update();
  // 2: stretched copy of the current frame to `target` with the hot spot at
  // (x, y) minus the offset, clipped against the draw target's clip rectangle.
  virtual void DrawScaled(std::int32_t x, std::int32_t y, std::int32_t offsetX, std::int32_t offsetY,
                          double scale, Surface* target);
  // 3: draws the current frame as if the hot spot were at (x, y), minus the offset.
  virtual void DrawAt(std::int32_t x, std::int32_t y, std::int32_t offsetX, std::int32_t offsetY);
  // 4: draws at the own position minus the offset.
  virtual void Draw(std::int32_t offsetX, std::int32_t offsetY);
  // 5: Draw(0, 0).
  virtual void DrawInPlace();
  // 6: replaces the source surface (after the sheet is reloaded).
  virtual void SetSurface(Surface* surface);
  virtual ~Sprite() = default;

  // Advances the frame clock at time nowMs. Period 0: nothing (0). Catch-up
  // mode: advances by the whole periods elapsed and returns the completed
  // cycles; else one frame per call, returning the advanced index before wrapping.
  std::int32_t Animate(std::uint32_t nowMs);
  std::int32_t Animate();  // at the process tick count

  void MoveBy(std::int32_t dx, std::int32_t dy);
  void SetBounds(std::int32_t minX, std::int32_t minY, std::int32_t limitX, std::int32_t limitY);
  void SetClamp(bool on) { clamp = on; }
  std::int32_t GetX() const { return x; }
  std::int32_t GetY() const { return y; }
  std::int32_t GetDrawnX() const;
  std::int32_t GetDrawnY() const;
  std::int32_t GetWidth() const { return width; }
  void SetWidth(std::int32_t w) { width = w; }
  std::int32_t GetHeight() const { return height; }
  void SetHeight(std::int32_t h) { height = h; }
  void SetFramePeriod(std::uint32_t ms) { framePeriod = ms; }
  // Sets the frame (wrapped into the frame count) and restarts the frame clock.
  void SetFrame(std::int32_t n);
  std::int32_t GetFrame() const { return frame; }
  // Copies frameCount (sx, sy) pairs (the count is taken from the vector).
  void SetFrames(const std::vector<SheetPos>& table);
  void SetFrameSource(std::int32_t sx, std::int32_t sy);
  void SetCatchUp(bool on) { catchUp = on; }
  void SetHotSpot(std::int32_t hx, std::int32_t hy) { hotX = hx, hotY = hy; }
  std::int32_t GetHotX() const { return hotX; }
  std::int32_t GetHotY() const { return hotY; }
  void SetBlend(std::int32_t level) { blend = level; }
  std::int32_t GetFrameCount() const { return frameCount; }
  // Source top-left of the current frame.
  SheetPos FrameSource() const;
  // Copies the background's pixels back over the place last drawn on the
  // current page (nothing when never drawn).
  void Erase(Surface* background);

  // ---- fields --------------------------------------------------------------
  std::int32_t x = 0, y = 0;
  std::int32_t prevX = 0, prevY = 0;
  std::int32_t drawnX[2] = {kNeverDrawn, kNeverDrawn};
  std::int32_t drawnY[2] = {0, 0};
  std::int32_t width = 0, height = 0;
  std::int32_t frameCount = 1;
  std::int32_t hotX = 0, hotY = 0;
  std::int32_t blend = 256;      // 256 keyed copy, 255 brightness blend, 0..254 constant blend
  std::vector<SheetPos> frames;  // empty: the inline frame
  SheetPos inlineFrame;
  std::int32_t frame = 0;
  std::uint32_t framePeriod = 0;
  std::uint32_t frameTick = 0;
  bool catchUp = false;
  bool clamp = false;
  Surface* surface = nullptr;
  std::int32_t bounds[4] = {0, 0, 0, 0};  // minX, minY, limitX, limitY
  bool colourKey = true;

 private:
  void ClampPosition();
};

}  // namespace bv
