// Internal to the synthesis filter: Lee's DCT over any lane type and the
// window D, shared by the baseline kernel (synthesis.cpp) and the wider one
// chosen at run time (synthesis_avx.cpp). Everything here has internal
// linkage, so that each translation unit keeps its own code compiled for its
// own instruction set.
#pragma once

#include <cmath>
#include <cstdint>

#include "mpeg/tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvax::mpeg {
namespace {

// Constants 1 / (2 cos((2k + 1) pi / (2N))) of one stage of Lee's DCT.
template <int N>
struct LeeConstants {
  float c[N / 2];
  LeeConstants() {
    for (int k = 0; k < N / 2; ++k) c[k] = static_cast<float>(0.5 / std::cos((2 * k + 1) * M_PI / (2 * N)));
  }
};

// Built once when the library loads.
const LeeConstants<32> kLee32;
const LeeConstants<16> kLee16;
const LeeConstants<8> kLee8;
const LeeConstants<4> kLee4;
const LeeConstants<2> kLee2;

template <int N>
inline const LeeConstants<N>& leeConstants() {
  if constexpr (N == 32)
    return kLee32;
  else if constexpr (N == 16)
    return kLee16;
  else if constexpr (N == 8)
    return kLee8;
  else if constexpr (N == 4)
    return kLee4;
  else
    return kLee2;
}

// DCT-II of size N by Lee's recursion: the even outputs are the DCT of the
// sums x[k] + x[N-1-k], the odd outputs pairwise sums of the DCT of the scaled
// differences. T is float or four lanes of floats.
template <int N, typename T>
[[gnu::always_inline]] inline void leeDct(const T* in, T* out) {
  if constexpr (N == 1) {
    out[0] = in[0];
  } else {
    const float* c = leeConstants<N>().c;
    T g[N / 2], h[N / 2], gOut[N / 2], hOut[N / 2];
    for (int k = 0; k < N / 2; ++k) {
      g[k] = in[k] + in[N - 1 - k];
      h[k] = (in[k] - in[N - 1 - k]) * c[k];
    }
    leeDct<N / 2>(g, gOut);
    leeDct<N / 2>(h, hOut);
    for (int m = 0; m < N / 2 - 1; ++m) {
      out[2 * m] = gOut[m];
      out[2 * m + 1] = hOut[m] + hOut[m + 1];
    }
    out[N - 2] = gOut[N / 2 - 1];
    out[N - 1] = hOut[N / 2 - 1];
  }
}

// The window D multiplied by 32768 (exact: D is a multiple of 2^-16), laid out
// as 16 rows of 32: row s weights the V vector of s slots ago.
struct Window {
  alignas(32) float d[16][32];
  Window() {
    for (int i = 0; i < 512; ++i) {
      double v;
      if (i <= 256) {
        v = kSynthesisWindow65536[i];
      } else {
        const int mirror = 512 - i;
        v = (mirror % 64 == 0) ? kSynthesisWindow65536[mirror] : -kSynthesisWindow65536[mirror];
      }
      d[i / 32][i % 32] = static_cast<float>(v / 2.0);
    }
  }
};

const Window kWindow;

#if defined(__SSE2__)
// Four lanes of floats: the DCT runs on four time slots at once, each lane
// doing exactly the operations of the scalar form (same results).
struct Lanes4 {
  __m128 v;
};
inline Lanes4 operator+(Lanes4 a, Lanes4 b) {
  return {_mm_add_ps(a.v, b.v)};
}
inline Lanes4 operator-(Lanes4 a, Lanes4 b) {
  return {_mm_sub_ps(a.v, b.v)};
}
inline Lanes4 operator*(Lanes4 a, float c) {
  return {_mm_mul_ps(a.v, _mm_set1_ps(c))};
}

// DCT outputs of four slots (lane l = slot l) to four rows a[l][0..31].
inline void transposeSlots(const Lanes4* dct, float (*a)[36]) {
  for (int m = 0; m < 32; m += 4) {
    __m128 r0 = dct[m].v, r1 = dct[m + 1].v, r2 = dct[m + 2].v, r3 = dct[m + 3].v;
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_store_ps(a[0] + m, r0);
    _mm_store_ps(a[1] + m, r1);
    _mm_store_ps(a[2] + m, r2);
    _mm_store_ps(a[3] + m, r3);
  }
}

// The 64-value V of one slot from its DCT output a[0..31] (16-byte aligned):
// V[i] = A[16 + i] for i < 16, 0 at 16, -A[48 - i] up to 47, -A[i - 48] from
// 48 (the cosine matrix of the standard folded onto A). Stored to `v`; its
// first 32 values are also left in `first` for the window, which would
// otherwise read them back at once.
inline void foldV(const float* a, float* v, __m128* first) {
  const __m128 sign = _mm_set1_ps(-0.0f);
  __m128 x[9];
  for (int i = 0; i < 8; ++i) x[i] = _mm_load_ps(a + 4 * i);
  x[8] = _mm_setzero_ps();
  // -(a[4i + 4], a[4i + 3], a[4i + 2], a[4i + 1]) from aligned vectors only.
  auto negReversed = [&](int i) {
    const __m128 u = _mm_shuffle_ps(x[i], x[i + 1], _MM_SHUFFLE(0, 0, 3, 2));
    return _mm_xor_ps(_mm_shuffle_ps(u, x[i], _MM_SHUFFLE(1, 2, 1, 2)), sign);
  };
  __m128 r[16];
  for (int i = 0; i < 4; ++i) r[i] = x[4 + i];
  for (int i = 0; i < 8; ++i) r[4 + i] = negReversed(7 - i);
  for (int i = 0; i < 4; ++i) r[12 + i] = _mm_xor_ps(x[i], sign);
  for (int i = 0; i < 16; ++i) _mm_store_ps(v + 4 * i, r[i]);
  for (int i = 0; i < 8; ++i) first[i] = r[i];
}
#endif

// Writes 32 samples with a stride between them.
inline void storeSamples(const std::int16_t* pcm, std::int16_t* out, int stride) {
  if (stride == 1) {
    for (int j = 0; j < 32; ++j) out[j] = pcm[j];
  } else {
    for (int j = 0; j < 32; ++j) out[j * stride] = pcm[j];
  }
}

}  // namespace
}  // namespace korvax::mpeg
