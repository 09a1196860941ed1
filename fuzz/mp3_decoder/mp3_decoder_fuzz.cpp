// Decodes the first frames of the input from a memory source (an exact-size
// copy, so a read past its end is caught), then seeks to a frame chosen by the
// input's first byte and decodes on from there. A few frames per input keep
// the fuzzer fast; what a frame can do to the decoder shows within them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mpeg/bitstream_reader.h"
#include "mpeg/layer3.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (64u << 10)) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  korvax::mpeg::BitstreamReader reader;
  reader.openMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (!reader.readHeader()) return 0;
  korvax::mpeg::Layer3Decoder decoder(reader.header().channels());
  static std::int16_t pcm[korvax::mpeg::kMaxFrameSamples];
  int frames = 0;
  do {
    const int n = decoder.decodeFrame(reader.header(), reader.body(), pcm);
    if (n != 0 && n != 576 && n != 1152) __builtin_trap();
    ++frames;
  } while (reader.readHeader() && frames < 5);
  (void)reader.lengthMs();
  const std::uint32_t count = reader.estimatedFrameCount();
  const std::int32_t target = static_cast<std::int32_t>(size ? data[0] % (count + 2) : 0);
  if (reader.seekToFrame(target)) {
    decoder.resetReservoir();
    for (int i = 0; i < 2; ++i) {
      decoder.decodeFrame(reader.header(), reader.body(), pcm);
      if (!reader.readHeader()) break;
    }
  }
  return 0;
}
