// The timer service: fixed-rate ticks and catch-up on a manual clock, and the
// kill rules on the real timer thread.
#include <gtest/gtest.h>
#include <host/sys.h>
#include <host/timer.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace host;

namespace {

// The manual clock starts at 1000 ms and replaces the process clock. With manual drive, timers run
// only inside runDue. TearDown requires every timer to be killed or finished.
struct ManualTimers : ::testing::Test {
  sys::ManualClock clock{1000};
  void SetUp() override {
    sys::setClock(&clock);
    timer::setManualDrive(true);
  }
  void TearDown() override {
    EXPECT_EQ(timer::activeCount(), 0);
    timer::setManualDrive(false);
    sys::setClock(nullptr);
  }
  // Advances in steps of `stepMs`, running due timers after each.
  void advance(std::uint64_t totalMs, std::uint64_t stepMs = 1) {
    // Each step runs due timers once, so timers due within one step run late, at the step's end.
    for (std::uint64_t t = 0; t < totalMs; t += stepMs) {
      clock.advance(stepMs);
      timer::runDue();
    }
  }
};

}  // namespace

TEST_F(ManualTimers, PeriodicTicksAtFixedRateWithoutDrift) {
  std::vector<std::uint64_t> at;
  auto id = timer::start(
      13, [&](timer::TimerId) { at.push_back(clock.nowMs()); }, timer::Kind::Periodic);
  ASSERT_NE(id, 0u);
  // Irregular steps: ticks come late but stay on the grid start + k x 13.
  for (std::uint64_t step : {5, 20, 1, 7, 33, 2, 13, 19}) {
    clock.advance(step);
    timer::runDue();
  }
  // 100 ms passed: ticks due at 13, 26, ..., 91.
  EXPECT_EQ(at.size(), 7u);
  advance(900);
  // 1000 ms in total gives 1000 / 13 = 76 ticks, the last at 1988.
  EXPECT_EQ(at.size(), 1000u / 13);
  for (std::size_t k = 0; k + 1 < at.size(); ++k) ASSERT_LE(at[k], at[k + 1]);
  EXPECT_TRUE(timer::kill(id));
}

TEST_F(ManualTimers, LateTicksCatchUpAndFarBehindStartsAfresh) {
  int ticks = 0;
  auto id = timer::start(
      10, [&](timer::TimerId) { ++ticks; }, timer::Kind::Periodic);
  clock.advance(500);
  // One runDue call runs all 50 overdue ticks and returns how many ran.
  EXPECT_EQ(timer::runDue(), 50);
  EXPECT_EQ(ticks, 50);
  // More than a second behind: one tick, then the grid restarts from now.
  clock.advance(5000);
  EXPECT_EQ(timer::runDue(), 1);
  advance(10);
  // The fresh grid yields one more tick within the next 10 ms: 50 + 1 + 1.
  EXPECT_EQ(ticks, 52);
  timer::kill(id);
}

TEST_F(ManualTimers, OneShotFiresOnceAndAKilledOneNever) {
  int a = 0, b = 0;
  auto ia = timer::start(
      1000, [&](timer::TimerId) { ++a; }, timer::Kind::OneShot);
  auto ib = timer::start(
      1000, [&](timer::TimerId) { ++b; }, timer::Kind::OneShot);
  advance(999);
  EXPECT_EQ(a, 0);
  EXPECT_TRUE(timer::kill(ib));
  // Both are due at 2000, reached during these steps. Only `a` is still alive.
  advance(2000, 10);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(timer::kill(ia));  // ended by firing
  // A delay of 0 is refused with id 0.
  EXPECT_EQ(timer::start(
                0, [](timer::TimerId) {}, timer::Kind::OneShot),
            0u);
}

TEST_F(ManualTimers, KillFromInsideTheCallbackOnlyCancels) {
  int calls = 0;
  timer::TimerId id = 0;
  id = timer::start(
      5,
      [&](timer::TimerId self) {
        // The callback receives the same id that start returned.
        EXPECT_EQ(self, id);
        if (++calls == 3) {
          EXPECT_TRUE(timer::kill(self));
        }
      },
      timer::Kind::Periodic);
  clock.advance(100);  // 20 ticks due at once: the kill stops the catch-up
  timer::runDue();
  // The kill returns true and drops the 17 ticks still owed.
  EXPECT_EQ(calls, 3);
}

TEST_F(ManualTimers, CallbacksMayStartTimersAndRunInDueOrder) {
  std::vector<int> order;
  timer::start(
      30, [&](timer::TimerId) { order.push_back(3); }, timer::Kind::OneShot);
  timer::start(
      10,
      [&](timer::TimerId) {
        order.push_back(1);
        // Started at 1010 with a 5 ms delay, it is due at 1015, before the 30 ms timer at 1030.
        timer::start(
            5, [&](timer::TimerId) { order.push_back(2); }, timer::Kind::OneShot);
      },
      timer::Kind::OneShot);
  advance(100);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// This runs on the real timer thread at a 1 ms period, without the manual fixture.
TEST(TimerThread, KillFromAnotherThreadWaitsForTheRunningCallback) {
  std::atomic<bool> entered{false}, release{false}, done{false}, killReturned{false};
  bool doneWhenKillReturned = false;
  auto id = timer::start(
      1,
      [&](timer::TimerId) {
        entered = true;
        while (!release) std::this_thread::yield();
        done = true;
      },
      timer::Kind::Periodic);
  ASSERT_NE(id, 0u);
  while (!entered) std::this_thread::yield();
  std::thread killer([&] {
    timer::kill(id);
    // This is read right after kill returns, to show the callback finished first.
    doneWhenKillReturned = done;
    killReturned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(killReturned);  // the callback is still running
  release = true;
  killer.join();
  EXPECT_TRUE(doneWhenKillReturned);
}

TEST(TimerThread, NoCallbackStartsAfterKillReturns) {
  std::atomic<int> calls{0};
  auto id = timer::start(
      1, [&](timer::TimerId) { ++calls; }, timer::Kind::Periodic);
  while (calls < 5) std::this_thread::yield();
  // No tick starts after kill returns, which the 30 ms pause checks, and no timer remains active.
  timer::kill(id);
  const int after = calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(calls, after);
  EXPECT_EQ(timer::activeCount(), 0);
}

TEST(TimerThread, PeriodRequestsPairUp) {
  const int before = timer::periodRequests();
  EXPECT_EQ(timer::beginPeriod(1), kOk);
  EXPECT_EQ(timer::periodRequests(), before + 1);
  EXPECT_EQ(timer::endPeriod(1), kOk);
  EXPECT_EQ(timer::periodRequests(), before);
  // A period of 0 is refused and leaves the request count unchanged.
  EXPECT_EQ(timer::beginPeriod(0), E_INVALIDARG);
}

TEST_F(ManualTimers, SetPeriodFromInsideItsOwnCallbackMovesTheNextTickAndKeepsTheNewRate) {
  std::vector<std::uint64_t> at;
  timer::TimerId id = 0;
  id = timer::start(
      20,
      [&](timer::TimerId self) {
        at.push_back(clock.nowMs());
        if (at.size() == 2) {
          EXPECT_TRUE(timer::setPeriod(self, 16));
        }
      },
      timer::Kind::Periodic);
  advance(100);
  // 1020, 1040 (changes to 16), then 1056, 1072, 1088.
  EXPECT_EQ(at, (std::vector<std::uint64_t>{1020, 1040, 1056, 1072, 1088}));
  // A period of 0 is refused. setPeriod then fails on a killed timer and on a one-shot.
  EXPECT_FALSE(timer::setPeriod(id, 0));
  EXPECT_TRUE(timer::kill(id));
  EXPECT_FALSE(timer::setPeriod(id, 10));
  auto once = timer::start(5, [](timer::TimerId) {}, timer::Kind::OneShot);
  EXPECT_FALSE(timer::setPeriod(once, 10));
  timer::kill(once);
}
