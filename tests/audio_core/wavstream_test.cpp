// WAV and RAW streams played through the stepped null device: what comes out
// of the device, sample by sample, and when the streams end.
#include <gtest/gtest.h>
#include <korvax1x.h>

#include <cmath>

#include "engine.h"
#include "pcmstream.h"
#include "rig.h"

using namespace testrig;

namespace {

// Fetches the stream object for `id`, casts it to `Record`, and points it at `bytes` as a
// device-mode memory source with the given end flags. Initialize is left to the caller, so a RAW
// stream can be given its Format first.
template <class Record>
Record* memoryStream(Rig& rig, unsigned long id, const std::vector<std::uint8_t>& bytes,
                     std::uint32_t endFlags) {
  auto* s = static_cast<Record*>(rig.kx->GetStreamInterface(id));
  s->Mode = KX_MODE_DEVICE;
  s->Source = KX_SOURCE_MEMORY;
  s->SourceData = bytes.data();
  s->SourceSize = static_cast<std::uint32_t>(bytes.size());
  s->EndFlags = endFlags;
  return s;
}

// Index of the first output frame that is not silent, or -1.
long firstSound(const Rig& rig) {
  // `out` holds interleaved stereo samples, so halving the sample index gives the frame: a first
  // non-zero sample at index 7 is frame 3.
  for (std::size_t i = 0; i < rig.out.size(); ++i) {
    if (rig.out[i] != 0) return static_cast<long>(i / 2);
  }
  return -1;
}

// Checks that the output from frame `at` equals `pcm` (16-bit stereo) sample for sample.
void expectOutputEquals(const Rig& rig, std::size_t at, const std::vector<std::uint8_t>& pcm) {
  // 16-bit samples take two bytes each. Because both `pcm` and `out` are interleaved stereo,
  // sample i of `pcm` lines up with `out[at * 2 + i]`.
  const std::size_t samples = pcm.size() / 2;
  ASSERT_GE(rig.out.size(), at * 2 + samples);
  for (std::size_t i = 0; i < samples; ++i) {
    ASSERT_EQ(rig.out[at * 2 + i], sampleAt(pcm, i)) << "sample " << i << " (frame " << i / 2 << ")";
  }
}

}  // namespace

TEST(WavStream, WholeDataComesOutEqualToItsPcmAndStopsAtTheEnd) {
  Rig rig;
  auto pcm = stereoPattern(44100 / 2);  // half a second
  // The LIST chunk holds the text "data" in a 7-byte body, which the builder pads to 8, ahead of
  // fmt. Only the real data chunk after fmt may be played.
  auto file = WavBuilder().chunk("LIST", {'d', 'a', 't', 'a', 1, 2, 3}).fmt(2, 44100, 16).data(pcm).done();
  auto* s = memoryStream<WAVSTREAM1>(rig, KX_STREAM_WAV, file, 0);
  ASSERT_EQ(s->Initialize(), 1);
  // 22050 frames at 44100 Hz give 500 ms.
  EXPECT_EQ(s->LengthMs, 500u);
  // Stepping before Play must leave the device silent.
  rig.step(3);
  EXPECT_EQ(firstSound(rig), -1);
  ASSERT_EQ(s->Play(), 1);
  const std::size_t start = rig.frames();
  rig.step(700);
  expectOutputEquals(rig, start, pcm);
  // Everything after the 22050 data frames must be silence.
  for (std::size_t i = (start + 22050) * 2; i < rig.out.size(); ++i) ASSERT_EQ(rig.out[i], 0);
  ASSERT_EQ(s->RefreshDynamicUserInfo(0), 1);
  EXPECT_EQ(s->Playing, 0u);  // stopped and rewound by the end notification
  EXPECT_FLOAT_EQ(s->Progress, 0.0f);
  // It plays again from the start.
  ASSERT_EQ(s->Play(), 1);
  const std::size_t again = rig.frames();
  rig.step(600);
  expectOutputEquals(rig, again, pcm);
  s->Kill();
}

TEST(WavStream, StreamedThroughThreeSegmentsEqualToItsPcmThenTheEndTimerStopsIt) {
  Rig rig;
  // 4.5 s is 198450 frames, over the 3 s that the next test plays from one buffer.
  auto pcm = stereoPattern(44100 * 9 / 2);  // 4.5 seconds: streamed
  auto file = WavBuilder().fmt(2, 44100, 16).data(pcm).done();
  auto* s = memoryStream<WAVSTREAM1>(rig, KX_STREAM_WAV, file, KX_STREAMING);
  ASSERT_EQ(s->Initialize(), 1);
  EXPECT_TRUE(kx::pcmStreamIsStreaming(s));
  ASSERT_EQ(s->Play(), 1);
  const std::size_t start = rig.frames();
  std::uint64_t stoppedAtMs = 0;
  for (int ms = 0; ms < 7000 && !stoppedAtMs; ++ms) {
    rig.step(1);
    s->RefreshDynamicUserInfo(0);
    if (!s->Playing) stoppedAtMs = static_cast<std::uint64_t>(ms) + 1;
    if (ms == 2500) {
      // The expected value counts only whole seconds: after 2.5 s of play it reads 2 s of 4.5 s.
      EXPECT_NEAR(s->Progress, 2.0f / 4.5f, 1e-6f);  // whole segments played
    }
  }
  expectOutputEquals(rig, start, pcm);
  // Silence follows the data until the end timer stops the stream once the
  // remaining data has played.
  for (std::size_t i = (start + pcm.size() / 4) * 2; i < rig.out.size(); ++i) ASSERT_EQ(rig.out[i], 0) << i;
  // The data ends after 4500 ms; up to 3 ms of lateness is allowed for the end timer to fire and
  // the refresh to see it.
  EXPECT_GE(stoppedAtMs, 4500u);
  EXPECT_LE(stoppedAtMs, 4503u);
  // With the stream stopped, no timer may be left pending.
  EXPECT_EQ(host::timer::activeCount(), 0);
  s->Kill();
}

TEST(WavStream, StreamingFlagWithLessThanThreeSecondsPlaysFromOneWholeBuffer) {
  Rig rig;
  // Two seconds is under the 3 s threshold, so KX_STREAMING does not make it stream.
  auto pcm = stereoPattern(44100 * 2);
  auto file = WavBuilder().fmt(2, 44100, 16).data(pcm).done();
  auto* s = memoryStream<WAVSTREAM1>(rig, KX_STREAM_WAV, file, KX_STREAMING | KX_END_LOOP);
  ASSERT_EQ(s->Initialize(), 1);
  EXPECT_FALSE(kx::pcmStreamIsStreaming(s));
  s->Play();
  const std::size_t start = rig.frames();
  // 4100 ms holds two whole 2 s passes, the second starting 88200 frames after `start`.
  rig.step(4100);  // loops in the device
  expectOutputEquals(rig, start, pcm);
  expectOutputEquals(rig, start + 44100 * 2, pcm);
  s->RefreshDynamicUserInfo(0);
  EXPECT_EQ(s->Playing, 1u);
  s->Kill();
}

TEST(WavStream, LoopingStreamPlaysSeamlesslyAcrossItsEndAndProgressWraps) {
  Rig rig;
  // 143325 frames, so four one-second segments do not divide it evenly.
  auto pcm = stereoPattern(44100 * 3 + 11025);  // 3.25 s: the last segment is short
  auto file = WavBuilder().fmt(2, 44100, 16).data(pcm).done();
  auto* s = memoryStream<WAVSTREAM1>(rig, KX_STREAM_WAV, file, KX_STREAMING | KX_END_LOOP);
  ASSERT_EQ(s->Initialize(), 1);
  s->Play();
  const std::size_t start = rig.frames();
  rig.step(4100);
  s->RefreshDynamicUserInfo(0);
  EXPECT_EQ(s->Playing, 1u);
  EXPECT_LT(s->Progress, 0.3f);  // four whole segments = 4 s, modulo 3.25 s
  EXPECT_NEAR(s->Progress, 0.75f / 3.25f, 1e-5f);
  rig.step(3000);
  const std::size_t frames = pcm.size() / 4;
  // Checks 7 s less one frame of the 7.1 s stepped. `i % frames` wraps the source index, e.g.
  // output frame 143325 must equal source frame 0, with no gap at the loop point.
  for (std::size_t i = 0; i < 7000 * 44100 / 1000 - 1; ++i) {
    const std::size_t src = i % frames;
    ASSERT_EQ(rig.out[(start + i) * 2], sampleAt(pcm, src * 2)) << "frame " << i;
    ASSERT_EQ(rig.out[(start + i) * 2 + 1], sampleAt(pcm, src * 2 + 1)) << "frame " << i;
  }
  s->Kill();
}

TEST(WavStream, SeekLandsOnAFrameBoundaryAndNearTheEndSilenceAndTheTimerFollow) {
  Rig rig;
  // Three extra frames make the data 176403 frames long, so half of DataSize is not a whole frame.
  auto odd = stereoPattern(44100 * 4 + 3);
  auto oddFile = WavBuilder().fmt(2, 44100, 16).data(odd).done();
  auto* s = memoryStream<WAVSTREAM1>(rig, KX_STREAM_WAV, oddFile, KX_STREAMING);
  ASSERT_EQ(s->Initialize(), 1);
  // A WAV seek to exactly 1.0 is refused, unlike the RAW stream's below.
  EXPECT_EQ(s->Seek(1.0f), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_OUT_OF_RANGE);
  EXPECT_EQ(s->Seek(-0.1f), 0);
  ASSERT_EQ(s->Seek(0.5f), 1);
  s->RefreshDynamicUserInfo(0);
  // DataSize is 705612 bytes; half is 352806, rounded down to a 4-byte frame gives 352804.
  // Progress therefore reads just under 0.5.
  const std::uint32_t half = (s->DataSize / 2) / 4 * 4;
  EXPECT_FLOAT_EQ(s->Progress, static_cast<float>(half) / s->DataSize);
  s->Play();
  std::size_t start = rig.frames();
  rig.step(100);
  // `half / 2` turns the byte offset into a sample index: 176402, the left sample of frame 88201.
  ASSERT_EQ(rig.out[start * 2], sampleAt(odd, half / 2));
  ASSERT_EQ(rig.out[start * 2 + 1], sampleAt(odd, half / 2 + 1));
  s->Kill();

  // Half a second before the end: the rest, silence, and a stop when it has played.
  auto pcm = stereoPattern(44100 * 4);
  auto file = WavBuilder().fmt(2, 44100, 16).data(pcm).done();
  s = memoryStream<WAVSTREAM1>(rig, KX_STREAM_WAV, file, KX_STREAMING);
  ASSERT_EQ(s->Initialize(), 1);
  // 0.875 of 4 s is 3.5 s, leaving 22050 frames, i.e. 500 ms, which is why `tail` and the stop
  // window below use those numbers.
  ASSERT_EQ(s->Seek(0.875f), 1);
  s->Play();
  start = rig.frames();
  std::uint64_t stoppedAt = 0;
  for (int ms = 0; ms < 2000 && !stoppedAt; ++ms) {
    rig.step(1);
    s->RefreshDynamicUserInfo(0);
    if (!s->Playing) stoppedAt = static_cast<std::uint64_t>(ms) + 1;
  }
  std::vector<std::uint8_t> tail(pcm.end() - 22050 * 4, pcm.end());
  expectOutputEquals(rig, start, tail);
  EXPECT_GE(stoppedAt, 500u);
  EXPECT_LE(stoppedAt, 502u);
  for (std::size_t i = (start + 22050) * 2; i < rig.out.size(); ++i) ASSERT_EQ(rig.out[i], 0);
  s->Kill();
}

TEST(WavStream, EraseFlagEndsInTheCreatedStateAndLeavesTheRegistry) {
  Rig rig;
  // 4410 frames is 0.1 s, played whole; the 3 s file is streamed. 4200 ms is enough for either one
  // to end.
  auto shortFile = WavBuilder().fmt(2, 44100, 16).data(stereoPattern(4410)).done();
  auto longFile = WavBuilder().fmt(2, 44100, 16).data(stereoPattern(44100 * 3)).done();
  struct Case {
    const std::vector<std::uint8_t>* file;
    std::uint32_t flags;
  } cases[] = {{&shortFile, KX_END_ERASE}, {&longFile, KX_END_ERASE | KX_STREAMING}};
  for (const Case& c : cases) {
    auto* s = memoryStream<WAVSTREAM1>(rig, KX_STREAM_WAV, *c.file, c.flags);
    ASSERT_EQ(s->Initialize(), 1);
    s->Play();
    rig.step(4200);
    // After the erase the stream reports itself uninitialised, and nothing stays registered.
    EXPECT_EQ(s->RefreshDynamicUserInfo(0), 0);
    EXPECT_EQ(rig.lastError(), KX_ERR_NOT_INITIALIZED);
    EXPECT_EQ(kx::registeredCount(), 0);
    ASSERT_EQ(s->Initialize(), 1);  // usable again
    s->Kill();
  }
}

TEST(WavStream, VolumeAndPanningFollowTheLinearArguments) {
  Rig rig;
  auto pcm = stereoPattern(44100);
  auto file = WavBuilder().fmt(2, 44100, 16).data(pcm).done();
  auto* s = memoryStream<WAVSTREAM1>(rig, KX_STREAM_WAV, file, KX_END_LOOP);
  ASSERT_EQ(s->Initialize(), 1);
  struct Case {
    float volume, panning;
    double left, right;
  } cases[] = {{1.0f, 0.0f, 1, 1}, {0.1f, 0.0f, 0.1, 0.1}, {0.0f, 0.0f, 0, 0},  {-0.5f, 0.0f, 0.5, 0.5},
               {1.0f, 1.0f, 1, 0}, {1.0f, -1.0f, 0, 1},    {1.0f, 0.9f, 1, 0.1}};
  s->Play();
  for (const Case& c : cases) {
    ASSERT_EQ(s->SetVolume(c.volume), 1);
    ASSERT_EQ(s->SetPanning(c.panning), 1);
    ASSERT_EQ(s->RefreshDynamicUserInfo(0), 1);
    // CurrentVolume holds the magnitude, so -0.5 reads 0.5.
    EXPECT_NEAR(s->CurrentVolume, std::fabs(c.volume), 1e-3f);
    const std::size_t at = rig.frames();
    rig.step(10);
    s->RefreshDynamicUserInfo(0);
    // The frame now playing, and the source frame that was playing at `at`.
    const std::size_t now = static_cast<std::size_t>(std::lround(s->Progress * 44100.0));
    // The 10 ms just mixed hold 441 frames, so the source frame at `at` is 441 earlier, wrapped:
    // `now` = 100 gives 43759.
    const std::size_t first = (now + 44100 - 441) % 44100;
    for (std::size_t i = 0; i < 441; ++i) {
      // Multiplying by `(c.volume != 0.0f)` makes zero volume expect exact silence whatever the
      // panning factors are.
      const double wantL = sampleAt(pcm, (first + i) % 44100 * 2) * c.left * (c.volume != 0.0f);
      const double wantR = sampleAt(pcm, (first + i) % 44100 * 2 + 1) * c.right * (c.volume != 0.0f);
      // The tolerance is one unit plus 0.1 % of the expected value, to allow for rounding in the
      // gain.
      ASSERT_NEAR(rig.out[(at + i) * 2], wantL, 1.0 + std::fabs(wantL) * 1e-3)
          << c.volume << " " << c.panning;
      ASSERT_NEAR(rig.out[(at + i) * 2 + 1], wantR, 1.0 + std::fabs(wantR) * 1e-3)
          << c.volume << " " << c.panning;
    }
  }
  // A linear volume above 1 asks for a gain the device refuses.
  EXPECT_EQ(s->SetVolume(1.5f), 0);
  // On a WAV stream the device refuses the gain above 1, whereas the RAW stream below refuses it
  // with KX_ERR_OUT_OF_RANGE.
  EXPECT_EQ(rig.lastError(), KX_ERR_DIRECTSOUND);
  s->Kill();
}

TEST(RawStream, ProgressTrailsOneSegmentAndSeekToTheEndIsAllowed) {
  Rig rig;
  auto pcm = stereoPattern(44100 * 4);
  // 16-bit stereo at 44100 Hz: 4-byte frames, 176400 bytes a second.
  const host::sound::PcmFormat format{1, 2, 44100, 176400, 4, 16, 0};
  auto* s = memoryStream<RAWSTREAM1>(rig, KX_STREAM_RAW, pcm, KX_STREAMING);
  s->Format = &format;
  ASSERT_EQ(s->Initialize(), 1);
  // 705600 bytes at 176400 a second give 4000 ms.
  EXPECT_EQ(s->LengthMs, 4000u);
  s->Play();
  const std::size_t start = rig.frames();
  rig.step(500);
  s->RefreshDynamicUserInfo(0);
  // Progress still reads 0 at 0.5 s and at 1.5 s, and 0.25 (1 s of 4 s) at 2.5 s.
  EXPECT_FLOAT_EQ(s->Progress, 0.0f);
  rig.step(1000);
  s->RefreshDynamicUserInfo(0);
  EXPECT_FLOAT_EQ(s->Progress, 0.0f);  // one second behind the sound
  rig.step(1000);
  s->RefreshDynamicUserInfo(0);
  EXPECT_FLOAT_EQ(s->Progress, 0.25f);
  // 44100 * 4 * 2 bytes are the first two seconds of frames.
  expectOutputEquals(rig, start, std::vector<std::uint8_t>(pcm.begin(), pcm.begin() + 44100 * 4 * 2));
  EXPECT_EQ(s->SetVolume(1.5f), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_OUT_OF_RANGE);
  EXPECT_EQ(s->SetPanning(-1.5f), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_OUT_OF_RANGE);
  // A RAW seek to exactly 1.0 succeeds, where the WAV stream refuses it.
  EXPECT_EQ(s->Seek(1.0f), 1);
  s->Kill();
}

TEST(RawStream, SetFrequencyChangesTheRate) {
  Rig rig;
  auto pcm = stereoPattern(44100);
  const host::sound::PcmFormat format{1, 2, 44100, 176400, 4, 16, 0};
  auto* s = memoryStream<RAWSTREAM1>(rig, KX_STREAM_RAW, pcm, 0);
  s->Format = &format;
  ASSERT_EQ(s->Initialize(), 1);
  // Doubling the rate plays every second frame: output frame i is source frame 2i, whose left
  // sample is sample index 4i.
  ASSERT_EQ(s->SetFrequency(88200), 1);
  s->Play();
  const std::size_t start = rig.frames();
  rig.step(100);
  for (std::size_t i = 0; i < 4000; ++i) {
    ASSERT_EQ(rig.out[(start + i) * 2], sampleAt(pcm, 4 * i)) << i;  // every other frame
  }
  // The device refuses a rate of 50 Hz.
  EXPECT_EQ(s->SetFrequency(50), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_DIRECTSOUND);
  s->Kill();
}

TEST(RawStream, BadCallerFormatIsRefused) {
  Rig rig;
  auto pcm = stereoPattern(100);
  auto* s = memoryStream<RAWSTREAM1>(rig, KX_STREAM_RAW, pcm, 0);
  // With no Format set, Initialize fails with KX_ERR_INVALID_PARAMETER; a format with zero bytes
  // per second and zero block align fails with KX_ERR_FORMAT instead.
  EXPECT_EQ(s->Initialize(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_INVALID_PARAMETER);
  host::sound::PcmFormat zero{1, 2, 44100, 0, 0, 16, 0};
  s->Format = &zero;
  EXPECT_EQ(s->Initialize(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_FORMAT);
  s->Kill();
}
