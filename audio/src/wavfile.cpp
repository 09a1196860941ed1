// The audio library's reading of a WAV source: the shared chunk walk over the
// whole source, then the library's own acceptance rules.
#include "wavfile.h"

#include <riffwav.h>

namespace kx {
namespace {

// The chunk walk's reads, served by a byte source.
class SourceReader final : public riffwav::Reader {
 public:
  explicit SourceReader(ByteSource& source) : source_(source) {}
  bool readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
    return source_.seek(offset) && source_.read(out, n) == n;
  }

 private:
  ByteSource& source_;
};

}  // namespace

bool playablePcm(const host::sound::PcmFormat& f) {
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
  if (f.samplesPerSecond < host::sound::kFrequencyMin || f.samplesPerSecond > host::sound::kFrequencyMax)
    return false;
  return f.avgBytesPerSecond == f.samplesPerSecond * f.blockAlign;
}

bool readWavLayout(ByteSource& source, WavLayout& out) {
  // The walk runs to the end of the source, whatever the RIFF size says.
  SourceReader reader(source);
  riffwav::Layout found;
  if (!riffwav::findChunks(reader, source.size(), riffwav::WalkEnd::File, found)) return false;
  // The format tag is not checked: the data is played as integer PCM.
  const riffwav::Format& f = found.format;
  out.format.formatTag = host::sound::kFormatPcm;
  out.format.channels = f.channels;
  out.format.samplesPerSecond = f.samplesPerSecond;
  out.format.avgBytesPerSecond = f.avgBytesPerSecond;
  out.format.blockAlign = f.blockAlign;
  out.format.bitsPerSample = f.bitsPerSample;
  out.format.extraSize = 0;
  if (!playablePcm(out.format)) return false;
  const std::uint64_t dataSize = riffwav::wholeFrames(found.dataSize, f.blockAlign);
  if (dataSize == 0) return false;
  out.dataStart = found.dataStart;
  out.dataSize = static_cast<std::uint32_t>(dataSize);
  return true;
}

}  // namespace kx
