// Polyphase synthesis filter bank: turns each time slot of 32 sub-band samples
// into 32 PCM samples (matrixing with a fast 32-point DCT of Lee's recursive
// form, then the 512-tap window D), scaled to 16 bits, clipped and truncated
// toward zero.
#pragma once

#include <cstdint>

namespace korvax::mpeg {

class SynthesisFilter {
 public:
  SynthesisFilter();

  // Filters one time slot: `subbands` holds 32 sub-band samples, 32 PCM
  // samples go to out[0], out[stride], ... out[31 * stride].
  void processSlot(const float* subbands, std::int16_t* out, int stride);

  // Filters `slots` consecutive time slots of 32 samples each; the PCM of slot
  // t starts at out + 32 * t * stride.
  void process(const float* subbands, int slots, std::int16_t* out, int stride);

 private:
  alignas(32) float history_[16][64];  // V vectors of the last 16 slots
  int newest_ = 0;                     // row of history_ holding the newest V
};

// The 32-point DCT-II used for matrixing: out[m] = sum over k of
// in[k] * cos((2k + 1) m pi / 64). Exposed for tests.
void dct32(const float* in, float* out);

}  // namespace korvax::mpeg
