// Feeds arbitrary bytes to both WAV readers; whatever they accept must lie
// inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/effect_wav.h"
#include "platform/effects.h"
#include "source.h"
#include "wavfile.h"

using namespace bv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kx::ByteSource source;
  // openMemory takes a 32-bit length, so an input longer than 0xFFFFFFFF bytes is read as only its
  // first 0xFFFFFFFF bytes.
  source.openMemory(data, static_cast<std::uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size));
  kx::WavLayout layout;
  if (kx::readWavLayout(source, layout)) {
    // Each accepted result must name a nonempty data chunk that ends inside the input and holds
    // whole blocks of blockAlign bytes.
    if (layout.dataSize == 0 || layout.dataStart + layout.dataSize > size) std::abort();
    if (layout.dataSize % layout.format.blockAlign != 0) std::abort();
  }
  EffectWav wav;
  if (parseEffectWav(data, size, wav)) {
    if (wav.dataSize == 0 || wav.dataOffset + wav.dataSize > size) std::abort();
    if (wav.dataSize % wav.format.blockAlign != 0) std::abort();
  }
  return 0;
}
