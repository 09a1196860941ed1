// The synthesis filter with eight-lane kernels, compiled for AVX and chosen at
// run time. Each lane does the operations of the baseline kernel in the same
// order (separate multiply and add), so the output is the same bit for bit.
#include "mpeg/synthesis.h"

#if defined(__AVX__)
#include <immintrin.h>

#include <algorithm>

#include "mpeg/synthesis_kernels.h"
#endif

namespace korvax::mpeg {

#if defined(__AVX__)

namespace {

struct Lanes8 {
  __m256 v;
};
inline Lanes8 operator+(Lanes8 a, Lanes8 b) {
  return {_mm256_add_ps(a.v, b.v)};
}
inline Lanes8 operator-(Lanes8 a, Lanes8 b) {
  return {_mm256_sub_ps(a.v, b.v)};
}
inline Lanes8 operator*(Lanes8 a, float c) {
  return {_mm256_mul_ps(a.v, _mm256_set1_ps(c))};
}

// One slot: the newest V from the DCT output `a`, then the window.
void windowSlot(float (*history)[64], int& newest, const float* a, std::int16_t* out, int stride) {
  newest = (newest + 15) & 15;
  __m128 first[8];
  foldV(a, history[newest], first);
  const float* d = &kWindow.d[0][0];
  // Sums over the even and the odd slots s apart, then added (as the
  // baseline kernel does): eight independent chains.
  __m256 acc[2][4];
  for (int q = 0; q < 4; ++q) {
    const __m256 v0 = _mm256_insertf128_ps(_mm256_castps128_ps256(first[2 * q]), first[2 * q + 1], 1);
    acc[0][q] = _mm256_mul_ps(v0, _mm256_load_ps(d + 8 * q));
    acc[1][q] = _mm256_setzero_ps();
  }
  for (int s = 0; s < 16; s += 2) {
#pragma GCC unroll 2
    for (int p = 0; p < 2; ++p) {
      if (s + p == 0) continue;  // the newest V, done above
      const float* vrow = history[(newest + s + p) & 15] + (p ? 32 : 0);
      const float* drow = d + 32 * (s + p);
#pragma GCC unroll 4
      for (int q = 0; q < 4; ++q)
        acc[p][q] = _mm256_add_ps(acc[p][q],
                                  _mm256_mul_ps(_mm256_load_ps(vrow + 8 * q), _mm256_load_ps(drow + 8 * q)));
    }
  }
  const __m256 lo = _mm256_set1_ps(-32768.0f), hi = _mm256_set1_ps(32767.0f);
  alignas(32) std::int16_t pcm[32];
  for (int q = 0; q < 4; ++q) {
    const __m256 sum = _mm256_add_ps(acc[0][q], acc[1][q]);
    const __m256i n = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(sum, lo), hi));
    const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(n), _mm256_extractf128_si256(n, 1));
    _mm_store_si128(reinterpret_cast<__m128i*>(pcm + 8 * q), packed);
  }
  storeSamples(pcm, out, stride);
}

}  // namespace

bool synthesizeAvxAvailable() {
  return __builtin_cpu_supports("avx");
}

void synthesizeAvx(float (*history)[64], int& newest, const float (*subbands)[kSlotStride], std::int16_t* out,
                   int stride) {
  alignas(32) float a[8][36] = {};
  // Slots 0..7 and 8..15 eight at a time (lane l = slot t + l), then 16 and
  // 17 in four lanes (the padding slots 18 and 19 are computed and dropped).
  for (int t = 0; t < 16; t += 8) {
    Lanes8 in[32], dct[32];
    for (int k = 0; k < 32; ++k) in[k].v = _mm256_loadu_ps(subbands[k] + t);
    leeDct<32>(in, dct);
    Lanes4 low[32], high[32];
    for (int m = 0; m < 32; ++m) {
      low[m].v = _mm256_castps256_ps128(dct[m].v);
      high[m].v = _mm256_extractf128_ps(dct[m].v, 1);
    }
    transposeSlots(low, a);
    transposeSlots(high, a + 4);
    for (int l = 0; l < 8; ++l) windowSlot(history, newest, a[l], out + 32 * (t + l) * stride, stride);
  }
  Lanes4 in[32], dct[32];
  for (int k = 0; k < 32; ++k) in[k].v = _mm_load_ps(subbands[k] + 16);
  leeDct<32>(in, dct);
  transposeSlots(dct, a);
  for (int l = 0; l < 2; ++l) windowSlot(history, newest, a[l], out + 32 * (16 + l) * stride, stride);
}

#else

// Built without the kernel (another processor family): never chosen.
bool synthesizeAvxAvailable() {
  return false;
}

void synthesizeAvx(float (*)[64], int&, const float (*)[kSlotStride], std::int16_t*, int) {}

#endif

}  // namespace korvax::mpeg
