#include "mpeg/layer3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mpeg/tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvax::mpeg {

// Reads bits most significant first from a buffer that has at least 8
// readable bytes past any position the caller lets it reach.
class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::uint64_t bitPos) : data_(data), pos(bitPos) {}

  // The next 64 - (pos % 8) bits, most significant first (the lowest bits
  // of the result are zero).
  std::uint64_t peek64() const {
    std::uint64_t w;
    std::memcpy(&w, data_ + (pos >> 3), 8);
    return __builtin_bswap64(w) << (pos & 7);
  }
  std::uint32_t peek32() const {
    std::uint64_t w;
    std::memcpy(&w, data_ + (pos >> 3), 8);
    w = __builtin_bswap64(w);
    return static_cast<std::uint32_t>((w << (pos & 7)) >> 32);
  }
  std::uint32_t read(int n) {
    if (n == 0) return 0;
    const std::uint32_t v = peek32() >> (32 - n);
    pos += static_cast<std::uint64_t>(n);
    return v;
  }
  void skip(int n) { pos += static_cast<std::uint64_t>(n); }

 private:
  const std::uint8_t* data_;

 public:
  std::uint64_t pos;
};

namespace {

constexpr int kPow43Size = 8207;  // 15 + 2^13 - 1 with 13 linbits
constexpr int kPow2Min = -512;    // quarter-power exponents covered by the table
constexpr int kPow2Max = 63;

// Huffman decoding tables: a root table indexed by the next kRootBits bits;
// an entry is a leaf (length with the sign bits of nonzero values << 16 |
// code length << 8 | x << 4 | y) or, with bit 31 set, a link (sub-table bits
// << 24 | offset) for longer codes.
struct HuffmanLookup {
  int rootBits = 0;
  std::vector<std::uint32_t> entries;
};

HuffmanLookup buildLookup(const HuffmanCodeTable& t) {
  const int n = t.size * t.size;
  int maxLen = 0;
  for (int i = 0; i < n; ++i) maxLen = std::max<int>(maxLen, t.lengths[i]);
  HuffmanLookup lookup;
  const int root = std::min(maxLen, 8);
  lookup.rootBits = root;
  lookup.entries.assign(std::size_t{1} << root, 0);
  // Longest code under each root prefix that needs a sub-table.
  std::vector<int> subBits(std::size_t{1} << root, 0);
  for (int i = 0; i < n; ++i) {
    const int len = t.lengths[i];
    if (len > root) {
      const std::uint32_t prefix = t.codes[i] >> (len - root);
      subBits[prefix] = std::max(subBits[prefix], len - root);
    }
  }
  for (std::size_t p = 0; p < subBits.size(); ++p) {
    if (subBits[p] == 0) continue;
    const std::size_t offset = lookup.entries.size();
    lookup.entries[p] =
        0x80000000u | (static_cast<std::uint32_t>(subBits[p]) << 24) | static_cast<std::uint32_t>(offset);
    lookup.entries.resize(offset + (std::size_t{1} << subBits[p]), 0);
  }
  for (int i = 0; i < n; ++i) {
    const int len = t.lengths[i];
    const std::uint32_t code = t.codes[i];
    const int x = i / t.size, y = i % t.size;
    const int withSigns = len + (x != 0) + (y != 0);
    const std::uint32_t leaf = (static_cast<std::uint32_t>(withSigns) << 16) |
                               (static_cast<std::uint32_t>(len) << 8) |
                               static_cast<std::uint32_t>((x << 4) | y);
    if (len <= root) {
      const std::uint32_t first = code << (root - len);
      for (std::uint32_t k = 0; k < (1u << (root - len)); ++k) lookup.entries[first + k] = leaf;
    } else {
      const std::uint32_t link = lookup.entries[code >> (len - root)];
      const int sub = static_cast<int>((link >> 24) & 31);
      const std::uint32_t offset = link & 0xFFFFFF;
      const int rest = len - root;
      const std::uint32_t first = (code & ((1u << rest) - 1)) << (sub - rest);
      for (std::uint32_t k = 0; k < (1u << (sub - rest)); ++k) lookup.entries[offset + first + k] = leaf;
    }
  }
  return lookup;
}

struct Tables {
  HuffmanLookup huffman[kHuffmanCodeTableCount];
  std::uint8_t count1A[64];  // 6-bit lookup: length << 4 | vwxy
  float pow43[kPow43Size];
  float pow2[kPow2Max - kPow2Min + 1];  // 2^(q / 4)
  // Alias-reduction butterflies.
  alignas(16) float cs[8];
  alignas(16) float ca[8];
  // IMDCT: 18-point and 6-point DCT-IV matrices, [k][n], and the windows of
  // block types 0..3 (type 2: the 12-point short window).
  alignas(32) float dct18[18][20];  // rows padded to whole vectors
  alignas(32) float dct6[6][6];
  alignas(32) float window[4][36];
  // Intensity stereo factors: MPEG-1 by position 0..6 (left, right); MPEG-2
  // by intensity scale, position 0..31.
  float is1[7][2];
  float is2[2][32][2];
  // Short-block reordering maps by band-table row, pure (0) or mixed (1):
  // destination index -> source index.
  std::uint16_t reorder[kBandTableRows][2][576];

  Tables() {
    for (int i = 0; i < kHuffmanCodeTableCount; ++i) huffman[i] = buildLookup(kHuffmanCodeTables[i]);
    for (int v = 0; v < 16; ++v) {
      const int len = kCount1ALengths[v];
      const int first = kCount1ACodes[v] << (6 - len);
      for (int k = 0; k < (1 << (6 - len)); ++k)
        count1A[first + k] = static_cast<std::uint8_t>((len << 4) | v);
    }
    for (int i = 0; i < kPow43Size; ++i)
      pow43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
    for (int q = kPow2Min; q <= kPow2Max; ++q) pow2[q - kPow2Min] = static_cast<float>(std::exp2(q / 4.0));
    for (int i = 0; i < 8; ++i) {
      const double c = kAliasCoefficients[i];
      cs[i] = static_cast<float>(1.0 / std::sqrt(1.0 + c * c));
      ca[i] = static_cast<float>(c / std::sqrt(1.0 + c * c));
    }
    for (int k = 0; k < 18; ++k)
      for (int n = 0; n < 18; ++n)
        dct18[k][n] = static_cast<float>(std::cos(M_PI / 18.0 * (n + 0.5) * (k + 0.5)));
    for (int k = 0; k < 6; ++k)
      for (int n = 0; n < 6; ++n)
        dct6[k][n] = static_cast<float>(std::cos(M_PI / 6.0 * (n + 0.5) * (k + 0.5)));
    for (int i = 0; i < 36; ++i) {
      const double longWin = std::sin(M_PI / 36.0 * (i + 0.5));
      window[0][i] = static_cast<float>(longWin);
      // Start block: long rising half, flat, short falling half, zeros.
      double start = 0;
      if (i < 18)
        start = longWin;
      else if (i < 24)
        start = 1.0;
      else if (i < 30)
        start = std::sin(M_PI / 12.0 * (i - 18 + 0.5));
      window[1][i] = static_cast<float>(start);
      // Stop block: the mirror image.
      double stop = 0;
      if (i >= 18)
        stop = longWin;
      else if (i >= 12)
        stop = 1.0;
      else if (i >= 6)
        stop = std::sin(M_PI / 12.0 * (i - 6 + 0.5));
      window[3][i] = static_cast<float>(stop);
      window[2][i] = i < 12 ? static_cast<float>(std::sin(M_PI / 12.0 * (i + 0.5))) : 0.0f;
    }
    for (int p = 0; p < 7; ++p) {
      if (p == 6) {
        is1[p][0] = 1.0f;
        is1[p][1] = 0.0f;
      } else {
        const double r = std::tan(p * M_PI / 12.0);
        is1[p][0] = static_cast<float>(r / (1.0 + r));
        is1[p][1] = static_cast<float>(1.0 / (1.0 + r));
      }
    }
    for (int scale = 0; scale < 2; ++scale) {
      const double io = scale ? std::sqrt(0.5) : std::pow(2.0, -0.25);
      for (int p = 0; p < 32; ++p) {
        double l = 1.0, r = 1.0;
        if (p & 1)
          l = std::pow(io, (p + 1) / 2);
        else if (p)
          r = std::pow(io, p / 2);
        is2[scale][p][0] = static_cast<float>(l);
        is2[scale][p][1] = static_cast<float>(r);
      }
    }
    for (int row = 0; row < kBandTableRows; ++row) {
      const std::int16_t* edges = kShortBandEdges[row];
      for (int mixed = 0; mixed < 2; ++mixed) {
        std::uint16_t* map = reorder[row][mixed];
        for (int i = 0; i < 576; ++i) map[i] = static_cast<std::uint16_t>(i);
        for (int sb = mixed ? 2 : 0; sb < 32; ++sb) {
          for (int w = 0; w < 3; ++w) {
            for (int k = 0; k < 6; ++k) {
              const int f = 6 * sb + k;
              int sfb = 0;
              while (edges[sfb + 1] <= f) ++sfb;
              const int width = edges[sfb + 1] - edges[sfb];
              map[18 * sb + 6 * w + k] =
                  static_cast<std::uint16_t>(3 * edges[sfb] + w * width + (f - edges[sfb]));
            }
          }
        }
      }
    }
  }
};

// Built once when the library loads (from constant tables only), so that
// the hot paths read it without a guard.
const Tables kTables;

inline const Tables& tables() {
  return kTables;
}

inline float pow2Quarter(int q) {
  q = std::clamp(q, kPow2Min, kPow2Max);
  return tables().pow2[q - kPow2Min];
}

// `magnitude` with the sign bit `sign` (0 or 0x80000000) applied.
inline float withSign(float magnitude, std::uint32_t sign) {
  std::uint32_t b;
  std::memcpy(&b, &magnitude, 4);
  b ^= sign;
  float r;
  std::memcpy(&r, &b, 4);
  return r;
}

// Long-block bands of the long part of a mixed block (36 lines).
inline int mixedLongBands(const FrameHeader& h) {
  return h.isMpeg1() ? 8 : 6;
}

// The 18-point DCT-IV of the long-block IMDCT, X[k] = sum over n of x[n]
// cos(pi / 18 (n + 1/2)(k + 1/2)), in few operations: with y[n] = x[n] /
// (2 cos(pi (2n + 1) / 72)), X[k] = Y[k] + Y[k + 1] where Y is the DCT-II of
// y (Y[18] = 0); that DCT-II takes one step of Lee's recursion into two
// 9-point DCT-IIs, each folded on its symmetry. T is float or four lanes
// (four sub-bands at once).
struct Dct4Constants {
  float pre[18];   // 1 / (2 cos(pi (2n + 1) / 72))
  float lee[9];    // 1 / (2 cos(pi (2n + 1) / 36))
  float c9[9][4];  // cos(pi (2n + 1) m / 18) for m = 0..8, n = 0..3
  Dct4Constants() {
    for (int n = 0; n < 18; ++n) pre[n] = static_cast<float>(0.5 / std::cos(M_PI * (2 * n + 1) / 72.0));
    for (int n = 0; n < 9; ++n) lee[n] = static_cast<float>(0.5 / std::cos(M_PI * (2 * n + 1) / 36.0));
    for (int m = 0; m < 9; ++m)
      for (int n = 0; n < 4; ++n) c9[m][n] = static_cast<float>(std::cos(M_PI * (2 * n + 1) * m / 18.0));
  }
};
const Dct4Constants kDct4;

// 9-point DCT-II, Z[m] = sum over n of g[n] cos(pi (2n + 1) m / 18): the
// terms n and 8 - n share their cosine up to the sign (-1)^m, and the middle
// term n = 4 is g[4] (-1)^(m/2) for even m and 0 for odd m.
template <typename T>
[[gnu::always_inline]] inline void dct2x9(const T* g, T* z) {
  T s[4], d[4];
  for (int n = 0; n < 4; ++n) {
    s[n] = g[n] + g[8 - n];
    d[n] = g[n] - g[8 - n];
  }
  z[0] = s[0] + s[1] + s[2] + s[3] + g[4];
  for (int m = 1; m < 9; ++m) {
    const float* c = kDct4.c9[m];
    const T* v = (m & 1) ? d : s;
    T acc = v[0] * c[0] + v[1] * c[1] + v[2] * c[2] + v[3] * c[3];
    if (!(m & 1)) acc = (m & 2) ? acc - g[4] : acc + g[4];
    z[m] = acc;
  }
}

template <typename T>
[[gnu::always_inline]] inline void dct4x18(const T* x, T* out) {
  T g[9], h[9], G[9], H[9];
  for (int n = 0; n < 9; ++n) {
    const T a = x[n] * kDct4.pre[n], b = x[17 - n] * kDct4.pre[17 - n];
    g[n] = a + b;
    h[n] = (a - b) * kDct4.lee[n];
  }
  dct2x9(g, G);
  dct2x9(h, H);
  T y[18];
  for (int m = 0; m < 9; ++m) {
    y[2 * m] = G[m];
    y[2 * m + 1] = m < 8 ? H[m] + H[m + 1] : H[8];
  }
  for (int k = 0; k < 17; ++k) out[k] = y[k] + y[k + 1];
  out[17] = y[17];
}

#if defined(__SSE2__)
struct Quad {
  __m128 v;
};
inline Quad operator+(Quad a, Quad b) {
  return {_mm_add_ps(a.v, b.v)};
}
inline Quad operator-(Quad a, Quad b) {
  return {_mm_sub_ps(a.v, b.v)};
}
inline Quad operator*(Quad a, float c) {
  return {_mm_mul_ps(a.v, _mm_set1_ps(c))};
}
#endif

// Interleaves two channels of n samples (n a multiple of 8) into out.
void interleave(const std::int16_t* left, const std::int16_t* right, std::int16_t* out, int n) {
#if defined(__SSE2__)
  for (int i = 0; i < n; i += 8) {
    const __m128i l = _mm_load_si128(reinterpret_cast<const __m128i*>(left + i));
    const __m128i r = _mm_load_si128(reinterpret_cast<const __m128i*>(right + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi16(l, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 8), _mm_unpackhi_epi16(l, r));
  }
#else
  for (int i = 0; i < n; ++i) {
    out[2 * i] = left[i];
    out[2 * i + 1] = right[i];
  }
#endif
}

}  // namespace

Layer3Decoder::Layer3Decoder(int outputChannels) : channels_(outputChannels == 1 ? 1 : 2) {
  tables();
}

void Layer3Decoder::resetReservoir() {
  reservoirBase_ = bytesPut_;
  bitsTaken_ = bytesPut_ * 8;
}

bool Layer3Decoder::readSideInfo(const FrameHeader& h, const std::uint8_t* body, SideInfo& si) const {
  if (h.bodyBytes < h.sideInfoBytes + (h.hasCrc ? 2 : 0)) return false;
  std::uint8_t buf[48] = {};
  std::memcpy(buf, body, static_cast<std::size_t>(h.sideInfoBytes + (h.hasCrc ? 2 : 0)));
  BitReader br(buf, h.hasCrc ? 16 : 0);
  const int nch = h.channels();
  const bool mpeg1 = h.isMpeg1();
  si.mainDataBegin = static_cast<int>(br.read(mpeg1 ? 9 : 8));
  br.skip(mpeg1 ? (nch == 1 ? 5 : 3) : (nch == 1 ? 1 : 2));
  if (mpeg1) {
    for (int ch = 0; ch < nch; ++ch)
      for (int g = 0; g < 4; ++g) si.scfsi[ch][g] = static_cast<int>(br.read(1));
  }
  const int granules = mpeg1 ? 2 : 1;
  for (int gr = 0; gr < granules; ++gr) {
    for (int ch = 0; ch < nch; ++ch) {
      GranuleInfo& gi = si.gr[gr][ch];
      gi.part23Length = static_cast<int>(br.read(12));
      gi.bigValues = std::min(static_cast<int>(br.read(9)), 288);
      gi.globalGain = static_cast<int>(br.read(8));
      gi.scalefacCompress = static_cast<int>(br.read(mpeg1 ? 4 : 9));
      gi.windowSwitching = br.read(1) != 0;
      if (gi.windowSwitching) {
        gi.blockType = static_cast<int>(br.read(2));
        gi.mixedFlag = br.read(1) != 0;
        gi.mixed = gi.mixedFlag && gi.blockType == 2;
        gi.tableSelect[0] = static_cast<int>(br.read(5));
        gi.tableSelect[1] = static_cast<int>(br.read(5));
        gi.tableSelect[2] = 0;
        for (int w = 0; w < 3; ++w) gi.subblockGain[w] = static_cast<int>(br.read(3));
        gi.region0Count = (gi.blockType == 2 && !gi.mixed) ? 8 : 7;
        gi.region1Count = 20 - gi.region0Count;
      } else {
        gi.blockType = 0;
        gi.mixed = gi.mixedFlag = false;
        for (int r = 0; r < 3; ++r) gi.tableSelect[r] = static_cast<int>(br.read(5));
        gi.subblockGain[0] = gi.subblockGain[1] = gi.subblockGain[2] = 0;
        gi.region0Count = static_cast<int>(br.read(4));
        gi.region1Count = static_cast<int>(br.read(3));
      }
      gi.preflag = mpeg1 ? static_cast<int>(br.read(1)) : 0;
      gi.scalefacScale = static_cast<int>(br.read(1));
      gi.count1Table = static_cast<int>(br.read(1));
    }
  }
  return true;
}

void Layer3Decoder::readScaleFactors1(const SideInfo& si, int gr, int ch, BitReader& br) {
  const GranuleInfo& gi = si.gr[gr][ch];
  const int slen1 = kScaleFactorLengths1[gi.scalefacCompress][0];
  const int slen2 = kScaleFactorLengths1[gi.scalefacCompress][1];
  int* sl = scaleLong_[ch];
  if (gi.blockType == 2) {
    int firstShort = 0;
    if (gi.mixed) {
      for (int sfb = 0; sfb < 8; ++sfb) sl[sfb] = static_cast<int>(br.read(slen1));
      firstShort = 3;
    }
    for (int sfb = firstShort; sfb < 12; ++sfb) {
      const int len = sfb < 6 ? slen1 : slen2;
      for (int w = 0; w < 3; ++w) scaleShort_[ch][sfb][w] = static_cast<int>(br.read(len));
    }
    for (int w = 0; w < 3; ++w) scaleShort_[ch][12][w] = 0;
    return;
  }
  static constexpr int kGroups[5] = {0, 6, 11, 16, 21};
  for (int g = 0; g < 4; ++g) {
    if (gr == 1 && si.scfsi[ch][g]) continue;  // reused from granule 0
    const int len = g < 2 ? slen1 : slen2;
    for (int sfb = kGroups[g]; sfb < kGroups[g + 1]; ++sfb) sl[sfb] = static_cast<int>(br.read(len));
  }
  sl[21] = 0;
}

void Layer3Decoder::readScaleFactors2(const FrameHeader& h, const GranuleInfo& gi, int ch, BitReader& br) {
  int sfc = gi.scalefacCompress;
  int slen[4] = {};
  int row = 0;
  int preflag = 0;
  const bool intensityChannel = ch == 1 && h.mode == kModeJointStereo && (h.modeExtension & 1);
  if (!intensityChannel) {
    if (sfc < 400) {
      slen[0] = (sfc >> 4) / 5;
      slen[1] = (sfc >> 4) % 5;
      slen[2] = (sfc & 15) >> 2;
      slen[3] = sfc & 3;
      row = 0;
    } else if (sfc < 500) {
      sfc -= 400;
      slen[0] = (sfc >> 2) / 5;
      slen[1] = (sfc >> 2) % 5;
      slen[2] = sfc & 3;
      row = 1;
    } else {
      sfc -= 500;
      slen[0] = sfc / 3;
      slen[1] = sfc % 3;
      row = 2;
      preflag = 1;
    }
  } else {
    sfc >>= 1;
    if (sfc < 180) {
      slen[0] = sfc / 36;
      slen[1] = (sfc % 36) / 6;
      slen[2] = (sfc % 36) % 6;
      row = 3;
    } else if (sfc < 244) {
      sfc -= 180;
      slen[0] = (sfc % 64) >> 4;
      slen[1] = (sfc % 16) >> 2;
      slen[2] = sfc % 4;
      row = 4;
    } else {
      sfc -= 244;
      slen[0] = sfc / 3;
      slen[1] = sfc % 3;
      row = 5;
    }
  }
  // The preflag of MPEG-2 comes from the scale-factor compression.
  const_cast<GranuleInfo&>(gi).preflag = preflag;

  const int kind = gi.blockType == 2 ? (gi.mixed ? 2 : 1) : 0;
  const std::int8_t* sizes = kScaleFactorGroupSizes2[row][kind];
  // Scale factors in bit-stream order: long bands, then short bands x windows.
  int longBand = 0;
  int shortSlot = 0;
  const int longCount = kind == 0 ? 21 : (kind == 2 ? 6 : 0);
  const int firstShort = kind == 2 ? 3 : 0;
  for (int g = 0; g < 4; ++g) {
    const int len = slen[g];
    const int illegal = len ? (1 << len) - 1 : -1;  // slen 0: every position (0) is legal
    for (int n = 0; n < sizes[g]; ++n) {
      const int value = static_cast<int>(br.read(len));
      if (longBand < longCount) {
        scaleLong_[ch][longBand] = value;
        isIllegalLong_[longBand] = illegal;
        ++longBand;
      } else {
        const int sfb = firstShort + shortSlot / 3;
        if (sfb < 12) {
          scaleShort_[ch][sfb][shortSlot % 3] = value;
          isIllegalShort_[sfb] = illegal;
        }
        ++shortSlot;
      }
    }
  }
  scaleLong_[ch][21] = 0;
  for (int w = 0; w < 3; ++w) scaleShort_[ch][12][w] = 0;
}

int Layer3Decoder::decodeHuffman(const FrameHeader& h, const GranuleInfo& gi, BitReader& reader,
                                 std::uint64_t endBit) {
  // A local reader keeps the bit position in a register.
  BitReader br = reader;
  const Tables& t = tables();
  const float* pow43 = t.pow43;
  float* values = values_;
  const std::int16_t* edges = kLongBandEdges[h.bandTableRow()];
  const int bigEnd = gi.bigValues * 2;
  int regionEnd[3];
  if (gi.windowSwitching && gi.blockType == 2) {
    // Short blocks: region 0 covers 36 lines; MPEG-2.5 takes the first six
    // long bands instead, 72 lines at 8 kHz.
    regionEnd[0] = (h.mpeg25 && !gi.mixed) ? edges[6] : 36;
    regionEnd[1] = 576;
  } else {
    regionEnd[0] = edges[std::min(gi.region0Count + 1, 22)];
    regionEnd[1] = edges[std::min(gi.region0Count + gi.region1Count + 2, 22)];
  }
  regionEnd[2] = 576;
  int i = 0;
  bool overrun = false;
  for (int r = 0; r < 3 && !overrun; ++r) {
    const int end = std::min(std::max(regionEnd[r], i), bigEnd);
    const BigValueTable bt = kBigValueTables[gi.tableSelect[r]];
    if (bt.codeTable < 0) {
      // Table 0 codes only zeros; tables 4 and 14 do not exist and decode as zeros.
      for (; i < end; ++i) values[i] = 0.0f;
      continue;
    }
    const HuffmanLookup& lookup = t.huffman[bt.codeTable];
    const std::uint32_t* entries = lookup.entries.data();
    const int rootBits = lookup.rootBits;
    const int linbits = bt.linbits;
    // The bits ahead are kept in a 64-bit cache, refilled when fewer than
    // 32 remain (a code word and its two sign bits take at most 21).
    std::uint64_t cache = 0;
    int valid = 0;
    for (; i < end; i += 2) {
      if (br.pos > endBit) {
        overrun = true;
        break;
      }
      if (valid < 32) {
        cache = br.peek64();
        valid = 64 - static_cast<int>(br.pos & 7);
      }
      const auto bits = static_cast<std::uint32_t>(cache >> 32);
      std::uint32_t e = entries[bits >> (32 - rootBits)];
      if (e & 0x80000000u) {
        const int sub = static_cast<int>((e >> 24) & 31);
        e = entries[(e & 0xFFFFFF) + ((bits << rootBits) >> (32 - sub))];
      }
      const int len = static_cast<int>((e >> 8) & 31);
      int x = static_cast<int>((e >> 4) & 15);
      int y = static_cast<int>(e & 15);
      float fx, fy;
      if (linbits == 0 || (x < 15 && y < 15)) {
        // The sign bits of nonzero values follow the code word within the
        // same 32 bits: apply them without branches.
        std::uint32_t rest = bits << len;
        const std::uint32_t hasX = x != 0, hasY = y != 0;
        const std::uint32_t signX = rest & (0u - hasX) & 0x80000000u;
        rest <<= hasX;
        const std::uint32_t signY = rest & (0u - hasY) & 0x80000000u;
        fx = withSign(pow43[x], signX);
        fy = withSign(pow43[y], signY);
        const int used = static_cast<int>((e >> 16) & 31);  // len + hasX + hasY
        br.skip(used);
        cache <<= used;
        valid -= used;
      } else {
        br.skip(len);
        if (x == 15) x += static_cast<int>(br.read(linbits));
        fx = pow43[x];
        if (x && br.read(1)) fx = -fx;
        if (y == 15) y += static_cast<int>(br.read(linbits));
        fy = pow43[y];
        if (y && br.read(1)) fy = -fy;
        valid = 0;
      }
      values[i] = fx;
      values[i + 1] = fy;
    }
  }
  if (overrun) {
    reader.pos = br.pos;
    std::fill(values, values + 580, 0.0f);
    return 0;
  }
  // Count1 region: quadruples until the granule's bits are used up.
  const bool tableB = gi.count1Table != 0;
  while (i < 576 && br.pos < endBit) {
    std::uint32_t bits = br.peek32();
    int v, used;
    if (tableB) {
      v = 15 - static_cast<int>(bits >> 28);
      used = 4;
    } else {
      const std::uint8_t e = t.count1A[bits >> 26];
      v = e & 15;
      used = e >> 4;
    }
    bits <<= used;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t has = (static_cast<std::uint32_t>(v) >> (3 - k)) & 1u;
      values[i + k] = withSign(has ? 1.0f : 0.0f, bits & (0u - has) & 0x80000000u);
      bits <<= has;
      used += static_cast<int>(has);
    }
    br.skip(used);
    if (br.pos > endBit) break;  // the last quadruple ran past the granule: dropped (zeroed below)
    i += 4;
  }
  reader.pos = br.pos;
  i = std::min(i, 576);
  std::fill(values + i, values + 580, 0.0f);
  while (i > 0 && values[i - 1] == 0.0f) --i;
  return i;
}

void Layer3Decoder::requantize(const FrameHeader& h, const GranuleInfo& gi, int ch, int nonzero) {
  float* xr = spectrum_[ch];
  // Every line below `nonzero` is written by the bands in turn (they tile
  // the 576 lines in bit-stream order); the rest is zero.
  std::memset(xr + nonzero, 0, sizeof(float) * static_cast<std::size_t>(576 - nonzero));
  if (nonzero == 0) return;
  const float* values = values_;
  auto scaleLines = [&](int start, int end, float scale) {
    int i = start;
#if defined(__SSE2__)
    const __m128 s4 = _mm_set1_ps(scale);
    for (; i + 4 <= end; i += 4) _mm_storeu_ps(xr + i, _mm_mul_ps(_mm_loadu_ps(values + i), s4));
#endif
    for (; i < end; ++i) xr[i] = values[i] * scale;
  };
  const int row = h.bandTableRow();
  const int shift = 1 + gi.scalefacScale;
  const int gain = gi.globalGain - 210;
  const int* sl = scaleLong_[ch];

  auto longBands = [&](int sfbEnd) {
    const std::int16_t* edges = kLongBandEdges[row];
    for (int sfb = 0; sfb < sfbEnd && edges[sfb] < nonzero; ++sfb) {
      const int pre = gi.preflag ? kPretab[sfb] : 0;
      const float scale = pow2Quarter(gain - ((sl[sfb] + pre) << shift));
      scaleLines(edges[sfb], std::min<int>(edges[sfb + 1], nonzero), scale);
    }
  };
  auto shortBands = [&](int firstSfb) {
    const std::int16_t* edges = kShortBandEdges[row];
    for (int sfb = firstSfb; sfb < 13; ++sfb) {
      const int width = edges[sfb + 1] - edges[sfb];
      for (int w = 0; w < 3; ++w) {
        const int start = 3 * edges[sfb] + w * width;
        if (start >= nonzero) return;
        const float scale = pow2Quarter(gain - 8 * gi.subblockGain[w] - (scaleShort_[ch][sfb][w] << shift));
        scaleLines(start, std::min(start + width, nonzero), scale);
      }
    }
  };

  if (gi.blockType != 2) {
    longBands(22);
  } else if (gi.mixed) {
    longBands(mixedLongBands(h));
    shortBands(3);
  } else {
    shortBands(0);
  }
}

void Layer3Decoder::intensityBand(const FrameHeader& h, int start, int end, int pos, int illegalPos,
                                  int isScale, std::uint8_t* mask) {
  const Tables& t = tables();
  float left, right;
  if (h.isMpeg1()) {
    if (pos < 0 || pos >= 7) return;  // illegal position: no intensity stereo here
    left = t.is1[pos][0];
    right = t.is1[pos][1];
  } else {
    // The largest value the band's scale-factor length can hold marks a band
    // that is not intensity coded.
    if (pos < 0 || pos == illegalPos || pos > 31) return;
    left = t.is2[isScale][pos][0];
    right = t.is2[isScale][pos][1];
  }
  float* l = spectrum_[0];
  float* r = spectrum_[1];
  for (int i = start; i < end; ++i) {
    const float v = l[i];
    l[i] = v * left;
    r[i] = v * right;
    mask[i] = 1;
  }
}

void Layer3Decoder::stereo(const FrameHeader& h, const GranuleInfo& right) {
  const bool ms = (h.modeExtension & 2) != 0;
  const bool intensity = (h.modeExtension & 1) != 0;
  const int nz = std::max(nonzero_[0], nonzero_[1]);
  float* l = spectrum_[0];
  float* r = spectrum_[1];
  if (!intensity) {
    if (ms) {
      constexpr float kInvSqrt2 = 0.70710678118654752f;
      for (int i = 0; i < nz; ++i) {
        const float m = l[i], s = r[i];
        l[i] = (m + s) * kInvSqrt2;
        r[i] = (m - s) * kInvSqrt2;
      }
    }
    nonzero_[0] = nonzero_[1] = nz;
    return;
  }

  // Intensity stereo: above the highest nonzero line of the right channel
  // (per window for short blocks) both channels come from the left one.
  std::uint8_t mask[576] = {};
  const int row = h.bandTableRow();
  const int isScale = right.scalefacCompress & 1;
  const bool mpeg1 = h.isMpeg1();
  auto anyNonzero = [&](int start, int end) {
    for (int i = start; i < end; ++i)
      if (r[i] != 0.0f) return true;
    return false;
  };
  // The last band has no scale factor of its own. MPEG-1 gives it the
  // position of the band below; the lower sampling frequencies do so only
  // when that band is itself above the bound, else position 0.
  auto lastBandPos = [&](int below, bool belowCoded, int& illegal) {
    if (mpeg1 || belowCoded) return below;
    illegal = -1;
    return 0;
  };
  // Long bands [firstSfb, sfbEnd) above the bound; firstSfb is the bound.
  auto longIntensity = [&](int firstSfb, int sfbEnd) {
    const std::int16_t* edges = kLongBandEdges[row];
    for (int sfb = firstSfb; sfb < sfbEnd; ++sfb) {
      int illegal = isIllegalLong_[std::min(sfb, 20)];
      const int pos = sfb < 21 ? scaleLong_[1][sfb] : lastBandPos(scaleLong_[1][20], firstSfb <= 20, illegal);
      intensityBand(h, edges[sfb], edges[sfb + 1], pos, illegal, isScale, mask);
    }
  };
  if (right.blockType != 2) {
    const std::int16_t* edges = kLongBandEdges[row];
    int sfb = 0;
    const int last = nonzero_[1];  // lines at and above this are zero
    while (sfb < 22 && edges[sfb] < last) ++sfb;
    longIntensity(sfb, 22);
  } else {
    const std::int16_t* edges = kShortBandEdges[row];
    const int firstShort = right.mixed ? 3 : 0;
    int highestStart = firstShort;
    for (int w = 0; w < 3; ++w) {
      int start = firstShort;
      for (int sfb = 12; sfb >= firstShort; --sfb) {
        const int width = edges[sfb + 1] - edges[sfb];
        const int lo = 3 * edges[sfb] + w * width;
        if (anyNonzero(lo, lo + width)) {
          start = sfb + 1;
          break;
        }
      }
      highestStart = std::max(highestStart, start);
      for (int sfb = start; sfb < 13; ++sfb) {
        const int width = edges[sfb + 1] - edges[sfb];
        const int lo = 3 * edges[sfb] + w * width;
        int illegal = isIllegalShort_[std::min(sfb, 11)];
        const int pos =
            sfb < 12 ? scaleShort_[1][sfb][w] : lastBandPos(scaleShort_[1][11][w], start <= 11, illegal);
        intensityBand(h, lo, lo + width, pos, illegal, isScale, mask);
      }
    }
    if (right.mixed && highestStart <= firstShort) {
      // No short window of the right channel holds data: the long part of the
      // mixed block takes intensity stereo above its last nonzero line.
      const std::int16_t* longEdges = kLongBandEdges[row];
      const int longBands = mixedLongBands(h);
      int last = 0;
      for (int i = 36; i > 0; --i)
        if (r[i - 1] != 0.0f) {
          last = i;
          break;
        }
      int sfb = 0;
      while (sfb < longBands && longEdges[sfb] < last) ++sfb;
      for (; sfb < longBands; ++sfb)
        intensityBand(h, longEdges[sfb], longEdges[sfb + 1], scaleLong_[1][sfb], isIllegalLong_[sfb], isScale,
                      mask);
    }
  }
  if (ms) {
    constexpr float kInvSqrt2 = 0.70710678118654752f;
    for (int i = 0; i < 576; ++i) {
      if (mask[i]) continue;
      const float m = l[i], s = r[i];
      l[i] = (m + s) * kInvSqrt2;
      r[i] = (m - s) * kInvSqrt2;
    }
    nonzero_[0] = nonzero_[1] = 576;
  } else {
    nonzero_[1] = nonzero_[0] = std::max(nonzero_[0], nonzero_[1]);
    // Intensity bands copy the left channel's content above the right's end.
    for (int i = 575; i >= nonzero_[1]; --i)
      if (r[i] != 0.0f) {
        nonzero_[0] = nonzero_[1] = i + 1;
        break;
      }
  }
}

void Layer3Decoder::hybrid(const FrameHeader& h, const GranuleInfo& gi, int ch) {
  const Tables& t = tables();
  float* xr = spectrum_[ch];
  const int nonzero = nonzero_[ch];
  const bool isShort = gi.blockType == 2;
  int activeSubbands;  // sub-bands whose IMDCT input may be nonzero

  if (isShort) {
    alignas(32) float tmp[576];
    const std::uint16_t* map = t.reorder[h.bandTableRow()][gi.mixed ? 1 : 0];
    for (int i = 0; i < 576; ++i) tmp[i] = xr[map[i]];
    std::memcpy(xr, tmp, sizeof tmp);
    activeSubbands = nonzero ? 32 : 0;
    if (gi.mixed && nonzero) {
      for (int i = 0; i < 8; ++i) {
        const float lo = xr[17 - i], hi = xr[18 + i];
        xr[17 - i] = lo * t.cs[i] - hi * t.ca[i];
        xr[18 + i] = hi * t.cs[i] + lo * t.ca[i];
      }
    }
  } else {
    const int used = (nonzero + 17) / 18;
    const int boundaries = std::min(used, 31);
    for (int sb = 1; sb <= boundaries; ++sb) {
      float* x = xr + 18 * sb;
#if defined(__SSE2__)
      // Lines x[-1 - i] and x[i] for i = 0..3 and 4..7, the lower ones
      // reversed into the order of i.
      for (int i = 0; i < 8; i += 4) {
        const __m128 raw = _mm_loadu_ps(x - 4 - i);
        const __m128 lo = _mm_shuffle_ps(raw, raw, _MM_SHUFFLE(0, 1, 2, 3));
        const __m128 hi = _mm_loadu_ps(x + i);
        const __m128 cs = _mm_load_ps(t.cs + i), ca = _mm_load_ps(t.ca + i);
        const __m128 newLo = _mm_sub_ps(_mm_mul_ps(lo, cs), _mm_mul_ps(hi, ca));
        _mm_storeu_ps(x + i, _mm_add_ps(_mm_mul_ps(hi, cs), _mm_mul_ps(lo, ca)));
        _mm_storeu_ps(x - 4 - i, _mm_shuffle_ps(newLo, newLo, _MM_SHUFFLE(0, 1, 2, 3)));
      }
#else
      for (int i = 0; i < 8; ++i) {
        const float lo = x[-1 - i], hi = x[i];
        x[-1 - i] = lo * t.cs[i] - hi * t.ca[i];
        x[i] = hi * t.cs[i] + lo * t.ca[i];
      }
#endif
    }
    activeSubbands = used ? std::min(used + 1, 32) : 0;
  }

  float(*out)[kSlotStride] = subbands_[ch];
  float(*prev)[32] = overlap_[ch];  // prev[n][sb]
  // Long blocks go four sub-bands at a time (lane j = sub-band sb + j)
  // through the fast DCT-IV, over [laneStart, laneEnd); a group reaching past
  // the active sub-bands decodes its zeros the same way. The first group of
  // a start or stop block with the mixed flag goes one sub-band at a time
  // below (its two lowest sub-bands take the normal window).
  int laneStart = 0, laneEnd = 0;
#if defined(__SSE2__)
  {
    laneStart = (gi.mixedFlag && gi.blockType != 0) ? 4 : 0;
    laneEnd = std::max(laneStart, (activeSubbands + 3) & ~3);
    const __m128 oddLanes = _mm_castsi128_ps(_mm_set_epi32(INT32_MIN, 0, INT32_MIN, 0));
    const float* win = t.window[gi.blockType];
    for (int sb = laneStart; sb < laneEnd; sb += 4) {
      Quad x[18], c[18];
      const float* rows = xr + 18 * sb;
      for (int k = 0; k < 16; k += 4) {
        __m128 r0 = _mm_loadu_ps(rows + k), r1 = _mm_loadu_ps(rows + 18 + k);
        __m128 r2 = _mm_loadu_ps(rows + 36 + k), r3 = _mm_loadu_ps(rows + 54 + k);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        x[k].v = r0;
        x[k + 1].v = r1;
        x[k + 2].v = r2;
        x[k + 3].v = r3;
      }
      for (int k = 16; k < 18; ++k) x[k].v = _mm_set_ps(rows[54 + k], rows[36 + k], rows[18 + k], rows[k]);
      __m128 z[36];
      if (!isShort) {
        // z[i] = c[i + 9] for i < 9, -c[26 - i] for 9 <= i < 27, -c[i - 27]
        // above, windowed.
        dct4x18(x, c);
        for (int i = 0; i < 36; ++i) {
          const Quad& ci = i < 9 ? c[i + 9] : (i < 27 ? c[26 - i] : c[i - 27]);
          z[i] = _mm_mul_ps(ci.v, _mm_set1_ps(i < 9 ? win[i] : -win[i]));
        }
      } else {
        // Three 12-point IMDCTs (6-point DCT-IV each), windowed and
        // overlapped at offsets 6, 12 and 18.
        const float* win2 = t.window[2];
        for (int i = 0; i < 36; ++i) z[i] = _mm_setzero_ps();
        for (int w = 0; w < 3; ++w) {
          __m128 cw[6];
          for (int n = 0; n < 6; ++n) cw[n] = _mm_setzero_ps();
          for (int k = 0; k < 6; ++k)
            for (int n = 0; n < 6; ++n)
              cw[n] = _mm_add_ps(cw[n], _mm_mul_ps(x[6 * w + k].v, _mm_set1_ps(t.dct6[k][n])));
          for (int i = 0; i < 12; ++i) {
            const __m128 y = i < 3 ? cw[i + 3]
                                   : (i < 9 ? _mm_xor_ps(cw[8 - i], _mm_set1_ps(-0.0f))
                                            : _mm_xor_ps(cw[i - 9], _mm_set1_ps(-0.0f)));
            z[6 + 6 * w + i] = _mm_add_ps(z[6 + 6 * w + i], _mm_mul_ps(y, _mm_set1_ps(win2[i])));
          }
        }
      }
      // The first half added to the overlap, with the frequency inversion on
      // odd slots of odd sub-bands; the second half kept.
      __m128 o[18];
      for (int i = 0; i < 18; ++i) {
        const __m128 sum = _mm_add_ps(z[i], _mm_load_ps(prev[i] + sb));
        o[i] = (i & 1) ? _mm_xor_ps(sum, oddLanes) : sum;
        _mm_store_ps(prev[i] + sb, z[18 + i]);
      }
      for (int n = 0; n < 16; n += 4) {
        __m128 r0 = o[n], r1 = o[n + 1], r2 = o[n + 2], r3 = o[n + 3];
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_store_ps(out[sb] + n, r0);
        _mm_store_ps(out[sb + 1] + n, r1);
        _mm_store_ps(out[sb + 2] + n, r2);
        _mm_store_ps(out[sb + 3] + n, r3);
      }
      alignas(16) float tail[2][4];
      _mm_store_ps(tail[0], o[16]);
      _mm_store_ps(tail[1], o[17]);
      for (int j = 0; j < 4; ++j) {
        out[sb + j][16] = tail[0][j];
        out[sb + j][17] = tail[1][j];
      }
    }
  }
#endif
  for (int sb = 0; sb < 32; ++sb) {
    if (sb >= laneStart && sb < laneEnd) continue;
    const float sign = (sb & 1) ? -1.0f : 1.0f;  // frequency inversion of odd sub-bands
    if (sb >= activeSubbands) {
      if (sb >= overlapSubbands_[ch]) {
        // Nothing in and nothing left over from the previous granule.
        std::memset(out[sb], 0, sizeof(float) * 18);
        continue;
      }
      for (int n = 0; n < 18; n += 2) {
        out[sb][n] = prev[n][sb];
        out[sb][n + 1] = prev[n + 1][sb] * sign;
      }
      for (int n = 0; n < 18; ++n) prev[n][sb] = 0.0f;
      continue;
    }
    const float* x = xr + 18 * sb;
    alignas(32) float z[36];
    // The mixed flag gives the two lowest sub-bands the normal long window,
    // also when a start or stop block carries it.
    const int blockType = (gi.mixedFlag && sb < 2) ? 0 : gi.blockType;
    if (blockType != 2) {
      // 36-point IMDCT through an 18-point DCT-IV: y[i] = c[i + 9] for i < 9,
      // -c[26 - i] for 9 <= i < 27, -c[i - 27] above.
      alignas(32) float c[20] = {};
#if defined(__SSE2__)
      // Five independent vector sums over k (in the order of k, as the
      // scalar form below).
      __m128 c0 = _mm_setzero_ps(), c1 = c0, c2 = c0, c3 = c0, c4 = c0;
      for (int k = 0; k < 18; ++k) {
        const __m128 xk = _mm_set1_ps(x[k]);
        const float* row = t.dct18[k];
        c0 = _mm_add_ps(c0, _mm_mul_ps(xk, _mm_load_ps(row)));
        c1 = _mm_add_ps(c1, _mm_mul_ps(xk, _mm_load_ps(row + 4)));
        c2 = _mm_add_ps(c2, _mm_mul_ps(xk, _mm_load_ps(row + 8)));
        c3 = _mm_add_ps(c3, _mm_mul_ps(xk, _mm_load_ps(row + 12)));
        c4 = _mm_add_ps(c4, _mm_mul_ps(xk, _mm_load_ps(row + 16)));
      }
      _mm_store_ps(c, c0);
      _mm_store_ps(c + 4, c1);
      _mm_store_ps(c + 8, c2);
      _mm_store_ps(c + 12, c3);
      _mm_store_ps(c + 16, c4);
#else
      for (int k = 0; k < 18; ++k) {
        const float xk = x[k];
        const float* row = t.dct18[k];
        for (int n = 0; n < 20; ++n) c[n] += xk * row[n];
      }
#endif
      const float* win = t.window[blockType];
      for (int i = 0; i < 9; ++i) z[i] = c[i + 9] * win[i];
      for (int i = 9; i < 27; ++i) z[i] = -c[26 - i] * win[i];
      for (int i = 27; i < 36; ++i) z[i] = -c[i - 27] * win[i];
    } else {
      // Three 12-point IMDCTs (6-point DCT-IV each), windowed and overlapped
      // at offsets 6, 12 and 18.
      std::memset(z, 0, sizeof z);
      const float* win = t.window[2];
      for (int w = 0; w < 3; ++w) {
        const float* xw = x + 6 * w;
        float c[6] = {};
        for (int k = 0; k < 6; ++k)
          for (int n = 0; n < 6; ++n) c[n] += xw[k] * t.dct6[k][n];
        float y[12];
        for (int i = 0; i < 3; ++i) y[i] = c[i + 3];
        for (int i = 3; i < 9; ++i) y[i] = -c[8 - i];
        for (int i = 9; i < 12; ++i) y[i] = -c[i - 9];
        for (int i = 0; i < 12; ++i) z[6 + 6 * w + i] += y[i] * win[i];
      }
    }
    for (int n = 0; n < 18; n += 2) {
      out[sb][n] = z[n] + prev[n][sb];
      out[sb][n + 1] = (z[n + 1] + prev[n + 1][sb]) * sign;
    }
    for (int n = 0; n < 18; ++n) prev[n][sb] = z[18 + n];
  }
  overlapSubbands_[ch] = std::max(activeSubbands, laneEnd);
}

void Layer3Decoder::decodeGranuleChannel(const FrameHeader& h, const SideInfo& si, int gr, int ch,
                                         std::uint64_t bitStart) {
  const GranuleInfo& gi = si.gr[gr][ch];
  const std::uint64_t endBit = bitStart + static_cast<std::uint64_t>(gi.part23Length);
  const auto dataEnd = static_cast<std::uint64_t>(bytesPut_ - reservoirBase_) * 8;
  nonzero_[ch] = 0;
  // Window switching with block type 0 is invalid, and a granule whose bits
  // run past the main data is damaged: both decode as silence.
  if ((gi.windowSwitching && gi.blockType == 0) || endBit > dataEnd) {
    std::memset(spectrum_[ch], 0, sizeof spectrum_[ch]);
    return;
  }
  BitReader br(reservoir_.data(), bitStart);
  if (h.isMpeg1())
    readScaleFactors1(si, gr, ch, br);
  else
    readScaleFactors2(h, gi, ch, br);
  const int nonzero = br.pos <= endBit ? decodeHuffman(h, gi, br, endBit) : 0;
  if (nonzero == 0) std::fill(values_, values_ + 580, 0.0f);
  nonzero_[ch] = nonzero;
  requantize(h, gi, ch, nonzero);
}

int Layer3Decoder::decodeFrame(const FrameHeader& h, const std::uint8_t* body, std::int16_t* pcm) {
  ++framesDecoded_;
  if (h.layer != 3) return 0;
  SideInfo si;
  const int infoBytes = h.sideInfoBytes + (h.hasCrc ? 2 : 0);
  const int mainBytes = std::max(h.mainDataBytes, 0);
  const bool sideInfoOk = readSideInfo(h, body, si);

  // Keep the tail of the reservoir that a later main-data begin can point
  // into (at most 511 bytes), then append this frame's main data.
  const std::int64_t stored = bytesPut_ - reservoirBase_;
  const std::int64_t keep = std::min<std::int64_t>(stored, 512);
  if (keep > 0 && stored > keep)
    std::memmove(reservoir_.data(), reservoir_.data() + (stored - keep), static_cast<std::size_t>(keep));
  reservoirBase_ = bytesPut_ - keep;
  const std::int64_t putBefore = bytesPut_;
  if (mainBytes > 0)
    std::memcpy(reservoir_.data() + keep, body + infoBytes, static_cast<std::size_t>(mainBytes));
  bytesPut_ += mainBytes;
  std::memset(reservoir_.data() + keep + mainBytes, 0, 64);

  if (!sideInfoOk || h.mainDataBytes < 0) return 0;
  // This frame's main data starts main-data-begin bytes before its own; it
  // must not lie before what is stored or what earlier granules consumed.
  const std::int64_t start = putBefore - si.mainDataBegin;
  const std::int64_t consumed = (bitsTaken_ + 7) / 8;
  if (start < consumed || start < reservoirBase_) return 0;

  const int nch = h.channels();
  const int granules = h.isMpeg1() ? 2 : 1;
  std::uint64_t bit = static_cast<std::uint64_t>(start - reservoirBase_) * 8;
  for (int gr = 0; gr < granules; ++gr) {
    for (int ch = 0; ch < nch; ++ch) {
      decodeGranuleChannel(h, si, gr, ch, bit);
      bit += static_cast<std::uint64_t>(si.gr[gr][ch].part23Length);
    }
    if (nch == 2 && h.mode == kModeJointStereo) stereo(h, si.gr[gr][1]);
    std::int16_t* out = pcm + gr * 576 * channels_;
    if (nch == 1 && channels_ == 1) {
      hybrid(h, si.gr[gr][0], 0);
      filters_[0].process(subbands_[0], out, 1);
    } else if (channels_ == 2) {
      if (nch == 1) {
        // A mono frame in a two-channel stream plays on both channels; each
        // keeps its own overlap and filter state for the frames around it.
        std::memcpy(spectrum_[1], spectrum_[0], sizeof spectrum_[0]);
        nonzero_[1] = nonzero_[0];
      }
      // Each channel is filtered into a block of its own, then the two are
      // interleaved in one pass.
      alignas(16) std::int16_t block[2][576];
      for (int ch = 0; ch < 2; ++ch) {
        hybrid(h, si.gr[gr][nch == 1 ? 0 : ch], ch);
        filters_[ch].process(subbands_[ch], block[ch], 1);
      }
      interleave(block[0], block[1], out, 576);
    } else {
      // A two-channel frame in a mono stream plays as the mean of its
      // channels, mixed after each channel's own IMDCT (the block types of
      // the two may differ); the synthesis is linear, so this equals mixing
      // the PCM.
      hybrid(h, si.gr[gr][0], 0);
      hybrid(h, si.gr[gr][1], 1);
      float* mix = &subbands_[0][0][0];
      const float* right = &subbands_[1][0][0];
      for (int i = 0; i < 32 * kSlotStride; ++i) mix[i] = 0.5f * (mix[i] + right[i]);
      filters_[0].process(subbands_[0], out, 1);
    }
  }
  bitsTaken_ = reservoirBase_ * 8 + static_cast<std::int64_t>(bit);
  if (bitsTaken_ > bytesPut_ * 8) bitsTaken_ = bytesPut_ * 8;
  return 576 * granules;
}

}  // namespace korvax::mpeg
