// Notes to periods and periods to frequencies, for the three frequency modes.
// Periods are signed 32-bit values in the mode's own units (MOD and XM Amiga:
// quarter Amiga periods; XM linear: 64 per semitone); notes are 1-based with
// the sample's relative note already added.
#pragma once

#include <cstdint>

#include "tracker/song.h"

namespace kx::tracker {

// Notes outside 1..119 are clamped into it.
constexpr int kMinNote = 1;
constexpr int kMaxNote = 119;
// Periods are kept inside this range by every effect that changes them, so
// that the conversions never divide by zero or shift by a negative count.
constexpr std::int32_t kMinPeriod = 1;
constexpr std::int32_t kMaxPeriod = 1 << 20;

// The MOD clock constant: frequency = kModClock / period.
constexpr double kModClock = 14318184.0;

// The MOD finetune nibble's sample rate (c2spd), nibble 0..15.
std::uint32_t modFinetuneSpeed(int nibble);

// Period of `note` for a sample with `finetune` (XM, signed) and `c2spd`
// (MOD).
std::int32_t notePeriod(FreqMode mode, int note, int finetune, std::uint32_t c2spd);

// Playback frequency in Hz of `period` (clamped into the period range first).
double periodFrequency(FreqMode mode, std::int32_t period);

// The note that a MOD period stands for (1..60), or 0 for none: the first
// entry of the Amiga period table that is not greater than the period.
int modNoteFromPeriod(int period);

}  // namespace kx::tracker
