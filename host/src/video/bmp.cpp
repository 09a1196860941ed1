// Windows BMP decoding. Every field is checked against the file size before
// anything is read from the pixel area; sizes are computed in 64 bits.
#include <host/sys.h>
#include <host/video.h>

#include <bit>
#include <cstring>

namespace host::video {
namespace {

uint32_t rd32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t rd16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// One channel given by a bit mask: position and width, expanded to 8 bits.
struct Channel {
  int shift = 0, bits = 0;
  bool set(uint32_t mask) {
    if (mask == 0) return false;
    shift = std::countr_zero(mask);
    bits = std::popcount(mask);
    // Only contiguous masks describe a channel.
    return (mask >> shift) == ((bits == 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
  }
  uint32_t get(uint32_t v) const {
    uint32_t x = (v >> shift) & ((bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
    if (bits >= 8) return x >> (bits - 8);
    // Replicate the bits to fill 8 (5 bits: abcde -> abcdeabc).
    uint32_t out = 0;
    int have = 0;
    while (have < 8) {
      out = (out << bits) | x;
      have += bits;
    }
    return out >> (have - 8);
  }
};

// What the file and info headers say, checked against the file size.
struct BmpHeader {
  uint32_t offBits = 0;  // where the pixel rows start
  uint32_t hdrSize = 0;  // the info header's size: 12 for the old core header
  int64_t width = 0;
  int64_t height = 0;    // rows, without the sign
  bool topDown = false;  // a negative height: the first row is the top one
  uint32_t bpp = 0;
  uint32_t compression = 0;  // 0 plain, 3 bit fields
  uint32_t clrUsed = 0;
  uint64_t afterHeader = 0;  // the offset just past the info header (and the masks that follow it)
};

// The 14-byte file header and the info header of any of the known sizes.
bool parseHeader(const uint8_t* data, size_t size, BmpHeader& hd, std::string* error) {
  if (!data || size < 14 + 12) return fail(error, "file too short");
  if (data[0] != 'B' || data[1] != 'M') return fail(error, "not a BMP file");
  hd.offBits = rd32(data + 10);
  hd.hdrSize = rd32(data + 14);
  const uint32_t hdrSize = hd.hdrSize;
  if (hdrSize != 12 && hdrSize != 40 && hdrSize != 52 && hdrSize != 56 && hdrSize != 108 && hdrSize != 124)
    return fail(error, "unknown header size");
  if (14ull + hdrSize > size) return fail(error, "header beyond end of file");
  const uint8_t* h = data + 14;
  int64_t height;
  uint32_t planes;
  if (hdrSize == 12) {
    hd.width = rd16(h + 4);
    height = static_cast<int16_t>(rd16(h + 6));
    planes = rd16(h + 8);
    hd.bpp = rd16(h + 10);
  } else {
    hd.width = static_cast<int32_t>(rd32(h + 4));
    height = static_cast<int32_t>(rd32(h + 8));
    planes = rd16(h + 12);
    hd.bpp = rd16(h + 14);
    hd.compression = rd32(h + 16);
    hd.clrUsed = rd32(h + 32);
  }
  const uint32_t bpp = hd.bpp;
  if (planes != 1) return fail(error, "planes must be 1");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return fail(error, "unsupported bit depth");
  hd.topDown = height < 0;
  hd.height = hd.topDown ? -height : height;
  if (hd.width < 1 || hd.height < 1 || hd.width > kMaxBmpSide || hd.height > kMaxBmpSide)
    return fail(error, "bad size");
  if (hd.width * hd.height > kMaxBmpPixels) return fail(error, "too many pixels");
  if (hd.compression != 0 && hd.compression != 3) return fail(error, "unsupported compression");
  if (hd.compression == 3 && bpp != 16 && bpp != 32) return fail(error, "bit fields need 16 or 32 bits");
  hd.afterHeader = 14ull + hdrSize;
  return true;
}

// The red, green and blue channels of 16- and 32-bit pixels.
struct Channels {
  Channel r, g, b;
  uint32_t rgb(uint32_t v) const { return (r.get(v) << 16) | (g.get(v) << 8) | b.get(v); }
};

// The channel masks: read for bit fields (after a 40-byte header, inside a
// larger one), the standard 5-5-5 or 8-8-8 layout otherwise.
bool readChannels(const uint8_t* data, size_t size, BmpHeader& hd, Channels& ch, std::string* error) {
  if (hd.compression == 3) {
    const uint8_t* m;
    if (hd.hdrSize == 40) {
      if (hd.afterHeader + 12 > size) return fail(error, "masks beyond end of file");
      m = data + hd.afterHeader;
      hd.afterHeader += 12;
    } else {
      m = data + 14 + 40;  // the masks are part of the larger headers
    }
    if (!ch.r.set(rd32(m)) || !ch.g.set(rd32(m + 4)) || !ch.b.set(rd32(m + 8)))
      return fail(error, "bad channel masks");
  } else if (hd.bpp == 16) {
    ch.r.set(0x7C00);
    ch.g.set(0x03E0);
    ch.b.set(0x001F);
  } else if (hd.bpp == 24 || hd.bpp == 32) {
    ch.r.set(0xFF0000);
    ch.g.set(0x00FF00);
    ch.b.set(0x0000FF);
  }
  return true;
}

// The palette of 1-, 4- and 8-bit pictures (none for the others): as many
// entries as the header uses, 3 bytes each after the core header, 4 after the others.
bool readPalette(const uint8_t* data, size_t size, const BmpHeader& hd, std::vector<uint32_t>& palette,
                 std::string* error) {
  if (hd.bpp > 8) return true;
  const uint32_t maxColors = 1u << hd.bpp;
  const uint32_t count = hd.clrUsed == 0 ? maxColors : hd.clrUsed;
  if (count > maxColors) return fail(error, "too many palette entries");
  const uint32_t entry = hd.hdrSize == 12 ? 3 : 4;
  if (hd.afterHeader + static_cast<uint64_t>(count) * entry > size)
    return fail(error, "palette beyond end of file");
  palette.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = data + hd.afterHeader + static_cast<uint64_t>(i) * entry;
    palette[i] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
  }
  return true;
}

// Row decoders, one per depth: `width` pixels from `row` into `dst` as 0xRRGGBB.
void decodeIndexedRow(const uint8_t* row, int64_t width, uint32_t bpp, const std::vector<uint32_t>& palette,
                      uint32_t* dst) {
  for (int64_t x = 0; x < width; ++x) {
    const uint64_t bit = static_cast<uint64_t>(x) * bpp;
    const uint32_t byte = row[bit / 8];
    const uint32_t idx = (byte >> (8 - bpp - (bit % 8))) & ((1u << bpp) - 1);
    dst[x] = idx < palette.size() ? palette[idx] : 0;  // indexes past the palette are black
  }
}
void decode16Row(const uint8_t* row, int64_t width, const Channels& ch, uint32_t* dst) {
  for (int64_t x = 0; x < width; ++x) dst[x] = ch.rgb(rd16(row + x * 2));
}
void decode24Row(const uint8_t* row, int64_t width, uint32_t* dst) {
  for (int64_t x = 0; x < width; ++x) {
    const uint8_t* p = row + x * 3;
    dst[x] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
  }
}
void decode32Row(const uint8_t* row, int64_t width, const Channels& ch, uint32_t* dst) {
  for (int64_t x = 0; x < width; ++x) dst[x] = ch.rgb(rd32(row + x * 4));
}

}  // namespace

bool decodeBmp(const uint8_t* data, size_t size, Image& out, std::string* error) {
  out = Image{};
  BmpHeader hd;
  if (!parseHeader(data, size, hd, error)) return false;
  Channels ch;
  if (!readChannels(data, size, hd, ch, error)) return false;
  std::vector<uint32_t> palette;
  if (!readPalette(data, size, hd, palette, error)) return false;

  // Rows are padded to whole 32-bit words; all of them must lie in the file.
  const uint64_t rowSize = ((static_cast<uint64_t>(hd.width) * hd.bpp + 31) / 32) * 4;
  if (hd.offBits < 14 + 12 || hd.offBits > size) return fail(error, "pixel offset outside the file");
  if (hd.offBits + rowSize * static_cast<uint64_t>(hd.height) > size)
    return fail(error, "pixel data beyond end of file");

  out.width = static_cast<int32_t>(hd.width);
  out.height = static_cast<int32_t>(hd.height);
  out.rgb.resize(static_cast<size_t>(hd.width) * static_cast<size_t>(hd.height));
  for (int64_t y = 0; y < hd.height; ++y) {
    const uint8_t* row = data + hd.offBits + rowSize * static_cast<uint64_t>(y);
    const int64_t outY = hd.topDown ? y : hd.height - 1 - y;
    uint32_t* dst = out.rgb.data() + static_cast<size_t>(outY * hd.width);
    switch (hd.bpp) {
      case 16:
        decode16Row(row, hd.width, ch, dst);
        break;
      case 24:
        decode24Row(row, hd.width, dst);
        break;
      case 32:
        decode32Row(row, hd.width, ch, dst);
        break;
      default:  // 1, 4 or 8
        decodeIndexedRow(row, hd.width, hd.bpp, palette, dst);
        break;
    }
  }
  return true;
}

std::unique_ptr<Surface> surfaceFromImage(const Image& image, int32_t depth) {
  if (image.width < 1 || image.height < 1 ||
      image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    return nullptr;
  auto s = std::make_unique<Surface>(image.width, image.height, depth);
  // Row by row in the surface's own format (mapRgb: 5-6-5 truncates each
  // channel; 32 bits take 0x00RRGGBB as it is).
  for (int32_t y = 0; y < image.height; ++y) {
    const uint32_t* src = image.rgb.data() + static_cast<size_t>(y) * image.width;
    uint8_t* row = s->row(y);
    if (s->depth() == 16) {
      for (int32_t x = 0; x < image.width; ++x) {
        const uint32_t c = src[x];
        const auto v =
            static_cast<uint16_t>(((c >> 8) & 0xF800u) | ((c >> 5) & 0x07E0u) | ((c >> 3) & 0x001Fu));
        std::memcpy(row + static_cast<size_t>(x) * 2, &v, 2);
      }
    } else {
      for (int32_t x = 0; x < image.width; ++x) {
        const uint32_t v = src[x] & 0xFFFFFFu;
        std::memcpy(row + static_cast<size_t>(x) * 4, &v, 4);
      }
    }
  }
  return s;
}

std::unique_ptr<Surface> loadBmp(std::string_view cp1252Path, int32_t depth) {
  Image image;
  {
    // The file's bytes go before the surface is made: at most two copies of
    // the picture are held at once.
    std::vector<uint8_t> bytes;
    if (!sys::readWholeFile(cp1252Path, bytes)) return nullptr;
    if (!decodeBmp(bytes.data(), bytes.size(), image)) return nullptr;
  }
  return surfaceFromImage(image, depth);
}

Status reloadBmp(Surface& target, std::string_view cp1252Path) {
  std::vector<uint8_t> bytes;
  if (!sys::readWholeFile(cp1252Path, bytes)) return E_FAIL;
  Image image;
  if (!decodeBmp(bytes.data(), bytes.size(), image)) return E_FAIL;
  if (target.isLost()) return DDERR_SURFACELOST;
  if (target.isLocked()) return kErrSurfaceBusy;
  const int64_t tw = target.width(), th = target.height();
  for (int32_t y = 0; y < th; ++y) {
    const int32_t sy = static_cast<int32_t>(y * static_cast<int64_t>(image.height) / th);
    for (int32_t x = 0; x < tw; ++x) {
      const int32_t sx = static_cast<int32_t>(x * static_cast<int64_t>(image.width) / tw);
      const uint32_t c = image.rgb[static_cast<size_t>(sy) * image.width + sx];
      target.setPixel(x, y,
                      target.mapRgb(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                    static_cast<uint8_t>(c)));
    }
  }
  return kOk;
}

}  // namespace host::video
