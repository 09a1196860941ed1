// The timer service: one thread, timers ordered by due time on the host clock.
//
// A callback runs with the service's lock released; `running` names the timer
// whose callback is in progress, so kill() from another thread can wait for it
// and kill() from the callback's own thread (detected by thread id) only
// cancels. Waiting uses real time; the wait is cut into slices so that a
// manual clock moved by a test is noticed quickly.
#include "host/timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace host::timer {
namespace {

// A timer more than this far behind drops its missed ticks.
constexpr std::uint64_t kMaxCatchUpMs = 1000;
// Longest real-time sleep between two looks at the clock.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);

struct Timer {
  Callback callback;
  std::uint64_t dueMs = 0;
  std::uint32_t periodMs = 0;
  Kind kind = Kind::OneShot;
  std::uint64_t order = 0;  // start order, to break ties among equal due times
};

struct Service {
  std::mutex m;
  std::condition_variable wake;      // timer thread: something changed
  std::condition_variable finished;  // killers: a callback returned
  std::map<TimerId, Timer> timers;
  TimerId nextId = 1;
  std::uint64_t nextOrder = 0;
  TimerId running = 0;
  std::thread::id callbackThread;
  std::thread thread;
  bool threadStarted = false;
  bool stopThread = false;
  bool manualDrive = false;
  std::atomic<int> periods{0};

  ~Service() { stop(); }

  void stop() {
    {
      std::lock_guard lock(m);
      stopThread = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
    std::lock_guard lock(m);
    threadStarted = false;
    stopThread = false;
  }

  // The earliest due timer, or timers.end().
  std::map<TimerId, Timer>::iterator earliest() {
    auto best = timers.end();
    for (auto it = timers.begin(); it != timers.end(); ++it) {
      if (best == timers.end() || it->second.dueMs < best->second.dueMs ||
          (it->second.dueMs == best->second.dueMs && it->second.order < best->second.order)) {
        best = it;
      }
    }
    return best;
  }

  // Runs the earliest timer if it is due at `nowMs`; the lock is held on entry
  // and on return, released around the callback. Returns whether one ran.
  bool runOne(std::unique_lock<std::mutex>& lock, std::uint64_t nowMs) {
    auto it = earliest();
    if (it == timers.end() || it->second.dueMs > nowMs) return false;
    const TimerId id = it->first;
    Callback callback = it->second.callback;
    if (it->second.kind == Kind::Periodic) {
      Timer& t = it->second;
      t.dueMs += t.periodMs;
      if (nowMs > t.dueMs + kMaxCatchUpMs) t.dueMs = nowMs + t.periodMs;
    } else {
      timers.erase(it);
    }
    running = id;
    callbackThread = std::this_thread::get_id();
    lock.unlock();
    callback(id);
    lock.lock();
    running = 0;
    callbackThread = std::thread::id();
    finished.notify_all();
    return true;
  }

  void threadMain() {
    std::unique_lock lock(m);
    while (!stopThread) {
      if (manualDrive) {
        wake.wait(lock);
        continue;
      }
      const std::uint64_t now = sys::clock().nowMs();
      if (runOne(lock, now)) continue;
      auto it = earliest();
      if (it == timers.end()) {
        wake.wait(lock);
      } else {
        auto delay = std::chrono::milliseconds(it->second.dueMs - now);
        wake.wait_for(lock, std::min<std::chrono::milliseconds>(delay, kWaitSlice));
      }
    }
  }

  void ensureThread() {
    if (threadStarted || manualDrive) return;
    threadStarted = true;
    thread = std::thread([this] { threadMain(); });
  }
};

Service& service() {
  static Service s;
  return s;
}

}  // namespace

TimerId start(std::uint32_t delayMs, Callback callback, Kind kind) {
  if (delayMs == 0 || !callback) return 0;
  Service& s = service();
  std::lock_guard lock(s.m);
  TimerId id = s.nextId;
  while (id == 0 || s.timers.count(id) || id == s.running) ++id;
  s.nextId = id + 1;
  Timer t;
  t.callback = std::move(callback);
  t.periodMs = delayMs;
  t.kind = kind;
  t.dueMs = sys::clock().nowMs() + delayMs;
  t.order = s.nextOrder++;
  s.timers.emplace(id, std::move(t));
  s.ensureThread();
  s.wake.notify_all();
  return id;
}

bool kill(TimerId id) {
  Service& s = service();
  std::unique_lock lock(s.m);
  const bool existed = s.timers.erase(id) > 0;
  if (s.running == id && id != 0 && s.callbackThread != std::this_thread::get_id()) {
    s.finished.wait(lock, [&] { return s.running != id; });
  }
  s.wake.notify_all();
  return existed;
}

bool setPeriod(TimerId id, std::uint32_t periodMs) {
  if (periodMs == 0) return false;
  Service& s = service();
  std::lock_guard lock(s.m);
  auto it = s.timers.find(id);
  if (it == s.timers.end() || it->second.kind != Kind::Periodic) return false;
  Timer& t = it->second;
  // dueMs is the next tick (already advanced past a running callback's own).
  t.dueMs = t.dueMs - t.periodMs + periodMs;
  t.periodMs = periodMs;
  s.wake.notify_all();
  return true;
}

Status beginPeriod(std::uint32_t periodMs) {
  if (periodMs == 0) return E_INVALIDARG;
  service().periods.fetch_add(1);
  return kOk;
}

Status endPeriod(std::uint32_t periodMs) {
  if (periodMs == 0) return E_INVALIDARG;
  service().periods.fetch_sub(1);
  return kOk;
}

int periodRequests() {
  return service().periods.load();
}

void setManualDrive(bool on) {
  Service& s = service();
  if (on) {
    s.stop();
    std::lock_guard lock(s.m);
    s.manualDrive = true;
  } else {
    std::lock_guard lock(s.m);
    s.manualDrive = false;
    if (!s.timers.empty()) s.ensureThread();
  }
}

int runDue() {
  Service& s = service();
  std::unique_lock lock(s.m);
  if (!s.manualDrive) return 0;
  int ran = 0;
  while (s.runOne(lock, sys::clock().nowMs())) ++ran;
  return ran;
}

int activeCount() {
  Service& s = service();
  std::lock_guard lock(s.m);
  return static_cast<int>(s.timers.size());
}

}  // namespace host::timer
