// Events and recursive timed mutexes behind 32-bit handles.
//
// The table maps handles to shared objects; a wait holds its own reference, so
// closing a handle while another thread waits on it is safe (the waiter wakes
// with kWaitFailed).
#include "host/sync.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace host::sys {
namespace {

// Events and mutexes share one record; only the fields of their own kind are used. closed is set
// by closeHandle so that waiters stop waiting.
struct Object {
  enum class Kind { Event, Mutex } kind;
  std::mutex m;
  std::condition_variable cv;
  bool closed = false;
  // Event state.
  bool manualReset = false;
  bool set = false;
  std::function<void()> onSet;
  // Mutex state.
  std::thread::id owner;
  int depth = 0;

  explicit Object(Kind k) : kind(k) {}
};

struct Table {
  std::mutex m;
  std::unordered_map<Handle, std::shared_ptr<Object>> objects;
  Handle next = 1;

  // Returns 0 once the table holds 0xFFFF0000 objects, so a handle of 0 always means failure.
  // Below that cap, free values always remain, so the search skips 0 and handles in use after next
  // wraps and still ends.
  Handle add(std::shared_ptr<Object> object) {
    std::lock_guard lock(m);
    if (objects.size() >= 0xFFFF0000u) return 0;
    while (next == 0 || objects.count(next)) ++next;
    Handle h = next++;
    objects.emplace(h, std::move(object));
    return h;
  }
  std::shared_ptr<Object> find(Handle h) {
    std::lock_guard lock(m);
    auto it = objects.find(h);
    return it == objects.end() ? nullptr : it->second;
  }
};

Table& table() {
  static Table* t = new Table;  // never destroyed: handles may be used during static destruction
  return *t;
}

// Waits on `o` (its mutex held by `lock`) until `ready` or the time limit.
template <class Ready>
bool waitUntilReady(Object& o, std::unique_lock<std::mutex>& lock, std::uint32_t timeoutMs, Ready ready) {
  // An infinite wait returns only when closed or ready, so it always reports true; callers check
  // closed themselves.
  if (timeoutMs == kInfinite) {
    o.cv.wait(lock, [&] { return o.closed || ready(); });
    return true;
  }
  return o.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return o.closed || ready(); });
}

}  // namespace

Handle createEvent(bool manualReset, bool initiallySet, std::function<void()> onSet) {
  auto o = std::make_shared<Object>(Object::Kind::Event);
  o->manualReset = manualReset;
  o->set = initiallySet;
  o->onSet = std::move(onSet);
  return table().add(std::move(o));
}

// The hook is copied under the lock but called after it is released, so it may itself call
// setEvent or waitFor on this event. notify_all wakes every waiter, but on an auto-reset event the
// first waiter to relock clears set, and the rest go back to waiting.
bool setEvent(Handle event) {
  auto o = table().find(event);
  if (!o || o->kind != Object::Kind::Event) return false;
  std::function<void()> hook;
  {
    std::lock_guard lock(o->m);
    o->set = true;
    hook = o->onSet;
  }
  o->cv.notify_all();
  if (hook) hook();
  return true;
}

bool resetEvent(Handle event) {
  auto o = table().find(event);
  if (!o || o->kind != Object::Kind::Event) return false;
  std::lock_guard lock(o->m);
  o->set = false;
  return true;
}

Handle createMutex(bool initiallyOwned) {
  auto o = std::make_shared<Object>(Object::Kind::Mutex);
  if (initiallyOwned) {
    o->owner = std::this_thread::get_id();
    o->depth = 1;
  }
  return table().add(std::move(o));
}

// Only the owning thread may release. Each nested wait needs its own release, and only the last
// one frees the mutex and wakes one waiter.
bool releaseMutex(Handle mutex) {
  auto o = table().find(mutex);
  if (!o || o->kind != Object::Kind::Mutex) return false;
  {
    std::lock_guard lock(o->m);
    if (o->depth == 0 || o->owner != std::this_thread::get_id()) return false;
    if (--o->depth > 0) return true;
    o->owner = std::thread::id();
  }
  o->cv.notify_one();
  return true;
}

std::uint32_t waitFor(Handle handle, std::uint32_t timeoutMs) {
  auto o = table().find(handle);
  if (!o) return kWaitFailed;
  std::unique_lock lock(o->m);
  if (o->kind == Object::Kind::Event) {
    if (!waitUntilReady(*o, lock, timeoutMs, [&] { return o->set; })) return kWaitTimeout;
    if (o->closed) return kWaitFailed;
    if (!o->manualReset) o->set = false;
    return kWaitSignalled;
  }
  const auto self = std::this_thread::get_id();
  // Recursive: the owner takes the mutex again at once, with no wait, and depth counts the
  // nesting.
  if (o->depth > 0 && o->owner == self) {
    ++o->depth;
    return kWaitSignalled;
  }
  if (!waitUntilReady(*o, lock, timeoutMs, [&] { return o->depth == 0; })) return kWaitTimeout;
  if (o->closed) return kWaitFailed;
  o->owner = self;
  o->depth = 1;
  return kWaitSignalled;
}

// The object is unlinked first, so later lookups fail, while threads already waiting keep their
// own reference and wake to find closed set. Clearing onSet stops a setEvent that found the object
// just before the unlink from running the hook.
bool closeHandle(Handle handle) {
  std::shared_ptr<Object> o;
  {
    auto& t = table();
    std::lock_guard lock(t.m);
    auto it = t.objects.find(handle);
    if (it == t.objects.end()) return false;
    o = std::move(it->second);
    t.objects.erase(it);
  }
  {
    std::lock_guard lock(o->m);
    o->closed = true;
    o->onSet = nullptr;
  }
  o->cv.notify_all();
  return true;
}

std::size_t openHandleCount() {
  auto& t = table();
  std::lock_guard lock(t.m);
  return t.objects.size();
}

// The kernel thread id, which setpriority with PRIO_PROCESS applies to that single thread on
// Linux.
int currentThreadId() {
  return static_cast<int>(::syscall(SYS_gettid));
}

// Only the seven listed values are accepted, each mapped to a fixed nice value; any other value
// fails with errno set to EINVAL.
bool setThreadPriority(int threadId, int windowsPriority) {
  int nice;
  switch (windowsPriority) {
    case -15:
      nice = 19;
      break;
    case -2:
      nice = 10;
      break;
    case -1:
      nice = 5;
      break;
    case 0:
      nice = 0;
      break;
    case 1:
      nice = -5;
      break;
    case 2:
      nice = -10;
      break;
    case 15:
      nice = -15;
      break;
    default:
      errno = EINVAL;
      return false;
  }
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0) return true;
  // Raising needs privileges; without them the thread keeps its priority.
  if ((errno == EACCES || errno == EPERM) && nice < 0) return true;
  return false;
}

}  // namespace host::sys
