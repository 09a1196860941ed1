// host::sys handles: events and recursive timed mutexes behind 32-bit handles
// from one process-wide table, and thread priorities.
//
// Handles are small numbers (never 0) so that they fit the 32-bit event fields
// of the audio library's records. Waits use real time, whatever clock is
// installed: they guard against stuck threads, not against game time.
#pragma once

#include <cstdint>
#include <functional>

namespace host::sys {

// A handle of the table; 0 is no handle.
using Handle = std::uint32_t;

// Wait without a time limit.
constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
// Results of waitFor.
constexpr std::uint32_t kWaitSignalled = 0;
constexpr std::uint32_t kWaitTimeout = 258;
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFFu;

// An event: signalled by setEvent; an auto-reset event is consumed by the one
// wait it satisfies, a manual-reset one stays set until resetEvent. When
// `onSet` is given it is called (on the setting thread, without any lock of
// the table held) after every setEvent, so that a thread that polls many
// events can sleep on a condition of its own until one is set.
Handle createEvent(bool manualReset, bool initiallySet, std::function<void()> onSet = {});
bool setEvent(Handle event);
bool resetEvent(Handle event);

// A mutex that its owner may take again (each take needs one release), with
// timed waits. Returns 0 only when the table is exhausted.
Handle createMutex(bool initiallyOwned = false);
// Releases one take by the calling thread; false when it does not own it.
bool releaseMutex(Handle mutex);

// Mutex: takes it (0 = try once). Event: waits until it is set (an auto-reset
// event is then reset). kWaitSignalled, kWaitTimeout, or kWaitFailed for a bad
// handle.
std::uint32_t waitFor(Handle handle, std::uint32_t timeoutMs);

// Removes the handle from the table; a thread waiting on it is woken with
// kWaitFailed. Any further use of the handle fails.
bool closeHandle(Handle handle);

// Number of handles now open (leak checks in tests).
std::size_t openHandleCount();

// The kernel id of the calling thread.
int currentThreadId();
// Sets a thread's scheduling priority from a Windows-style value: -15 idle,
// -2 lowest, -1 below normal, 0 normal, 1 above normal, 2 highest, 15 time
// critical. Raising above normal needs privileges the process may lack; that
// is ignored (true). Other values fail (false, errno EINVAL).
bool setThreadPriority(int threadId, int windowsPriority);

}  // namespace host::sys
