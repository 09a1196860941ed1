// MP3STREAM1 through the library: the errors of Initialize, memory mode into
// the caller's buffer (never past the capacity it was told), and device mode
// on the stepped null device with a manual clock driving the frame timer:
// what comes out of the device sample for sample, looping, pausing, seeking,
// the end of the stream, volume, pan and the primary buffer.
#include <gtest/gtest.h>
#include <korvax1x.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../audio_core/rig.h"
#include "decode_util.h"
#include "frames.h"

namespace {

const std::string kIso = std::string(BV_TESTDATA_DIR) + "/mp3-iso/";

// The audio library's test rig, handing out MP3 streams.
struct Rig : testrig::Rig {
  MP3STREAM1* stream() { return static_cast<MP3STREAM1*>(kx->GetStreamInterface(KX_STREAM_MP3)); }
};

MP3STREAM1* memorySource(Rig& rig, const std::vector<std::uint8_t>& bytes, std::uint32_t mode,
                         std::uint32_t endFlags = 0) {
  MP3STREAM1* s = rig.stream();
  s->Mode = mode;
  s->Source = KX_SOURCE_MEMORY;
  s->SourceData = bytes.data();
  s->SourceSize = static_cast<std::uint32_t>(bytes.size());
  s->EndFlags = endFlags;
  return s;
}

// Position (in samples) of `block` inside `haystack` from `from`, or -1.
long find(const std::vector<std::int16_t>& haystack, const std::int16_t* block, std::size_t n,
          std::size_t from = 0) {
  for (std::size_t i = from; i + n <= haystack.size(); i += 2)
    if (std::equal(block, block + n, haystack.begin() + static_cast<long>(i))) return static_cast<long>(i);
  return -1;
}

// The first `frames` frames of a compliance stream (a short stereo file).
std::vector<std::uint8_t> firstFrames(const std::vector<std::uint8_t>& data, int frames) {
  korvax::mpeg::BitstreamReader r;
  r.openMemory(data.data(), static_cast<std::uint32_t>(data.size()));
  for (int i = 0; i < frames; ++i) r.readHeader();
  return std::vector<std::uint8_t>(data.begin(), data.begin() + r.position());
}

TEST(Mp3Stream, InitializeRefusesBadFieldsAndSources) {
  Rig rig;
  std::vector<std::uint8_t> layer2;
  mp3test::HeaderFields f;
  f.layerBits = 2;
  for (int i = 0; i < 4; ++i) mp3test::appendFrame(layer2, f);
  const std::vector<std::uint8_t> text(2000, 'a');
  const std::vector<std::uint8_t> onlyTag = mp3test::id3v2Tag(3, 0, 300000);
  const std::vector<std::uint8_t> good = mp3test::readFile(kIso + "l3-sin1k0db.bit");
  struct Case {
    const char* what;
    std::uint32_t mode, source, endFlags;
    const std::vector<std::uint8_t>* bytes;
    const char* file;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"end flag 4", KX_MODE_MEMORY, KX_SOURCE_MEMORY, 4, &good, nullptr, KX_ERR_INVALID_PARAMETER},
      {"mode 1", 1, KX_SOURCE_MEMORY, 0, &good, nullptr, KX_ERR_INVALID_PARAMETER},
      {"source 3", KX_MODE_MEMORY, 3, 0, &good, nullptr, KX_ERR_INVALID_PARAMETER},
      {"layer II", KX_MODE_MEMORY, KX_SOURCE_MEMORY, 0, &layer2, nullptr, KX_ERR_GENERAL},
      {"no sync", KX_MODE_MEMORY, KX_SOURCE_MEMORY, 0, &text, nullptr, KX_ERR_FORMAT},
      {"only a tag", KX_MODE_MEMORY, KX_SOURCE_MEMORY, 0, &onlyTag, nullptr, KX_ERR_FORMAT},
      {"missing file", KX_MODE_MEMORY, KX_SOURCE_FILE, 0, nullptr, "no/such/file.mp3", KX_ERR_FILE_OPEN},
      {"no file name", KX_MODE_DEVICE, KX_SOURCE_FILE, 0, nullptr, nullptr, KX_ERR_FILE_OPEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MP3STREAM1* s = rig.stream();
    s->Mode = c.mode;
    s->Source = c.source;
    s->EndFlags = c.endFlags;
    s->FileName = c.file;
    if (c.bytes) {
      s->SourceData = c.bytes->data();
      s->SourceSize = static_cast<std::uint32_t>(c.bytes->size());
    }
    rig.kx->LastError = 0;
    EXPECT_EQ(s->Initialize(), 0);
    EXPECT_EQ(rig.kx->LastError, c.code);
    // Still in the created state: the other operations refuse it.
    EXPECT_EQ(s->Play(), 0);
    EXPECT_EQ(rig.kx->LastError, KX_ERR_NOT_INITIALIZED);
    EXPECT_EQ(s->Kill(), 0);
  }
  // Initialised twice; device mode without a device.
  MP3STREAM1* s = memorySource(rig, good, KX_MODE_MEMORY);
  ASSERT_EQ(s->Initialize(), 1);
  EXPECT_EQ(s->Initialize(), 0);
  EXPECT_EQ(rig.kx->LastError, KX_ERR_ALREADY_INITIALIZED);
  EXPECT_EQ(s->Kill(), 1);
  host::sound::Device* device = rig.kx->DirectSound;
  rig.kx->DirectSound = nullptr;
  s = memorySource(rig, good, KX_MODE_DEVICE);
  EXPECT_EQ(s->Initialize(), 0);
  EXPECT_EQ(rig.kx->LastError, KX_ERR_DIRECTSOUND);
  s->Kill();
  rig.kx->DirectSound = device;
}

TEST(Mp3Stream, MemoryModeDecodesTheWholeFileIntoTheCallersBuffer) {
  Rig rig;
  const std::string path = kIso + "l3-sin1k0db.bit";
  const mp3test::Decoded reference = mp3test::decodeAll(mp3test::readFile(path));
  MP3STREAM1* s = rig.stream();
  s->Mode = KX_MODE_MEMORY;
  s->Source = KX_SOURCE_FILE;
  s->FileName = path.c_str();
  ASSERT_EQ(s->Initialize(), 1);  // measuring pass: no buffer yet
  // Estimated frames: file size / nominal frame length, times 26.1224 ms.
  EXPECT_EQ(s->LengthMs, static_cast<std::uint32_t>(float(133120 / 417) * 26.1224f));
  EXPECT_EQ(s->Format->channels, 2);
  EXPECT_EQ(s->Format->samplesPerSecond, 44100u);
  EXPECT_EQ(s->Play(), 0);
  EXPECT_EQ(rig.kx->LastError, KX_ERR_INVALID_PARAMETER);
  const auto capacity = static_cast<std::size_t>(static_cast<float>(s->LengthMs) * 176.4f);
  std::vector<std::uint8_t> buffer(capacity + 4096, 0xAA);
  ASSERT_EQ(s->Erase(), 1);
  s->OutputBuffer = buffer.data();
  ASSERT_EQ(s->Initialize(), 1);
  ASSERT_EQ(s->Play(), 1);
  do ASSERT_EQ(s->RefreshDynamicUserInfo(1), 1);
  while (s->Playing);
  EXPECT_GT(s->Progress, 0.99f);
  const std::size_t bytes = reference.pcm.size() * 2;
  ASSERT_LE(bytes, capacity);
  EXPECT_EQ(std::memcmp(buffer.data(), reference.pcm.data(), bytes), 0);
  EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<long>(bytes), buffer.end(),
                          [](std::uint8_t b) { return b == 0xAA; }));
  EXPECT_EQ(s->Kill(), 1);
}

TEST(Mp3Stream, AFileWithALargeTagPlaysFromItsFirstFrame) {
  // Cover art: a 300 kB ID3v2 tag full of sync-like pairs and whole frames.
  Rig rig;
  const std::vector<std::uint8_t> plain = mp3test::readFile(kIso + "l3-sin1k0db.bit");
  std::vector<std::uint8_t> tagged = mp3test::id3v2Tag(4, 0x10, 300000);
  tagged.insert(tagged.end(), plain.begin(), plain.end());
  const mp3test::Decoded reference = mp3test::decodeAll(plain);
  MP3STREAM1* s = memorySource(rig, tagged, KX_MODE_MEMORY);
  ASSERT_EQ(s->Initialize(), 1);
  // The length is that of the audio, not of the tag.
  EXPECT_EQ(s->LengthMs, static_cast<std::uint32_t>(float(133120 / 417) * 26.1224f));
  const auto capacity = static_cast<std::size_t>(static_cast<float>(s->LengthMs) * 176.4f);
  std::vector<std::uint8_t> buffer(capacity, 0);
  ASSERT_EQ(s->Erase(), 1);
  s->OutputBuffer = buffer.data();
  ASSERT_EQ(s->Initialize(), 1);
  ASSERT_EQ(s->Play(), 1);
  do ASSERT_EQ(s->RefreshDynamicUserInfo(1), 1);
  while (s->Playing);
  const std::size_t bytes = reference.pcm.size() * 2;
  ASSERT_LE(bytes, capacity);
  EXPECT_EQ(std::memcmp(buffer.data(), reference.pcm.data(), bytes), 0);
  EXPECT_EQ(s->Kill(), 1);
}

TEST(Mp3Stream, MemoryModeNeverWritesPastTheCapacityOfItsLength) {
  // A long first frame makes the estimated length far shorter than the decode.
  std::vector<std::uint8_t> data;
  mp3test::HeaderFields big;
  big.bitRateIndex = 14;
  mp3test::appendFrame(data, big);
  mp3test::HeaderFields small;
  small.bitRateIndex = 1;
  for (int i = 0; i < 200; ++i) mp3test::appendFrame(data, small);
  Rig rig;
  MP3STREAM1* s = memorySource(rig, data, KX_MODE_MEMORY);
  ASSERT_EQ(s->Initialize(), 1);
  const auto capacity = static_cast<std::size_t>(static_cast<float>(s->LengthMs) * 176.4f);
  ASSERT_LT(capacity, 200u * 4608u);
  std::vector<std::uint8_t> buffer(capacity + 8192, 0xAA);
  s->Erase();
  s->OutputBuffer = buffer.data();
  ASSERT_EQ(s->Initialize(), 1);
  ASSERT_EQ(s->Play(), 1);
  do s->RefreshDynamicUserInfo(1);
  while (s->Playing);
  // Silence written up to the capacity, nothing after it.
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + static_cast<long>(capacity),
                          [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<long>(capacity), buffer.end(),
                          [](std::uint8_t b) { return b == 0xAA; }));
  s->Kill();
}

TEST(Mp3Stream, DevicePlaybackEqualsTheDecodedPcmAndEndsByItself) {
  Rig rig;
  const std::vector<std::uint8_t> data = mp3test::readFile(kIso + "l3-sin1k0db.bit");
  const mp3test::Decoded reference = mp3test::decodeAll(data);
  MP3STREAM1* s = memorySource(rig, data, KX_MODE_DEVICE);
  const int registered = kx::registeredCount();
  ASSERT_EQ(s->Initialize(), 1);
  EXPECT_EQ(kx::registeredCount(), registered + 1);
  ASSERT_NE(s->DSBuffer, nullptr);
  ASSERT_EQ(s->Play(), 1);
  std::uint64_t endedAtMs = 0;
  for (int ms = 0; ms < 12000 && !endedAtMs; ms += 10) {
    rig.step(10);
    s->RefreshDynamicUserInfo(0);
    if (!s->Playing) endedAtMs = rig.elapsedMs;
  }
  ASSERT_NE(endedAtMs, 0u);
  rig.step(200);
  // Everything decoded came out once, in order, without gaps.
  const long at = find(rig.out, reference.pcm.data() + 2 * 44100, 2048);
  ASSERT_GE(at, 0);
  const long start = at - 2 * 44100;
  ASSERT_GE(start, 0);
  EXPECT_LT(start, 2 * 44100 * 30 / 1000);  // sound within a few ticks of Play
  ASSERT_GE(rig.out.size(), static_cast<std::size_t>(start) + reference.pcm.size());
  EXPECT_TRUE(std::equal(reference.pcm.begin(), reference.pcm.end(), rig.out.begin() + start));
  // It ended once the audio had played (within a few frames), and the rest is silence.
  const double audioEndMs = (double(start) + double(reference.pcm.size())) / 2 / 44.1;
  EXPECT_GE(double(endedAtMs), audioEndMs - 30);
  EXPECT_LE(double(endedAtMs), audioEndMs + 100);
  EXPECT_TRUE(std::all_of(rig.out.begin() + start + static_cast<long>(reference.pcm.size()), rig.out.end(),
                          [](std::int16_t v) { return v == 0; }));
  EXPECT_EQ(s->Erase(), 1);
  EXPECT_EQ(kx::registeredCount(), registered);
  EXPECT_EQ(s->Kill(), 0);  // created again: nothing to kill but the object
}

TEST(Mp3Stream, LoopingRestartsWithoutAGapAndPauseResumes) {
  Rig rig;
  const std::vector<std::uint8_t> data = firstFrames(mp3test::readFile(kIso + "l3-sin1k0db.bit"), 50);
  std::vector<std::uint8_t> twice = data;
  twice.insert(twice.end(), data.begin(), data.end());
  twice.insert(twice.end(), data.begin(), data.end());
  const mp3test::Decoded reference = mp3test::decodeAll(twice);  // decoder state carried over, as in a loop
  MP3STREAM1* s = memorySource(rig, data, KX_MODE_DEVICE, KX_END_LOOP);
  ASSERT_EQ(s->Initialize(), 1);
  ASSERT_EQ(s->Play(), 1);
  rig.step(1500);
  ASSERT_EQ(s->Pause(), 1);
  const std::size_t pausedAt = rig.out.size();
  rig.step(300);
  EXPECT_TRUE(std::all_of(rig.out.begin() + static_cast<long>(pausedAt), rig.out.end(),
                          [](std::int16_t v) { return v == 0; }));
  ASSERT_EQ(s->Play(), 1);
  rig.step(2600);
  s->RefreshDynamicUserInfo(0);
  EXPECT_EQ(s->Playing, 1u);
  // Before the pause the output is the start of the looped decode...
  const long at = find(rig.out, reference.pcm.data() + 4000, 2000);
  ASSERT_GE(at, 0);
  const auto start = static_cast<std::size_t>(at - 4000);
  const std::size_t played = pausedAt - start;
  ASSERT_LT(played, reference.pcm.size());
  EXPECT_TRUE(std::equal(rig.out.begin() + static_cast<long>(start),
                         rig.out.begin() + static_cast<long>(pausedAt), reference.pcm.begin()));
  // ...and after it the output goes on exactly where it stopped, through the
  // restarts of the loop.
  const long resumed = find(rig.out, reference.pcm.data() + played, 2000, pausedAt);
  ASSERT_GE(resumed, 0);
  EXPECT_LE(static_cast<std::size_t>(resumed) - pausedAt, (300u + 30u) * 89u);
  const std::size_t n =
      std::min(reference.pcm.size() - played, rig.out.size() - static_cast<std::size_t>(resumed));
  ASSERT_GT(played + n, 2u * 48 * 2304);  // more than two passes in all
  const auto mismatch =
      std::mismatch(rig.out.begin() + resumed, rig.out.begin() + resumed + static_cast<long>(n),
                    reference.pcm.begin() + static_cast<long>(played));
  EXPECT_EQ(mismatch.first, rig.out.begin() + resumed + static_cast<long>(n))
      << "first difference at reference sample " << (mismatch.second - reference.pcm.begin()) << " of "
      << n + played;
  s->Kill();
}

TEST(Mp3Stream, ShortFilePlaysOnceAndWithEraseReturnsToCreated) {
  Rig rig;
  const std::vector<std::uint8_t> data = firstFrames(mp3test::readFile(kIso + "l3-sin1k0db.bit"), 20);
  const mp3test::Decoded reference = mp3test::decodeAll(data);
  MP3STREAM1* s = memorySource(rig, data, KX_MODE_DEVICE, KX_END_ERASE);
  ASSERT_EQ(s->Initialize(), 1);
  ASSERT_EQ(s->Play(), 1);
  rig.step(2000);
  EXPECT_EQ(s->RefreshDynamicUserInfo(0), 0);  // erased at its end
  EXPECT_EQ(rig.kx->LastError, KX_ERR_NOT_INITIALIZED);
  EXPECT_EQ(s->Playing, 0u);
  const long at = find(rig.out, reference.pcm.data(), reference.pcm.size());
  EXPECT_GE(at, 0);
  EXPECT_EQ(find(rig.out, reference.pcm.data(), 4000, static_cast<std::size_t>(at) + 2), -1);  // once only
  // The public fields stayed: it initialises again.
  EXPECT_EQ(s->Initialize(), 1);
  EXPECT_EQ(s->Kill(), 1);
}

TEST(Mp3Stream, SeekPausesAtTheFrameAndPlayContinuesFromThere) {
  Rig rig;
  const std::vector<std::uint8_t> data = mp3test::readFile(kIso + "l3-sin1k0db.bit");
  const mp3test::Decoded reference = mp3test::decodeAll(data);
  MP3STREAM1* s = memorySource(rig, data, KX_MODE_DEVICE);
  ASSERT_EQ(s->Initialize(), 1);
  ASSERT_EQ(s->Play(), 1);
  rig.step(500);
  EXPECT_EQ(s->Seek(1.5f), 0);
  EXPECT_EQ(rig.kx->LastError, KX_ERR_OUT_OF_RANGE);
  ASSERT_EQ(s->Seek(0.5f), 1);
  s->RefreshDynamicUserInfo(0);
  EXPECT_EQ(s->Playing, 0u);
  const int frame = (133120 / 417) / 2;  // trunc(estimated frames x 0.5)
  // The first half of the buffer is decoded ahead: the reader is past the seek point.
  EXPECT_GT(s->Progress, 0.49f);
  EXPECT_LT(s->Progress, 0.65f);
  const std::size_t before = rig.out.size();
  rig.step(200);
  EXPECT_TRUE(std::all_of(rig.out.begin() + static_cast<long>(before), rig.out.end(),
                          [](std::int16_t v) { return v == 0; }));
  ASSERT_EQ(s->Play(), 1);
  rig.step(1500);
  // Four frames after the seek point the output is the continuous decode
  // (the frames just after the seek lack their reservoir data or overlap).
  const std::size_t refAt =
      static_cast<std::size_t>(frame + 4 - 2) * 2304;  // the file's first 2 frames give no samples
  const long at = find(rig.out, reference.pcm.data() + refAt, 2304, before);
  ASSERT_GE(at, 0);
  EXPECT_LE(static_cast<std::size_t>(at) - before, (200 + 900) * 88u);
  EXPECT_EQ(s->Seek(0.5f), 1);
  s->Kill();
}

TEST(Mp3Stream, VolumePanAndPrimaryBuffer) {
  Rig rig;
  const std::vector<std::uint8_t> data = mp3test::readFile(kIso + "l3-sin1k0db.bit");
  MP3STREAM1* s = memorySource(rig, data, KX_MODE_DEVICE);
  ASSERT_EQ(s->Initialize(), 1);
  host::sound::Buffer* b = s->DSBuffer;
  std::int32_t v = 1;
  const std::pair<float, std::int32_t> volumes[] = {
      {0.0f, -10000}, {1.0f, 0}, {0.5f, -602}, {-0.5f, -602}, {1e-6f, -10000}};
  for (auto [linear, centibels] : volumes) {
    ASSERT_EQ(s->SetVolume(linear), 1);
    b->getVolume(&v);
    EXPECT_EQ(v, centibels) << linear;
  }
  EXPECT_EQ(s->SetVolume(1.5f), 0);
  EXPECT_EQ(rig.kx->LastError, KX_ERR_OUT_OF_RANGE);
  s->SetVolume(0.5f);
  s->RefreshDynamicUserInfo(0);
  EXPECT_NEAR(s->CurrentVolume, 0.5f, 0.01f);
  const std::pair<float, std::int32_t> pans[] = {{0.0f, 0}, {1.0f, -10000}, {-1.0f, 10000}, {0.5f, -602}};
  for (auto [linear, pan] : pans) {
    ASSERT_EQ(s->SetPanning(linear), 1);
    b->getPan(&v);
    EXPECT_EQ(v, pan) << linear;
  }
  EXPECT_EQ(s->SetPanning(-1.01f), 0);
  EXPECT_EQ(rig.kx->LastError, KX_ERR_OUT_OF_RANGE);
  // No primary buffer: refused and nothing changes.
  EXPECT_EQ(s->SetPrimaryDSBuffer(1), 0);
  EXPECT_EQ(rig.kx->LastError, KX_ERR_INVALID_PARAMETER);
  host::sound::BufferDesc desc{host::sound::kCapPrimaryBuffer, 0, nullptr};
  ASSERT_EQ(rig.device->createBuffer(desc, &rig.kx->PrimaryBuffer), host::kOk);
  ASSERT_EQ(s->SetPrimaryDSBuffer(1), 1);
  host::sound::PcmFormat f{};
  rig.kx->PrimaryBuffer->getFormat(&f);
  EXPECT_EQ(f.samplesPerSecond, 44100u);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.bitsPerSample, 16);
  s->Kill();
  // Memory mode has no device buffer.
  s = memorySource(rig, data, KX_MODE_MEMORY);
  ASSERT_EQ(s->Initialize(), 1);
  EXPECT_EQ(s->SetVolume(1.0f), 0);
  EXPECT_EQ(rig.kx->LastError, KX_ERR_INVALID_PARAMETER);
  EXPECT_EQ(s->Seek(0.2f), 0);
  EXPECT_EQ(rig.kx->LastError, KX_ERR_INVALID_PARAMETER);
  s->Kill();
}

}  // namespace
