// Damaged WAV files are refused with KX_ERR_FORMAT and leave the stream
// created; none is read past its end.
#include <gtest/gtest.h>
#include <korvax1x.h>

#include <cstring>
#include <string>

#include "rig.h"

using namespace testrig;

namespace {

// A valid 16-bit stereo file whose bytes a case then damages.
std::vector<std::uint8_t> validFile() {
  return WavBuilder().fmt(2, 44100, 16).data(stereoPattern(64)).done();
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  std::memcpy(&b[at], &v, 4);
}
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  std::memcpy(&b[at], &v, 2);
}

// Offsets in validFile(): "fmt " at 12 (body at 20), "data" at 36 (body at 44).
struct Case {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

std::vector<Case> cases() {
  std::vector<Case> c;
  auto f = validFile();
  c.push_back({"empty", {}});
  c.push_back({"header only", std::vector<std::uint8_t>(f.begin(), f.begin() + 12)});
  auto b = f;
  std::memcpy(&b[0], "RIFX", 4);
  c.push_back({"not RIFF", b});
  b = f;
  std::memcpy(&b[8], "AVI ", 4);
  c.push_back({"not WAVE", b});
  b = f;
  put32(b, 16, 14);
  c.push_back({"fmt shorter than 16", b});
  b = f;
  put32(b, 16, 0xFFFFFFF0u);
  c.push_back({"fmt size past the end", b});
  b = f;
  put32(b, 40, 0);
  c.push_back({"data size 0", b});
  b = f;
  put32(b, 40, 3);
  c.push_back({"less than one frame", b});
  b = f;
  put16(b, 22, 0);
  c.push_back({"zero channels", b});
  b = f;
  put16(b, 22, 6);
  c.push_back({"six channels", b});
  b = f;
  put32(b, 24, 0);
  c.push_back({"zero rate", b});
  b = f;
  put32(b, 28, 0);
  c.push_back({"zero bytes per second", b});
  b = f;
  put16(b, 32, 0);
  c.push_back({"zero block align", b});
  b = f;
  put16(b, 34, 24);
  c.push_back({"24-bit samples", b});
  b = f;
  put16(b, 34, 0);
  c.push_back({"zero-bit samples", b});
  c.push_back({"no data chunk", std::vector<std::uint8_t>(f.begin(), f.begin() + 36)});
  c.push_back({"no fmt chunk", WavBuilder().data(stereoPattern(16)).done()});
  // A chunk whose size wraps the walk around must not loop or reach "data".
  b = WavBuilder()
          .chunk("junk", std::vector<std::uint8_t>(8))
          .fmt(2, 44100, 16)
          .data(stereoPattern(4))
          .done();
  put32(b, 16, 0xFFFFFFFFu);
  c.push_back({"chunk size wraps", b});
  // "data" only as text inside another chunk.
  c.push_back({"data inside LIST",
               WavBuilder().fmt(1, 8000, 8).chunk("LIST", {'d', 'a', 't', 'a', 4, 0, 0, 0}).done()});
  return c;
}

}  // namespace

TEST(MalformedWav, RefusedWithFormatErrorFromMemoryAndFromFiles) {
  Rig rig;
  const std::string path = ::testing::TempDir() + "malformed.wav";
  for (const Case& c : cases()) {
    for (std::uint32_t source : {KX_SOURCE_MEMORY, KX_SOURCE_FILE}) {
      // The bytes are copied to an exactly sized block so that the address
      // sanitizer sees any read past the end.
      std::vector<std::uint8_t> exact(c.bytes);
      exact.shrink_to_fit();
      if (source == KX_SOURCE_FILE) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!exact.empty()) std::fwrite(exact.data(), 1, exact.size(), f);
        std::fclose(f);
      }
      auto* s = static_cast<WAVSTREAM1*>(rig.kx->GetStreamInterface(KX_STREAM_WAV));
      s->Mode = KX_MODE_DEVICE;
      s->Source = source;
      s->FileName = path.c_str();
      s->SourceData = exact.data();
      s->SourceSize = static_cast<std::uint32_t>(exact.size());
      rig.kx->LastError = 0;
      EXPECT_EQ(s->Initialize(), 0) << c.name;
      EXPECT_EQ(rig.lastError(), KX_ERR_FORMAT) << c.name;
      EXPECT_EQ(s->Play(), 0) << c.name;  // still created
      s->Kill();
    }
  }
  std::remove(path.c_str());
}

TEST(MalformedWav, ValidFileOfTheSameShapeIsAccepted) {
  Rig rig;
  auto f = validFile();
  auto* s = static_cast<WAVSTREAM1*>(rig.kx->GetStreamInterface(KX_STREAM_WAV));
  s->Mode = KX_MODE_DEVICE;
  s->Source = KX_SOURCE_MEMORY;
  s->SourceData = f.data();
  s->SourceSize = static_cast<std::uint32_t>(f.size());
  ASSERT_EQ(s->Initialize(), 1);
  EXPECT_EQ(s->DataSize, 256u);
  s->Kill();
}

// A data chunk that runs past the end of the file (a recording cut off, a
// size never filled in) plays the whole frames that are there.
TEST(MalformedWav, DataRunningPastTheEndIsClampedToTheBytesPresent) {
  Rig rig;
  const auto f = validFile();  // data body at 44, 256 bytes
  struct Case {
    const char* name;
    std::uint32_t dataSize;
    std::size_t keep;  // bytes of the file kept
    std::uint32_t expected;
  } cases[] = {{"size never filled in", 0xFFFFFFFFu, f.size(), 256},
               {"size one past", 257, f.size(), 256},
               {"cut after 101 bytes of data", 256, 44 + 101, 100},
               {"cut inside the first frame", 0xFFFFFFFFu, 44 + 3, 0}};
  for (const Case& c : cases) {
    auto b = f;
    put32(b, 40, c.dataSize);
    b.resize(c.keep);
    b.shrink_to_fit();
    auto* s = static_cast<WAVSTREAM1*>(rig.kx->GetStreamInterface(KX_STREAM_WAV));
    s->Mode = KX_MODE_DEVICE;
    s->Source = KX_SOURCE_MEMORY;
    s->SourceData = b.data();
    s->SourceSize = static_cast<std::uint32_t>(b.size());
    EXPECT_EQ(s->Initialize(), c.expected ? 1 : 0) << c.name;
    if (c.expected) {
      EXPECT_EQ(s->DataSize, c.expected) << c.name;
    }
    s->Kill();
  }
}
