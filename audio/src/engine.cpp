// Registry, service thread, stream-state factories and level conversions.
//
// The service thread sleeps on a condition variable until an event it polls is
// set (every such event calls wakeService) or a short time has passed, then
// makes one pass over the registry: it takes the registry lock only if it is
// free at once and hands every registered stream of a fed kind to that kind's
// visitor.
#include "engine.h"

#include <host/sync.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

namespace kx {
namespace {

// Longest sleep of the service thread between passes when nothing wakes it.
constexpr auto kServiceIdleWait = std::chrono::milliseconds(50);

struct Slot {
  void* stream = nullptr;
  unsigned long id = 0;
};

struct Engine {
  std::mutex m;  // guards the fields below except the slots
  int users = 0;
  std::uint32_t registryLock = 0;  // host handle; 0 while no registry exists
  Slot slots[kRegistrySlots];      // guarded by registryLock
  int count = 0;                   // guarded by registryLock
  std::map<unsigned long, StateFactory> factories;
  // Visitors by stream kind (the high half of the stream id, 1..7).
  std::atomic<ServiceVisitor> visitors[8] = {};
  bool threadEnabled = true;

  std::thread thread;
  std::atomic<int> threadId{0};
  std::atomic<std::uint64_t> passes{0};
  std::mutex wakeMutex;
  std::condition_variable wakeCv;
  bool wakeFlag = false;
  bool stopFlag = false;
};

Engine& engine() {
  static Engine* e = new Engine;  // outlives static destruction: events may still call wakeService
  return *e;
}

std::uint32_t currentRegistryLock() {
  Engine& e = engine();
  std::lock_guard lock(e.m);
  return e.registryLock;
}

// One pass over the slots with the registry lock held.
void visitSlots() {
  Engine& e = engine();
  for (const Slot& slot : e.slots) {
    if (!slot.stream) continue;
    const unsigned long kind = slot.id >> 16;
    if (kind >= std::size(e.visitors)) continue;
    if (ServiceVisitor visit = e.visitors[kind].load()) visit(slot.stream, slot.id);
  }
}

void serviceMain() {
  Engine& e = engine();
  e.threadId = host::sys::currentThreadId();
  while (true) {
    {
      std::unique_lock lock(e.wakeMutex);
      e.wakeCv.wait_for(lock, kServiceIdleWait, [&] { return e.wakeFlag || e.stopFlag; });
      if (e.stopFlag) return;
      e.wakeFlag = false;
    }
    ++e.passes;
    const std::uint32_t h = currentRegistryLock();
    if (h == 0) continue;
    if (host::sys::waitFor(h, 0) != host::sys::kWaitSignalled) continue;
    visitSlots();
    host::sys::releaseMutex(h);
  }
}

}  // namespace

void setError(KORVAX1* owner, std::uint32_t code, std::uint32_t detail) {
  if (!owner) return;
  owner->LastError = code;
  owner->LastErrorDetail = detail;
}

long fail(KORVAX1* owner, std::uint32_t code, std::uint32_t detail) {
  setError(owner, code, detail);
  return 0;
}

StreamState* newStreamState(unsigned long streamId, KORVAX1* owner) {
  StateFactory factory;
  {
    Engine& e = engine();
    std::lock_guard lock(e.m);
    auto it = e.factories.find(streamId);
    if (it != e.factories.end()) factory = it->second;
  }
  StreamState* s = factory ? factory(owner) : new StreamState;
  if (s) s->owner = owner;
  return s;
}

StateFactoryRegistration::StateFactoryRegistration(unsigned long streamId, StateFactory factory) {
  Engine& e = engine();
  std::lock_guard lock(e.m);
  e.factories[streamId] = std::move(factory);
}

bool registerStream(void* stream, unsigned long streamId) {
  const std::uint32_t h = currentRegistryLock();
  if (h == 0 || !stream) return false;
  if (host::sys::waitFor(h, kRegistryWaitMs) != host::sys::kWaitSignalled) return false;
  Engine& e = engine();
  bool entered = false;
  for (Slot& slot : e.slots) {
    if (!slot.stream) {
      slot.stream = stream;
      slot.id = streamId;
      ++e.count;
      entered = true;
      break;
    }
  }
  host::sys::releaseMutex(h);
  return entered;
}

void unregisterStream(void* stream) {
  const std::uint32_t h = currentRegistryLock();
  if (h == 0) return;
  if (host::sys::waitFor(h, host::sys::kInfinite) != host::sys::kWaitSignalled) return;
  Engine& e = engine();
  for (Slot& slot : e.slots) {
    if (slot.stream == stream) {
      slot = Slot{};
      --e.count;
    }
  }
  host::sys::releaseMutex(h);
}

int registeredCount() {
  const std::uint32_t h = currentRegistryLock();
  if (h == 0) return 0;
  if (host::sys::waitFor(h, host::sys::kInfinite) != host::sys::kWaitSignalled) return 0;
  const int n = engine().count;
  host::sys::releaseMutex(h);
  return n;
}

RegistryLock::RegistryLock() : handle_(currentRegistryLock()) {
  if (handle_ && host::sys::waitFor(handle_, host::sys::kInfinite) != host::sys::kWaitSignalled) handle_ = 0;
}

RegistryLock::~RegistryLock() {
  if (handle_) host::sys::releaseMutex(handle_);
}

void setServiceVisitor(unsigned long streamId, ServiceVisitor visitor) {
  Engine& e = engine();
  const unsigned long kind = streamId >> 16;
  if (kind < std::size(e.visitors)) e.visitors[kind].store(visitor);
}

void wakeService() {
  Engine& e = engine();
  {
    std::lock_guard lock(e.wakeMutex);
    e.wakeFlag = true;
  }
  e.wakeCv.notify_one();
}

void runServicePass() {
  const std::uint32_t h = currentRegistryLock();
  if (h == 0) return;
  if (host::sys::waitFor(h, host::sys::kInfinite) != host::sys::kWaitSignalled) return;
  visitSlots();
  host::sys::releaseMutex(h);
}

std::uint64_t servicePassCount() {
  return engine().passes.load();
}

void setServiceThreadEnabled(bool enabled) {
  Engine& e = engine();
  std::lock_guard lock(e.m);
  e.threadEnabled = enabled;
}

bool engineStart(std::uint32_t* systemError) {
  Engine& e = engine();
  std::lock_guard lock(e.m);
  if (e.users++ > 0) return true;
  e.registryLock = host::sys::createMutex(false);
  if (e.registryLock == 0) {
    e.users = 0;
    if (systemError) *systemError = ENOMEM;
    return false;
  }
  for (Slot& slot : e.slots) slot = Slot{};
  e.count = 0;
  if (e.threadEnabled) {
    {
      std::lock_guard wake(e.wakeMutex);
      e.stopFlag = false;
      e.wakeFlag = false;
    }
    e.thread = std::thread(serviceMain);
    // The thread's id is known before Init returns (SetInternalPriority).
    while (e.threadId.load() == 0) std::this_thread::yield();
  }
  return true;
}

void engineStop() {
  Engine& e = engine();
  std::thread thread;
  std::uint32_t registry = 0;
  {
    std::lock_guard lock(e.m);
    if (e.users == 0 || --e.users > 0) return;
    thread = std::move(e.thread);
    registry = e.registryLock;
  }
  if (thread.joinable()) {
    {
      std::lock_guard wake(e.wakeMutex);
      e.stopFlag = true;
    }
    e.wakeCv.notify_all();
    thread.join();
    e.threadId = 0;
  }
  // Take the lock once more so that no registration is half done, then close it.
  host::sys::waitFor(registry, host::sys::kInfinite);
  {
    std::lock_guard lock(e.m);
    e.registryLock = 0;
  }
  host::sys::closeHandle(registry);
}

bool setServicePriority(int priority, std::uint32_t* systemError) {
  const int tid = engine().threadId.load();
  if (tid == 0) {
    if (systemError) *systemError = ESRCH;
    return false;
  }
  if (!host::sys::setThreadPriority(tid, priority)) {
    if (systemError) *systemError = static_cast<std::uint32_t>(errno);
    return false;
  }
  return true;
}

std::int32_t attenuationFromLinear(float volume) {
  if (volume == 0.0f) return -10000;
  const double cb = 2000.0 * std::log10(std::fabs(static_cast<double>(volume)));
  if (cb < -10000.0) return -10000;
  return static_cast<std::int32_t>(std::trunc(cb));
}

std::int32_t panFromLinear(float panning) {
  const double p = panning;
  if (p == 0.0) return 0;
  if (p > 0.0) {
    if (p >= 1.0) return -10000;
    const double v = 2000.0 * std::log10(1.0 - p);
    return v < -10000.0 ? -10000 : static_cast<std::int32_t>(std::trunc(v));
  }
  if (p <= -1.0) return 10000;
  const double v = -2000.0 * std::log10(1.0 + p);
  return v > 10000.0 ? 10000 : static_cast<std::int32_t>(std::trunc(v));
}

float linearFromAttenuation(std::int32_t centibels) {
  const double v = std::pow(10.0, centibels / 2000.0);
  return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

}  // namespace kx
