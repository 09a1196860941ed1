// The game's command line: a few options for the run, nothing else.
#pragma once

#include <string>
#include <vector>

namespace bv {

struct CommandLine {
  enum class Action { Run, Help, Version, Usage };
  // Run the game, print the usage (exit 0), print the version (exit 0), or
  // print the usage for a bad command line (exit 2).
  Action action = Action::Run;
  bool portable = false;  // --portable: keep everything in the game's folder
  // --windowed / --fullscreen (the last one given): the window Alt+Enter
  // would switch to, for this run only. 0 = as the game starts anyway.
  int fullscreen = 0;  // 0 unset, 1 fullscreen, -1 windowed
  std::string bad;     // the first argument not understood
};

// Reads the arguments after the program name. An argument that is not one of
// the options (misspelt, a file name, an option with a value) makes the
// action Usage, whatever else was given; otherwise --help wins over
// --version, which wins over running.
CommandLine parseCommandLine(const std::vector<std::string>& args);
// The usage text, one option a line.
std::string usageText();
// "brevorn " + the version.
std::string versionText();

}  // namespace bv
