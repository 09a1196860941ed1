// The library's shared machinery: error reporting into the library object,
// the private state every stream starts from, the stream registry and the
// service thread that feeds WAV and RAW streams, and the level conversions.
#pragma once

#include <cstdint>
#include <functional>

#include "korvax1x.h"

namespace kx {

// ---------------------------------------------------------------------------
// Errors

// Stores `code` and `detail` in the library object (LastError, LastErrorDetail).
void setError(KORVAX1* owner, std::uint32_t code, std::uint32_t detail = 0);
// The same, returning 0 so that an operation can `return fail(...)`.
long fail(KORVAX1* owner, std::uint32_t code, std::uint32_t detail = 0);

// ---------------------------------------------------------------------------
// Stream state

// The private state a stream object's `State` points to. GetStreamInterface
// and Erase make a fresh one through the factory of the stream's kind; each
// kind derives its own state from this and frees it with delete.
struct StreamState {
  virtual ~StreamState() = default;
  KORVAX1* owner = nullptr;
  bool initialized = false;
};

// Makes fresh state for a stream of kind `streamId` (KX_STREAM_...) owned by
// `owner`: the kind's registered factory, else a plain StreamState.
StreamState* newStreamState(unsigned long streamId, KORVAX1* owner);

// A stream kind registers the factory of its state at load time:
//   static kx::StateFactoryRegistration reg(KX_STREAM_MP3, [](KORVAX1* o) {...});
using StateFactory = std::function<StreamState*(KORVAX1* owner)>;
struct StateFactoryRegistration {
  StateFactoryRegistration(unsigned long streamId, StateFactory factory);
};

// ---------------------------------------------------------------------------
// Stream registry: 256 slots of (stream object, stream id) behind one
// recursive lock, shared by every library object of the process. It exists
// from the first Init to the last ShutDown.

constexpr int kRegistrySlots = 256;
// How long Register waits for the registry lock.
constexpr std::uint32_t kRegistryWaitMs = 10000;

// Enters the stream; false when the registry does not exist, its lock was not
// obtained within kRegistryWaitMs, or no slot is free (the caller reports
// KX_ERR_REGISTRY_FULL).
bool registerStream(void* stream, unsigned long streamId);
// Clears every slot holding the stream. Waits for the lock without a limit,
// so that no slot can outlive the stream it names.
void unregisterStream(void* stream);
// Occupied slots (tests).
int registeredCount();

// Holds the registry lock for its lifetime (waiting without a limit); a
// stream's release runs under it so that the service thread never sees a
// half-released stream. Does nothing when no registry exists.
class RegistryLock {
 public:
  RegistryLock();
  ~RegistryLock();
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

 private:
  std::uint32_t handle_;
};

// ---------------------------------------------------------------------------
// Service thread

// A stream kind that the service thread feeds implements this for its
// registered id (WAV and RAW). `visit` runs with the registry lock held; it
// must not wait on anything.
using ServiceVisitor = void (*)(void* stream, unsigned long streamId);
void setServiceVisitor(unsigned long streamId, ServiceVisitor visitor);

// Wakes the service thread for a pass (hook of every event it polls).
void wakeService();
// Runs one service pass on the calling thread, waiting for the registry lock
// (tests that step the device and the clock themselves).
void runServicePass();
// Passes the service thread has made since the process started (tests).
std::uint64_t servicePassCount();
// Test seam: whether Init starts the service thread (default true).
void setServiceThreadEnabled(bool enabled);

// Library object lifetime: the first Init creates the registry and starts the
// service thread, the last ShutDown stops and joins it and removes the
// registry. Init returns false with a system error number when the registry
// lock cannot be made.
bool engineStart(std::uint32_t* systemError);
void engineStop();
// Sets the service thread's priority (Windows-style value); false with a
// system error number when refused or when no service thread runs.
bool setServicePriority(int priority, std::uint32_t* systemError);

// ---------------------------------------------------------------------------
// Levels

// Attenuation in hundredths of a decibel for a linear volume: -10000 for 0,
// else 2000 x log10(|v|) truncated toward zero, at least -10000.
std::int32_t attenuationFromLinear(float volume);
// Pan value for a linear panning -1..1: 0 for 0; p > 0 gives 2000 x
// log10(1 - p) (towards the left), p < 0 gives -2000 x log10(1 + p) (towards
// the right); truncated toward zero and limited to -10000..10000.
std::int32_t panFromLinear(float panning);
// The linear factor of an attenuation: 10^(cB / 2000) limited to 0..1.
float linearFromAttenuation(std::int32_t centibels);

}  // namespace kx
