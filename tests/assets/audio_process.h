// Runs a program with no environment and collects its standard output as bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../support/outside.h"

namespace audio_test {

struct RunResult {
  bool started = false;
  int exitCode = -1;
  std::vector<uint8_t> out;
};

inline RunResult runCapture(const std::vector<std::string>& args) {
  char* noEnvironment[] = {nullptr};
  outside::Options o;
  o.envp = noEnvironment;
  const outside::Result r = outside::run(args, o);
  return {r.started, r.exitCode, std::vector<uint8_t>(r.out.begin(), r.out.end())};
}

}  // namespace audio_test
