// The software mixer on the stepped null device, checked sample by sample.
#include <gtest/gtest.h>
#include <host/sound.h>
#include <host/sync.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace host;
using namespace host::sound;

namespace {

// Bytes per frame are channels × bits / 8, and the byte rate is rate × that. For example, 2
// channels at 16 bits and 44100 Hz give blockAlign 4 and 176400 bytes per second, the values the
// primary-buffer test reads back.
PcmFormat pcm(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate) {
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  return PcmFormat{kFormatPcm, channels, rate, rate * align, align, bits, 0};
}

// make() asks for every control by default, so only tests that pass narrower flags see a control
// refused.
constexpr std::uint32_t kAllControls =
    kCapCtrlVolume | kCapCtrlPan | kCapCtrlFrequency | kCapCtrlPositionNotify;

// Each test gets a fresh null device and mixes only when it calls advance, so every output sample
// can be predicted exactly.
struct Stepped : ::testing::Test {
  Device* device = nullptr;
  void SetUp() override { ASSERT_EQ(Device::createNull(Device::NullMode::Stepped, &device), kOk); }
  // Buffers are released inside each test, before the device is released here.
  void TearDown() override { device->release(); }

  // The buffer is sized to `bytes`, so `bytes` must not be empty, because a size of 0 is refused.
  // Locking with kLockEntireBuffer ignores offset and size and hands back the whole buffer as the
  // first region. Failures are EXPECTs, so a failed creation goes on to the lock call.
  Buffer* make(const PcmFormat& f, const std::vector<std::uint8_t>& bytes,
               std::uint32_t flags = kAllControls) {
    BufferDesc d{flags, static_cast<std::uint32_t>(bytes.size()), &f};
    Buffer* b = nullptr;
    EXPECT_EQ(device->createBuffer(d, &b), kOk);
    void *p1, *p2;
    std::uint32_t n1, n2;
    EXPECT_EQ(b->lock(0, 0, &p1, &n1, &p2, &n2, kLockEntireBuffer), kOk);
    std::memcpy(p1, bytes.data(), n1);
    EXPECT_EQ(b->unlock(p1, n1, p2, n2), kOk);
    return b;
  }
  // The device always mixes to interleaved stereo 16-bit, so `frames` output frames fill frames ×
  // 2 samples, left then right.
  std::vector<std::int16_t> run(std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2);
    EXPECT_EQ(device->advance(frames, out.data()), frames);
    return out;
  }
};

// The int16 values are copied as raw bytes in host byte order. Mono tests use it too, where each
// value is one frame: {16000} is one 2-byte mono frame.
std::vector<std::uint8_t> stereo16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// A stereo ramp of `frames` frames with distinct left and right values.
std::vector<std::int16_t> ramp(std::size_t frames) {
  std::vector<std::int16_t> s(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    // The two channels follow different slopes and ranges, so a swap of left and right, or an
    // off-by-one frame, changes the compared value.
    s[2 * i] = static_cast<std::int16_t>(i * 37 % 20000 - 10000);
    s[2 * i + 1] = static_cast<std::int16_t>(9000 - i * 53 % 18000);
  }
  return s;
}

}  // namespace

TEST_F(Stepped, FullVolumeAtOutputRatePlaysSamplesUnchangedThenOneShotEnds) {
  auto samples = ramp(300);
  Buffer* b = make(pcm(2, 16, 44100), stereo16(samples));
  ASSERT_EQ(b->play(0), kOk);
  // 300 source frames are followed by 100 output frames of silence once the one-shot ends.
  auto out = run(400);
  // 300 frames × 2 channels = 600 samples, passed through bit for bit at volume 0 and the output
  // rate.
  for (std::size_t i = 0; i < 600; ++i) ASSERT_EQ(out[i], samples[i]) << i;
  for (std::size_t i = 600; i < 800; ++i) ASSERT_EQ(out[i], 0) << i;
  // The 99 sentinels make a getter that writes nothing fail the checks.
  std::uint32_t status = 99, play = 99;
  b->getStatus(&status);
  b->getCurrentPosition(&play, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(play, 0u);  // a one-shot at its end starts from 0 next time
  b->release();
}

TEST_F(Stepped, VolumeInHundredthsOfADecibelScalesBothChannels) {
  for (std::int32_t cb : {0, -100, -600, -2000, -4000, -9999, -10000}) {
    Buffer* b = make(pcm(2, 16, 44100), stereo16({20000, -12000, 32767, -32768}));
    ASSERT_EQ(b->setVolume(cb), kOk);
    std::int32_t back = 1;
    b->getVolume(&back);
    EXPECT_EQ(back, cb);
    b->play(0);
    auto out = run(2);
    // The gain is 10^(cb/2000). For -600 that is about 0.501, so 20000 becomes about 10024. -10000
    // is expected to be exact silence rather than 10^-5.
    const double g = cb == -10000 ? 0.0 : std::pow(10.0, cb / 2000.0);
    const int expected[4] = {20000, -12000, 32767, -32768};
    // A tolerance of 1 allows for rounding in the mixer.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], expected[i] * g, 1.0) << cb << " sample " << i;
    b->release();
  }
}

TEST_F(Stepped, OutOfRangeLevelsAreRefusedAndKeepThePreviousOne) {
  Buffer* b = make(pcm(1, 16, 44100), std::vector<std::uint8_t>(64));
  ASSERT_EQ(b->setVolume(-500), kOk);
  // Values just outside the accepted ranges are refused. The refusals leave the -500 set above in
  // place.
  EXPECT_EQ(b->setVolume(1), E_INVALIDARG);
  EXPECT_EQ(b->setVolume(-10001), E_INVALIDARG);
  std::int32_t v = 0;
  b->getVolume(&v);
  EXPECT_EQ(v, -500);
  EXPECT_EQ(b->setPan(10001), E_INVALIDARG);
  EXPECT_EQ(b->setPan(-10001), E_INVALIDARG);
  EXPECT_EQ(b->setFrequency(99), E_INVALIDARG);
  EXPECT_EQ(b->setFrequency(200001), E_INVALIDARG);
  b->release();
  // Controls not asked for at creation are unavailable.
  Buffer* plain = make(pcm(1, 16, 44100), std::vector<std::uint8_t>(64), kCapStatic);
  EXPECT_EQ(plain->setVolume(-100), kErrControlUnavailable);
  EXPECT_EQ(plain->setPan(0), kErrControlUnavailable);
  EXPECT_EQ(plain->setFrequency(22050), kErrControlUnavailable);
  NotifyPosition n{0, 1};
  EXPECT_EQ(plain->setNotificationPositions(&n, 1), kErrControlUnavailable);
  plain->release();
}

TEST_F(Stepped, PanLowersTheOppositeChannel) {
  struct Case {
    std::int32_t pan;
    double left, right;
  } cases[] = {{0, 1, 1},     {2000, 0.1, 1}, {-2000, 1, 0.1}, {600, std::pow(10.0, -0.3), 1},
               {10000, 0, 1}, {-10000, 1, 0}};
  for (const Case& c : cases) {
    Buffer* b = make(pcm(1, 16, 44100), stereo16({16000}));
    ASSERT_EQ(b->setPan(c.pan), kOk);
    b->play(0);
    // The single mono frame is sent to both output channels and then panned.
    auto out = run(1);
    EXPECT_NEAR(out[0], 16000 * c.left, 1.0) << c.pan;
    EXPECT_NEAR(out[1], 16000 * c.right, 1.0) << c.pan;
    b->release();
  }
}

TEST_F(Stepped, EightBitSamplesAreUnsignedAndSaturationClamps) {
  // 8-bit samples map as (v − 128) × 256. So 0x80 gives 0, 0xFF gives 32512, 0x00 gives −32768,
  // and 0x90 gives 4096, with mono sent to both channels.
  Buffer* b = make(pcm(1, 8, 44100), {0x80, 0xFF, 0x00, 0x90});
  b->play(0);
  auto out = run(4);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 127 * 256);
  EXPECT_EQ(out[4], -32768);
  EXPECT_EQ(out[6], 16 * 256);
  EXPECT_EQ(out[7], 16 * 256);
  b->release();
  // Two buffers at 30000 sum to 60000, which clamps to 32767. −60000 clamps to −32768.
  Buffer* x = make(pcm(1, 16, 44100), stereo16({30000, -30000}));
  Buffer* y = make(pcm(1, 16, 44100), stereo16({30000, -30000}));
  x->play(0);
  y->play(0);
  out = run(2);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[2], -32768);
  x->release();
  y->release();
}

TEST_F(Stepped, FrequencyChangesTheStepWithLinearInterpolation) {
  // A 22050 Hz buffer advances half a frame per output frame.
  Buffer* b = make(pcm(1, 16, 22050), stereo16({0, 1000, 3000, -1000}));
  b->play(0);
  auto out = run(8);
  // Output frame k reads source position k/2. Odd frames blend neighbours: frame 1 is (0+1000)/2 =
  // 500, frame 3 is (1000+3000)/2 = 2000, and frame 5 is (3000−1000)/2 = 1000. Frame 7, half a
  // step past the last sample, gives −1000.
  const int expected[8] = {0, 500, 1000, 2000, 3000, 1000, -1000, -1000};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;
  b->release();
  // setFrequency to the output rate plays it sample for sample, and twice the
  // rate skips every other sample; 0 restores the format's rate.
  Buffer* c = make(pcm(1, 16, 22050), stereo16({10, 20, 30, 40, 50, 60, 70, 80}));
  ASSERT_EQ(c->setFrequency(44100), kOk);
  std::uint32_t hz = 0;
  c->getFrequency(&hz);
  EXPECT_EQ(hz, 44100u);
  c->play(0);
  out = run(3);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[2], 20);
  EXPECT_EQ(out[4], 30);
  ASSERT_EQ(c->setFrequency(88200), kOk);
  // After three frames at step 1 the cursor is at frame 3. At step 2 it reads frames 3 and 5,
  // which are 40 and 60.
  out = run(2);
  EXPECT_EQ(out[0], 40);
  EXPECT_EQ(out[2], 60);
  ASSERT_EQ(c->setFrequency(0), kOk);
  c->getFrequency(&hz);
  EXPECT_EQ(hz, 22050u);
  c->release();
}

TEST_F(Stepped, LoopingRepeatsTheWholeBufferWithoutAGap) {
  auto samples = ramp(100);
  Buffer* b = make(pcm(2, 16, 44100), stereo16(samples));
  b->play(kPlayLooping);
  // 350 output frames over a 100-frame loop is 3.5 passes, so sample i matches source sample i mod
  // 200.
  auto out = run(350);
  for (std::size_t i = 0; i < 700; ++i) ASSERT_EQ(out[i], samples[i % 200]) << i;
  std::uint32_t status = 0, play = 0;
  b->getStatus(&status);
  EXPECT_EQ(status, kStatusPlaying | kStatusLooping);
  b->getCurrentPosition(&play, nullptr);
  // 350 mod 100 = 50 frames, at 4 bytes each, is 200 bytes.
  EXPECT_EQ(play, 50u * 4);
  b->release();
}

TEST_F(Stepped, StopKeepsThePositionAndPlayOnAPlayingBufferDoesNotRestart) {
  auto samples = ramp(100);
  Buffer* b = make(pcm(2, 16, 44100), stereo16(samples));
  b->play(0);
  run(10);
  b->stop();
  // Stopped, so these 5 frames do not move the cursor from frame 10.
  auto silent = run(5);
  for (auto s : silent) EXPECT_EQ(s, 0);
  b->play(0);
  auto out = run(5);
  // The cursor resumes at frame 10, whose left sample is samples[20].
  EXPECT_EQ(out[0], samples[20]);
  b->play(kPlayLooping);  // only the looping flag changes
  out = run(1);
  // Frames 10–14 were played, so the cursor is at frame 15, which is samples[30].
  EXPECT_EQ(out[0], samples[30]);
  ASSERT_EQ(b->setCurrentPosition(4 * 90 + 3), kOk);  // rounded down to frame 90
  out = run(1);
  EXPECT_EQ(out[0], samples[180]);
  // 400 is the buffer size (100 frames × 4 bytes), one past the last byte.
  EXPECT_EQ(b->setCurrentPosition(400), E_INVALIDARG);
  b->release();
}

TEST_F(Stepped, DuplicatesShareDataButKeepTheirOwnState) {
  Buffer* a = make(pcm(1, 16, 44100), stereo16({1000, 2000, 3000, 4000}));
  Buffer* d = nullptr;
  ASSERT_EQ(device->duplicateBuffer(a, &d), kOk);
  // Written through the original, heard through the duplicate.
  void *p1, *p2;
  std::uint32_t n1, n2;
  // This writes the second mono frame (bytes 2–3) of the shared data.
  ASSERT_EQ(a->lock(2, 2, &p1, &n1, &p2, &n2, 0), kOk);
  std::int16_t v = 5000;
  std::memcpy(p1, &v, 2);
  a->unlock(p1, n1, p2, n2);
  // The duplicate is silenced but not playing here, so the output below is the original alone.
  ASSERT_EQ(d->setVolume(-10000), kOk);
  a->play(0);
  auto out = run(2);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[2], 5000);
  a->stop();
  d->setVolume(0);
  d->play(0);  // starts at its own position 0
  out = run(1);
  EXPECT_EQ(out[0], 1000);
  std::uint32_t status = 0;
  a->getStatus(&status);
  // Playing the duplicate did not restart the stopped original.
  EXPECT_EQ(status, 0u);
  a->release();  // the duplicate keeps the data alive
  out = run(1);
  // The duplicate's cursor moved to frame 1, the 5000 written through the original.
  EXPECT_EQ(out[0], 5000);
  d->release();
}

TEST_F(Stepped, NotificationsFireAtStartAtOffsetsAndAtTheLastByte) {
  const std::uint32_t frames = 1000, bytes = frames * 4;
  Buffer* b = make(pcm(2, 16, 44100), std::vector<std::uint8_t>(bytes));
  sys::Handle start = sys::createEvent(false, false), middle = sys::createEvent(false, false),
              last = sys::createEvent(false, false);
  // Byte offsets fall on frames 0, 400 and 999. The last byte, 3999, lies inside frame 999.
  NotifyPosition positions[] = {{0, start}, {400 * 4, middle}, {bytes - 1, last}};
  ASSERT_EQ(b->setNotificationPositions(positions, 3), kOk);
  // Each event is created auto-reset, so a successful zero-timeout wait also clears it.
  auto isSet = [](sys::Handle h) { return sys::waitFor(h, 0) == sys::kWaitSignalled; };
  b->play(0);
  run(1);
  EXPECT_TRUE(isSet(start));
  EXPECT_FALSE(isSet(middle));
  run(399);  // cursor now at frame 400: not yet passed
  EXPECT_FALSE(isSet(middle));
  run(1);
  // An offset fires once the cursor moves past its frame, not when it reaches it.
  EXPECT_TRUE(isSet(middle));
  run(598);  // at frame 999
  EXPECT_FALSE(isSet(last));
  run(1);
  EXPECT_TRUE(isSet(last));
  EXPECT_FALSE(isSet(start));  // a one-shot does not come round again
  // Looping: every pass fires each position once.
  b->play(kPlayLooping);
  // 2500 frames cross offset 0 three times, at frames 0, 1000 and 2000. An auto-reset event holds
  // at most one pending signal, though.
  run(2500);
  int starts = 0;
  while (isSet(start)) ++starts;  // auto-reset: consumed once
  EXPECT_EQ(starts, 1);
  // Positions cannot change while playing, nor lie outside the buffer.
  EXPECT_EQ(b->setNotificationPositions(positions, 3), kErrInvalidCall);
  b->stop();
  NotifyPosition outside{bytes, start};
  // Offset 4000 equals the buffer size and so lies outside it. The check runs after the stop, so
  // it is not the playing refusal.
  EXPECT_EQ(b->setNotificationPositions(&outside, 1), E_INVALIDARG);
  b->release();
  for (auto h : {start, middle, last}) sys::closeHandle(h);
}

TEST_F(Stepped, InactiveApplicationMutesBuffersWithoutFocusFlags) {
  Buffer* plain = make(pcm(1, 16, 44100), stereo16({1000, 1000}));
  Buffer* global = make(pcm(1, 16, 44100), stereo16({100, 100}), kCapCtrlVolume | kCapGlobalFocus);
  Buffer* sticky = make(pcm(1, 16, 44100), stereo16({10, 10}), kCapCtrlVolume | kCapStickyFocus);
  plain->play(kPlayLooping);
  global->play(kPlayLooping);
  sticky->play(kPlayLooping);
  // The levels 1000, 100 and 10 are distinct powers of ten, so the sum shows which buffers
  // sounded. 110 means only the plain buffer was muted.
  EXPECT_EQ(run(1)[0], 1110);
  device->setApplicationActive(false);
  EXPECT_EQ(run(1)[0], 110);
  device->setApplicationActive(true);
  EXPECT_EQ(run(1)[0], 1110);
  for (Buffer* b : {plain, global, sticky}) b->release();
}

TEST_F(Stepped, LockWrapsIntoTwoRegionsAndChecksItsRange) {
  Buffer* b = make(pcm(2, 16, 44100), std::vector<std::uint8_t>(400));
  void *p1, *p2;
  std::uint32_t n1, n2;
  // From offset 300 only 100 bytes remain, so the other 100 wrap to the start. p2 is the buffer
  // start and p1 is 300 bytes in.
  ASSERT_EQ(b->lock(300, 200, &p1, &n1, &p2, &n2, 0), kOk);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(n2, 100u);
  EXPECT_EQ(static_cast<std::uint8_t*>(p1) - static_cast<std::uint8_t*>(p2), 300);
  EXPECT_EQ(b->unlock(p1, n1, p2, n2), kOk);
  // 401 exceeds the 400-byte buffer, and offset 400 is past its end.
  EXPECT_EQ(b->lock(0, 401, &p1, &n1, &p2, &n2, 0), E_INVALIDARG);
  EXPECT_EQ(b->lock(400, 4, &p1, &n1, &p2, &n2, 0), E_INVALIDARG);
  b->release();
}

TEST_F(Stepped, BadBufferDescriptionsAreRefused) {
  Buffer* b = nullptr;
  PcmFormat f = pcm(2, 16, 44100);
  // A non-primary buffer needs a non-zero size and a format.
  EXPECT_EQ(device->createBuffer(BufferDesc{0, 0, &f}, &b), E_INVALIDARG);
  EXPECT_EQ(device->createBuffer(BufferDesc{0, 64, nullptr}, &b), E_INVALIDARG);
  PcmFormat bad = f;
  bad.bitsPerSample = 24;
  bad.blockAlign = 6;
  // 24-bit samples are refused, even with a consistent blockAlign.
  EXPECT_EQ(device->createBuffer(BufferDesc{0, 64, &bad}, &b), kErrBadFormat);
  bad = f;
  bad.blockAlign = 2;
  // blockAlign 2 does not match 2 channels × 16 bits.
  EXPECT_EQ(device->createBuffer(BufferDesc{0, 64, &bad}, &b), kErrBadFormat);
  bad = pcm(0, 16, 44100);
  EXPECT_EQ(device->createBuffer(BufferDesc{0, 64, &bad}, &b), kErrBadFormat);
  bad = pcm(1, 16, 50);
  EXPECT_EQ(device->createBuffer(BufferDesc{0, 64, &bad}, &b), kErrBadFormat);
  // No refusal wrote a buffer pointer.
  EXPECT_EQ(b, nullptr);
  // A primary buffer must have size 0, as the next test creates it.
  EXPECT_EQ(device->createBuffer(BufferDesc{kCapPrimaryBuffer, 64, nullptr}, &b), E_INVALIDARG);
}

TEST_F(Stepped, PrimaryBufferIsOneObjectThatRecordsItsFormat) {
  Buffer *p = nullptr, *q = nullptr;
  ASSERT_EQ(device->createBuffer(BufferDesc{kCapPrimaryBuffer, 0, nullptr}, &p), kOk);
  ASSERT_EQ(device->createBuffer(BufferDesc{kCapPrimaryBuffer, 0, nullptr}, &q), kOk);
  // Both creations return the same object, and each is released once below.
  EXPECT_EQ(p, q);
  PcmFormat f = pcm(2, 16, 44100);
  ASSERT_EQ(p->setFormat(f), kOk);
  PcmFormat back{};
  q->getFormat(&back);
  EXPECT_EQ(back.samplesPerSecond, 44100u);
  EXPECT_EQ(back.avgBytesPerSecond, 176400u);
  EXPECT_EQ(back.blockAlign, 4);
  PcmFormat bad = f;
  bad.avgBytesPerSecond = 1;
  // A byte rate inconsistent with rate × blockAlign is refused.
  EXPECT_EQ(p->setFormat(bad), kErrBadFormat);
  p->release();
  q->release();
}

TEST_F(Stepped, LostBuffersRefusePlayUntilRestoredBlank) {
  Buffer* b = make(pcm(1, 16, 44100), stereo16({1234, 1234}), kCapCtrlVolume);
  device->loseAllBuffers();
  std::uint32_t status = 0;
  b->getStatus(&status);
  EXPECT_EQ(status, kStatusLost);
  EXPECT_EQ(b->play(0), kErrBufferLost);
  ASSERT_EQ(b->restore(), kOk);
  ASSERT_EQ(b->play(0), kOk);
  // Restoring leaves the data silent, not the 1234 written before the loss.
  EXPECT_EQ(run(1)[0], 0);  // contents must be written again
  b->release();
}

TEST_F(Stepped, CaptureSinkSeesEveryMixedBlock) {
  Buffer* b = make(pcm(1, 16, 44100), stereo16({7, 8, 9}));
  std::vector<std::int16_t> captured;
  device->setCaptureSink(
      [&](const std::int16_t* s, std::size_t n) { captured.insert(captured.end(), s, s + 2 * n); });
  b->play(0);
  // A null output still mixes and feeds the sink.
  device->advance(3, nullptr);
  // An empty function removes the sink, so the next 5 frames are not captured but are still
  // counted: 3 + 5 = 8.
  device->setCaptureSink({});
  EXPECT_EQ(captured, (std::vector<std::int16_t>{7, 7, 8, 8, 9, 9}));
  device->advance(5, nullptr);
  EXPECT_EQ(device->framesMixed(), 8u);
  b->release();
}

TEST(DefaultDevice, FallsBackToTheNullDeviceWhenNoOutputOpens) {
  // An audio driver that does not exist makes SDL refuse, as on a machine
  // without a sound card.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Device* d = nullptr;
  ASSERT_EQ(Device::createDefault(&d), kOk);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isNull());
  // The real-time null device consumes the output: a one-shot buffer ends.
  PcmFormat f = pcm(1, 16, 44100);
  Buffer* b = nullptr;
  // 441 mono 16-bit frames is 882 bytes, 10 ms at 44100 Hz. The notification on its last byte
  // marks the end of play.
  ASSERT_EQ(d->createBuffer(BufferDesc{kCapCtrlPositionNotify, 441 * 2, &f}, &b), kOk);
  sys::Handle end = sys::createEvent(false, false);
  NotifyPosition n{441 * 2 - 1, end};
  b->setNotificationPositions(&n, 1);
  b->play(0);
  // The real-time device mixes with no advance calls, and 5000 ms bounds the wait.
  EXPECT_EQ(sys::waitFor(end, 5000), sys::kWaitSignalled);
  b->release();
  // release returns 0 here, with the only buffer already released.
  EXPECT_EQ(d->release(), 0u);
  sys::closeHandle(end);
}

TEST(DefaultDevice, FactorySeamReplacesTheDefaultDevice) {
  Device::setDefaultFactory([](Device** out) {
    *out = nullptr;
    return kErrNoDevice;
  });
  Device* d = nullptr;
  // The replacement factory's result and null pointer pass straight through createDefault.
  EXPECT_EQ(Device::createDefault(&d), kErrNoDevice);
  EXPECT_EQ(d, nullptr);
  // An empty factory restores the default, so later tests open real or null devices again.
  Device::setDefaultFactory({});
}
