// The display: mode, two pages, flip pacing and presentation (SDL or null).
#include <SDL.h>
#include <host/video.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../sys/sdl_support.h"
#include "video_internal.h"

namespace host::video {

namespace {
Display* gCurrent = nullptr;
}

struct Display::Impl {
  Backend backend;
  Mode mode;
  std::unique_ptr<Surface> primary, back, overlay;
  bool lost = false;
  bool frontDirty = false;
  bool overlayUsed = false;
  bool fullscreen = true;
  int32_t refreshHz = 60;
  bool refreshFromMonitor = true;
  uint64_t flips = 0;
  uint64_t presents = 0;
  // Virtual vertical blank grid: origin and the time of the last present.
  bool havePresent = false;
  double gridOriginMs = 0;
  double lastPresentMs = 0;

  // SDL presentation state (created lazily for the current main window).
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* pageTexture = nullptr;
  SDL_Texture* overlayTexture = nullptr;
  bool vsync = false;
  // Presents timed while vsync is trusted: a renderer whose vsync halves the
  // frame rate (software GL on a virtual X server) is switched to the grid.
  int vsyncSamples = 0;
  bool vsyncChecked = false;
  double vsyncSpanStartMs = 0;

  void dropRenderer() {
    if (pageTexture) SDL_DestroyTexture(pageTexture);
    if (overlayTexture) SDL_DestroyTexture(overlayTexture);
    if (renderer) SDL_DestroyRenderer(renderer);
    pageTexture = overlayTexture = nullptr;
    renderer = nullptr;
    window = nullptr;
    vsync = false;
    vsyncSamples = 0;
    vsyncChecked = false;
  }

  double periodMs() const { return 1000.0 / std::max(1, refreshHz); }

  // The first grid point after the previous present.
  double nextBlankMs() const {
    if (!havePresent) return 0;
    const double t = periodMs();
    const double k = std::floor((lastPresentMs - gridOriginMs) / t + 1e-9) + 1;
    return gridOriginMs + k * t;
  }

  void checkVsync() {
    if (vsyncChecked) return;
    if (vsyncSamples++ == 0) vsyncSpanStartMs = lastPresentMs;
    if (vsyncSamples <= 60) return;
    vsyncChecked = true;
    const double meanMs = (lastPresentMs - vsyncSpanStartMs) / 60.0;
    if (meanMs > 1.4 * periodMs() && SDL_RenderSetVSync(renderer, 0) == 0) {
      vsync = false;
      gridOriginMs = lastPresentMs;
    }
  }

  double gridPointAtOrAfter(double t) const {
    const double p = periodMs();
    return gridOriginMs + std::ceil((t - gridOriginMs) / p - 1e-9) * p;
  }

  bool ensureRenderer() {
    auto* win = static_cast<SDL_Window*>(host::detail::mainSdlWindow());
    if (win != window) dropRenderer();
    if (!win || mode.width == 0) return false;
    if (!renderer) {
      window = win;
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
      renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_PRESENTVSYNC);
      if (!renderer) renderer = SDL_CreateRenderer(win, -1, 0);
      if (!renderer) return false;
      SDL_RendererInfo info;
      vsync = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) &&
              std::strcmp(info.name, "software") != 0;
      if (refreshFromMonitor) {
        SDL_DisplayMode dm;
        const int index = SDL_GetWindowDisplayIndex(win);
        if (index >= 0 && SDL_GetCurrentDisplayMode(index, &dm) == 0 && dm.refresh_rate > 0)
          refreshHz = dm.refresh_rate;
      }
    }
    // Static textures: the pages are uploaded whole with SDL_UpdateTexture,
    // so the renderer needs no locking copy of its own beside ours.
    if (!pageTexture) {
      SDL_RenderSetLogicalSize(renderer, mode.width, mode.height);
      const Uint32 fmt = mode.depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
      pageTexture = SDL_CreateTexture(renderer, fmt, SDL_TEXTUREACCESS_STATIC, mode.width, mode.height);
    }
    // The overlay's texture only once something was painted into it.
    if (overlayUsed && !overlayTexture) {
      overlayTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                         mode.width, mode.height);
      if (overlayTexture) SDL_SetTextureBlendMode(overlayTexture, SDL_BLENDMODE_BLEND);
    }
    return pageTexture != nullptr;
  }

  void present() {
    ++presents;
    frontDirty = false;
    if (backend != Backend::Sdl || !ensureRenderer()) return;
    SDL_UpdateTexture(pageTexture, nullptr, primary->row(0), primary->pitch());
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, pageTexture, nullptr, nullptr);
    if (overlayUsed && overlayTexture) {
      SDL_UpdateTexture(overlayTexture, nullptr, overlay->row(0), overlay->pitch());
      SDL_RenderCopy(renderer, overlayTexture, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer);
  }
};

bool SurfaceAccess::isFront(const Surface& s) {
  return s.display_ && s.display_->impl_ && s.display_->impl_->primary.get() == &s;
}

void SurfaceAccess::frontChanged(Surface& s) {
  s.display_->impl_->frontDirty = true;
}

void SurfaceAccess::dropRenderer(Display& d) {
  d.impl_->dropRenderer();
}

bool Surface::isLost() const {
  return page_ != 0 && display_ && display_->surfacesLost();
}

Status Surface::restore() {
  if (page_ != 0 && display_) return display_->restore();
  return kOk;
}

const std::vector<Mode>& Display::modeList() {
  static const std::vector<Mode> modes = [] {
    const int32_t sizes[][2] = {{640, 480},  {800, 600},   {1024, 768},  {1152, 864}, {1280, 720},
                                {1280, 960}, {1280, 1024}, {1600, 1200}, {1920, 1080}};
    std::vector<Mode> m;
    for (const auto& s : sizes)
      for (int32_t depth : {16, 32}) m.push_back({s[0], s[1], depth});
    std::sort(m.begin(), m.end());
    return m;
  }();
  return modes;
}

Display::Display(Backend backend) : impl_(std::make_unique<Impl>()) {
  impl_->backend = backend;
  if (backend == Backend::Null) impl_->refreshFromMonitor = false;
}

std::unique_ptr<Display> Display::create(Backend backend) {
  if (backend == Backend::Sdl && !host::detail::initSdl(SDL_INIT_VIDEO)) return nullptr;
  std::unique_ptr<Display> d(new Display(backend));
  // The display takes over the window's state (it may have been made as a
  // window, see ui::setStartFullscreen).
  if (backend == Backend::Sdl)
    if (auto* win = static_cast<SDL_Window*>(host::detail::mainSdlWindow()))
      d->impl_->fullscreen = (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  gCurrent = d.get();
  return d;
}

Display* Display::current() {
  return gCurrent;
}

Display::~Display() {
  impl_->dropRenderer();
  if (gCurrent == this) gCurrent = nullptr;
}

Backend Display::backend() const {
  return impl_->backend;
}

Status Display::setMode(const Mode& m) {
  const auto& list = modeList();
  if (std::find(list.begin(), list.end(), m) == list.end()) return kErrNoMode;
  if ((impl_->primary && impl_->primary->isLocked()) || (impl_->back && impl_->back->isLocked()))
    return kErrSurfaceBusy;
  impl_->mode = m;
  impl_->primary = std::make_unique<Surface>(m.width, m.height, m.depth);
  impl_->back = std::make_unique<Surface>(m.width, m.height, m.depth);
  // The overlay is made when a control first paints (most modes never need it).
  impl_->overlay.reset();
  impl_->primary->page_ = 1;
  impl_->back->page_ = 2;
  impl_->primary->display_ = this;
  impl_->back->display_ = this;
  impl_->lost = false;
  impl_->overlayUsed = false;
  // New textures of the new size at the next present.
  if (impl_->pageTexture) SDL_DestroyTexture(impl_->pageTexture);
  if (impl_->overlayTexture) SDL_DestroyTexture(impl_->overlayTexture);
  impl_->pageTexture = impl_->overlayTexture = nullptr;
  impl_->frontDirty = true;
  return kOk;
}

Mode Display::mode() const {
  return impl_->mode;
}
Surface* Display::primary() {
  return impl_->primary.get();
}
Surface* Display::back() {
  return impl_->back.get();
}

Status Display::flip(bool wait) {
  Impl& d = *impl_;
  if (!d.primary) return E_INVALIDARG;
  if (d.lost) return DDERR_SURFACELOST;
  if (d.primary->isLocked() || d.back->isLocked()) return kErrSurfaceBusy;
  sys::Clock& clock = sys::clock();
  const double now = static_cast<double>(clock.nowMs());
  double presentAt = now;
  if (!d.havePresent) {
    d.gridOriginMs = now;
  } else if (d.vsync && d.backend == Backend::Sdl && d.renderer) {
    // The present itself waits for the blank; a non-blocking flip only
    // answers "still drawing" while most of a period has not passed.
    if (!wait && now - d.lastPresentMs < 0.75 * d.periodMs()) return DDERR_WASSTILLDRAWING;
  } else {
    // The flip takes effect at the first blank that is both after the
    // previous present and not before now.
    const double next = d.nextBlankMs();
    if (now < next && !wait) return DDERR_WASSTILLDRAWING;
    presentAt = std::max(next, d.gridPointAtOrAfter(now));
    if (wait && presentAt > now) clock.sleepMs(static_cast<uint32_t>(std::ceil(presentAt - now)));
  }
  std::swap(d.primary->pixels_, d.back->pixels_);
  ++d.flips;
  d.present();
  d.havePresent = true;
  if (d.vsync && d.renderer) {
    d.lastPresentMs = static_cast<double>(clock.nowMs());
    d.checkVsync();
  } else {
    d.lastPresentMs = presentAt;
  }
  return kOk;
}

uint64_t Display::flipCount() const {
  return impl_->flips;
}

void Display::loseSurfaces() {
  if (impl_->primary) impl_->lost = true;
}

bool Display::surfacesLost() const {
  return impl_->lost;
}

Status Display::restore() {
  Impl& d = *impl_;
  if (!d.primary) return kOk;
  if (d.primary->isLocked() || d.back->isLocked()) return kErrSurfaceBusy;
  d.lost = false;
  std::fill(d.primary->pixels_.begin(), d.primary->pixels_.end(), 0);
  std::fill(d.back->pixels_.begin(), d.back->pixels_.end(), 0);
  d.frontDirty = true;
  return kOk;
}

void Display::setRefreshHz(int32_t hz) {
  impl_->refreshHz = std::clamp(hz, 1, 1000);
  impl_->refreshFromMonitor = false;
}

int32_t Display::refreshHz() const {
  return impl_->refreshHz;
}

std::unique_ptr<Surface> Display::createSurface(int32_t width, int32_t height) const {
  const int32_t depth = impl_->mode.depth ? impl_->mode.depth : 16;
  if (width < 1 || height < 1 || width > 32768 || height > 32768) return nullptr;
  return std::make_unique<Surface>(width, height, depth);
}

Surface* Display::overlay() {
  if (!impl_->overlay && impl_->mode.width > 0)
    impl_->overlay = std::make_unique<Surface>(impl_->mode.width, impl_->mode.height, 32);
  if (impl_->overlay) impl_->overlayUsed = true;
  return impl_->overlay.get();
}

bool Display::hasOverlay() const {
  return impl_->overlay != nullptr;
}

void Display::markFrontDirty() {
  impl_->frontDirty = true;
}

void Display::presentIfDirty() {
  // Lost pages still hold the last picture until they are restored: showing
  // it keeps the window's picture while the game is in the background.
  if (impl_->frontDirty && impl_->primary) impl_->present();
}

uint64_t Display::presentCount() const {
  return impl_->presents;
}

std::vector<uint32_t> Display::composeVisible() const {
  const Impl& d = *impl_;
  std::vector<uint32_t> out;
  if (!d.primary) return out;
  const int32_t w = d.mode.width, h = d.mode.height;
  out.resize(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t r, g, b;
      d.primary->unmapRgb(d.primary->pixel(x, y), r, g, b);
      uint32_t c = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
      if (d.overlayUsed) {
        const uint32_t o = d.overlay->pixel(x, y);
        const uint32_t a = o >> 24;
        if (a) {
          auto mix = [a](uint32_t over, uint32_t under) {
            return (over * a + under * (255 - a) + 127) / 255;
          };
          c = (mix((o >> 16) & 255, r) << 16) | (mix((o >> 8) & 255, g) << 8) | mix(o & 255, b);
        }
      }
      out[static_cast<size_t>(y) * w + x] = c;
    }
  return out;
}

void Display::setFullscreen(bool on) {
  impl_->fullscreen = on;
  if (impl_->backend != Backend::Sdl) return;
  if (auto* win = static_cast<SDL_Window*>(host::detail::mainSdlWindow())) {
    SDL_SetWindowFullscreen(win, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!on && impl_->mode.width > 0) {
      // A window the size of the page, centred, rather than one as large as
      // the desktop it just covered.
      SDL_SetWindowSize(win, impl_->mode.width, impl_->mode.height);
      SDL_SetWindowPosition(win, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  impl_->frontDirty = true;
}

bool Display::fullscreen() const {
  return impl_->fullscreen;
}

namespace detail {
void windowClosing() {
  if (gCurrent) SurfaceAccess::dropRenderer(*gCurrent);
}
}  // namespace detail

}  // namespace host::video
