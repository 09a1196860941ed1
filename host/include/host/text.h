// host::text — fonts by face name and text output onto surfaces.
//
// Text is drawn without anti-aliasing: every glyph pixel gets exactly the
// surface's conversion of the given colour (the textured-text drawing relies
// on that). Face names are matched through a fontconfig alias file of ours
// ("fonts/brevorn-fonts.conf" next to the executable), loaded by the program
// itself; the desktop's own font settings are never read or changed.
#pragma once

#include <host/sys.h>
#include <host/video.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace host::text {

// Format flags of drawText (combine with |).
constexpr uint32_t kAlignLeft = 0;
constexpr uint32_t kAlignCenter = 1;  // horizontal centre
constexpr uint32_t kAlignRight = 2;
constexpr uint32_t kAlignVCenter = 4;  // vertical centre (single line)
constexpr uint32_t kSingleLine = 8;    // no line breaks; '\n' is drawn as a space

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// Size of a drawn or measured text in pixels.
struct Extent {
  int32_t cx = 0, cy = 0;
};

// What a font asks for: face name, cell height in pixels, average character
// width in pixels (0 = the face's natural width; otherwise glyphs are
// stretched or compressed to it), weight (400 normal, 700 bold).
struct FontSpec {
  std::string face;
  int32_t height = 0;
  int32_t width = 0;
  int32_t weight = 400;
};

// A font. Constructing one only stores its FontSpec (global fonts exist before
// anything else is set up); the face file is found and opened on first use.
class Font {
 public:
  explicit Font(FontSpec spec);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  const FontSpec& spec() const { return spec_; }
  // True when the face could be opened (opens it if needed).
  bool usable();
  // The font file the face resolved to ("" when none).
  std::string file();

  struct Impl;

 private:
  friend struct FontAccess;
  FontSpec spec_;
  std::unique_ptr<Impl> impl_;
};

// Draws cp1252 text into `rect` of `target` with `format`, colour converted by
// the target's mapRgb; only glyph pixels are written (transparent background)
// and nothing outside `rect` (nor outside the surface). Returns the extent of
// the whole text (as measureText). Nothing is drawn on a locked or lost
// surface; the extent is still returned.
Extent drawText(video::Surface& target, std::string_view cp1252, const video::Rect& rect, Font& font,
                Rgb color, uint32_t format);
// Width of the text and the font's cell height, without drawing.
Extent measureText(Font& font, std::string_view cp1252);

// Fontconfig resolution of a face name through our alias file: the family and
// the file that `face` maps to ("" when fontconfig finds nothing).
struct FaceMatch {
  std::string family;
  std::string style;
  std::string file;
};
FaceMatch resolveFace(std::string_view face);
// Uses another alias file (tests run outside the game folder). Call before
// the first font is used; returns false when the file cannot be parsed.
bool setAliasFile(const std::string& path);

// The text back end of the process. Sdl (the default) finds faces through
// fontconfig and draws them with SDL_ttf. Null never looks for a font: every
// font is usable, its cell is FontSpec::height pixels high (16 when 0) and
// every character advances FontSpec::width pixels (half the height, rounded
// up, when 0); a character other than a space or a control character is drawn
// as the outline of its cell inset by one pixel (a filled cell when that
// leaves nothing), so headless tests of screens and panels see the same
// picture whatever fonts the machine has. Takes effect for every font at its
// next use; file() is "" on the null back end.
void setBackend(Backend backend);
Backend backend();

// The program's font-smoothing switch. Only the value is kept: rendering is
// always without smoothing and the desktop is never touched.
int32_t systemFontSmoothing();
void setSystemFontSmoothing(int32_t value);

}  // namespace host::text
