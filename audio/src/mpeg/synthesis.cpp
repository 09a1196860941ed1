#include "mpeg/synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mpeg/synthesis_kernels.h"

namespace korvax::mpeg {

void dct32(const float* in, float* out) {
  leeDct<32>(in, out);
}

SynthesisFilter::SynthesisFilter() {
  std::memset(history_, 0, sizeof history_);
}

namespace {

// One time slot from its DCT output a[0..31] (a[32..35] zero): stores the
// newest V and writes the 32 windowed, clipped and truncated samples.
void windowSlot(float (*history)[64], int& newest, const float* a, std::int16_t* out, int stride) {
  newest = (newest + 15) & 15;
  float* v = history[newest];
  const float* d = &kWindow.d[0][0];
  alignas(16) std::int16_t pcm[32];
#if defined(__SSE2__)
  __m128 first[8];
  foldV(a, v, first);

  // out[j] = sum over the last 16 slots s of V_s[j or 32 + j] * D[32 s + j]:
  // the even and the odd slots s summed apart (in the order of s), then
  // added, so that sixteen chains run side by side.
  __m128 acc[2][8];
#pragma GCC unroll 8
  for (int q = 0; q < 8; ++q) {
    acc[0][q] = _mm_mul_ps(first[q], _mm_load_ps(d + 4 * q));
    acc[1][q] = _mm_setzero_ps();
  }
  for (int s = 0; s < 16; s += 2) {
#pragma GCC unroll 2
    for (int p = 0; p < 2; ++p) {
      if (s + p == 0) continue;  // the newest V, done above
      const float* vrow = history[(newest + s + p) & 15] + (p ? 32 : 0);
      const float* drow = d + 32 * (s + p);
#pragma GCC unroll 8
      for (int q = 0; q < 8; ++q)
        acc[p][q] = _mm_add_ps(acc[p][q], _mm_mul_ps(_mm_load_ps(vrow + 4 * q), _mm_load_ps(drow + 4 * q)));
    }
  }
  const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
#pragma GCC unroll 4
  for (int q = 0; q < 8; q += 2) {
    const __m128 sum0 = _mm_add_ps(acc[0][q], acc[1][q]);
    const __m128 sum1 = _mm_add_ps(acc[0][q + 1], acc[1][q + 1]);
    const __m128i i0 = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(sum0, lo), hi));
    const __m128i i1 = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(sum1, lo), hi));
    _mm_store_si128(reinterpret_cast<__m128i*>(pcm + 4 * q), _mm_packs_epi32(i0, i1));
  }
#else
  for (int i = 0; i < 16; ++i) v[i] = a[16 + i];
  v[16] = 0.0f;
  for (int i = 17; i < 48; ++i) v[i] = -a[48 - i];
  for (int i = 48; i < 64; ++i) v[i] = -a[i - 48];
  for (int j = 0; j < 32; ++j) {
    float acc[2] = {0.0f, 0.0f};
    for (int s = 0; s < 16; ++s)
      acc[s & 1] += history[(newest + s) & 15][((s & 1) ? 32 : 0) + j] * d[32 * s + j];
    pcm[j] = static_cast<std::int16_t>(static_cast<int>(std::clamp(acc[0] + acc[1], -32768.0f, 32767.0f)));
  }
#endif
  storeSamples(pcm, out, stride);
}

}  // namespace

void SynthesisFilter::process(const float (*subbands)[kSlotStride], std::int16_t* out, int stride) {
  static const bool wide = synthesizeAvxAvailable();
  if (wide)
    synthesizeAvx(history_, newest_, subbands, out, stride);
  else
    synthesizeBaseline(history_, newest_, subbands, out, stride);
}

void synthesizeBaseline(float (*history)[64], int& newest, const float (*subbands)[kSlotStride],
                        std::int16_t* out, int stride) {
  alignas(16) float a[4][36] = {};
#if defined(__SSE2__)
  // Four slots at a time: lane l of every vector belongs to slot t + l.
  for (int t = 0; t < kSlotsPerGranule; t += 4) {
    Lanes4 in[32], dct[32];
    for (int k = 0; k < 32; ++k) in[k].v = _mm_load_ps(subbands[k] + t);
    leeDct<32>(in, dct);
    transposeSlots(dct, a);
    const int slots = std::min(4, kSlotsPerGranule - t);
    for (int l = 0; l < slots; ++l) windowSlot(history, newest, a[l], out + 32 * (t + l) * stride, stride);
  }
#else
  for (int t = 0; t < kSlotsPerGranule; ++t) {
    float in[32];
    for (int k = 0; k < 32; ++k) in[k] = subbands[k][t];
    leeDct<32>(in, a[0]);
    windowSlot(history, newest, a[0], out + 32 * t * stride, stride);
  }
#endif
}

}  // namespace korvax::mpeg
