// The replay of a round is deterministic: the same per-frame hashes twice in
// one process, in two separate processes, and against the committed hash of
// the standard script.
#include "replay.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "../support/outside.h"

namespace {

std::string hex(std::uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

// The last frame's hash of the standard script. It changes only when what a
// round does changes (movement, drawing, the order of events): then check
// the change and update it.
constexpr const char* kCommittedHash = "da81135aba2b5f92";

std::string runProgram() {
  const outside::Result r = outside::run({BV_REPLAY_PROGRAM});
  if (r.exitCode != 0) return "failed";
  std::string out = r.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST(Replay, SameHashesTwiceInOneProcess) {
  const auto a = replay::run(replay::standardScript());
  const auto b = replay::run(replay::standardScript());
  ASSERT_EQ(a.size(), 600u);
  EXPECT_EQ(a, b);
  // The state does change from frame to frame (the hash is not constant).
  EXPECT_NE(a[10], a[300]);
}

TEST(Replay, ADifferentScriptGivesDifferentHashes) {
  auto s = replay::standardScript();
  const auto a = replay::run(s);
  s.actions = [inner = s.actions](int f, int k) {
    PlayerActions x = inner(f, k);
    if (f == 100 && k == 2) x[ActLeft] = !x[ActLeft];
    return x;
  };
  const auto b = replay::run(s);
  EXPECT_EQ(a[99], b[99]);
  EXPECT_NE(a[100], b[100]);
}

TEST(Replay, SameHashInTwoSeparateProcessesAndAsCommitted) {
  const std::string first = runProgram(), second = runProgram();
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, hex(replay::run(replay::standardScript()).back()));
  EXPECT_EQ(first, kCommittedHash);
}

}  // namespace
