// host::video — surfaces, the copy primitives, bitmaps and the two-page display.
//
// A display "mode" is the logical size and depth of two in-memory pages; the
// SDL back end scales the visible page to the window with its aspect kept.
// Surfaces hold 16-bit 5-6-5 or 32-bit X8R8G8B8 pixels.
#pragma once

#include <host/sys.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace host::video {

// Result codes of this module (besides kOk, E_FAIL, E_INVALIDARG).
constexpr Status DDERR_SURFACELOST = -100;      // the page was lost; restore() first
constexpr Status DDERR_WASSTILLDRAWING = -101;  // non-blocking flip: the last frame still shows
constexpr Status kErrInvalidRect = -102;        // a rectangle outside a surface, or empty
constexpr Status kErrSurfaceBusy = -103;        // the surface is locked
constexpr Status kErrNoMode = -104;             // the mode is not in the mode list

// A rectangle; right and bottom are exclusive.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct Mode {
  int32_t width = 0, height = 0, depth = 0;
  auto operator<=>(const Mode&) const = default;
};

// Channel masks: 16 bit F800/07E0/001F, 32 bit FF0000/FF00/FF.
struct PixelFormat {
  int32_t bits = 0;
  uint32_t rMask = 0, gMask = 0, bMask = 0;
};

// What lock() hands out: the first row and the distance between rows in bytes
// (the pitch is larger than width x bytes per pixel; never assume otherwise).
struct LockInfo {
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  int32_t width = 0, height = 0;
  PixelFormat format;
};

// Copy flags.
constexpr uint32_t kBltSrcColorKey = 1;  // skip source pixels equal to the source's colour key
constexpr uint32_t kBltWait = 2;         // accepted; copies never answer "still drawing"
constexpr uint32_t kBltColorFill = 4;    // blt(): fill the destination with the fill pixel

// A block of pixels. Off-screen surfaces are created freely; the two pages
// belong to a Display and keep their identity across flips (the pictures
// swap, the objects stay).
class Surface {
 public:
  // A blank (zero) off-screen surface; depth 16 or 32; sizes 1..32768.
  Surface(int32_t width, int32_t height, int32_t depth);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t depth() const { return depth_; }
  int32_t bytesPerPixel() const { return depth_ / 8; }
  int32_t pitch() const { return pitch_; }
  const PixelFormat& format() const { return format_; }
  // True for the two pages of a display.
  bool isPage() const { return page_ != 0; }

  // The surface's own colour conversion, truncating each channel to its field
  // (16 bit: r>>3, g>>2, b>>3). Bitmaps, text and colour keys all use it, so
  // the key found for cyan equals the cyan of a converted bitmap: 0x07FF.
  uint32_t mapRgb(uint8_t r, uint8_t g, uint8_t b) const;
  // Channel values of a pixel, expanded to 0..255 by bit replication.
  void unmapRgb(uint32_t pixel, uint8_t& r, uint8_t& g, uint8_t& b) const;

  // Direct access to the whole surface. One lock at a time per surface;
  // copies to or from a locked surface answer kErrSurfaceBusy. A lost page
  // answers DDERR_SURFACELOST.
  Status lock(LockInfo& out);
  Status unlock();
  bool isLocked() const { return locked_; }

  // Page loss emulation (see Display::loseSurfaces). Off-screen surfaces are
  // never lost; restore() of a page restores the display's pages.
  bool isLost() const;
  Status restore();

  // Source colour key (a pixel value of this surface).
  void setColorKey(uint32_t pixel);
  void clearColorKey();
  bool hasColorKey() const { return hasKey_; }
  uint32_t colorKey() const { return key_; }

  // Bounds-checked single pixels (tools and tests; drawing loops lock).
  uint32_t pixel(int32_t x, int32_t y) const;
  void setPixel(int32_t x, int32_t y, uint32_t value);

  // Row y of the pixels, no checks and no lock (this module's own loops).
  uint8_t* row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * pitch_; }
  const uint8_t* row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * pitch_; }

 private:
  friend class Display;
  friend struct SurfaceAccess;
  int32_t width_, height_, depth_, pitch_;
  PixelFormat format_;
  std::vector<uint8_t> pixels_;
  bool locked_ = false;
  bool hasKey_ = false;
  uint32_t key_ = 0;
  int page_ = 0;                      // 0 = off-screen, 1 = first page, 2 = second page
  class Display* display_ = nullptr;  // owner of a page
};

// Pixel format of a depth (16 -> 5-6-5, 32 -> X8R8G8B8).
PixelFormat formatForDepth(int32_t depth);

// ---------------------------------------------------------------------------
// Copies. No clipping: a rectangle that is empty or reaches outside its
// surface answers kErrInvalidRect and draws nothing. Both surfaces must have
// the same depth (else E_INVALIDARG); a null destination is E_INVALIDARG.
// Copies within one surface behave like memmove (overlap is safe). A lost
// page answers DDERR_SURFACELOST. Writes to a display's front page make the
// display present it again at the next message-loop pass.

// Unscaled copy of `srcRect` (whole source when null) to (x, y).
Status bltFast(Surface* dst, int32_t x, int32_t y, Surface* src, const Rect* srcRect, uint32_t flags);
// Copy of `srcRect` onto `dstRect` (whole surfaces when null), stretched
// nearest-neighbour when the sizes differ; the key is tested on source pixels.
// With kBltColorFill, `fillPixel` fills `dstRect` and `src` is ignored.
Status blt(Surface* dst, const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags,
           uint32_t fillPixel = 0);
// Colour fill of `rect` (whole surface when null).
Status fill(Surface* dst, const Rect* rect, uint32_t pixel);

// ---------------------------------------------------------------------------
// Bitmaps (Windows BMP files). Every header field and size is checked before a
// pixel is read; bad files load nothing. Supported: 1/4/8-bit palette,
// 16/24/32-bit, uncompressed or bit fields, bottom-up or top-down.

// A decoded picture: rows top-down, 0x00RRGGBB per pixel.
struct Image {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> rgb;
};
// Largest width or height accepted, and largest number of pixels (so that a
// small 1-bit file cannot ask for gigabytes once decoded).
constexpr int32_t kMaxBmpSide = 16384;
constexpr int64_t kMaxBmpPixels = int64_t{32} << 20;
// Decodes BMP bytes; false (with a reason in `error` when given) on bad data.
bool decodeBmp(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);
// Converts a picture to a new off-screen surface with the surface conversion.
std::unique_ptr<Surface> surfaceFromImage(const Image& image, int32_t depth);
// Loads a BMP file (cp1252 path, resolved case-insensitively) into a new
// off-screen surface of the given depth; nullptr when absent or bad.
std::unique_ptr<Surface> loadBmp(std::string_view cp1252Path, int32_t depth);
// Loads a BMP file and stretches it (nearest) over the whole existing surface.
Status reloadBmp(Surface& target, std::string_view cp1252Path);

// ---------------------------------------------------------------------------
// The display: a mode, two pages, the flip and the presentation.

class Display {
 public:
  // The fixed mode list, sorted by width, height, depth: 640x480, 800x600,
  // 1024x768, 1152x864, 1280x720, 1280x960, 1280x1024, 1600x1200, 1920x1080,
  // each at 16 and 32 bits.
  static const std::vector<Mode>& modeList();

  // Sdl presents into the main window of host::ui (created by the caller
  // before the first present); Null keeps everything in memory.
  static std::unique_ptr<Display> create(Backend backend);
  // The display created last and still alive (the message loop presents it).
  static Display* current();
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  Backend backend() const;
  std::vector<Mode> enumerateModes() const { return modeList(); }
  // Sets one of the listed modes: both pages are made anew, blank, not lost;
  // the first page is the front. kErrNoMode for a mode not in the list.
  Status setMode(const Mode& mode);
  // The current mode ({0,0,0} before setMode).
  Mode mode() const;

  // The front (visible) page and the back page; stable objects, null before
  // setMode.
  Surface* primary();
  Surface* back();

  // Swaps the pages' pictures (the back page then holds the picture of two
  // flips ago) and presents the new front page. With wait, first waits for
  // the next vertical blank after the previous present (the display's vsync,
  // else a virtual grid at the refresh rate on sys::clock()). Without wait, if
  // that blank has not come yet, answers DDERR_WASSTILLDRAWING and does
  // nothing. A lost page answers DDERR_SURFACELOST.
  Status flip(bool wait);
  // Counts successful flips (tests; also what parity the pages have).
  uint64_t flipCount() const;

  // Emulates the loss of video memory (called by host::ui when the
  // application is deactivated): copies, locks and flips on the pages answer
  // DDERR_SURFACELOST until restore(). Off-screen surfaces are not lost.
  void loseSurfaces();
  bool surfacesLost() const;
  // Blanks both pages and ends the loss; the first page becomes the front.
  Status restore();

  // Refresh rate used for the virtual vertical blank (default: the
  // monitor's, else 60 Hz; the null back end uses 60 Hz).
  void setRefreshHz(int32_t hz);
  int32_t refreshHz() const;

  // A new blank off-screen surface of the current depth (16 before setMode).
  std::unique_ptr<Surface> createSurface(int32_t width, int32_t height) const;

  // Controls that the system paints are drawn into this 32-bit overlay of the
  // mode's size (alpha in the top byte; 0 = transparent), composited over
  // whichever page is presented, so a flip never hides them. Made blank on
  // the first call after a mode is set; nullptr before any mode.
  Surface* overlay();
  // True once overlay() made the overlay of the current mode.
  bool hasOverlay() const;
  // Marks the front page (or overlay) as changed outside a flip; the message
  // loop then presents it once. Copies onto the front page call it already.
  void markFrontDirty();
  // Presents the front page if it changed since the last present.
  void presentIfDirty();
  // How many times a picture has been presented (tests).
  uint64_t presentCount() const;
  // The visible picture: the front page with the overlay over it, one
  // 0x00RRGGBB value per logical pixel, rows top-down (tests).
  std::vector<uint32_t> composeVisible() const;

  // Window or desktop-fullscreen (Alt+Enter toggles it).
  void setFullscreen(bool on);
  bool fullscreen() const;

  struct Impl;

 private:
  explicit Display(Backend backend);
  friend struct SurfaceAccess;
  std::unique_ptr<Impl> impl_;
};

}  // namespace host::video
