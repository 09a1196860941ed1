// The shared chunk walk finds the format and the data where both readers rely
// on it (padding, the two ends of a walk, clamped data, the first chunk of a
// kind), refuses what neither may read, and reads back what the writer wrote.
#include <gtest/gtest.h>
#include <riffwav.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends v in little-endian order, low byte first, so 0x01020304 becomes 04 03 02 01, as in the
// expected header further down.
void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A chunk: its tag, a stated size and a body (which may differ from the size).
void chunk(Bytes& b, const char* tag, std::uint32_t statedSize, const Bytes& body) {
  // The tag is copied as exactly four bytes, so every tag passed here is four characters long, and
  // "fmt " keeps its trailing space.
  b.insert(b.end(), tag, tag + 4);
  put32(b, statedSize);
  b.insert(b.end(), body.begin(), body.end());
}
// States the true body size and adds the pad byte that an odd body needs. A 3-byte body therefore
// takes 8 + 3 + 1 = 12 bytes.
void chunk(Bytes& b, const char* tag, const Bytes& body) {
  chunk(b, tag, static_cast<std::uint32_t>(body.size()), body);
  if (body.size() & 1) b.push_back(0);  // pad byte
}

// The 16-byte "fmt " body of 16-bit stereo at 22050 Hz.
Bytes fmtBody() {
  std::uint8_t h[riffwav::kHeaderBytes];
  EXPECT_TRUE(riffwav::writeHeader(riffwav::pcmFormat(2, 22050, 16), 0, h));
  // The writer puts 12 bytes of RIFF header and then the 8-byte "fmt " chunk header, so bytes 20
  // to 35 are the 16-byte format body.
  return Bytes(h + 20, h + 36);
}

// "RIFF" with the stated size (0 = the true one) and "WAVE", then `chunks`.
Bytes riff(const Bytes& chunks, std::uint32_t statedSize = 0) {
  Bytes b{'R', 'I', 'F', 'F'};
  // The RIFF size counts "WAVE" and the chunks after it, but not the 8 bytes of "RIFF" and the
  // size field itself.
  put32(b, statedSize ? statedSize : static_cast<std::uint32_t>(4 + chunks.size()));
  b.insert(b.end(), {'W', 'A', 'V', 'E'});
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

TEST(RiffWavWalk, FindsFormatAndDataWhereEachCallerRelies) {
  struct Case {
    std::string name;
    Bytes file;
    riffwav::WalkEnd end;
    std::uint64_t dataStart, dataSize;
  };
  const Bytes data8(8, 0x11);
  std::vector<Case> cases;
  {
    Bytes c;
    chunk(c, "fmt ", fmtBody());
    chunk(c, "data", data8);
    // dataStart 44 is 12 for the RIFF header, plus 8 + 16 for "fmt ", plus 8 for the "data"
    // header.
    cases.push_back({"plain", riff(c), riffwav::WalkEnd::File, 44, 8});
  }
  {
    Bytes c;
    chunk(c, "LIST", Bytes(3, 'x'));  // odd size: one pad byte follows
    chunk(c, "fmt ", fmtBody());
    chunk(c, "data", data8);
    // The padded LIST chunk takes 8 + 3 + 1 = 12 bytes, so the data starts at 44 + 12 = 56. A walk
    // that skipped the pad would land one byte short.
    cases.push_back({"odd chunk padded", riff(c), riffwav::WalkEnd::RiffSize, 56, 8});
  }
  {
    Bytes c;
    chunk(c, "fmt ", fmtBody());
    chunk(c, "data", 0xFFFFFFFFu, Bytes(10, 0x22));  // size never filled in
    cases.push_back({"data clamped to the file", riff(c), riffwav::WalkEnd::File, 44, 10});
    // A RIFF size of 42 ends the RIFF at 8 + 42 = 50, and the data starts at 44, so 6 of the 10
    // bytes count.
    cases.push_back(
        {"data clamped to the RIFF size", riff(c, 4 + 24 + 8 + 6), riffwav::WalkEnd::RiffSize, 44, 6});
  }
  {
    Bytes c;
    chunk(c, "fmt ", fmtBody());
    chunk(c, "data", data8);
    chunk(c, "data", Bytes(4, 0x33));
    cases.push_back({"first data chunk taken", riff(c), riffwav::WalkEnd::RiffSize, 44, 8});
  }
  {
    // The RIFF size ends before "data": only a walk to the end of the file finds it.
    Bytes c;
    chunk(c, "fmt ", fmtBody());
    chunk(c, "data", data8);
    // A RIFF size of 4 + 24 ends right after "fmt ", at byte 36. A RiffSize walk of the same file
    // is refused in the next test.
    cases.push_back(
        {"data beyond the RIFF size, walk to the file end", riff(c, 4 + 24), riffwav::WalkEnd::File, 44, 8});
  }
  for (const Case& c : cases) {
    riffwav::Layout l;
    ASSERT_TRUE(riffwav::findChunks(c.file.data(), c.file.size(), c.end, l)) << c.name;
    EXPECT_EQ(l.format.formatTag, riffwav::kFormatPcm) << c.name;
    EXPECT_EQ(l.format.channels, 2) << c.name;
    EXPECT_EQ(l.format.samplesPerSecond, 22050u) << c.name;
    EXPECT_EQ(l.format.avgBytesPerSecond, 88200u) << c.name;
    EXPECT_EQ(l.format.blockAlign, 4) << c.name;
    EXPECT_EQ(l.format.bitsPerSample, 16) << c.name;
    EXPECT_EQ(l.dataStart, c.dataStart) << c.name;
    EXPECT_EQ(l.dataSize, c.dataSize) << c.name;
  }
}

TEST(RiffWavWalk, RefusesWhatNoCallerMayRead) {
  struct Case {
    std::string name;
    Bytes file;
    riffwav::WalkEnd end;
  };
  const Bytes data8(8, 0x11);
  std::vector<Case> cases;
  Bytes good;
  chunk(good, "fmt ", fmtBody());
  chunk(good, "data", data8);
  Bytes b = riff(good);
  // Eleven bytes are one short of the 12-byte "RIFF", size and "WAVE" header.
  cases.push_back({"shorter than the header", Bytes(b.begin(), b.begin() + 11), riffwav::WalkEnd::File});
  std::memcpy(b.data(), "RIFX", 4);
  cases.push_back({"not RIFF", b, riffwav::WalkEnd::File});
  b = riff(good);
  std::memcpy(b.data() + 8, "WAVX", 4);
  cases.push_back({"not WAVE", b, riffwav::WalkEnd::File});
  {
    Bytes c;
    const Bytes f = fmtBody();
    chunk(c, "fmt ", Bytes(f.begin(), f.begin() + 14));
    chunk(c, "data", data8);
    cases.push_back({"fmt shorter than 16", riff(c), riffwav::WalkEnd::File});
  }
  {
    Bytes c;
    chunk(c, "data", data8);
    const Bytes f = fmtBody();
    // "data" comes first here, so the walk must pass it and then meet a "fmt " chunk that states
    // 16 bytes but has only 10 left in the file.
    chunk(c, "fmt ", 16, Bytes(f.begin(), f.begin() + 10));
    cases.push_back({"fmt past the end of the file", riff(c), riffwav::WalkEnd::File});
  }
  {
    Bytes c;
    chunk(c, "fmt ", fmtBody());
    chunk(c, "data", data8);
    // A RIFF size of 16 ends the RIFF at byte 24, in the middle of the "fmt " body, which runs
    // from 20 to 36.
    cases.push_back({"fmt past the RIFF size", riff(c, 4 + 12), riffwav::WalkEnd::RiffSize});
    cases.push_back({"data beyond the RIFF size", riff(c, 4 + 24), riffwav::WalkEnd::RiffSize});
  }
  {
    Bytes c;
    chunk(c, "fmt ", fmtBody());
    cases.push_back({"no data chunk", riff(c), riffwav::WalkEnd::File});
  }
  {
    Bytes c;
    chunk(c, "data", data8);
    cases.push_back({"no fmt chunk", riff(c), riffwav::WalkEnd::File});
  }
  for (const Case& c : cases) {
    riffwav::Layout l;
    EXPECT_FALSE(riffwav::findChunks(c.file.data(), c.file.size(), c.end, l)) << c.name;
  }
  riffwav::Layout l;
  // A null buffer is refused even though it is given a nonzero size.
  EXPECT_FALSE(riffwav::findChunks(nullptr, 100, riffwav::WalkEnd::File, l));
}

// A reader that fails from a given offset on, as a file that shrank or an
// I/O error would.
class FailingReader final : public riffwav::Reader {
 public:
  FailingReader(const Bytes& file, std::uint64_t failFrom) : file_(file), failFrom_(failFrom) {}
  bool readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
    // A read fails when it would reach past failFrom_ or past the file. A read that ends exactly
    // at failFrom_ still succeeds.
    if (offset + n > failFrom_ || offset + n > file_.size()) return false;
    std::memcpy(out, file_.data() + offset, n);
    return true;
  }

 private:
  // Holds a reference, so the vector passed in must outlive the reader.
  const Bytes& file_;
  std::uint64_t failFrom_;
};

TEST(RiffWavWalk, AFailedReadRefusesTheFile) {
  Bytes c;
  chunk(c, "fmt ", fmtBody());
  chunk(c, "data", Bytes(8, 0x11));
  const Bytes file = riff(c);
  // The offsets fall in the RIFF header (0 to 12), the "fmt " chunk header (12 to 20), the "fmt "
  // body (20 to 36) and the "data" header (36 to 44).
  for (std::uint64_t failFrom : {std::uint64_t{8}, std::uint64_t{16}, std::uint64_t{30}, std::uint64_t{40}}) {
    FailingReader reader(file, failFrom);
    riffwav::Layout l;
    EXPECT_FALSE(riffwav::findChunks(reader, file.size(), riffwav::WalkEnd::File, l)) << failFrom;
  }
  // Failing only from the file size on means no read inside the file fails, so the same walk must
  // succeed.
  FailingReader whole(file, file.size());
  riffwav::Layout l;
  EXPECT_TRUE(riffwav::findChunks(whole, file.size(), riffwav::WalkEnd::File, l));
}

TEST(RiffWavWalk, WholeFramesRoundDown) {
  EXPECT_EQ(riffwav::wholeFrames(10, 4), 8u);
  EXPECT_EQ(riffwav::wholeFrames(3, 4), 0u);
  EXPECT_EQ(riffwav::wholeFrames(9, 1), 9u);
  // A block size of zero gives zero frames rather than dividing by zero.
  EXPECT_EQ(riffwav::wholeFrames(9, 0), 0u);
}

TEST(RiffWavHeader, WritesTheCanonicalHeaderThatTheWalkReadsBack) {
  std::uint8_t h[riffwav::kHeaderBytes];
  ASSERT_TRUE(riffwav::writeHeader(riffwav::pcmFormat(2, 44100, 16), 0x01020304u, h));
  // The RIFF size is 0x01020304 + 36, which is 28 03 02 01. 44100 is AC44, and 176400 bytes a
  // second (44100 × 4) is 0x2B110, which is 10 B1 02 00.
  const std::uint8_t expected[riffwav::kHeaderBytes] = {
      'R',  'I', 'F', 'F', 0x28, 0x03, 0x02, 0x01, 'W', 'A',  'V',  'E',  'f',  'm',  't',
      ' ',  16,  0,   0,   0,    1,    0,    2,    0,   0x44, 0xAC, 0,    0,    0x10, 0xB1,
      0x02, 0,   4,   0,   16,   0,    'd',  'a',  't', 'a',  0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(0, std::memcmp(h, expected, sizeof h));

  // Mono 8-bit with a few samples: the walk finds what was written.
  Bytes file(riffwav::kHeaderBytes);
  std::uint8_t m[riffwav::kHeaderBytes];
  ASSERT_TRUE(riffwav::writeHeader(riffwav::pcmFormat(1, 8000, 8), 5, m));
  std::memcpy(file.data(), m, sizeof m);
  file.insert(file.end(), {1, 2, 3, 4, 5, 0});  // five samples and the pad byte
  riffwav::Layout l;
  ASSERT_TRUE(riffwav::findChunks(file.data(), file.size(), riffwav::WalkEnd::RiffSize, l));
  EXPECT_EQ(l.format.channels, 1);
  EXPECT_EQ(l.format.samplesPerSecond, 8000u);
  EXPECT_EQ(l.format.avgBytesPerSecond, 8000u);
  EXPECT_EQ(l.format.blockAlign, 1);
  EXPECT_EQ(l.format.bitsPerSample, 8);
  EXPECT_EQ(l.dataStart, 44u);
  // The size is 5, not 6: the pad byte follows the data but is not counted in it.
  EXPECT_EQ(l.dataSize, 5u);
}

TEST(RiffWavHeader, RefusesSizesTheHeaderCannotHold) {
  std::uint8_t h[riffwav::kHeaderBytes];
  std::memset(h, 0xEE, sizeof h);
  // The RIFF size is the data size plus 36, so 0xFFFFFFFF − 36 is the largest data size that still
  // fits in 32 bits.
  EXPECT_TRUE(riffwav::writeHeader(riffwav::pcmFormat(2, 44100, 16), 0xFFFFFFFFull - 36, h));
  std::memset(h, 0xEE, sizeof h);
  EXPECT_FALSE(riffwav::writeHeader(riffwav::pcmFormat(2, 44100, 16), 0xFFFFFFFFull - 35, h));
  // A refused header leaves the buffer as it was, which is checked here at its first byte.
  EXPECT_EQ(h[0], 0xEE);  // nothing written
}

}  // namespace
