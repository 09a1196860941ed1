// Reading the layout of a RIFF/WAVE source: its PCM format and where its
// sample data lies. The chunks are walked with every size checked against the
// source, so a damaged file is refused, never read past its end.
#pragma once

#include <host/sound.h>

#include <cstdint>

#include "source.h"

namespace kx {

struct WavLayout {
  host::sound::PcmFormat format{};  // format tag forced to PCM, no extra bytes
  std::uint64_t dataStart = 0;      // offset of the first sample byte
  std::uint32_t dataSize = 0;       // bytes of whole frames present in the source
};

// True when `format` is PCM the device plays: 1 or 2 channels of 8 or 16 bits,
// block align = channels x bits / 8, 100..200000 frames per second and bytes
// per second = rate x block align.
bool playablePcm(const host::sound::PcmFormat& format);

// Walks the chunks after "RIFF" <size> "WAVE" up to the end of the source
// (whatever the RIFF size says) and takes the first "fmt " chunk (at least 16
// bytes, its format tag ignored) and the first "data" chunk, clamped to the
// end of the source and rounded down to whole frames. False (the file is
// refused) when the header or either chunk is missing, "fmt " runs past the
// end of the source, the format is not playablePcm, or no whole frame of data
// is there.
bool readWavLayout(ByteSource& source, WavLayout& out);

}  // namespace kx
