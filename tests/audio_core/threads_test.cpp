// The library's threads at work: streams erased, re-initialised, sought and
// released while the real-time null device mixes, the service thread refills
// and end timers fire; and ShutDown with streams still playing. Run under the
// thread and address sanitizers by `make test`.
#include <gtest/gtest.h>
#include <host/sound.h>
#include <korvax1x.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

std::vector<std::uint8_t> wavFile(std::uint32_t rate, std::size_t frames) {
  std::vector<std::uint8_t> b;
  auto put = [&](const void* p, std::size_t n) {
    auto* c = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  };
  auto u32 = [&](std::uint32_t v) { put(&v, 4); };
  auto u16 = [&](std::uint16_t v) { put(&v, 2); };
  put("RIFF", 4), u32(static_cast<std::uint32_t>(36 + frames * 2)), put("WAVE", 4);
  put("fmt ", 4), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  put("data", 4), u32(static_cast<std::uint32_t>(frames * 2));
  for (std::size_t i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>(i * 977));
  return b;
}

struct Live {
  KORVAX1* kx = nullptr;
  Live() {
    kx = static_cast<KORVAX1*>(KX_GetInterface(KX_INTERFACE_VERSION));
    EXPECT_EQ(kx->Init(0), 1);
    host::sound::Device* d = nullptr;
    EXPECT_EQ(host::sound::Device::createNull(host::sound::Device::NullMode::RealTime, &d), host::kOk);
    kx->DirectSound = d;
  }
  WAVSTREAM1* stream(const std::vector<std::uint8_t>& file, std::uint32_t flags) {
    auto* s = static_cast<WAVSTREAM1*>(kx->GetStreamInterface(KX_STREAM_WAV));
    s->Mode = KX_MODE_DEVICE;
    s->Source = KX_SOURCE_MEMORY;
    s->SourceData = file.data();
    s->SourceSize = static_cast<std::uint32_t>(file.size());
    s->EndFlags = flags;
    return s;
  }
};

}  // namespace

TEST(LibraryThreads, EraseDuringPlaybackAndEndsOnBackgroundThreads) {
  Live live;
  // Long streamed sounds (segments refilled by the service thread), short
  // whole sounds that end every few milliseconds (stopped or erased by it),
  // and one that ends through the end timer after a seek close to its end.
  auto longFile = wavFile(2000, 2000 * 4);
  auto shortFile = wavFile(2000, 10);
  std::vector<WAVSTREAM1*> streams;
  for (std::uint32_t flags : {KX_STREAMING, KX_STREAMING | KX_END_LOOP, KX_STREAMING | KX_END_ERASE}) {
    streams.push_back(live.stream(longFile, flags));
  }
  for (std::uint32_t flags : {0u, KX_END_ERASE, KX_END_LOOP})
    streams.push_back(live.stream(shortFile, flags));
  for (auto* s : streams) ASSERT_EQ(s->Initialize(), 1);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int round = 0;
  while (std::chrono::steady_clock::now() < until) {
    for (std::size_t i = 0; i < streams.size(); ++i) {
      WAVSTREAM1* s = streams[i];
      if (s->RefreshDynamicUserInfo(0) == 0) {
        // Erased by its end (or never initialised): bring it back.
        ASSERT_EQ(s->Initialize(), 1) << i;
      }
      if (!s->Playing) s->Play();
      if ((round + i) % 7 == 0) {
        ASSERT_EQ(s->Erase(), 1);
        ASSERT_EQ(s->Initialize(), 1);
        s->Play();
      }
      if (i == 2 && round % 50 == 0) s->Seek(0.99f);
      s->SetVolume(static_cast<float>(round % 10) / 10.0f);
    }
    ++round;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GT(round, 10);  // the loop did run while the threads worked
  for (auto* s : streams) s->Kill();
  live.kx->ShutDown();
  delete live.kx;
}

TEST(LibraryThreads, ShutDownWithLiveStreams) {
  Live live;
  auto longFile = wavFile(2000, 2000 * 4);
  std::vector<WAVSTREAM1*> streams;
  for (int i = 0; i < 4; ++i) {
    streams.push_back(live.stream(longFile, i % 2 ? KX_STREAMING : KX_END_LOOP));
    ASSERT_EQ(streams.back()->Initialize(), 1);
    ASSERT_EQ(streams.back()->Play(), 1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  live.kx->ShutDown();  // joins the service thread and releases the device
  EXPECT_EQ(live.kx->DirectSound, nullptr);
  // The streams still own their buffers; killing them afterwards is clean.
  for (auto* s : streams) EXPECT_EQ(s->Kill(), 1);
  delete live.kx;
}
