// The XM loader (little-endian): header, packed patterns, instruments with
// envelopes, sample headers and delta-coded sample data.
//
// Header-size fields: the pattern data starts after the header, each pattern's
// data after its header, each instrument's sample headers after the
// instrument header, as far as their size fields say; a field smaller than the
// layout read here counts as that layout (newer writers append fields, none
// writes fewer).
#include <algorithm>
#include <cstring>

#include "tracker/loaders.h"
#include "tracker/reader.h"

namespace kx::tracker {
namespace {

// loadXm compares only the 16 signature bytes, not the terminating null.
constexpr char kSignature[] = "Extended Module:";
// 60 bytes before the header size field plus 276: the 4-byte size, eight 16-bit fields (16 bytes)
// and the 256-byte order table; 60 + 4 + 16 + 256 = 336.
constexpr std::size_t kFixedHeaderBytes = 336;  // through the order table
constexpr std::uint32_t kMainHeaderLayout = 276;  // size field value of that layout (from offset 60)
constexpr int kMaxPatterns = 256;
constexpr int kMaxInstruments = 128;
constexpr int kMaxSamplesPerInstrument = 16;
// Size 4 + packing type 1 + rows 2 + packed size 2 = 9 bytes.
constexpr std::uint32_t kPatternHeaderLayout = 9;
// Size 4 + name 22 + type 1 + sample count 2 + sample header size 4 = 33 bytes, all an instrument
// without samples has.
constexpr std::uint32_t kEmptyInstrumentLayout = 33;
constexpr std::uint32_t kInstrumentLayout = 263;
// Three 32-bit fields (12), six single bytes (6) and the 22-byte name = 40 bytes.
constexpr std::uint32_t kSampleHeaderLayout = 40;

// Decodes one pattern into rows x channels cells, row after row; rows are clamped to 1..256, so a
// header claiming 0 rows gives one empty row.
void readPattern(Reader& in, Pattern& p, int channels) {
  const std::size_t start = in.position();
  const std::uint32_t headerBytes = in.u32le();
  in.u8();  // packing type
  const int rows = in.u16le();
  const std::uint16_t packedBytes = in.u16le();
  p.rows = static_cast<std::uint16_t>(std::clamp(rows, 1, 256));
  p.cells.assign(static_cast<std::size_t>(p.rows) * channels, Cell{});
  in.seek(start + std::max(headerBytes, kPatternHeaderLayout));
  const std::size_t dataStart = in.position();
  // The packed size is clamped to what remains, so a truncated file still decodes the cells that
  // are there.
  const std::size_t dataBytes = std::min<std::size_t>(packedBytes, in.remaining());
  // A reader bounded to the packed bytes keeps cell decoding from running into the next pattern's
  // header.
  Reader packed(in.here(), dataBytes);
  for (Cell& c : p.cells) {
    // Cells after the packed data runs out stay empty.
    if (packed.remaining() == 0) break;
    const std::uint8_t b = packed.u8();
    std::uint8_t note = 0;
    // An unpacked cell is the note byte followed by all four other bytes; a packed cell has the
    // high bit set and its low bits name the bytes that follow (1 note, 2 instrument, 4 volume, 8
    // effect, 16 parameter), e.g. 0x83 means note and instrument only.
    std::uint8_t fields = 0x1E;  // instrument, volume, effect, parameter
    if (b & 0x80) {
      fields = b;
      if (fields & 1) note = packed.u8();
    } else {
      note = b;
    }
    const std::uint8_t instrument = (fields & 2) ? packed.u8() : 0;
    c.volume = (fields & 4) ? packed.u8() : 0;
    c.effect = (fields & 8) ? packed.u8() : 0;
    c.param = (fields & 16) ? packed.u8() : 0;
    if (packed.shortRead()) {  // a cell cut off by the end of the data
      c = Cell{};
      break;
    }
    // Notes above kNoteKeyOff become 0; instrument 0 means none and the rest shift to zero-based,
    // e.g. 1 becomes 0.
    c.note = note <= kNoteKeyOff ? note : 0;
    c.instrument = instrument == 0 ? kNoInstrument : static_cast<std::uint8_t>(instrument - 1);
  }
  // The outer reader moves on by the declared packed size, not by what was decoded, so the next
  // pattern header is found even when the cells ended early.
  in.seek(dataStart + packedBytes);
}

// All 12 slots are read whatever the point count, because the file stores a fixed 12 pairs; y is
// capped at 64.
void readEnvelopePoints(Reader& in, Envelope& e) {
  for (int k = 0; k < 12; ++k) {
    e.x[static_cast<std::size_t>(k)] = in.u16le();
    e.y[static_cast<std::size_t>(k)] = std::min<std::uint16_t>(in.u16le(), 64);
  }
}

// Bounds an envelope read from the file: at most 12 points, x never going
// back (a point that goes back ends the envelope), indices below the count.
void settleEnvelope(Envelope& e) {
  // The count byte from the file can be up to 255.
  e.count = std::min<std::uint8_t>(e.count, 12);
  for (int k = 1; k < e.count; ++k) {
    // E.g. x values 0, 10, 5 leave a count of 2.
    if (e.x[static_cast<std::size_t>(k)] < e.x[static_cast<std::size_t>(k - 1)]) {
      e.count = static_cast<std::uint8_t>(k);
      break;
    }
  }
  // With no points the type is cleared, turning the envelope off.
  if (e.count == 0) {
    e.type = 0;
    return;
  }
  const std::uint8_t last = static_cast<std::uint8_t>(e.count - 1);
  e.sustain = std::min(e.sustain, last);
  e.loopStart = std::min(e.loopStart, last);
  e.loopEnd = std::min(e.loopEnd, last);
  // An inverted loop clears only the loop bit; sustain stays.
  if (e.loopStart > e.loopEnd) e.type &= static_cast<std::uint8_t>(~Envelope::kLoop);
}

// Headers are kept until all are read, because the file puts every sample header of an instrument
// before any sample data.
struct SampleHeader {
  std::uint32_t bytes, loopStart, loopLength;
  std::uint8_t volume, type, panning;
  std::int8_t finetune, relativeNote;
  char name[22];
};

void readSampleData(Reader& in, const SampleHeader& h, Sample& s) {
  const bool sixteen = (h.type & 0x10) != 0;
  // Sample bytes are clamped to what remains in the file.
  const std::size_t present = std::min<std::size_t>(h.bytes, in.remaining());
  const std::uint8_t* raw = in.here();
  s.sixteenBit = sixteen;
  if (sixteen) {
    // An odd trailing byte is dropped; each little-endian delta is added to a running 16-bit sum
    // that wraps, e.g. deltas 100 and -30 give 100 and 70.
    s.data.resize(present / 2);
    std::int16_t acc = 0;
    for (std::size_t k = 0; k < s.data.size(); ++k) {
      acc = static_cast<std::int16_t>(acc + static_cast<std::int16_t>(raw[2 * k] | (raw[2 * k + 1] << 8)));
      s.data[k] = acc;
    }
  } else {
    s.data.resize(present);
    std::int8_t acc = 0;
    for (std::size_t k = 0; k < present; ++k) {
      acc = static_cast<std::int8_t>(acc + static_cast<std::int8_t>(raw[k]));
      s.data[k] = acc;
    }
  }
  in.skip(present);
  // Loop fields in the header count bytes, so for 16-bit data they are halved to frames, e.g.
  // loopStart 200 becomes frame 100.
  const std::uint32_t unit = sixteen ? 2 : 1;
  const std::uint32_t frames = static_cast<std::uint32_t>(s.data.size());
  const std::uint32_t loopStart = h.loopStart / unit;
  const std::uint32_t loopLength = h.loopLength / unit;
  const std::uint8_t kind = h.type & 3;
  // A loop is kept only when its kind is forward or ping-pong, it starts inside the data and it is
  // not empty; its length is cut at the end, e.g. 100 frames, start 90, length 50 gives 10.
  if ((kind == Sample::kForward || kind == Sample::kPingPong) && loopStart < frames && loopLength > 0) {
    s.loopType = kind;
    s.loopStart = loopStart;
    s.loopLength = std::min(loopLength, frames - loopStart);
  }
}

// Reads one instrument; false when the file cannot be played.
bool readInstrument(Reader& in, Song& song, Instrument& ins) {
  const std::size_t start = in.position();
  const std::uint32_t headerBytes = in.u32le();
  char name[22];
  in.bytes(name, sizeof name);
  ins.name.assign(name, strnlen(name, sizeof name));
  in.u8();  // type
  const int samples = in.u16le();
  const std::uint32_t sampleHeaderBytes = in.u32le();
  // More than 16 samples makes loadXm refuse the whole file.
  if (samples > kMaxSamplesPerInstrument) return false;
  // An instrument without samples has only the short header, skipped by its size field or at least
  // 33 bytes.
  if (samples == 0) {
    in.seek(start + std::max(headerBytes, kEmptyInstrumentLayout));
    return true;
  }
  in.bytes(ins.map.data(), ins.map.size());
  readEnvelopePoints(in, ins.volumeEnvelope);
  readEnvelopePoints(in, ins.panningEnvelope);
  ins.volumeEnvelope.count = in.u8();
  ins.panningEnvelope.count = in.u8();
  ins.volumeEnvelope.sustain = in.u8();
  ins.volumeEnvelope.loopStart = in.u8();
  ins.volumeEnvelope.loopEnd = in.u8();
  ins.panningEnvelope.sustain = in.u8();
  ins.panningEnvelope.loopStart = in.u8();
  ins.panningEnvelope.loopEnd = in.u8();
  ins.volumeEnvelope.type = in.u8();
  ins.panningEnvelope.type = in.u8();
  settleEnvelope(ins.volumeEnvelope);
  settleEnvelope(ins.panningEnvelope);
  ins.vibratoType = in.u8();
  ins.vibratoSweep = in.u8();
  ins.vibratoDepth = in.u8();
  ins.vibratoRate = in.u8();
  ins.fadeout = in.u16le();
  // Skips the rest of the instrument header, by its size field or at least 263 bytes, to the first
  // sample header.
  in.seek(start + std::max(headerBytes, kInstrumentLayout));

  // A fixed array suffices since samples was checked to be at most 16.
  SampleHeader headers[kMaxSamplesPerInstrument];
  for (int k = 0; k < samples; ++k) {
    SampleHeader& h = headers[k];
    const std::size_t at = in.position();
    h.bytes = in.u32le();
    h.loopStart = in.u32le();
    h.loopLength = in.u32le();
    h.volume = std::min<std::uint8_t>(in.u8(), 64);
    h.finetune = static_cast<std::int8_t>(in.u8());
    h.type = in.u8();
    h.panning = in.u8();
    h.relativeNote = static_cast<std::int8_t>(in.u8());
    in.u8();
    in.bytes(h.name, sizeof h.name);
    // Each header is stepped over by the instrument's sample header size, at least 40 bytes.
    in.seek(at + std::max(sampleHeaderBytes, kSampleHeaderLayout));
  }
  for (int k = 0; k < samples; ++k) {
    const SampleHeader& h = headers[k];
    Sample s;
    s.name.assign(h.name, strnlen(h.name, sizeof h.name));
    s.volume = h.volume;
    s.finetune = h.finetune;
    s.panning = h.panning;
    s.relativeNote = h.relativeNote;
    readSampleData(in, h, s);
    // The instrument keeps indices into song.samples, in the order the samples were read.
    ins.samples.push_back(static_cast<int>(song.samples.size()));
    song.samples.push_back(std::move(s));
  }
  return true;
}

}  // namespace

bool loadXm(const std::uint8_t* data, std::size_t size, Song& song) {
  // The whole fixed header of 336 bytes must be present before anything is read.
  if (!data || size < kFixedHeaderBytes || std::memcmp(data, kSignature, 16) != 0) return false;
  Reader in(data, size);
  // The song is reset, so a failed load leaves no data from a previous one.
  song = Song{};
  in.seek(17);
  in.bytes(song.name.data(), song.name.size());
  in.seek(60);
  const std::uint32_t headerBytes = in.u32le();
  const int length = in.u16le();
  const int restart = in.u16le();
  const int channels = in.u16le();
  const int patterns = in.u16le();
  const int instruments = in.u16le();
  const std::uint16_t flags = in.u16le();
  const int speed = in.u16le();
  const int tempo = in.u16le();
  // Channels must be 1..kMaxChannels and patterns at most 256; more than 128 instruments are not
  // refused, only cut to 128 below.
  if (channels < 1 || channels > kMaxChannels || patterns > kMaxPatterns) return false;
  std::uint8_t orders[256];
  in.bytes(orders, sizeof orders);

  song.mode = (flags & 1) ? FreqMode::XmLinear : FreqMode::XmAmiga;
  song.channels = channels;
  // Length is clamped to 1..256, so a length of 0 still keeps orders[0].
  song.orders.assign(orders, orders + std::clamp(length, 1, 256));
  // A restart beyond the order list becomes 0.
  song.restart = static_cast<std::uint16_t>(restart < static_cast<int>(song.orders.size()) ? restart : 0);
  // Speed 0 becomes 6 and tempo below 32 becomes 125; both are capped at 255.
  song.speed = static_cast<std::uint8_t>(speed == 0 ? 6 : std::min(speed, 255));
  song.tempo = static_cast<std::uint8_t>(tempo < 32 ? 125 : std::min(tempo, 255));

  // Patterns start after the header as its size field says, but never before offset 336.
  in.seek(60 + static_cast<std::size_t>(std::max(headerBytes, kMainHeaderLayout)));
  song.patterns.resize(static_cast<std::size_t>(patterns));
  for (Pattern& p : song.patterns) readPattern(in, p, channels);

  const int kept = std::min(instruments, kMaxInstruments);
  song.instruments.resize(static_cast<std::size_t>(kept));
  for (Instrument& ins : song.instruments) {
    // Instruments past the end of a truncated file stay default and the load still succeeds.
    if (in.remaining() == 0) break;  // a file cut short: the rest stay empty
    if (!readInstrument(in, song, ins)) return false;
  }
  return true;
}

}  // namespace kx::tracker
