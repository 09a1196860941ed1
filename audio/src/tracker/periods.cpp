#include "tracker/periods.h"

#include <algorithm>
#include <cmath>

namespace kx::tracker {
namespace {

constexpr std::uint32_t kModFinetuneSpeeds[16] = {8363, 8413, 8463, 8529, 8581, 8651, 8723, 8757,
                                                  7895, 7941, 7985, 8046, 8107, 8169, 8232, 8280};

// Quarter periods of the twelve notes of the lowest octave.
constexpr std::int64_t kModBase[12] = {27392, 25856, 24384, 23040, 21696, 20480,
                                       19328, 18240, 17216, 16256, 15360, 14512};

constexpr int kModPeriods[60] = {
    1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 906, 856, 808, 762,
    720,  678,  640,  604,  570,  538,  508,  480,  453,  428,  404, 381, 360, 339, 320,
    302,  285,  269,  254,  240,  226,  214,  202,  190,  180,  170, 160, 151, 143, 135,
    127,  120,  113,  107,  101,  95,   90,   85,   80,   75,   71,  67,  63,  60,  56};

// The XM Amiga period table: 12 notes x 8 finetune steps, from the B below C.
constexpr std::int64_t kXmAmiga[96] = {
    907, 900, 894, 887, 881, 875, 868, 862, 856, 850, 844, 838, 832, 826, 820, 814, 808, 802, 796, 791,
    785, 779, 774, 768, 762, 757, 752, 746, 741, 736, 730, 725, 720, 715, 709, 704, 699, 694, 689, 684,
    678, 675, 670, 665, 660, 655, 651, 646, 640, 636, 632, 628, 623, 619, 614, 610, 604, 601, 597, 592,
    588, 584, 580, 575, 570, 567, 563, 559, 555, 551, 547, 543, 538, 535, 532, 528, 524, 520, 516, 513,
    508, 505, 502, 498, 494, 491, 487, 484, 480, 477, 474, 470, 467, 463, 460, 457};

// Entry `i` of the Amiga table read as one continuous scale, times 32 (the
// units of the lowest octave): past the end it continues an octave higher,
// below the start an octave lower.
std::int64_t xmAmigaEntry(int i) {
  int octave = 0;
  while (i < 0) i += 96, --octave;
  while (i >= 96) i -= 96, ++octave;
  const std::int64_t v = kXmAmiga[i] * 32;
  return octave >= 0 ? v >> octave : v << -octave;
}

// The linear mode's 768-step octave table: 16726 x 2^(i / 768).
struct LinearTable {
  std::uint32_t t[768];
  LinearTable() {
    for (int i = 0; i < 768; ++i) t[i] = static_cast<std::uint32_t>(16726.0 * std::pow(2.0, i / 768.0));
  }
};
const LinearTable kLinear;

}  // namespace

std::uint32_t modFinetuneSpeed(int nibble) {
  return kModFinetuneSpeeds[nibble & 15];
}

std::int32_t notePeriod(FreqMode mode, int note, int finetune, std::uint32_t c2spd) {
  const int n = std::clamp(note, kMinNote, kMaxNote);
  std::int64_t period = 0;
  switch (mode) {
    case FreqMode::Mod:
      if (c2spd == 0) return 4242;
      period = ((8363 * kModBase[(n + 23) % 12]) >> ((n + 23) / 12)) / c2spd;
      break;
    case FreqMode::XmLinear:
      period = (121 - n) * 64 - finetune / 2;
      break;
    case FreqMode::XmAmiga: {
      const int ft = std::clamp(finetune, -128, 127);
      const int index = (n % 12) * 8 + (ft >> 4);  // floor division by 16
      const int frac = ft & 15;
      const std::int64_t p =
          (xmAmigaEntry(index) * (16 - frac) + xmAmigaEntry(index + 1) * frac) / 16;
      period = p >> (n / 12);
      break;
    }
  }
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(period, kMinPeriod, kMaxPeriod));
}

double periodFrequency(FreqMode mode, std::int32_t period) {
  const std::int32_t p = std::clamp(period, kMinPeriod, kMaxPeriod);
  if (mode != FreqMode::XmLinear) return kModClock / p;
  const int v = 7680 - p;
  if (v >= 0 && v / 768 <= 7) {
    const std::uint64_t f = static_cast<std::uint64_t>(kLinear.t[v % 768]) * 4;
    return static_cast<double>(f >> (7 - v / 768));
  }
  // Outside the table's octaves (very high or very low notes).
  return 8363.0 * std::pow(2.0, (4608.0 - p) / 768.0);
}

int modNoteFromPeriod(int period) {
  if (period < 56) return 0;
  for (int i = 0; i < 60; ++i) {
    if (kModPeriods[i] <= period) return i + 1;
  }
  return 0;
}

}  // namespace kx::tracker
