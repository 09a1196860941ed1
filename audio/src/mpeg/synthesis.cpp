#include "mpeg/synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mpeg/tables.h"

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
// differences.
template <int N>
[[gnu::always_inline]] inline void leeDct(const float* in, float* out) {
  if constexpr (N == 1) {
    out[0] = in[0];
  } else {
    const float* c = leeConstants<N>().c;
    float g[N / 2], h[N / 2], gOut[N / 2], hOut[N / 2];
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

inline const Window& window() {
  return kWindow;
}

}  // namespace

void dct32(const float* in, float* out) {
  leeDct<32>(in, out);
}

SynthesisFilter::SynthesisFilter() {
  std::memset(history_, 0, sizeof history_);
}

void SynthesisFilter::processSlot(const float* subbands, std::int16_t* out, int stride) {
  float a[32];
  leeDct<32>(subbands, a);

  // The newest V: V[i] = A[16 + i] for i < 16, 0 at 16, -A[48 - i] up to 47,
  // -A[i - 48] from 48 (the cosine matrix of the standard folded onto A).
  newest_ = (newest_ + 15) & 15;
  float* v = history_[newest_];
  for (int i = 0; i < 16; ++i) v[i] = a[16 + i];
  v[16] = 0.0f;
  for (int i = 17; i < 48; ++i) v[i] = -a[48 - i];
  for (int i = 48; i < 64; ++i) v[i] = -a[i - 48];

  // out[j] = sum over the last 16 slots s of V_s[j or 32 + j] * D[32 s + j].
  const Window& w = window();
  const float* vs[16];
  for (int s = 0; s < 16; ++s) vs[s] = history_[(newest_ + s) & 15] + ((s & 1) ? 32 : 0);
  alignas(32) float sum[32];
  for (int j = 0; j < 32; ++j) {
    float acc = 0.0f;
#pragma GCC unroll 16
    for (int s = 0; s < 16; ++s) acc += vs[s][j] * w.d[s][j];
    sum[j] = acc;
  }
  for (int j = 0; j < 32; ++j) {
    const float x = std::clamp(sum[j], -32768.0f, 32767.0f);
    out[j * stride] = static_cast<std::int16_t>(static_cast<int>(x));
  }
}

void SynthesisFilter::process(const float* subbands, int slots, std::int16_t* out, int stride) {
  for (int t = 0; t < slots; ++t) processSlot(subbands + 32 * t, out + 32 * t * stride, stride);
}

}  // namespace korvax::mpeg
