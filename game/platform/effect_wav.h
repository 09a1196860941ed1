// The reader of the effects' WAV files, kept apart from the effect table so that
// it can be checked (and fuzzed) on its own.
#pragma once

#include <host/sound.h>

#include <cstddef>
#include <cstdint>

namespace bv {

// The layout of an effect's WAV file: its PCM format and where its samples lie.
struct EffectWav {
  host::sound::PcmFormat format{};
  std::size_t dataOffset = 0;  // first sample byte in the file
  std::uint32_t dataSize = 0;  // bytes of whole frames
};

// Reads "RIFF" <size> "WAVE" and walks the chunks up to the end the RIFF size
// gives (never past the file) for the first "fmt " and the first "data" chunk.
// False (the effect is absent) when either is missing, "fmt " is shorter than
// 16 bytes or runs past that end, the format is not 1 or 2 channels of 8- or
// 16-bit PCM at 100..200000 Hz with a matching block align, or no whole frame
// of data is there. A data chunk running past the end plays the whole frames
// present.
bool parseEffectWav(const std::uint8_t* data, std::size_t size, EffectWav& out);

}  // namespace bv
