// host::text: fontconfig face resolution and 1-bit text output with SDL_ttf.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <host/text.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "../video/video_internal.h"

namespace host::text {

namespace {

// Also guards gAliasFile, gConfig and gTtfReady, which are read and written only with it held.
std::mutex gMutex;  // fontconfig configuration, SDL_ttf start-up
std::string gAliasFile;
FcConfig* gConfig = nullptr;
bool gTtfReady = false;
// Only stored and returned; nothing in this file's drawing reads it.
int32_t gSmoothing = 0;
// Relaxed order is enough: only the value itself is read, and no other data is published with it.
std::atomic<Backend> gBackend{Backend::Sdl};

bool nullBackend() {
  return gBackend.load(std::memory_order_relaxed) == Backend::Null;
}

// Frees our configuration when the library unloads (parts of it are only
// found through offsets inside it, so leak checkers would report them).
struct ConfigOwner {
  ~ConfigOwner() {
    if (gConfig) FcConfigDestroy(gConfig);
    gConfig = nullptr;
  }
} gConfigOwner;

// First existing candidate of three paths relative to the executable's folder; "" when the folder
// is unknown or none exists. fileExists matches case-insensitively.
std::string defaultAliasFile() {
  const std::string folder = sys::executableFolder();
  if (folder.empty()) return {};
  // The game keeps it in its folder (installed: in its data folder); tests,
  // tools and fuzz targets are built in folders beside the game folder and
  // use the game's file.
  for (const char* rel : {"/fonts/brevorn-fonts.conf", "/../share/brevorn/fonts/brevorn-fonts.conf",
                          "/../game/fonts/brevorn-fonts.conf"}) {
    const std::string path = folder + rel;
    if (sys::fileExists(path)) return path;
  }
  return {};
}

// Our configuration: only the alias file; if it is missing, fontconfig's
// built-in default (names then fall back to whatever it offers).
FcConfig* config() {
  // Built once, on first use, and kept until setAliasFile or unload; callers must hold gMutex.
  if (gConfig) return gConfig;
  // A file set through setAliasFile takes precedence over the search beside the executable.
  const std::string file = gAliasFile.empty() ? defaultAliasFile() : gAliasFile;
  FcConfig* cfg = FcConfigCreate();
  if (cfg && !file.empty() &&
      FcConfigParseAndLoad(cfg, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) == FcTrue &&
      FcConfigBuildFonts(cfg) == FcTrue) {
    gConfig = cfg;
    return gConfig;
  }
  // On any failure the partly built configuration is freed and fontconfig's default one is loaded;
  // if that is also null, resolveLocked returns an empty FaceMatch.
  if (cfg) FcConfigDestroy(cfg);
  gConfig = FcInitLoadConfigAndFonts();
  return gConfig;
}

// Asks for the family at the given OpenType weight (400 regular, 700 bold), limited to scalable
// faces, applies the configuration's substitutions and defaults, and takes fontconfig's best
// match. The strings read from `match` point into it, so they are taken before it is destroyed.
FaceMatch resolveLocked(std::string_view face, int32_t weight) {
  FaceMatch m;
  FcConfig* cfg = config();
  if (!cfg) return m;
  FcPattern* pat = FcPatternCreate();
  const std::string utf8 = sys::cp1252ToUtf8(face);
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(cfg, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(cfg, pat, &result);
  if (match) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &s) == FcResultMatch) m.file = reinterpret_cast<const char*>(s);
    if (FcPatternGetString(match, FC_FAMILY, 0, &s) == FcResultMatch)
      m.family = reinterpret_cast<const char*>(s);
    if (FcPatternGetString(match, FC_STYLE, 0, &s) == FcResultMatch)
      m.style = reinterpret_cast<const char*>(s);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return m;
}

bool ttfReady() {
  // Accepts SDL_ttf already started elsewhere; a success is cached, while a failure is retried on
  // the next call.
  if (!gTtfReady) gTtfReady = TTF_WasInit() || TTF_Init() == 0;
  return gTtfReady;
}

}  // namespace

// Opened lazily by the first usable() or file(); `tried` allows one attempt, so a failure is
// remembered and `font` stays null.
struct Font::Impl {
  bool tried = false;
  TTF_Font* font = nullptr;
  std::string file;
  int32_t cellHeight = 0;
  double widthScale = 1.0;  // applied to glyph images horizontally

  ~Impl() {
    // Not closed once SDL_ttf has been shut down; the handle is then simply dropped.
    if (font && TTF_WasInit()) TTF_CloseFont(font);
  }

  bool open(const FontSpec& spec) {
    if (tried) return font != nullptr;
    tried = true;
    std::lock_guard<std::mutex> lock(gMutex);
    if (!ttfReady()) return false;
    file = resolveLocked(spec.face, spec.weight).file;
    if (file.empty()) return false;
    // A height of 0 or less means 16; the result is clamped to 1..1000.
    const int32_t wanted = std::clamp(spec.height > 0 ? spec.height : 16, 1, 1000);
    font = TTF_OpenFont(file.c_str(), wanted);
    if (!font) return false;
    // The largest point size whose cell height fits the height asked for.
    int lo = 1, hi = wanted * 2, best = 1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      if (TTF_SetFontSize(font, mid) == 0 && TTF_FontHeight(font) <= wanted) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    // The last probe may have left another size set, so the chosen one is applied again.
    TTF_SetFontSize(font, best);
    // Mono hinting: the outlines are fitted for 1-bit rendering.
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    TTF_SetFontKerning(font, 1);
    cellHeight = TTF_FontHeight(font);
    // The mean width of the 52 letters is made to equal spec.width. Example: letters 416 px wide
    // average 8 px, so width 6 gives widthScale 0.75.
    if (spec.width > 0) {
      int w = 0, h = 0;
      static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
      if (TTF_SizeUTF8(font, kAlphabet, &w, &h) == 0 && w > 0)
        widthScale = static_cast<double>(spec.width) / (static_cast<double>(w) / 52.0);
    }
    return true;
  }

  int32_t scaledWidth(int naturalWidth) const {
    // Rounds to nearest, with halves away from zero.
    return static_cast<int32_t>(std::lround(naturalWidth * widthScale));
  }
};

// Lets the free functions below reach the Impl behind a Font.
struct FontAccess {
  static Font::Impl& impl(Font& f) { return *f.impl_; }
};

// No font is opened here; that waits for the first usable() or file().
Font::Font(FontSpec spec) : spec_(std::move(spec)), impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

bool Font::usable() {
  // The null back end needs no font file and is always usable.
  return nullBackend() || impl_->open(spec_);
}

std::string Font::file() {
  // Empty on the null back end, or when no face could be resolved.
  if (nullBackend()) return {};
  impl_->open(spec_);
  return impl_->file;
}

namespace {

// Always yields at least one line. Single-line mode turns CR and LF into spaces; otherwise CR is
// dropped and LF splits. Example: "a\r\nb\n" gives "a", "b" and "".
std::vector<std::string> splitLines(std::string_view text, uint32_t format) {
  std::vector<std::string> lines;
  if (format & kSingleLine) {
    std::string one(text);
    std::replace(one.begin(), one.end(), '\n', ' ');
    std::replace(one.begin(), one.end(), '\r', ' ');
    lines.push_back(one);
    return lines;
  }
  std::string cur;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  lines.push_back(cur);
  return lines;
}

// ---- the null back end: box glyphs in fixed cells ----
int32_t nullCellHeight(const FontSpec& spec) {
  // The asked height capped at 1000, or 16 when none is given.
  return spec.height > 0 ? std::min(spec.height, 1000) : 16;
}
int32_t nullAdvance(const FontSpec& spec) {
  // Without a width, half the cell height rounded up: height 16 gives 8 and height 15 also gives
  // 8.
  return spec.width > 0 ? std::min(spec.width, 1000) : (nullCellHeight(spec) + 1) / 2;
}
int32_t nullWidth(const FontSpec& spec, const std::string& cp1252) {
  return nullAdvance(spec) * static_cast<int32_t>(cp1252.size());
}
bool nullInked(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Spaces, control bytes, DEL and 0xA0 leave their cell blank.
  return u > ' ' && u != 0x7F && u != 0xA0;
}
// Whether pixel (gx, gy) of a w x h cell belongs to its box.
bool nullBoxPixel(int32_t gx, int32_t gy, int32_t w, int32_t h) {
  // Cells under 3 pixels wide or high are filled solid; larger ones get a one-pixel outline inset
  // by one. Example: an 8 x 16 cell draws columns 1 and 6 and rows 1 and 14.
  if (w < 3 || h < 3) return true;
  if (gx < 1 || gx > w - 2 || gy < 1 || gy > h - 2) return false;
  return gx == 1 || gx == w - 2 || gy == 1 || gy == h - 2;
}

int naturalWidth(TTF_Font* font, const std::string& cp1252) {
  // Zero for an empty string and whenever SDL_ttf cannot measure the text.
  if (cp1252.empty()) return 0;
  int w = 0, h = 0;
  const std::string utf8 = sys::cp1252ToUtf8(cp1252);
  if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
  return w;
}

}  // namespace

// Measures one line: newlines count as spaces and the height is one cell. An unusable font gives
// an empty Extent.
Extent measureText(Font& font, std::string_view cp1252) {
  if (nullBackend()) {
    const auto lines = splitLines(cp1252, kSingleLine);
    return {nullWidth(font.spec(), lines[0]), nullCellHeight(font.spec())};
  }
  if (!font.usable()) return {};
  Font::Impl& f = FontAccess::impl(font);
  Extent e;
  const auto lines = splitLines(cp1252, kSingleLine);
  e.cx = f.scaledWidth(naturalWidth(f.font, lines[0]));
  e.cy = f.cellHeight;
  return e;
}

namespace {

// drawText on the null back end: the same lines, alignment and clipping as
// the real one, each character a box in its cell.
Extent drawNullText(video::Surface& target, std::string_view cp1252, const video::Rect& rect,
                    const FontSpec& spec, Rgb color, uint32_t format) {
  // The size is computed before anything is drawn, so a locked or lost surface still gets it back.
  const auto lines = splitLines(cp1252, format);
  const int32_t cellH = nullCellHeight(spec), advance = nullAdvance(spec);
  Extent total;
  for (const auto& l : lines) total.cx = std::max(total.cx, nullWidth(spec, l));
  total.cy = cellH * static_cast<int32_t>(lines.size());
  if (target.isLocked() || target.isLost()) return total;
  // Clipping is the intersection of the rectangle with the surface.
  const int32_t clipL = std::max(rect.left, 0), clipT = std::max(rect.top, 0);
  const int32_t clipR = std::min(rect.right, target.width()), clipB = std::min(rect.bottom, target.height());
  const uint32_t pixel = target.mapRgb(color.r, color.g, color.b);
  bool wrote = false;
  int32_t y = rect.top;
  // Vertical centring applies only to single-line text. Example: a rect 40 high with cells of 16
  // starts at top + 12.
  if ((format & kSingleLine) && (format & kAlignVCenter)) y = rect.top + (rect.height() - cellH) / 2;
  for (const auto& line : lines) {
    if (clipL < clipR && clipT < clipB) {
      const int32_t w = nullWidth(spec, line);
      int32_t x = rect.left;
      // A line wider than the rect starts left of rect.left when centred; the clip test below
      // drops those pixels.
      if (format & kAlignCenter)
        x = rect.left + (rect.width() - w) / 2;
      else if (format & kAlignRight)
        x = rect.right - w;
      for (std::size_t i = 0; i < line.size(); ++i, x += advance) {
        if (!nullInked(line[i])) continue;
        for (int32_t gy = 0; gy < cellH; ++gy) {
          const int32_t dy = y + gy;
          if (dy < clipT || dy >= clipB) continue;
          for (int32_t gx = 0; gx < advance; ++gx) {
            const int32_t dx = x + gx;
            if (dx < clipL || dx >= clipR || !nullBoxPixel(gx, gy, advance, cellH)) continue;
            target.setPixel(dx, dy, pixel);
            wrote = true;
          }
        }
      }
    }
    y += cellH;
  }
  // Only a front surface that actually received pixels is reported as changed.
  if (wrote && video::SurfaceAccess::isFront(target)) video::SurfaceAccess::frontChanged(target);
  return total;
}

}  // namespace

// Same line splitting, alignment, clipping and return value as the null back end, but with glyphs
// rendered by SDL_ttf and stretched horizontally by widthScale.
Extent drawText(video::Surface& target, std::string_view cp1252, const video::Rect& rect, Font& font,
                Rgb color, uint32_t format) {
  if (nullBackend()) return drawNullText(target, cp1252, rect, font.spec(), color, format);
  if (!font.usable()) return {};
  Font::Impl& f = FontAccess::impl(font);
  const auto lines = splitLines(cp1252, format);
  Extent total;
  for (const auto& l : lines) total.cx = std::max(total.cx, f.scaledWidth(naturalWidth(f.font, l)));
  total.cy = f.cellHeight * static_cast<int32_t>(lines.size());
  if (target.isLocked() || target.isLost()) return total;

  // Clip to the rectangle and the surface.
  const int32_t clipL = std::max(rect.left, 0), clipT = std::max(rect.top, 0);
  const int32_t clipR = std::min(rect.right, target.width()), clipB = std::min(rect.bottom, target.height());
  const uint32_t pixel = target.mapRgb(color.r, color.g, color.b);
  // Solid rendering yields an 8-bit palettised image in which index 0 is background, so any
  // nonzero byte is ink; the real colour comes from `pixel`.
  const SDL_Color fg{255, 255, 255, 255};
  bool wrote = false;

  int32_t y = rect.top;
  if ((format & kSingleLine) && (format & kAlignVCenter)) y = rect.top + (rect.height() - f.cellHeight) / 2;
  for (const auto& line : lines) {
    // Empty lines render nothing but still advance y below.
    if (!line.empty() && clipL < clipR && clipT < clipB) {
      const std::string utf8 = sys::cp1252ToUtf8(line);
      SDL_Surface* img = TTF_RenderUTF8_Solid(f.font, utf8.c_str(), fg);
      if (img) {
        const int32_t w = f.scaledWidth(img->w);
        int32_t x = rect.left;
        if (format & kAlignCenter)
          x = rect.left + (rect.width() - w) / 2;
        else if (format & kAlignRight)
          x = rect.right - w;
        // The image's pixels are read directly, so the surface is locked first.
        SDL_LockSurface(img);
        const auto* src = static_cast<const uint8_t*>(img->pixels);
        for (int32_t gy = 0; gy < img->h; ++gy) {
          const int32_t dy = y + gy;
          if (dy < clipT || dy >= clipB) continue;
          const uint8_t* srow = src + static_cast<size_t>(gy) * img->pitch;
          for (int32_t gx = 0; gx < w; ++gx) {
            const int32_t dx = x + gx;
            if (dx < clipL || dx >= clipR) continue;
            // Nearest source column of the stretched or compressed image.
            const int32_t sx = std::min(img->w - 1, static_cast<int32_t>(gx / f.widthScale));
            if (srow[sx] != 0) {
              target.setPixel(dx, dy, pixel);
              wrote = true;
            }
          }
        }
        SDL_UnlockSurface(img);
        SDL_FreeSurface(img);
      }
    }
    // Lines advance by the font's cell height, not by the rendered image's height.
    y += f.cellHeight;
  }
  if (wrote && video::SurfaceAccess::isFront(target)) video::SurfaceAccess::frontChanged(target);
  return total;
}

FaceMatch resolveFace(std::string_view face) {
  std::lock_guard<std::mutex> lock(gMutex);
  // Uses the regular weight, 400.
  return resolveLocked(face, 400);
}

// The new configuration is built completely before the old one is freed; on failure both the old
// configuration and the old alias path remain.
bool setAliasFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(gMutex);
  FcConfig* cfg = FcConfigCreate();
  if (!cfg) return false;
  if (FcConfigParseAndLoad(cfg, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) != FcTrue ||
      FcConfigBuildFonts(cfg) != FcTrue) {
    FcConfigDestroy(cfg);
    return false;
  }
  if (gConfig) FcConfigDestroy(gConfig);
  gConfig = cfg;
  gAliasFile = path;
  return true;
}

void setBackend(Backend backend) {
  gBackend.store(backend, std::memory_order_relaxed);
}
Backend backend() {
  return gBackend.load(std::memory_order_relaxed);
}

int32_t systemFontSmoothing() {
  return gSmoothing;
}
void setSystemFontSmoothing(int32_t value) {
  gSmoothing = value;
}

}  // namespace host::text
