// Runs the standard replay script and prints the last frame's hash (the
// replay test runs this program twice, as two separate processes).
#include <cinttypes>
#include <cstdio>

#include "replay.h"

int main() {
  const auto hashes = replay::run(replay::standardScript());
  std::printf("%016" PRIx64 "\n", hashes.empty() ? 0 : hashes.back());
  return 0;
}
