// host::timer — periodic and one-shot timers on one thread.
//
// All callbacks of the process run one after another on one timer thread.
// Periodic timers are fixed-rate: the k-th tick is due at start + k x period
// on the host clock (host/sys.h), late ticks run back to back to catch up, and
// a timer more than a second behind drops the missed ticks and starts afresh
// from now. Time is read through host::sys::clock(), so a test that installs a
// ManualClock drives the timers; with manual drive on, callbacks run only
// inside runDue() on the calling thread.
#pragma once

#include <cstdint>
#include <functional>

#include "host/sys.h"

namespace host::timer {

// A timer; 0 is none.
using TimerId = std::uint32_t;
// Called with the timer's id.
using Callback = std::function<void(TimerId id)>;

enum class Kind { OneShot, Periodic };

// Starts a timer that first fires `delayMs` after now (then every `delayMs`
// for a periodic one). delayMs 0 is refused. May be called from inside a
// callback. Returns the id, or 0 on failure.
TimerId start(std::uint32_t delayMs, Callback callback, Kind kind);

// Ends a timer: after kill returns no callback of it starts. Called from any
// other thread while its callback runs, kill waits until the callback has
// returned; called from inside a callback (the timer's own or another's) it
// only cancels. False for an unknown or already ended id (a one-shot that has
// fired has ended).
bool kill(TimerId id);

// Changes the period of a periodic timer in place: the tick already due moves
// by the difference, later ticks follow the new period. May be called from
// inside any callback (a tracker changes its tempo from its own tick). False
// for an unknown id, a one-shot timer or a period of 0.
bool setPeriod(TimerId id, std::uint32_t periodMs);

// The timer-resolution requests that bracket periodic timers. Counted, so
// that tests can check they pair up; the timer thread always runs at 1 ms.
Status beginPeriod(std::uint32_t periodMs);
Status endPeriod(std::uint32_t periodMs);
// Outstanding beginPeriod calls.
int periodRequests();

// Test drive: when on, the timer thread stops and callbacks run only inside
// runDue() on the caller's thread. Switch it while no timer runs.
void setManualDrive(bool on);
// Runs, in due order, every callback due by the installed clock's now
// (periodic catch-up included). Returns how many ran. Manual drive only.
int runDue();
// Number of live timers.
int activeCount();

}  // namespace host::timer
