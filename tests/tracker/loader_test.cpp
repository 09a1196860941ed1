// The MOD and XM loaders on well-formed and hostile images: what they accept,
// what they refuse, and the bounds they put on what the file claims.
#include <gtest/gtest.h>

#include "modules.h"
#include "tracker/loaders.h"

using namespace modtest;
using kx::tracker::Song;

namespace {

// Passes exactly the vector's bytes and size, so a test that copies a prefix into its own vector
// limits the loader to that prefix.
bool mod(const std::vector<std::uint8_t>& b, Song& s) {
  return kx::tracker::loadMod(b.data(), b.size(), s);
}
bool xm(const std::vector<std::uint8_t>& b, Song& s) {
  return kx::tracker::loadXm(b.data(), b.size(), s);
}

// Overwrites two bytes in place, low byte first, unlike XmWriter::put16, which appends; at + 1
// must lie inside b. For v = 300 (0x12C) it stores 0x2C, then 0x01.
void put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v), b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

// A channel count of 0 marks a signature the test expects to be refused; those images still get 4
// channels, so only the signature differs from an accepted image.
TEST(ModLoader, SignaturesGiveTheChannelCountAndOthersAreRefused) {
  for (auto [sig, channels] : {std::pair<const char*, int>{"M.K.", 4}, {"FLT4", 4}, {"6CHN", 6}, {"8CHN", 8},
                               {"M!K!", 0}, {"FLT8", 0}, {"xxxx", 0}}) {
    ModWriter w;
    w.signature = sig;
    w.channels = channels ? channels : 4;
    Song s;
    EXPECT_EQ(mod(w.bytes(), s), channels != 0) << sig;
    if (channels) {
      EXPECT_EQ(s.channels, channels) << sig;
    }
  }
  Song s;
  // A zeroed image one byte short of the 1084-byte header that ModWriter writes must be refused.
  EXPECT_FALSE(mod(std::vector<std::uint8_t>(1083, 0), s));
}

TEST(ModLoader, PatternCountComesFromTheFileSizeNotTheOrders) {
  ModWriter w;
  w.samples[0].data.assign(100, 5);
  // grow(9) raises patternCount to 10 patterns of 64 rows x 4 channels x 4 bytes = 1024 bytes
  // each, while the orders below name only patterns 0 and 1.
  w.grow(9);  // ten patterns
  w.orders = {0, 1};
  Song s;
  ASSERT_TRUE(mod(w.bytes(), s));
  EXPECT_EQ(s.patterns.size(), 10u);
  EXPECT_EQ(s.orders.size(), 2u);
  ASSERT_EQ(s.samples.size(), 1u);
  EXPECT_EQ(s.samples[0].data.size(), 100u);
}

// The writer stores data.size() / 2 words, so sample 0 claims 2 words and must be dropped, while
// sample 1's 20 bytes must still be read from right after it.
TEST(ModLoader, ShortSamplesAreSkippedAndTheFollowingOnesReadFromTheirOwnData) {
  ModWriter w;
  w.samples[0].data = {1, 2, 3, 4};  // 2 words: not loaded
  w.samples[1].data.assign(20, -7);
  w.samples[1].volume = 99;  // clamped to 64
  w.samples[1].finetune = 15;
  Song s;
  ASSERT_TRUE(mod(w.bytes(), s));
  EXPECT_TRUE(s.instruments[0].samples.empty());
  ASSERT_EQ(s.instruments[1].samples.size(), 1u);
  // Instrument 1's sample is found through its index list rather than assumed to sit at
  // s.samples[1].
  const auto& smp = s.samples[static_cast<std::size_t>(s.instruments[1].samples[0])];
  EXPECT_EQ(smp.data, std::vector<std::int16_t>(20, -7));
  EXPECT_EQ(smp.volume, 64);
  EXPECT_EQ(smp.c2spd, 8280u);
}

TEST(ModLoader, HostileCountsAndLoopsAreBounded) {
  ModWriter w;
  w.samples[0].data.assign(100, 1);
  w.samples[0].repeatStartWords = 40;  // 80 bytes in
  w.samples[0].repeatLengthWords = 30;  // 60 bytes: past the end, clipped to 20
  w.samples[1].data.assign(100, 1);
  w.samples[1].repeatStartWords = 60;  // starts past the end: no loop
  w.samples[1].repeatLengthWords = 30;
  w.cell(0, 0, 0, 25, 31);
  auto b = w.bytes();
  // Byte 950 is the song length; a length of 0 must still yield one order.
  b[950] = 0;  // song length 0
  // The cell holds instrument 31, so byte 0 carries 0x10 and byte 2 carries 0xF0; OR-ing 0xF0 into
  // byte 0 makes the instrument 0xFF, beyond the 31 slots.
  b[1084 + 0] |= 0xF0;  // instrument 0xF? + ... above 31 on the first cell
  Song s;
  ASSERT_TRUE(mod(b, s));
  EXPECT_EQ(s.orders.size(), 1u);
  EXPECT_EQ(s.patterns[0].cells[0].instrument, kx::tracker::kNoInstrument);
  // The loop starts 80 bytes into 100 and claims 60, so only 100 - 80 = 20 bytes of loop may
  // remain.
  EXPECT_EQ(s.samples[0].loopStart, 80u);
  EXPECT_EQ(s.samples[0].loopLength, 20u);
  // A loop starting at 120 bytes, past the 100 bytes of data, must be dropped entirely.
  EXPECT_EQ(s.samples[1].loopType, 0);
  // The same image with a length above the 128-entry order table must be cut to 128 orders.
  b[950] = 200;
  ASSERT_TRUE(mod(b, s));
  EXPECT_EQ(s.orders.size(), 128u);
}

TEST(ModLoader, SamplesClaimingMoreThanTheFileGiveNoPatternsAndWhatDataThereIs) {
  ModWriter w;
  w.samples[0].data.assign(1000, 3);
  auto b = w.bytes();
  // Offset 42 is sample 0's word-count high byte (20 + 22); its 500 words (0x01F4) become 0x7FF4.
  b[22 + 20] = 0x7F;  // claims ~65 kB
  Song s;
  ASSERT_TRUE(mod(b, s));
  // Sample 0 is expected to get every byte after the 1084-byte header, pattern bytes included.
  EXPECT_TRUE(s.patterns.empty());
  ASSERT_EQ(s.samples.size(), 1u);
  EXPECT_EQ(s.samples[0].data.size(), b.size() - 1084);
}

TEST(XmLoader, HeaderValuesAreBounded) {
  struct Case {
    int channels, patterns, length, restart, speed, tempo;
    bool loads;
    std::size_t orders;
    int expRestart, expSpeed, expTempo;
  };
  // Each case gives the header values written, whether loading succeeds, and the expected order
  // count, restart, speed and tempo. Length 0 gives 1 order and 300 gives 256; a restart equal to
  // the length becomes 0; speed 0 and tempo 0 or 31 fall back to 6 and 125; speed 300 caps at 255.
  const Case cases[] = {
      {2, 1, 1, 0, 6, 125, true, 1, 0, 6, 125},     {0, 1, 1, 0, 6, 125, false, 0, 0, 0, 0},
      {33, 1, 1, 0, 6, 125, false, 0, 0, 0, 0},     {32, 1, 1, 0, 6, 125, true, 1, 0, 6, 125},
      {2, 257, 1, 0, 6, 125, false, 0, 0, 0, 0},    {2, 1, 300, 0, 6, 125, true, 256, 0, 6, 125},
      {2, 1, 0, 0, 6, 125, true, 1, 0, 6, 125},     {2, 1, 4, 4, 6, 125, true, 4, 0, 6, 125},
      {2, 1, 4, 3, 0, 0, true, 4, 3, 6, 125},       {2, 1, 1, 0, 31, 31, true, 1, 0, 31, 125},
      {2, 1, 1, 0, 300, 32, true, 1, 0, 255, 32},
  };
  for (const Case& k : cases) {
    XmWriter w;
    // grow sizes the cells by the current channel count, so the pattern is built with at least one
    // channel; the header then gets the case's own value.
    w.channels = std::max(k.channels, 1);
    w.grow(0);
    w.channels = k.channels;
    w.declaredPatterns = k.patterns;
    w.speed = k.speed;
    w.tempo = k.tempo;
    w.restart = k.restart;
    // At most 256 orders fit the writer's table; the raw length, even 300, is then patched in at
    // offset 64, past the 60-byte preamble and the 4-byte header size.
    w.orders.assign(static_cast<std::size_t>(std::min(k.length, 256)), 0);
    auto b = w.bytes();
    put16(b, 64, static_cast<unsigned>(k.length));
    Song s;
    SCOPED_TRACE(::testing::Message() << "channels " << k.channels << " patterns " << k.patterns << " length "
                                      << k.length);
    ASSERT_EQ(xm(b, s), k.loads);
    if (!k.loads) continue;
    EXPECT_EQ(s.orders.size(), k.orders);
    EXPECT_EQ(s.restart, k.expRestart);
    EXPECT_EQ(s.speed, k.expSpeed);
    EXPECT_EQ(s.tempo, k.expTempo);
  }
  Song s;
  auto b = XmWriter().bytes();
  // Changing one byte of the ID text must make the load fail.
  b[3] = 'x';
  EXPECT_FALSE(xm(b, s));
}

TEST(XmLoader, PackedCellsNotesAndRowsAreBounded) {
  XmWriter w;
  w.grow(0, 4);
  w.cell(0, 0, 0, 97, 0);
  w.cell(0, 0, 1, 120, 3, 0x40, 0xC, 0x20);  // a note above 97 is none
  auto b = w.bytes();
  Song s;
  ASSERT_TRUE(xm(b, s));
  ASSERT_EQ(s.patterns[0].rows, 4);
  EXPECT_EQ(s.patterns[0].cells[0].note, 97);
  EXPECT_EQ(s.patterns[0].cells[1].note, 0);
  // The writer's 1-based instrument 3 is expected back as 2.
  EXPECT_EQ(s.patterns[0].cells[1].instrument, 2);
  EXPECT_EQ(s.patterns[0].cells[1].volume, 0x40);
  EXPECT_EQ(s.patterns[0].cells[1].effect, 0xC);
  EXPECT_EQ(s.patterns[0].cells[1].param, 0x20);

  // Bytes with bit 7 set and no field bits are empty cells; more data than
  // rows x channels is ignored; rows 0 and 300 are bounded.
  for (auto [rows, expected] : {std::pair<int, int>{0, 1}, {300, 256}}) {
    XmWriter e;
    e.grow(0, 1);
    auto eb = e.bytes();
    // 336 = 60 + the header size 276; the pattern header there holds the row count at +5, the
    // packed size at +7 and the data from +9.
    const std::size_t patternAt = 336;
    put16(eb, patternAt + 5, static_cast<unsigned>(rows));
    // Only the low byte is read: one row of two empty cells packs to two bytes.
    const std::size_t packedSize = eb[patternAt + 7];
    std::vector<std::uint8_t> filler(600, 0x80);
    put16(eb, patternAt + 7, static_cast<unsigned>(packedSize + filler.size()));
    // The 600 filler cells follow the real data, with the packed size raised to cover them, which
    // is more than even 256 rows x 2 channels hold.
    eb.insert(eb.begin() + static_cast<long>(patternAt + 9 + packedSize), filler.begin(), filler.end());
    ASSERT_TRUE(xm(eb, s)) << rows;
    EXPECT_EQ(s.patterns[0].rows, expected);
    for (const auto& c : s.patterns[0].cells) {
      ASSERT_EQ(c.note, 0);
      ASSERT_EQ(c.instrument, kx::tracker::kNoInstrument);
    }
  }
}

TEST(XmLoader, InstrumentWithoutSamplesIsReadAs33BytesAndTheNextFollows) {
  XmWriter w;
  // This instrument has no samples, so the writer gives it only its 33-byte header (4 + 22 + 1 + 2
  // + 4).
  w.instruments.push_back(XmWriter::InstrumentDef{});
  XmWriter::InstrumentDef second;
  XmWriter::SampleDef smp;
  // The writer stores the differences 10, -30, 50 and -70, which the loader must sum back up.
  smp.data = {10, -20, 30, -40};
  smp.relativeNote = -3;
  second.samples.push_back(smp);
  w.instruments.push_back(second);
  Song s;
  ASSERT_TRUE(xm(w.bytes(), s));
  ASSERT_EQ(s.instruments.size(), 2u);
  EXPECT_TRUE(s.instruments[0].samples.empty());
  ASSERT_EQ(s.instruments[1].samples.size(), 1u);
  EXPECT_EQ(s.samples[0].data, (std::vector<std::int16_t>{10, -20, 30, -40}));  // delta decoded
  EXPECT_EQ(s.samples[0].relativeNote, -3);
}

TEST(XmLoader, EnvelopesSamplesAndLoopsAreBounded) {
  XmWriter w;
  XmWriter::InstrumentDef ins;
  ins.volume.points = {{0, 64}, {10, 80}, {5, 0}, {20, 0}};  // x goes back at point 2; y 80 > 64
  ins.volume.sustain = 9;
  ins.volume.loopStart = 1;
  ins.volume.loopEnd = 0;
  ins.volume.type = 7;
  XmWriter::SampleDef a;  // 16-bit with a loop past its end
  a.sixteenBit = true;
  a.data.assign(100, 1000);
  a.loopType = 2;
  a.loopStart = 90;
  a.loopLength = 50;
  XmWriter::SampleDef b;  // a loop of length 0
  b.data.assign(50, 1);
  b.loopType = 1;
  b.loopStart = 10;
  ins.samples = {a, b};
  w.instruments.push_back(ins);
  auto bytes = w.bytes();
  const std::size_t instrumentAt = 336 + 9 + w.patterns.size() * 0;  // no patterns
  bytes[instrumentAt + 225] = 200;  // volume point count
  Song s;
  ASSERT_TRUE(xm(bytes, s));
  const auto& e = s.instruments[0].volumeEnvelope;
  // Point 2 steps back in x, so only two points are expected, and sustain 9 is expected on the
  // last of them, point 1.
  EXPECT_EQ(e.count, 2);
  EXPECT_EQ(e.y[1], 64);
  EXPECT_EQ(e.sustain, 1);
  EXPECT_EQ(e.type & 4, 0);  // loop start after its end: no loop
  EXPECT_EQ(s.samples[0].loopType, 2);
  EXPECT_EQ(s.samples[0].loopStart, 90u);
  // Sample a is 16-bit and its loop claims 90 + 50 of its 100 samples, leaving 10.
  EXPECT_EQ(s.samples[0].loopLength, 10u);
  EXPECT_EQ(s.samples[1].loopType, 0);
  // A sample claiming more than the file holds keeps what is there.
  bytes.resize(bytes.size() - 30);
  ASSERT_TRUE(xm(bytes, s));
  EXPECT_EQ(s.samples[1].data.size(), 20u);
}

TEST(XmLoader, MoreThan16SamplesInAnInstrumentIsRefused) {
  XmWriter w;
  XmWriter::InstrumentDef ins;
  ins.samples.resize(16);
  for (auto& smp : ins.samples) smp.data = {1, 2};
  w.instruments.push_back(ins);
  Song s;
  auto b = w.bytes();
  ASSERT_TRUE(xm(b, s));
  // With no patterns the instrument starts at 336; offset 27 (4 + 22 + 1) is its sample count,
  // raised to 17 while only 16 sample headers follow.
  put16(b, 336 + 27, 17);
  EXPECT_FALSE(xm(b, s));
}

TEST(XmLoader, LargerHeaderSizeFieldsAreFollowed) {
  XmWriter w;
  w.grow(0, 2);
  w.cell(0, 1, 1, 49, 0);
  auto b = w.bytes();
  // Pattern header of 12 bytes: three extra bytes before the packed data.
  b[336] = 12;
  b.insert(b.begin() + 336 + 9, {0xEE, 0xEE, 0xEE});
  Song s;
  ASSERT_TRUE(xm(b, s));
  // Row 1, channel 1 of a 2-channel pattern is cell 1 * 2 + 1 = 3.
  EXPECT_EQ(s.patterns[0].cells[3].note, 49);
}

TEST(Loaders, EveryPrefixOfAModuleLoadsOrIsRefusedWithinItsBytes) {
  XmWriter x;
  x.grow(0, 8);
  x.cell(0, 0, 0, 49, 1, 0x40, 1, 2);
  XmWriter::InstrumentDef ins;
  ins.volume.points = {{0, 64}, {8, 0}};
  ins.volume.type = 1;
  XmWriter::SampleDef smp;
  smp.data = sine8(64, 0.1);
  ins.samples = {smp};
  x.instruments = {ins, XmWriter::InstrumentDef{}};
  ModWriter m;
  m.samples[0].data = sine8(64, 0.1);
  m.cell(0, 0, 0, 25, 1, 0xC, 0x20);
  for (const auto& [image, isXm] : {std::pair{x.bytes(), true}, std::pair{m.bytes(), false}}) {
    // n runs up to the full size inclusive, so the complete image is tried as well; a prefix may
    // be refused, but a loaded one must have an order and keep every loop inside its data.
    for (std::size_t n = 0; n <= image.size(); ++n) {
      // A copy of exactly n bytes, so that the sanitizer sees any read past it.
      std::vector<std::uint8_t> prefix(image.begin(), image.begin() + static_cast<long>(n));
      Song s;
      const bool ok = isXm ? xm(prefix, s) : mod(prefix, s);
      if (ok) {
        EXPECT_GE(s.orders.size(), 1u);
        for (const auto& smpl : s.samples) EXPECT_LE(smpl.loopStart + smpl.loopLength, smpl.data.size());
      }
    }
  }
}
