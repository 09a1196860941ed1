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

}  // namespace

bool decodeBmp(const uint8_t* data, size_t size, Image& out, std::string* error) {
  out = Image{};
  if (!data || size < 14 + 12) return fail(error, "file too short");
  if (data[0] != 'B' || data[1] != 'M') return fail(error, "not a BMP file");
  const uint32_t offBits = rd32(data + 10);
  const uint32_t hdrSize = rd32(data + 14);
  if (hdrSize != 12 && hdrSize != 40 && hdrSize != 52 && hdrSize != 56 && hdrSize != 108 && hdrSize != 124)
    return fail(error, "unknown header size");
  if (14ull + hdrSize > size) return fail(error, "header beyond end of file");
  const uint8_t* h = data + 14;
  int64_t width, height;
  uint32_t planes, bpp, compression = 0, clrUsed = 0;
  if (hdrSize == 12) {
    width = rd16(h + 4);
    height = static_cast<int16_t>(rd16(h + 6));
    planes = rd16(h + 8);
    bpp = rd16(h + 10);
  } else {
    width = static_cast<int32_t>(rd32(h + 4));
    height = static_cast<int32_t>(rd32(h + 8));
    planes = rd16(h + 12);
    bpp = rd16(h + 14);
    compression = rd32(h + 16);
    clrUsed = rd32(h + 32);
  }
  if (planes != 1) return fail(error, "planes must be 1");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return fail(error, "unsupported bit depth");
  const bool topDown = height < 0;
  const int64_t absH = topDown ? -height : height;
  if (width < 1 || absH < 1 || width > kMaxBmpSide || absH > kMaxBmpSide) return fail(error, "bad size");
  if (width * absH > kMaxBmpPixels) return fail(error, "too many pixels");
  if (compression != 0 && compression != 3) return fail(error, "unsupported compression");
  if (compression == 3 && bpp != 16 && bpp != 32) return fail(error, "bit fields need 16 or 32 bits");

  // Channel masks.
  Channel rc, gc, bc;
  uint64_t afterHeader = 14ull + hdrSize;
  if (compression == 3) {
    const uint8_t* m;
    if (hdrSize == 40) {
      if (afterHeader + 12 > size) return fail(error, "masks beyond end of file");
      m = data + afterHeader;
      afterHeader += 12;
    } else {
      m = h + 40;  // the masks are part of the larger headers
    }
    if (!rc.set(rd32(m)) || !gc.set(rd32(m + 4)) || !bc.set(rd32(m + 8)))
      return fail(error, "bad channel masks");
  } else if (bpp == 16) {
    rc.set(0x7C00);
    gc.set(0x03E0);
    bc.set(0x001F);
  } else if (bpp == 24 || bpp == 32) {
    rc.set(0xFF0000);
    gc.set(0x00FF00);
    bc.set(0x0000FF);
  }

  // Palette.
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    const uint32_t maxColors = 1u << bpp;
    const uint32_t count = clrUsed == 0 ? maxColors : clrUsed;
    if (count > maxColors) return fail(error, "too many palette entries");
    const uint32_t entry = hdrSize == 12 ? 3 : 4;
    if (afterHeader + static_cast<uint64_t>(count) * entry > size)
      return fail(error, "palette beyond end of file");
    palette.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* p = data + afterHeader + static_cast<uint64_t>(i) * entry;
      palette[i] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
  }

  const uint64_t rowSize = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  if (offBits < 14 + 12 || offBits > size) return fail(error, "pixel offset outside the file");
  if (offBits + rowSize * static_cast<uint64_t>(absH) > size)
    return fail(error, "pixel data beyond end of file");

  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(absH);
  out.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(absH));
  for (int64_t y = 0; y < absH; ++y) {
    const uint8_t* row = data + offBits + rowSize * static_cast<uint64_t>(y);
    const int64_t outY = topDown ? y : absH - 1 - y;
    uint32_t* dst = out.rgb.data() + static_cast<size_t>(outY * width);
    for (int64_t x = 0; x < width; ++x) {
      uint32_t rgb = 0;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          const uint64_t bit = static_cast<uint64_t>(x) * bpp;
          const uint32_t byte = row[bit / 8];
          const uint32_t idx = (byte >> (8 - bpp - (bit % 8))) & ((1u << bpp) - 1);
          rgb = idx < palette.size() ? palette[idx] : 0;  // indexes past the palette are black
          break;
        }
        case 16: {
          const uint32_t v = rd16(row + x * 2);
          rgb = (rc.get(v) << 16) | (gc.get(v) << 8) | bc.get(v);
          break;
        }
        case 24: {
          const uint8_t* p = row + x * 3;
          rgb = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
          break;
        }
        case 32: {
          const uint32_t v = rd32(row + x * 4);
          rgb = (rc.get(v) << 16) | (gc.get(v) << 8) | bc.get(v);
          break;
        }
      }
      dst[x] = rgb;
    }
  }
  return true;
}

std::unique_ptr<Surface> surfaceFromImage(const Image& image, int32_t depth) {
  if (image.width < 1 || image.height < 1 ||
      image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    return nullptr;
  auto s = std::make_unique<Surface>(image.width, image.height, depth);
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t c = image.rgb[static_cast<size_t>(y) * image.width + x];
      s->setPixel(
          x, y,
          s->mapRgb(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)));
    }
  return s;
}

std::unique_ptr<Surface> loadBmp(std::string_view cp1252Path, int32_t depth) {
  std::vector<uint8_t> bytes;
  if (!sys::readWholeFile(cp1252Path, bytes)) return nullptr;
  Image image;
  if (!decodeBmp(bytes.data(), bytes.size(), image)) return nullptr;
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
