// Handles: recursive timed mutexes and events.
#include <gtest/gtest.h>
#include <host/sync.h>

#include <atomic>
#include <thread>

using namespace host::sys;

// The mutex counts nested takes by its owner: two successful waits need two releases, and a third
// release fails. Closing makes waits fail.
TEST(Mutex, OwnerMayTakeItAgainAndOthersTimeOut) {
  Handle m = createMutex();
  ASSERT_NE(m, 0u);
  EXPECT_EQ(waitFor(m, 0), kWaitSignalled);
  EXPECT_EQ(waitFor(m, 10000), kWaitSignalled);  // re-entrant: no wait
  std::uint32_t other = 0;
  // Another thread times out after 20 ms while this thread holds it.
  std::thread([&] { other = waitFor(m, 20); }).join();
  EXPECT_EQ(other, kWaitTimeout);
  EXPECT_TRUE(releaseMutex(m));
  std::thread([&] { other = waitFor(m, 0); }).join();
  EXPECT_EQ(other, kWaitTimeout);  // still held once
  EXPECT_TRUE(releaseMutex(m));
  EXPECT_FALSE(releaseMutex(m));  // not owned any more
  bool releasedByOther = true;
  std::thread([&] {
    other = waitFor(m, 0);
    releasedByOther = releaseMutex(m);
  }).join();
  EXPECT_EQ(other, kWaitSignalled);
  EXPECT_TRUE(releasedByOther);
  EXPECT_TRUE(closeHandle(m));
  EXPECT_EQ(waitFor(m, 0), kWaitFailed);
}

TEST(Event, AutoResetIsConsumedByOneWaitManualResetStays) {
  // The arguments are (manual reset, initially set): `a` starts clear and auto-resets, while `m`
  // starts set and stays set.
  Handle a = createEvent(false, false), m = createEvent(true, true);
  EXPECT_EQ(waitFor(a, 0), kWaitTimeout);
  setEvent(a);
  EXPECT_EQ(waitFor(a, 0), kWaitSignalled);
  EXPECT_EQ(waitFor(a, 0), kWaitTimeout);
  EXPECT_EQ(waitFor(m, 0), kWaitSignalled);
  EXPECT_EQ(waitFor(m, 0), kWaitSignalled);
  resetEvent(m);
  EXPECT_EQ(waitFor(m, 0), kWaitTimeout);
  closeHandle(a);
  closeHandle(m);
}

TEST(Event, SetWakesAWaiterAndCallsTheHook) {
  std::atomic<int> hooks{0};
  // The hook runs once per setEvent.
  Handle e = createEvent(false, false, [&] { ++hooks; });
  std::uint32_t result = 1;
  std::thread waiter([&] { result = waitFor(e, kInfinite); });
  setEvent(e);
  waiter.join();
  EXPECT_EQ(result, kWaitSignalled);
  EXPECT_EQ(hooks, 1);
  closeHandle(e);
}

TEST(Event, ClosingWakesAWaiterWithFailure) {
  Handle e = createEvent(false, false);
  const std::size_t open = openHandleCount();
  std::atomic<std::uint32_t> result{0};
  std::thread waiter([&] { result = waitFor(e, kInfinite); });
  // Whether the waiter is already inside or not, it ends with kWaitFailed.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(closeHandle(e));
  waiter.join();
  EXPECT_EQ(result, kWaitFailed);
  EXPECT_EQ(openHandleCount(), open - 1);
  // Setting a closed handle fails.
  EXPECT_FALSE(setEvent(e));
}

TEST(Threads, PriorityValuesAreMappedOrRefused) {
  EXPECT_TRUE(setThreadPriority(currentThreadId(), 0));
  EXPECT_TRUE(setThreadPriority(currentThreadId(), 2));  // raising without privilege is ignored
  // 7 is outside the mapped values and is refused.
  EXPECT_FALSE(setThreadPriority(currentThreadId(), 7));
}
