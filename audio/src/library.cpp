// The library's free functions and the KORVAX1 object.
#include <host/sound.h>
#include <host/ui.h>

#include <mutex>
#include <new>
#include <set>

#include "engine.h"

namespace {

// Library objects whose Init started the engine (registry and service
// thread); ShutDown stops it once for each. Kept beside the objects so that
// a KORVAX1 is exactly its public record.
std::mutex gStartedMutex;
std::set<const KORVAX1*> gStarted;

// Stands in for the desktop window: the owner of the device's cooperative
// level when the program has no window of its own (a console tool, a machine
// without a display).
const char kDesktopWindow = 0;

template <class Record>
void* newStream(KORVAX1* owner, unsigned long id) {
  auto* record = new (std::nothrow) Record{};
  if (!record) return nullptr;
  record->State = kx::newStreamState(id, owner);
  if (!record->State) {
    delete record;
    return nullptr;
  }
  return record;
}

}  // namespace

extern "C" KX_API void* KX_GetInterface(unsigned long version) {
  if (version != KX_INTERFACE_VERSION) return nullptr;
  return new (std::nothrow) KORVAX1{};
}

extern "C" KX_API std::uint16_t KX_GetDLLVersion() {
  return KX_DLL_VERSION;
}

long KORVAX1::Init(unsigned long flags) {
  if (flags & KX_INIT_DIRECTSOUND) {
    host::sound::Device* device = nullptr;
    const host::Status made = host::sound::Device::createDefault(&device);
    if (made != host::kOk || !device)
      return kx::fail(this, KX_ERR_DIRECTSOUND, static_cast<std::uint32_t>(made));
    DirectSound = device;
    const void* window = host::ui::mainWindow();
    if (!window) window = &kDesktopWindow;
    const host::Status coop = device->setCooperativeLevel(window, host::sound::CoopLevel::Exclusive);
    if (coop != host::kOk) return kx::fail(this, KX_ERR_DIRECTSOUND, static_cast<std::uint32_t>(coop));
  }
  if (flags & KX_INIT_PRIMARY_BUFFER) {
    // Without a device there is nothing to ask; reported as the device's failure.
    if (!DirectSound) return kx::fail(this, KX_ERR_DIRECTSOUND, 0);
    host::sound::BufferDesc desc{host::sound::kCapPrimaryBuffer, 0, nullptr};
    host::sound::Buffer* primary = nullptr;
    const host::Status made = DirectSound->createBuffer(desc, &primary);
    if (made != host::kOk) return kx::fail(this, KX_ERR_DIRECTSOUND, static_cast<std::uint32_t>(made));
    PrimaryBuffer = primary;
  }
  std::lock_guard lock(gStartedMutex);
  if (!gStarted.count(this)) {
    std::uint32_t error = 0;
    if (!kx::engineStart(&error)) return kx::fail(this, KX_ERR_SYSTEM, error);
    gStarted.insert(this);
  }
  return 1;
}

void* KORVAX1::GetStreamInterface(unsigned long id) {
  switch (id) {
    case KX_STREAM_MP3:
      return newStream<MP3STREAM1>(this, id);
    case KX_STREAM_WAV:
      return newStream<WAVSTREAM1>(this, id);
    case KX_STREAM_RAW:
      return newStream<RAWSTREAM1>(this, id);
    case KX_STREAM_MOD:
      return newStream<MODSTREAM1>(this, id);
    case KX_STREAM_XM:
      return newStream<XMSTREAM1>(this, id);
    default:
      kx::setError(this, KX_ERR_UNKNOWN_STREAM, 0);
      return nullptr;
  }
}

long KORVAX1::SetInternalPriority(int priority) {
  std::uint32_t error = 0;
  if (!kx::setServicePriority(priority, &error)) return kx::fail(this, KX_ERR_SYSTEM, error);
  return 1;
}

void KORVAX1::GetLastError(st_KX_ERRORFORMAT* error) {
  if (!error) return;
  error->Code = LastError;
  error->Detail = LastErrorDetail;
}

void KORVAX1::ShutDown() {
  bool started = false;
  {
    std::lock_guard lock(gStartedMutex);
    started = gStarted.erase(this) > 0;
  }
  if (started) kx::engineStop();
  if (PrimaryBuffer) {
    PrimaryBuffer->release();
    PrimaryBuffer = nullptr;
  }
  if (DirectSound) {
    DirectSound->release();
    DirectSound = nullptr;
  }
}
