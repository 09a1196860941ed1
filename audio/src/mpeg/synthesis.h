// Polyphase synthesis filter bank: turns each time slot of 32 sub-band samples
// into 32 PCM samples (matrixing with a fast 32-point DCT of Lee's recursive
// form, then the 512-tap window D), scaled to 16 bits, clipped and truncated
// toward zero.
#pragma once

#include <cstdint>

namespace korvax::mpeg {

// Time slots per granule, and the stride of one sub-band's slots in the
// input of SynthesisFilter::process (padded to whole vectors of four).
inline constexpr int kSlotsPerGranule = 18;
inline constexpr int kSlotStride = 20;

class SynthesisFilter {
 public:
  SynthesisFilter();

  // Filters the 18 time slots of one granule. `subbands[sb][t]` is sub-band
  // sb's sample in slot t (slots 18 and 19 are padding and must be zero).
  // The 32 PCM samples of slot t go to out[32 t stride], out[(32 t + 1)
  // stride], ... so `stride` interleaves channels.
  void process(const float (*subbands)[kSlotStride], std::int16_t* out, int stride);

 private:
  alignas(32) float history_[16][64];  // V vectors of the last 16 slots
  int newest_ = 0;                     // row of history_ holding the newest V
};

// The two kernels behind SynthesisFilter::process, on a filter state given
// as its V history and newest row. The baseline uses the instructions every
// processor of the family has (four lanes on x86-64); the wider one
// (synthesis_avx.cpp, eight lanes) is chosen at run time where the processor
// and operating system support it, and is available only where the library
// was built with it. Both give the same results bit for bit (the same
// operations per lane in the same order, no fused multiply-add).
void synthesizeBaseline(float (*history)[64], int& newest, const float (*subbands)[kSlotStride],
                        std::int16_t* out, int stride);
bool synthesizeAvxAvailable();
void synthesizeAvx(float (*history)[64], int& newest, const float (*subbands)[kSlotStride], std::int16_t* out,
                   int stride);

// The 32-point DCT-II used for matrixing: out[m] = sum over k of
// in[k] * cos((2k + 1) m pi / 64).
void dct32(const float* in, float* out);

}  // namespace korvax::mpeg
