// The library object: versions, Init flags, errors, stream creation and the
// lifecycle of a stream, the registry, and what the shared library exports.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <host/sound.h>
#include <korvax1x.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine.h"
#include "rig.h"

using namespace testrig;

// The records keep the field order of the interface with natural pointer width.
static_assert(sizeof(void*) != 8 || offsetof(KORVAX1, LastErrorDetail) == 20);
// Each offset check is active only where pointers are 8 bytes wide; on other widths the left
// operand is true and the assertion passes without testing anything, so moving or resizing a field
// in the interface records breaks only 64-bit builds.
static_assert(sizeof(void*) != 8 || offsetof(MP3STREAM1, FileName) == 24);
static_assert(sizeof(void*) != 8 || offsetof(MP3STREAM1, EndFlags) == 48);
static_assert(sizeof(void*) != 8 || offsetof(MP3STREAM1, BitRateInfo) == 64);
static_assert(sizeof(void*) != 8 || offsetof(MP3STREAM1, DSBuffer) == 72);
static_assert(sizeof(void*) != 8 || offsetof(MP3STREAM1, Format) == 88);
static_assert(sizeof(void*) != 8 || offsetof(WAVSTREAM1, EndFlags) == 40);
static_assert(sizeof(void*) != 8 || offsetof(WAVSTREAM1, DataSize) == 60);
static_assert(sizeof(void*) != 8 || offsetof(WAVSTREAM1, Format) == 64);
static_assert(sizeof(void*) != 8 || offsetof(RAWSTREAM1, Format) == 48);
static_assert(sizeof(void*) != 8 || offsetof(RAWSTREAM1, LengthMs) == 68);
static_assert(sizeof(void*) != 8 || offsetof(MODSTREAM1, Playing) == 44);
static_assert(sizeof(void*) != 8 || offsetof(MODSTREAM1, Row) == 56);
static_assert(sizeof(void*) != 8 || offsetof(MODSTREAM1, Tempo) == 62);
static_assert(sizeof(void*) != 8 || offsetof(MODSTREAM1, Channels) == 64);
static_assert(sizeof(void*) != 8 || offsetof(XMSTREAM1, Row) == 52);
static_assert(sizeof(void*) != 8 || offsetof(XMSTREAM1, SongName) == 64);
// Unlike the checks above, the notify record's offsets are tested whatever the pointer width.
static_assert(offsetof(st_KX_Notify, Value) == 2 && offsetof(st_KX_Notify, Event) == 4);

// An unsupported version gives null, and each supported call returns a distinct object whose
// device pointers and error fields start cleared; the test frees both with plain delete.
TEST(Library, VersionsAndObjects) {
  EXPECT_EQ(KX_GetInterface(0x10101), nullptr);
  auto* a = static_cast<KORVAX1*>(KX_GetInterface(65792));
  auto* b = static_cast<KORVAX1*>(KX_GetInterface(65792));
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->PrimaryBuffer, nullptr);
  EXPECT_EQ(a->DirectSound, nullptr);
  EXPECT_EQ(a->LastError, 0u);
  EXPECT_EQ(a->LastErrorDetail, 0u);
  EXPECT_EQ(KX_GetDLLVersion(), 256);
  delete a;
  delete b;
}

// Init(0) succeeds without creating a device or primary buffer, so the follow-up Init that asks
// only for a primary buffer finds no DirectSound and records the device error.
TEST(Library, InitZeroLeavesTheDeviceToTheCaller) {
  auto* k = static_cast<KORVAX1*>(KX_GetInterface(KX_INTERFACE_VERSION));
  ASSERT_EQ(k->Init(0), 1);
  EXPECT_EQ(k->PrimaryBuffer, nullptr);
  EXPECT_EQ(k->DirectSound, nullptr);
  // Init with the primary-buffer flag needs a device.
  EXPECT_EQ(k->Init(KX_INIT_PRIMARY_BUFFER), 0);
  EXPECT_EQ(k->LastError, KX_ERR_DIRECTSOUND);
  k->ShutDown();
  delete k;
}

TEST(Library, InitThreeWorksWithoutASoundCardAndShutDownReleasesTheDevice) {
  // The overwrite flag 1 replaces any existing value, and the variable stays set for the rest of
  // the test program; an unknown driver name makes audio opening fail, so Init must succeed with a
  // null device instead.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);  // as on a machine with no sound card
  auto* k = static_cast<KORVAX1*>(KX_GetInterface(KX_INTERFACE_VERSION));
  ASSERT_EQ(k->Init(KX_INIT_DIRECTSOUND | KX_INIT_PRIMARY_BUFFER), 1) << std::hex << k->LastError;
  ASSERT_NE(k->DirectSound, nullptr);
  ASSERT_NE(k->PrimaryBuffer, nullptr);
  EXPECT_TRUE(k->DirectSound->isNull());
  // Priority 0 is accepted and 7 is refused with the system error recorded.
  EXPECT_EQ(k->SetInternalPriority(0), 1);
  EXPECT_EQ(k->SetInternalPriority(7), 0);
  EXPECT_EQ(k->LastError, KX_ERR_SYSTEM);
  k->ShutDown();
  EXPECT_EQ(k->DirectSound, nullptr);
  EXPECT_EQ(k->PrimaryBuffer, nullptr);
  delete k;
}

TEST(Library, UnknownStreamIdAndErrorRecord) {
  Rig rig;
  // The record starts as {1, 1} so the checks prove GetLastError wrote both fields, Detail
  // included.
  EXPECT_EQ(rig.kx->GetStreamInterface(0x60001), nullptr);
  st_KX_ERRORFORMAT e{1, 1};
  rig.kx->GetLastError(&e);
  EXPECT_EQ(e.Code, 0x8000001Au);
  EXPECT_EQ(e.Detail, 0u);
  // Nothing is cleared by reading it.
  rig.kx->GetLastError(&e);
  EXPECT_EQ(e.Code, 0x8000001Au);
}

TEST(Library, StreamLifecycleCreatedInitialisedErasedAgain) {
  Rig rig;
  // 4410 sample frames at 44100 Hz is the 100 ms that LengthMs must report below.
  auto pcm = stereoPattern(4410);
  auto file = WavBuilder().fmt(2, 44100, 16).data(pcm).done();
  auto* s = static_cast<WAVSTREAM1*>(rig.kx->GetStreamInterface(KX_STREAM_WAV));
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->State, nullptr);
  // The stream and its State exist from creation, yet Play and Erase are refused until Initialize
  // has run.
  EXPECT_EQ(s->Play(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_NOT_INITIALIZED);
  EXPECT_EQ(s->Erase(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_NOT_INITIALIZED);
  s->Mode = KX_MODE_DEVICE;
  s->Source = KX_SOURCE_MEMORY;
  s->SourceData = file.data();
  s->SourceSize = static_cast<std::uint32_t>(file.size());
  // Initialize adds the stream to the registry, which is why the count becomes 1 and a second
  // Initialize is refused.
  ASSERT_EQ(s->Initialize(), 1);
  EXPECT_EQ(s->DataSize, pcm.size());
  EXPECT_EQ(s->LengthMs, 100u);
  ASSERT_NE(s->Format, nullptr);
  EXPECT_EQ(s->Format->samplesPerSecond, 44100u);
  EXPECT_EQ(kx::registeredCount(), 1);
  EXPECT_EQ(s->Initialize(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_ALREADY_INITIALIZED);
  EXPECT_EQ(s->Play(), 1);
  EXPECT_EQ(s->Play(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_ALREADY_PLAYING);
  // Erase removes the stream from the registry and returns it to the uninitialised state, so Play
  // fails again while the object itself stays alive.
  ASSERT_EQ(s->Erase(), 1);
  EXPECT_EQ(kx::registeredCount(), 0);
  EXPECT_EQ(s->Play(), 0);
  // The public fields stay; new values take effect at the next Initialize.
  EXPECT_EQ(s->SourceData, file.data());
  // Mono 8-bit data of 22050 bytes at 22050 Hz is one second, so LengthMs of 1000 shows Initialize
  // re-read the new source fields rather than reusing the old file's values.
  auto mono = WavBuilder().fmt(1, 22050, 8).data(std::vector<std::uint8_t>(22050, 0x80)).done();
  s->SourceData = mono.data();
  s->SourceSize = static_cast<std::uint32_t>(mono.size());
  ASSERT_EQ(s->Initialize(), 1);
  EXPECT_EQ(s->LengthMs, 1000u);
  EXPECT_EQ(s->Kill(), 1);
  EXPECT_EQ(kx::registeredCount(), 0);
}

TEST(Library, KillFreesAStreamThatWasNeverInitialised) {
  Rig rig;
  // Run under the address sanitizer: a leak here fails the build's test run.
  for (unsigned long id : {KX_STREAM_WAV, KX_STREAM_RAW, KX_STREAM_MOD, KX_STREAM_XM}) {
    void* s = rig.kx->GetStreamInterface(id);
    ASSERT_NE(s, nullptr);
    long killed = 0;
    switch (id) {
      case KX_STREAM_WAV:
        killed = static_cast<WAVSTREAM1*>(s)->Kill();
        break;
      case KX_STREAM_RAW:
        killed = static_cast<RAWSTREAM1*>(s)->Kill();
        break;
      case KX_STREAM_MOD:
        killed = static_cast<MODSTREAM1*>(s)->Kill();
        break;
      default:
        killed = static_cast<XMSTREAM1*>(s)->Kill();
        break;
    }
    EXPECT_EQ(killed, 0);
    EXPECT_EQ(rig.lastError(), KX_ERR_NOT_INITIALIZED);
  }
}

TEST(Library, InvalidFieldsAreRefused) {
  Rig rig;
  auto pcm = stereoPattern(100);
  auto file = WavBuilder().fmt(2, 44100, 16).data(pcm).done();
  auto* s = static_cast<WAVSTREAM1*>(rig.kx->GetStreamInterface(KX_STREAM_WAV));
  struct Case {
    // Every field is reset on each pass, so each case differs in one place only: memory mode,
    // unknown source 3, end flag 8, or a file source naming a missing file, which alone yields the
    // file-open error.
    std::uint32_t mode, source, endFlags, code;
  } cases[] = {{KX_MODE_MEMORY, KX_SOURCE_MEMORY, 0, KX_ERR_INVALID_PARAMETER},
               {KX_MODE_DEVICE, 3, 0, KX_ERR_INVALID_PARAMETER},
               {KX_MODE_DEVICE, KX_SOURCE_MEMORY, 8, KX_ERR_INVALID_PARAMETER},
               {KX_MODE_DEVICE, KX_SOURCE_FILE, 0, KX_ERR_FILE_OPEN}};
  for (const Case& c : cases) {
    s->Mode = c.mode;
    s->Source = c.source;
    s->EndFlags = c.endFlags;
    s->FileName = "no/such/file.wav";
    s->SourceData = file.data();
    s->SourceSize = static_cast<std::uint32_t>(file.size());
    EXPECT_EQ(s->Initialize(), 0);
    EXPECT_EQ(rig.lastError(), c.code);
  }
  // A library object without a device: the device failure, not a crash.
  rig.kx->DirectSound = nullptr;
  s->Mode = KX_MODE_DEVICE;
  s->Source = KX_SOURCE_MEMORY;
  s->EndFlags = 0;
  EXPECT_EQ(s->Initialize(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_DIRECTSOUND);
  EXPECT_EQ(rig.kx->LastErrorDetail, 0u);
  rig.kx->DirectSound = rig.device;
  ASSERT_EQ(s->Initialize(), 1);
  // No primary buffer: SetPrimaryDSBuffer is refused.
  EXPECT_EQ(s->SetPrimaryDSBuffer(1), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_INVALID_PARAMETER);
  s->Kill();
}

TEST(Library, FullRegistryRefusesAndStaysUsable) {
  Rig rig;
  // A 16-byte silent file keeps 256 initialised streams cheap; make returns a stream that is
  // configured but not yet initialised.
  auto file = WavBuilder().fmt(1, 8000, 8).data(std::vector<std::uint8_t>(16, 0x80)).done();
  auto make = [&] {
    auto* s = static_cast<WAVSTREAM1*>(rig.kx->GetStreamInterface(KX_STREAM_WAV));
    s->Mode = KX_MODE_DEVICE;
    s->Source = KX_SOURCE_MEMORY;
    s->SourceData = file.data();
    s->SourceSize = static_cast<std::uint32_t>(file.size());
    return s;
  };
  std::vector<WAVSTREAM1*> streams;
  // The loop fills exactly kRegistrySlots entries, which the count check below expects to be 256.
  for (int i = 0; i < kx::kRegistrySlots; ++i) {
    streams.push_back(make());
    ASSERT_EQ(streams.back()->Initialize(), 1) << i;
  }
  // The extra stream is refused with the registry-full error, stays usable, and initialises once
  // Kill has freed one slot.
  WAVSTREAM1* extra = make();
  EXPECT_EQ(extra->Initialize(), 0);
  EXPECT_EQ(rig.lastError(), KX_ERR_REGISTRY_FULL);
  EXPECT_EQ(kx::registeredCount(), 256);
  streams.back()->Kill();
  streams.pop_back();
  EXPECT_EQ(extra->Initialize(), 1);
  streams.push_back(extra);
  // Erasing and initialising again many times never fills it.
  for (int i = 0; i < 600; ++i) {
    ASSERT_EQ(streams[0]->Erase(), 1);
    ASSERT_EQ(streams[0]->Initialize(), 1) << i;
  }
  EXPECT_EQ(kx::registeredCount(), 256);
  for (auto* s : streams) s->Kill();
  EXPECT_EQ(kx::registeredCount(), 0);
}

TEST(Library, SharedLibraryExportsOnlyTheInterface) {
  // RTLD_NOW resolves all symbols at load so a missing dependency fails here with the dlerror
  // text, and RTLD_LOCAL keeps the library's symbols out of the global namespace used by later
  // lookups.
  void* lib = dlopen(BV_GAME_DIR "/libkorvax1x.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  EXPECT_NE(dlsym(lib, "KX_GetInterface"), nullptr);
  EXPECT_NE(dlsym(lib, "KX_GetDLLVersion"), nullptr);
  EXPECT_NE(dlsym(lib, "_ZN7KORVAX14InitEm"), nullptr);           // KORVAX1::Init
  EXPECT_NE(dlsym(lib, "_ZN10WAVSTREAM14PlayEv"), nullptr);       // WAVSTREAM1::Play
  // Both internal helpers must stay hidden, so dlsym returns null for them while the public entry
  // points above resolve.
  EXPECT_EQ(dlsym(lib, "_ZN2kx8setErrorEP7KORVAX1jj"), nullptr);  // internal
  EXPECT_EQ(dlsym(lib, "_ZN2kx14runServicePassEv"), nullptr);
  dlclose(lib);
}

TEST(Library, ServiceThreadSleepsWhenThereIsNothingToDo) {
  auto* k = static_cast<KORVAX1*>(KX_GetInterface(KX_INTERFACE_VERSION));
  ASSERT_EQ(k->Init(0), 1);
  host::sound::Device* d = nullptr;
  // A real-time null device lets playback advance with the wall clock; it is attached by hand
  // because Init(0) leaves the device unset.
  ASSERT_EQ(host::sound::Device::createNull(host::sound::Device::NullMode::RealTime, &d), host::kOk);
  k->DirectSound = d;
  // Four seconds of 16-bit mono zeros at 2000 Hz, streamed and looped, keep the stream playing
  // through the whole wait.
  auto file = WavBuilder().fmt(1, 2000, 16).data(std::vector<std::uint8_t>(2000 * 2 * 4)).done();
  auto* s = static_cast<WAVSTREAM1*>(k->GetStreamInterface(KX_STREAM_WAV));
  s->Mode = KX_MODE_DEVICE;
  s->Source = KX_SOURCE_MEMORY;
  s->SourceData = file.data();
  s->SourceSize = static_cast<std::uint32_t>(file.size());
  s->EndFlags = KX_STREAMING | KX_END_LOOP;
  ASSERT_EQ(s->Initialize(), 1);
  ASSERT_EQ(s->Play(), 1);
  // A thread spinning on the registry makes thousands of passes in half a
  // second; this one wakes when a segment starts and otherwise every 50 ms.
  const std::uint64_t before = kx::servicePassCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::uint64_t passes = kx::servicePassCount() - before;
  // 500 ms of 50 ms timer wakes gives about 10 passes plus one per segment start, so under 40
  // allows slack while more than 0 proves the thread runs.
  EXPECT_LT(passes, 40u);
  EXPECT_GT(passes, 0u);
  s->Kill();
  k->ShutDown();
  delete k;
}
