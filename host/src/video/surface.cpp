// Surfaces and the copy primitives.
#include <host/video.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "video_internal.h"

namespace host::video {

// Surfaces hold a zeroed, row-padded pixel buffer in 16-bit 5-6-5 or 32-bit 8-8-8 form, and
// convert colours to and from that form. lock hands out the buffer to one holder at a time. unlock
// and every copy or fill report a change to the front surface through SurfaceAccess. bltFast, blt
// and fill first validate surfaces and rectangles. Copies then run through copyRows when sizes
// match, or through stretch when they scale, and keyed copies skip source pixels equal to the
// colour key.
PixelFormat formatForDepth(int32_t depth) {
  if (depth == 16) return {16, 0xF800u, 0x07E0u, 0x001Fu};
  return {32, 0xFF0000u, 0x00FF00u, 0x0000FFu};
}

// Any depth other than 16 is stored as 32, so callers must read depth() rather than assume their
// request was kept.
Surface::Surface(int32_t width, int32_t height, int32_t depth)
    : width_(width), height_(height), depth_(depth == 16 ? 16 : 32) {
  if (width < 1 || height < 1 || width > 32768 || height > 32768)
    throw std::invalid_argument("surface size out of range");
  format_ = formatForDepth(depth_);
  // Rows are padded beyond width x bytes so that code assuming pitch equals
  // that product shows its fault at once instead of on some other machine.
  pitch_ = ((width_ * bytesPerPixel() + 15) & ~15) + 16;
  pixels_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height_), 0);
}

Surface::~Surface() = default;

uint32_t Surface::mapRgb(uint8_t r, uint8_t g, uint8_t b) const {
  if (depth_ == 16)
    return (static_cast<uint32_t>(r >> 3) << 11) | (static_cast<uint32_t>(g >> 2) << 5) | (b >> 3);
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

void Surface::unmapRgb(uint32_t p, uint8_t& r, uint8_t& g, uint8_t& b) const {
  if (depth_ == 16) {
    const uint32_t r5 = (p >> 11) & 31, g6 = (p >> 5) & 63, b5 = p & 31;
    // Copies the high bits into the low ones so full scale round-trips: r5 = 31 gives 248 | 7 =
    // 255, and 0 stays 0.
    r = static_cast<uint8_t>((r5 << 3) | (r5 >> 2));
    g = static_cast<uint8_t>((g6 << 2) | (g6 >> 4));
    b = static_cast<uint8_t>((b5 << 3) | (b5 >> 2));
  } else {
    r = static_cast<uint8_t>(p >> 16);
    g = static_cast<uint8_t>(p >> 8);
    b = static_cast<uint8_t>(p);
  }
}

Status Surface::lock(LockInfo& out) {
  if (isLost()) return DDERR_SURFACELOST;
  // Locks do not nest; a second lock fails until unlock.
  if (locked_) return kErrSurfaceBusy;
  locked_ = true;
  out.pixels = pixels_.data();
  out.pitch = pitch_;
  out.width = width_;
  out.height = height_;
  out.format = format_;
  return kOk;
}

Status Surface::unlock() {
  // Unlock without a lock is rejected. The front notice follows because the holder may have
  // written pixels through the lock.
  if (!locked_) return E_INVALIDARG;
  locked_ = false;
  if (SurfaceAccess::isFront(*this)) SurfaceAccess::frontChanged(*this);
  return kOk;
}

void Surface::setColorKey(uint32_t pixel) {
  hasKey_ = true;
  // The key is cut to the pixel's width so it matches the masked source values that keyedRow and
  // stretch compare against.
  key_ = depth_ == 16 ? (pixel & 0xFFFFu) : (pixel & 0xFFFFFFu);
}

void Surface::clearColorKey() {
  hasKey_ = false;
}

uint32_t Surface::pixel(int32_t x, int32_t y) const {
  // Reads outside the surface return 0, and setPixel ignores writes outside it.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* p = row(y) + static_cast<size_t>(x) * bytesPerPixel();
  if (depth_ == 16) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Surface::setPixel(int32_t x, int32_t y, uint32_t value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = row(y) + static_cast<size_t>(x) * bytesPerPixel();
  if (depth_ == 16) {
    const auto v = static_cast<uint16_t>(value);
    std::memcpy(p, &v, 2);
  } else {
    std::memcpy(p, &value, 4);
  }
}

// ---------------------------------------------------------------------------
// Copies

namespace {

// Right and bottom are exclusive, and empty or inverted rectangles are refused.
bool rectInside(const Rect& r, const Surface& s) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= s.width() &&
         r.bottom <= s.height();
}

Status checkSurfaces(Surface* dst, Surface* src) {
  if (!dst || !src) return E_INVALIDARG;
  // Copies move raw bytes, so both surfaces must share one pixel format.
  if (dst->depth() != src->depth()) return E_INVALIDARG;
  if (dst->isLost() || src->isLost()) return DDERR_SURFACELOST;
  // A locked surface is refused so no copy changes pixels under a lock holder.
  if (dst->isLocked() || src->isLocked()) return kErrSurfaceBusy;
  return kOk;
}

// Only a copy within one surface can overlap. The half-open tests mean rectangles that merely
// touch do not overlap.
bool overlaps(const Surface* dst, const Rect& d, const Surface* src, const Rect& s) {
  return dst == src && d.left < s.right && s.left < d.right && d.top < s.bottom && s.top < d.bottom;
}

template <typename Pixel>
void keyedRow(Pixel* d, const Pixel* s, int32_t n, uint32_t key, uint32_t mask) {
  // In 32-bit pixels only the low 24 bits are compared, so the top byte never stops a keyed pixel
  // from matching.
  for (int32_t i = 0; i < n; ++i)
    if ((static_cast<uint32_t>(s[i]) & mask) != key) d[i] = s[i];
}

// Copies rows of equal size, memmove-safe for a source and destination in one
// surface: rows run in the direction that reads each row before it is written.
// The keyed row loop is the hottest code of a view redraw, and its speed
// moved by about a tenth with where the linker happened to place it (changes
// elsewhere in the library shifted it): starting the function on a cache
// line keeps the loop's placement fixed.
[[gnu::aligned(64)]] void copyRows(Surface* dst, int32_t x, int32_t y, const Surface* src, const Rect& r,
                                   bool keyed) {
  const int32_t bpp = src->bytesPerPixel();
  const int32_t h = r.height(), w = r.width();
  const size_t bytes = static_cast<size_t>(w) * bpp;
  std::vector<uint8_t> temp;
  const uint8_t* srcBase = src->row(r.top) + static_cast<size_t>(r.left) * bpp;
  size_t srcPitch = static_cast<size_t>(src->pitch());
  const Rect d{x, y, x + w, y + h};
  // Skipped pixels make a keyed row unsafe for memmove, so an overlapping keyed copy reads from a
  // packed snapshot whose pitch is the row's byte count.
  if (keyed && overlaps(dst, d, src, r)) {
    // A keyed copy reads and writes pixel by pixel: take the source apart first.
    temp.resize(bytes * h);
    for (int32_t i = 0; i < h; ++i) std::memcpy(temp.data() + bytes * i, srcBase + srcPitch * i, bytes);
    srcBase = temp.data();
    srcPitch = bytes;
  }
  // When the destination lies lower in the same surface, rows go last to first so each source row
  // is read before it is overwritten. Same-row overlap is left to memmove.
  const bool bottomUp = dst == src && y > r.top;
  for (int32_t k = 0; k < h; ++k) {
    const int32_t i = bottomUp ? h - 1 - k : k;
    uint8_t* dr = dst->row(y + i) + static_cast<size_t>(x) * bpp;
    const uint8_t* sr = srcBase + srcPitch * i;
    if (!keyed) {
      std::memmove(dr, sr, bytes);
    } else if (bpp == 2) {
      keyedRow(reinterpret_cast<uint16_t*>(dr), reinterpret_cast<const uint16_t*>(sr), w, src->colorKey(),
               0xFFFFu);
    } else {
      keyedRow(reinterpret_cast<uint32_t*>(dr), reinterpret_cast<const uint32_t*>(sr), w, src->colorKey(),
               0xFFFFFFu);
    }
  }
}

void stretch(Surface* dst, const Rect& d, const Surface* src, const Rect& r, bool keyed) {
  const int32_t bpp = src->bytesPerPixel();
  // Read from a copy when the rectangles share pixels, so the result is as if
  // the source had been read whole first.
  std::unique_ptr<Surface> copy;
  const Surface* from = src;
  Rect fr = r;
  if (overlaps(dst, d, src, r)) {
    // The snapshot is a fresh surface of the source rectangle's size; it is addressed through
    // row(), so its padded pitch is respected.
    copy = std::make_unique<Surface>(r.width(), r.height(), src->depth());
    for (int32_t i = 0; i < r.height(); ++i)
      std::memcpy(copy->row(i), src->row(r.top + i) + static_cast<size_t>(r.left) * bpp,
                  static_cast<size_t>(r.width()) * bpp);
    from = copy.get();
    fr = {0, 0, r.width(), r.height()};
  }
  const uint32_t key = src->colorKey();
  const uint32_t mask = bpp == 2 ? 0xFFFFu : 0xFFFFFFu;
  const int64_t dw = d.width(), dh = d.height();
  for (int32_t y = 0; y < dh; ++y) {
    // Nearest-neighbour sampling with 64-bit products. For a source height of 10 stretched to 20,
    // rows y = 0 and 1 read source row 0, and y = 19 reads row 9.
    const int32_t sy = fr.top + static_cast<int32_t>(y * static_cast<int64_t>(fr.height()) / dh);
    const uint8_t* sr = from->row(sy);
    uint8_t* dr = dst->row(d.top + y);
    for (int32_t x = 0; x < dw; ++x) {
      const int32_t sx = fr.left + static_cast<int32_t>(x * static_cast<int64_t>(fr.width()) / dw);
      if (bpp == 2) {
        uint16_t v;
        std::memcpy(&v, sr + sx * 2, 2);
        if (!keyed || (v & mask) != key) std::memcpy(dr + (d.left + x) * 2, &v, 2);
      } else {
        uint32_t v;
        std::memcpy(&v, sr + static_cast<size_t>(sx) * 4, 4);
        if (!keyed || (v & mask) != key) std::memcpy(dr + static_cast<size_t>(d.left + x) * 4, &v, 4);
      }
    }
  }
}

void noteWrite(Surface* dst) {
  if (SurfaceAccess::isFront(*dst)) SurfaceAccess::frontChanged(*dst);
}

}  // namespace

// The destination rectangle takes the source rectangle's size at (x, y), so it must fit wholly
// inside dst; nothing is clipped.
Status bltFast(Surface* dst, int32_t x, int32_t y, Surface* src, const Rect* srcRect, uint32_t flags) {
  if (Status st = checkSurfaces(dst, src); st != kOk) return st;
  const Rect r = srcRect ? *srcRect : Rect{0, 0, src->width(), src->height()};
  if (!rectInside(r, *src)) return kErrInvalidRect;
  const Rect d{x, y, x + r.width(), y + r.height()};
  if (!rectInside(d, *dst)) return kErrInvalidRect;
  // A keyed copy needs both the flag and a key set on the source; otherwise all pixels are copied.
  copyRows(dst, x, y, src, r, (flags & kBltSrcColorKey) && src->hasColorKey());
  noteWrite(dst);
  return kOk;
}

Status fill(Surface* dst, const Rect* rect, uint32_t pixel) {
  if (!dst) return E_INVALIDARG;
  if (dst->isLost()) return DDERR_SURFACELOST;
  if (dst->isLocked()) return kErrSurfaceBusy;
  const Rect d = rect ? *rect : Rect{0, 0, dst->width(), dst->height()};
  if (!rectInside(d, *dst)) return kErrInvalidRect;
  for (int32_t y = d.top; y < d.bottom; ++y) {
    uint8_t* row = dst->row(y);
    if (dst->depth() == 16) {
      auto* p = reinterpret_cast<uint16_t*>(row) + d.left;
      // A 16-bit fill keeps only the pixel's low 16 bits.
      std::fill(p, p + d.width(), static_cast<uint16_t>(pixel));
    } else {
      auto* p = reinterpret_cast<uint32_t*>(row) + d.left;
      std::fill(p, p + d.width(), pixel);
    }
  }
  noteWrite(dst);
  return kOk;
}

Status blt(Surface* dst, const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags,
           uint32_t fillPixel) {
  // A colour fill ignores src and srcRect entirely.
  if (flags & kBltColorFill) return fill(dst, dstRect, fillPixel);
  if (Status st = checkSurfaces(dst, src); st != kOk) return st;
  const Rect r = srcRect ? *srcRect : Rect{0, 0, src->width(), src->height()};
  const Rect d = dstRect ? *dstRect : Rect{0, 0, dst->width(), dst->height()};
  if (!rectInside(r, *src) || !rectInside(d, *dst)) return kErrInvalidRect;
  const bool keyed = (flags & kBltSrcColorKey) && src->hasColorKey();
  // Equal sizes take the row copier even within one surface; any change of width or height goes
  // through stretch.
  if (r.width() == d.width() && r.height() == d.height())
    copyRows(dst, d.left, d.top, src, r, keyed);
  else
    stretch(dst, d, src, r, keyed);
  noteWrite(dst);
  return kOk;
}

}  // namespace host::video
