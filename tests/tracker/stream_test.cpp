// MODSTREAM1 and XMSTREAM1 through the library's interface, on the stepped
// null device with the timers driven by a manual clock: errors and their
// order, the record fields, the tick timer's timing, notifications, pause and
// resume, the end of the song and the output level.
#include <gtest/gtest.h>
#include <host/sync.h>

#include <cmath>

#include "../audio_core/rig.h"
#include "modules.h"
#include "tracker/trackstream.h"

using namespace modtest;
using testrig::Rig;

namespace {

// Builds a MOD whose channel 0 strikes note 25 of sample 1 on each of rows 0 to rows-1, with a
// pattern break (effect D) on channel 1 of the last row; the sample's 2000 sine bytes loop whole,
// so a held note keeps sounding. The break leaves the one-order song, so it ends there unless the
// stream loops.
std::vector<std::uint8_t> simpleMod(int rows = 4) {
  ModWriter w;
  w.samples[0].data = sine8(2000, 1.0 / 40);
  w.samples[0].repeatLengthWords = 1000;
  for (int r = 0; r < rows; ++r) w.cell(0, r, 0, 25, 1);
  w.cell(0, rows - 1, 1, 0, 0, 0xD, 0);
  return w.bytes();
}

// Builds a 3-channel XM with one instrument whose 8-bit sine loops forward over all 2000 samples,
// and pattern 0 grown to 4 rows with a single note on row 0. The name is exactly 20 characters, so
// a read of the full name field can be compared whole.
std::vector<std::uint8_t> simpleXm() {
  XmWriter w;
  w.name = "a song name of 20 ch";
  w.channels = 3;
  XmWriter::InstrumentDef ins;
  XmWriter::SampleDef s;
  s.data = sine8(2000, 1.0 / 50);
  s.loopType = 1;
  s.loopLength = 2000;
  ins.samples.push_back(s);
  w.instruments.push_back(ins);
  w.grow(0, 4);
  w.cell(0, 0, 0, 49, 1);
  return w.bytes();
}

// Fills the record for a device-mode stream on a memory source and returns the interface's record.
// SourceData points into `bytes`, and the tests keep `bytes` alive for as long as the stream is
// used. By default EndFlags is 0, so the song does not loop, and ResumeVoices is 1.
template <class Record>
Record* memoryStream(Rig& rig, const std::vector<std::uint8_t>& bytes, std::uint32_t endFlags = 0,
                     std::uint32_t resume = 1) {
  const unsigned long id = std::is_same_v<Record, MODSTREAM1> ? KX_STREAM_MOD : KX_STREAM_XM;
  auto* s = static_cast<Record*>(rig.kx->GetStreamInterface(id));
  s->Mode = KX_MODE_DEVICE;
  s->ResumeVoices = resume;
  s->Source = KX_SOURCE_MEMORY;
  s->SourceData = bytes.data();
  s->SourceSize = static_cast<std::uint32_t>(bytes.size());
  s->EndFlags = endFlags;
  return s;
}

// Typed fixture: each TYPED_TEST runs once for MODSTREAM1 and once for XMSTREAM1, with module()
// giving the matching small module.
template <class Record>
struct StreamTest : ::testing::Test {
  static std::vector<std::uint8_t> module() {
    return std::is_same_v<Record, MODSTREAM1> ? simpleMod() : simpleXm();
  }
};
using Kinds = ::testing::Types<MODSTREAM1, XMSTREAM1>;
TYPED_TEST_SUITE(StreamTest, Kinds);

}  // namespace

// Each case puts an unaccepted value in Mode, ResumeVoices, Source or EndFlags. A failed
// Initialize must leave the record uninitialised, which the following Play confirms, and Kill
// clears it before the next case.
TYPED_TEST(StreamTest, InitializeChecksItsFieldsThenTheSourceThenTheFormatThenTheDevice) {
  Rig rig;
  const auto bytes = TestFixture::module();
  struct Case {
    std::uint32_t mode, resume, source, endFlags;
    std::uint32_t error;
  };
  for (const Case& k : {Case{3, 1, 2, 0, KX_ERR_INVALID_PARAMETER}, Case{2, 0, 2, 0, KX_ERR_INVALID_PARAMETER},
                        Case{2, 3, 2, 0, KX_ERR_INVALID_PARAMETER}, Case{2, 1, 3, 0, KX_ERR_INVALID_PARAMETER},
                        Case{2, 1, 0, 0, KX_ERR_INVALID_PARAMETER}, Case{2, 2, 2, 2, KX_ERR_INVALID_PARAMETER}}) {
    auto* s = memoryStream<TypeParam>(rig, bytes, k.endFlags, k.resume);
    s->Mode = k.mode;
    s->Source = k.source;
    EXPECT_EQ(s->Initialize(), 0);
    EXPECT_EQ(rig.lastError(), k.error);
    EXPECT_EQ(s->Play(), 0);
    EXPECT_EQ(rig.lastError(), KX_ERR_NOT_INITIALIZED);
    s->Kill();
  }
  // The later checks follow the order in the test's name. A missing file fails at the source with
  // errno as the detail. Readable junk then fails at the format check. Finally, a valid module
  // with no device fails only at the device check, with a zero detail.
  auto* s = memoryStream<TypeParam>(rig, bytes);
  s->Source = KX_SOURCE_FILE;
  s->FileName = "/nonexistent/module";
  EXPECT_EQ(s->Initialize(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_FILE_OPEN);
  EXPECT_EQ(rig.kx->LastErrorDetail, static_cast<std::uint32_t>(ENOENT));

  std::vector<std::uint8_t> junk(2000, 0x41);
  s->Source = KX_SOURCE_MEMORY;
  s->SourceData = junk.data();
  s->SourceSize = static_cast<std::uint32_t>(junk.size());
  EXPECT_EQ(s->Initialize(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_FORMAT);

  s->SourceData = bytes.data();
  s->SourceSize = static_cast<std::uint32_t>(bytes.size());
  host::sound::Device* device = rig.kx->DirectSound;
  rig.kx->DirectSound = nullptr;
  EXPECT_EQ(s->Initialize(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_DIRECTSOUND);
  EXPECT_EQ(rig.kx->LastErrorDetail, 0u);
  rig.kx->DirectSound = device;

  // Once Initialize has succeeded, a second call is refused rather than setting the stream up
  // again.
  ASSERT_EQ(s->Initialize(), 1);
  EXPECT_EQ(s->Initialize(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_ALREADY_INITIALIZED);
  EXPECT_EQ(s->Kill(), 1);
}

// Before Initialize, Erase and RefreshDynamicUserInfo both fail. A successful Initialize registers
// the stream once.
TYPED_TEST(StreamTest, OperationsCheckTheirArgumentsAndTheStreamsState) {
  Rig rig;
  const auto bytes = TestFixture::module();
  auto* s = memoryStream<TypeParam>(rig, bytes);
  EXPECT_EQ(s->Erase(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_NOT_INITIALIZED);
  EXPECT_EQ(s->RefreshDynamicUserInfo(0), 0);
  ASSERT_EQ(s->Initialize(), 1);
  const unsigned long id = std::is_same_v<TypeParam, MODSTREAM1> ? KX_STREAM_MOD : KX_STREAM_XM;
  EXPECT_EQ(kx::registeredCount(), 1);
  (void)id;

  // The volume must lie in 0..1, and NaN is refused as well. The accepted 0.25 is read back later
  // as MasterVolume.
  EXPECT_EQ(s->SetVolume(1.01f), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_OUT_OF_RANGE);
  EXPECT_EQ(s->SetVolume(std::nanf("")), 0);
  EXPECT_EQ(s->SetVolume(0.25f), 1);
  // simpleMod has a single order, so position 1 is past the end.
  EXPECT_EQ(s->SeekPosSong(1), 0);  // one order
  EXPECT_EQ(rig.lastError(), KX_ERR_OUT_OF_RANGE);
  EXPECT_EQ(s->SeekPosSong(0), 1);

  // A notify list may hold at most 256 entries. A negative count is refused, and so is a null list
  // with a nonzero count.
  std::vector<st_KX_Notify> list(257);
  EXPECT_EQ(s->SetNotifyList(list.data(), 257), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_OUT_OF_RANGE);
  EXPECT_EQ(s->SetNotifyList(list.data(), -1), 0);
  EXPECT_EQ(s->SetNotifyList(nullptr, 3), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_INVALID_PARAMETER);
  EXPECT_EQ(s->SetNotifyList(list.data(), 256), 1);

  // With no primary buffer the call fails. Once one exists, only the argument 1 is accepted, and
  // it sets 44.1 kHz 16-bit stereo, which is 44100 x 2 channels x 2 bytes = 176400 bytes a second.
  EXPECT_EQ(s->SetPrimaryDSBuffer(1), 0);  // no primary buffer
  EXPECT_EQ(rig.lastError(), KX_ERR_INVALID_PARAMETER);
  host::sound::BufferDesc desc{host::sound::kCapPrimaryBuffer, 0, nullptr};
  ASSERT_EQ(rig.device->createBuffer(desc, &rig.kx->PrimaryBuffer), host::kOk);
  EXPECT_EQ(s->SetPrimaryDSBuffer(2), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_OUT_OF_RANGE);
  EXPECT_EQ(s->SetPrimaryDSBuffer(1), 1);
  host::sound::PcmFormat f{};
  rig.kx->PrimaryBuffer->getFormat(&f);
  EXPECT_EQ(f.samplesPerSecond, 44100u);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.bitsPerSample, 16);
  EXPECT_EQ(f.avgBytesPerSecond, 176400u);

  // Play does not restart a stream that is already playing. The notify list is also locked while
  // playing.
  ASSERT_EQ(s->Play(), 1);
  EXPECT_EQ(s->Play(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_ALREADY_PLAYING);
  EXPECT_EQ(s->SetNotifyList(list.data(), 1), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_INVALID_PARAMETER);
  // An unmodified MOD reports the default tempo 125 and speed 6 here.
  ASSERT_EQ(s->RefreshDynamicUserInfo(0), 1);
  EXPECT_EQ(s->Playing, 1u);
  EXPECT_FLOAT_EQ(s->MasterVolume, 0.25f);
  EXPECT_EQ(s->Tempo, 125);
  EXPECT_EQ(s->Speed, 6);

  // Erase returns to the created state with the fields kept; it can be
  // initialised again.
  EXPECT_EQ(s->Erase(), 1);
  // Erase drops the registration and stops the tick timer.
  EXPECT_EQ(kx::registeredCount(), 0);
  EXPECT_EQ(host::timer::activeCount(), 0);
  EXPECT_EQ(s->Play(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_NOT_INITIALIZED);
  ASSERT_EQ(s->Initialize(), 1);
  EXPECT_EQ(s->Kill(), 1);
  // After Kill, no timer-period requests remain outstanding. The primary buffer was made by this
  // test, so the test releases it.
  EXPECT_EQ(host::timer::periodRequests(), 0);
  rig.kx->PrimaryBuffer->release();
  rig.kx->PrimaryBuffer = nullptr;
}

// Every registry slot is taken by dummy entries, so Initialize must fail. After one slot is freed
// it succeeds. Once all dummies are gone, a count of 1 shows the failed attempt left no entry of
// its own.
TYPED_TEST(StreamTest, AFullRegistryRefusesInitializeAndLeavesNothingBehind) {
  Rig rig;
  const auto bytes = TestFixture::module();
  std::vector<int> fillers(kx::kRegistrySlots);
  for (int& f : fillers) ASSERT_TRUE(kx::registerStream(&f, KX_STREAM_WAV));
  auto* s = memoryStream<TypeParam>(rig, bytes);
  EXPECT_EQ(s->Initialize(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_REGISTRY_FULL);
  kx::unregisterStream(&fillers[0]);
  ASSERT_EQ(s->Initialize(), 1);
  for (int& f : fillers) kx::unregisterStream(&f);
  EXPECT_EQ(kx::registeredCount(), 1);
  s->Kill();
}

// A MOD always has 4 channels and 64-row patterns. PanPower starts at 0.5, must stay within range
// (1.5 is refused), and a new value shows after a refresh.
TEST(TrackerStream, RecordFieldsAfterInitialize) {
  Rig rig;
  const auto modBytes = simpleMod();
  auto* m = memoryStream<MODSTREAM1>(rig, modBytes);
  ASSERT_EQ(m->Initialize(), 1);
  EXPECT_EQ(m->Channels, 4u);
  EXPECT_FLOAT_EQ(m->PanPower, 0.5f);
  EXPECT_EQ(m->SetPanPower(1.5f), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_OUT_OF_RANGE);
  EXPECT_EQ(m->SetPanPower(0.0f), 1);
  m->RefreshDynamicUserInfo(0);
  EXPECT_FLOAT_EQ(m->PanPower, 0.0f);
  EXPECT_EQ(m->PatternRows, 64);
  m->Kill();

  // SongName is read as 20 bytes, not as a terminated string. PatternRows is 4 because of the
  // grown pattern.
  const auto xmBytes = simpleXm();
  auto* x = memoryStream<XMSTREAM1>(rig, xmBytes);
  ASSERT_EQ(x->Initialize(), 1);
  EXPECT_EQ(x->Channels, 3u);
  ASSERT_NE(x->SongName, nullptr);
  EXPECT_EQ(std::string(x->SongName, 20), "a song name of 20 ch");
  x->RefreshDynamicUserInfo(0);
  EXPECT_EQ(x->PatternRows, 4);
  x->Kill();
}

// At tempo 125 the timer period is 20 ms. Each 1 ms step that adds a tick with tickInRow() == 1
// marks a row's first tick, so row k must start at 20 + 120k ms; for example, row 3 starts at 380
// ms. Looping keeps rows coming for the whole 4800 ms.
TEST(TrackerTimer, Tempo125TicksEvery20MsAndRowsStartEvery120Ms) {
  Rig rig;
  const auto bytes = simpleMod(64);
  auto* s = memoryStream<MODSTREAM1>(rig, bytes, KX_END_LOOP);
  ASSERT_EQ(s->Initialize(), 1);
  ASSERT_EQ(s->Play(), 1);
  kx::tracker::Player* p = kx::trackerPlayerOf(s);
  EXPECT_EQ(p->timerPeriodMs(), 20u);
  std::vector<std::uint64_t> rowStarts;
  for (int ms = 0; ms < 120 * 40; ++ms) {
    const std::uint64_t before = p->ticks();
    rig.step(1);
    if (p->ticks() != before && p->tickInRow() == 1) rowStarts.push_back(rig.elapsedMs);
  }
  ASSERT_EQ(rowStarts.size(), 40u);
  for (std::size_t i = 0; i < rowStarts.size(); ++i) EXPECT_EQ(rowStarts[i], 20 + 120 * i) << i;
  s->Kill();
}

// Effect F with 150 sets a 16.667 ms tick, making a 100 ms row. Row 32 sets 100, giving 25 ms
// ticks and 150 ms rows. Row 0's first tick still comes at 20 ms.
TEST(TrackerTimer, Tempo150KeepsTheExactTickOnAverageAndATempoChangeMovesThePeriodInPlace) {
  Rig rig;
  ModWriter w;
  w.samples[0].data = sine8(2000, 1.0 / 40);
  w.orders = {0, 0, 0, 0};
  w.cell(0, 0, 0, 25, 1, 0xF, 150);
  w.cell(0, 32, 0, 0, 0, 0xF, 100);
  const auto bytes = w.bytes();
  auto* s = memoryStream<MODSTREAM1>(rig, bytes);
  ASSERT_EQ(s->Initialize(), 1);
  ASSERT_EQ(s->Play(), 1);
  kx::tracker::Player* p = kx::trackerPlayerOf(s);
  std::vector<double> rowStarts;
  int timers = 0;
  for (int ms = 0; ms < 10000; ++ms) {
    const std::uint64_t before = p->ticks();
    rig.step(1);
    timers = std::max(timers, host::timer::activeCount());
    if (p->ticks() != before && p->tickInRow() == 1) rowStarts.push_back(static_cast<double>(rig.elapsedMs));
  }
  EXPECT_EQ(timers, 1);  // never a second timer: the period changed in place
  ASSERT_GE(rowStarts.size(), 60u);
  // Row 0 starts at 20 ms (tempo 125's first tick), then rows of 6 x 16.667 ms
  // up to row 32, then 6 x 25 ms. No drift: each row within one timer period
  // of the exact time.
  // (Orders repeat pattern 0, whose row 0 sets 150 again: rows from 64 on are
  // not checked.)
  for (std::size_t i = 1; i < 64; ++i) {
    // Row 32 starts at 20 + 3200 = 3220 ms, so row 40 is expected at 3220 + 8 x 150 = 4420 ms. The
    // 16 ms tolerance is one period at tempo 150, so any drift would push later rows past it.
    const double exact = i <= 32 ? 20.0 + i * 100.0 : 20.0 + 3200.0 + (i - 32) * 150.0;
    EXPECT_NEAR(rowStarts[i], exact, 16.0) << "row " << i;
  }
  s->Kill();
}

// Entry 0 fires on any note and entry 1 only on note 13. Entry 3 fires on row 1, whose cell has
// instrument 2, and not on row 0's instrument 1, so its value counts instruments from zero.
TEST(TrackerStream, NotificationsFireOnTheirNotesEffectsAndInstrumentsFromACopiedList) {
  Rig rig;
  ModWriter w;
  w.samples[0].data = sine8(2000, 1.0 / 40);
  w.samples[1].data = sine8(2000, 1.0 / 40);
  w.cell(0, 0, 0, 25, 1);
  w.cell(0, 1, 1, 0, 2, 0xC, 0x10);
  w.cell(0, 2, 2, 13, 0);
  const auto bytes = w.bytes();
  auto* s = memoryStream<MODSTREAM1>(rig, bytes, KX_END_LOOP);
  ASSERT_EQ(s->Initialize(), 1);
  std::vector<host::sys::Handle> events;
  for (int i = 0; i < 4; ++i) events.push_back(host::sys::createEvent(true, false));
  st_KX_Notify list[4] = {{KX_NOTIFY_NOTE, 0, -1, events[0]},
                          {KX_NOTIFY_NOTE, 0, 13, events[1]},
                          {KX_NOTIFY_EFFECT, 0, 0xC, events[2]},
                          {KX_NOTIFY_INSTRUMENT, 0, 1, events[3]}};
  ASSERT_EQ(s->SetNotifyList(list, 4), 1);
  // Entry 1 still fires on row 2 after this change, which shows the stream does not read the
  // caller's array.
  list[1].Value = 99;  // the stream keeps its own copy
  // Polls each event without waiting and resets it, so each check sees only what fired since the
  // last one.
  auto fired = [&] {
    std::vector<int> f;
    for (int i = 0; i < 4; ++i) {
      if (host::sys::waitFor(events[static_cast<std::size_t>(i)], 0) == host::sys::kWaitSignalled) f.push_back(i);
      host::sys::resetEvent(events[static_cast<std::size_t>(i)]);
    }
    return f;
  };
  ASSERT_EQ(s->Play(), 1);
  // The first tick comes at 20 ms and each later row 120 ms after the one before, so each step
  // lands just past one row's first tick.
  rig.step(20);  // row 0
  EXPECT_EQ(fired(), (std::vector<int>{0}));
  rig.step(120);  // row 1
  EXPECT_EQ(fired(), (std::vector<int>{2, 3}));
  rig.step(120);  // row 2
  EXPECT_EQ(fired(), (std::vector<int>{0, 1}));
  rig.step(120);  // row 3: nothing
  EXPECT_EQ(fired(), (std::vector<int>{}));
  s->Kill();
  for (auto e : events) host::sys::closeHandle(e);
}

// The looping sample keeps the row-0 note audible after a resume. Within the next 100 ms only
// ResumeVoices 1 brings it back, since no new note arrives.
TEST(TrackerStream, PauseStopsTheVoicesAndPlayResumesThemOnlyWithResumeVoices1) {
  for (std::uint32_t resume : {1u, 2u}) {
    Rig rig;
    ModWriter w;
    w.samples[0].data = sine8(2000, 1.0 / 40);
    w.samples[0].repeatLengthWords = 1000;
    w.cell(0, 0, 0, 25, 1);  // one note, then 63 empty rows
    const auto bytes = w.bytes();
    auto* s = memoryStream<MODSTREAM1>(rig, bytes, KX_END_LOOP, resume);
    ASSERT_EQ(s->Initialize(), 1);
    ASSERT_EQ(s->Play(), 1);
    rig.step(100);
    ASSERT_EQ(s->Pause(), 1);
    const std::size_t pausedAt = rig.out.size();
    rig.step(100);
    for (std::size_t i = pausedAt; i < rig.out.size(); ++i) ASSERT_EQ(rig.out[i], 0);
    ASSERT_EQ(s->RefreshDynamicUserInfo(0), 1);
    EXPECT_EQ(s->Playing, 0u);
    ASSERT_EQ(s->Play(), 1);
    const std::size_t resumedAt = rig.out.size();
    rig.step(100);
    bool sound = false;
    for (std::size_t i = resumedAt; i < rig.out.size(); ++i) sound = sound || rig.out[i] != 0;
    EXPECT_EQ(sound, resume == 1) << "ResumeVoices " << resume;
    s->Kill();
  }
}

// Two rows of 120 ms end the unlooped song well within 300 ms. Afterwards the position is back at
// order 0, and Play starts again.
TEST(TrackerStream, SongWithoutLoopEndsWithPlaying0) {
  Rig rig;
  const auto bytes = simpleMod(2);  // rows 0 and 1, then a break past the end
  auto* s = memoryStream<MODSTREAM1>(rig, bytes);
  ASSERT_EQ(s->Initialize(), 1);
  ASSERT_EQ(s->Play(), 1);
  rig.step(300);
  ASSERT_EQ(s->RefreshDynamicUserInfo(0), 1);
  EXPECT_EQ(s->Playing, 0u);
  EXPECT_EQ(s->SongPosition, 0);
  EXPECT_EQ(s->Play(), 1);  // plays again from the start
  s->Kill();
}

// The voice's output is the full 8-bit value scaled to 16 bits (127 x 256) and then quartered,
// which is 2000 x log10(1/4) ≈ -1204 hundredths of a dB. With PanPower 0, the last frame's left
// and right samples come out equal.
TEST(TrackerStream, AFullVolumeVoiceSitsTwelveDecibelsBelowFullScale) {
  Rig rig;
  ModWriter w;
  w.samples[0].data.assign(2000, 127);  // a constant full-scale 8-bit value
  w.samples[0].repeatLengthWords = 1000;
  w.cell(0, 0, 0, 25, 1);
  const auto bytes = w.bytes();
  auto* s = memoryStream<MODSTREAM1>(rig, bytes);
  ASSERT_EQ(s->Initialize(), 1);
  ASSERT_EQ(s->SetPanPower(0.0f), 1);
  ASSERT_EQ(s->Play(), 1);
  rig.step(100);
  const double full = 127 * 256;
  const double level = rig.out[rig.out.size() - 2];
  EXPECT_NEAR(20 * std::log10(level / full), 20 * std::log10(0.25), 0.05);  // 2000 x log10(1/4) cB
  EXPECT_EQ(rig.out[rig.out.size() - 2], rig.out[rig.out.size() - 1]);      // centred
  s->Kill();
}
