// The effects' reading of a WAV file held in memory: the shared chunk walk up
// to the end the RIFF size gives, then the effects' own acceptance rules.
#include "platform/effect_wav.h"

#include <riffwav.h>

namespace bv {

namespace snd = host::sound;

bool parseEffectWav(const std::uint8_t* data, std::size_t size, EffectWav& out) {
  riffwav::Layout found;
  if (!riffwav::findChunks(data, size, riffwav::WalkEnd::RiffSize, found)) return false;
  const riffwav::Format& f = found.format;
  // Integer PCM the device plays; the bytes-per-second field is not checked.
  if (f.formatTag != snd::kFormatPcm) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
  if (f.samplesPerSecond < snd::kFrequencyMin || f.samplesPerSecond > snd::kFrequencyMax) return false;
  out.format.formatTag = f.formatTag;
  out.format.channels = f.channels;
  out.format.samplesPerSecond = f.samplesPerSecond;
  out.format.avgBytesPerSecond = f.avgBytesPerSecond;
  out.format.blockAlign = f.blockAlign;
  out.format.bitsPerSample = f.bitsPerSample;
  out.format.extraSize = 0;
  out.dataOffset = static_cast<std::size_t>(found.dataStart);
  out.dataSize = static_cast<std::uint32_t>(riffwav::wholeFrames(found.dataSize, f.blockAlign));
  return out.dataSize > 0;
}

}  // namespace bv
