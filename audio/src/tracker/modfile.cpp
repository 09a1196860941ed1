// The MOD loader (big-endian): 20-byte name, 31 sample headers, song length,
// 128 orders, signature, patterns, then the samples' 8-bit signed data. The
// number of patterns is what the file's size leaves after the header and the
// samples.
#include <algorithm>
#include <cstring>

#include "tracker/loaders.h"
#include "tracker/periods.h"
#include "tracker/reader.h"

namespace kx::tracker {
namespace {

// 20 name bytes plus 31 sample headers of 30 bytes, the length byte, one more byte and 128 orders
// make 1080. The 4-byte signature then ends the header at 1084.
constexpr std::size_t kHeaderBytes = 1084;
constexpr int kSamples = 31;
// Samples shorter than this many bytes are not loaded.
constexpr std::uint32_t kMinSampleBytes = 10;
// A repeat longer than this many bytes makes a loop.
constexpr std::uint32_t kMinLoopBytes = 10;

struct SampleHeader {
  char name[22];
  std::uint32_t bytes;
  std::uint8_t finetune;
  std::uint8_t volume;
  std::uint32_t repeatStart;   // bytes
  std::uint32_t repeatLength;  // bytes
};

int channelsOf(const std::uint8_t* sig) {
  if (!std::memcmp(sig, "M.K.", 4) || !std::memcmp(sig, "FLT4", 4)) return 4;
  if (!std::memcmp(sig, "6CHN", 4)) return 6;
  if (!std::memcmp(sig, "8CHN", 4)) return 8;
  return 0;
}

}  // namespace

bool loadMod(const std::uint8_t* data, std::size_t size, Song& song) {
  if (!data || size < kHeaderBytes) return false;
  // The signature sits at bytes 1080..1083; an unknown one gives 0 channels and the module is
  // refused.
  const int channels = channelsOf(data + 1080);
  if (!channels) return false;
  Reader in(data, size);
  song = Song{};
  song.mode = FreqMode::Mod;
  song.channels = channels;
  in.bytes(song.name.data(), song.name.size());

  SampleHeader headers[kSamples];
  std::uint64_t sampleBytes = 0;
  for (SampleHeader& h : headers) {
    in.bytes(h.name, sizeof h.name);
    // Lengths and repeat fields are stored in 16-bit words, so they are doubled into bytes: 0x1000
    // words is 8192 bytes.
    h.bytes = in.u16be() * 2u;
    h.finetune = in.u8() & 0x0F;
    h.volume = std::min<std::uint8_t>(in.u8(), 64);
    h.repeatStart = in.u16be() * 2u;
    h.repeatLength = in.u16be() * 2u;
    sampleBytes += h.bytes;
  }
  const int length = in.u8();
  // The byte after the song length is read past and not used.
  in.u8();
  std::uint8_t orders[128];
  in.bytes(orders, sizeof orders);
  // An order count of 0 still keeps one order, and counts above 128 are cut to the 128 stored.
  song.orders.assign(orders, orders + std::clamp(length, 1, 128));

  // Patterns: whatever the file holds besides its header and samples.
  const std::int64_t patternBytes = static_cast<std::int64_t>(channels) * 64 * 4;
  const std::int64_t spare = static_cast<std::int64_t>(size) - static_cast<std::int64_t>(kHeaderBytes) -
                             static_cast<std::int64_t>(sampleBytes);
  // Example with 4 channels (1024 bytes a pattern): a 13132-byte file with 10000 sample bytes
  // leaves 2048, so 2 patterns. A partial pattern is dropped by the division, and a negative
  // remainder gives none.
  const std::int64_t inFile = spare > 0 ? spare / patternBytes : 0;
  const int kept = static_cast<int>(std::min<std::int64_t>(inFile, 128));
  in.seek(kHeaderBytes);
  song.patterns.resize(static_cast<std::size_t>(kept));
  for (Pattern& p : song.patterns) {
    p.rows = 64;
    p.cells.resize(static_cast<std::size_t>(64 * channels));
    for (Cell& c : p.cells) {
      const std::uint8_t b0 = in.u8(), b1 = in.u8(), b2 = in.u8(), b3 = in.u8();
      // The note comes from the cell's 12-bit period: the low nibble of b0 and all of b1.
      c.note = static_cast<std::uint8_t>(modNoteFromPeriod((b0 & 0x0F) * 256 + b1));
      // The instrument number is split between the high nibbles of b0 and b2. It is 1-based in the
      // file, so 1..31 become 0..30 and 0 (or anything above 31) means no instrument.
      const int instrument = (b0 & 0xF0) | (b2 >> 4);
      c.instrument = (instrument >= 1 && instrument <= kSamples) ? static_cast<std::uint8_t>(instrument - 1)
                                                                 : kNoInstrument;
      c.effect = b2 & 0x0F;
      c.param = b3;
    }
  }

  // Samples, in order after every pattern the file holds.
  in.seek(kHeaderBytes + static_cast<std::size_t>(inFile * patternBytes));
  song.instruments.resize(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    const SampleHeader& h = headers[i];
    Instrument& ins = song.instruments[static_cast<std::size_t>(i)];
    ins.name.assign(h.name, strnlen(h.name, sizeof h.name));
    // A truncated file gives a sample only the bytes actually left.
    const std::uint32_t present = static_cast<std::uint32_t>(std::min<std::size_t>(h.bytes, in.remaining()));
    // Samples under 10 bytes, or with no data left, still have their bytes skipped so the next
    // sample's data lines up. Their instrument keeps an empty sample list.
    if (h.bytes < kMinSampleBytes || present == 0) {
      in.skip(present);
      continue;
    }
    Sample s;
    s.name = ins.name;
    s.data.resize(present);
    const std::uint8_t* bytes = in.here();
    for (std::uint32_t k = 0; k < present; ++k) s.data[k] = static_cast<std::int8_t>(bytes[k]);
    in.skip(present);
    s.volume = h.volume;
    s.c2spd = modFinetuneSpeed(h.finetune);
    s.panning = 128;
    // Example: 5000 bytes present, repeat start 4000 and length 2000 give a forward loop of 1000
    // bytes from 4000. A start at or past the data's end gives no loop.
    if (h.repeatLength > kMinLoopBytes && h.repeatStart < present) {
      s.loopStart = h.repeatStart;
      s.loopLength = std::min(h.repeatLength, present - h.repeatStart);
      s.loopType = Sample::kForward;
    }
    // The instrument refers to its sample by its index in song.samples, which differs from the
    // instrument index once any sample is skipped.
    ins.samples.push_back(static_cast<int>(song.samples.size()));
    song.samples.push_back(std::move(s));
  }
  return true;
}

}  // namespace kx::tracker
