// The command line: parsing the options and the usage and version texts.
#include "app/options.h"

namespace bv {

// Gathers flags over every argument and remembers only the first one it does not know, then picks
// the action by precedence. For example, {"--version", "x", "--help"} gives Usage with bad "x",
// {"--version", "--help"} gives Help, and "--windowed --fullscreen" leaves fullscreen at 1.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  bool help = false, version = false;
  for (const std::string& a : args) {
    if (a == "--help")
      help = true;
    else if (a == "--version")
      version = true;
    else if (a == "--windowed")
      c.fullscreen = -1;
    else if (a == "--fullscreen")
      c.fullscreen = 1;
    else if (a == "--portable")
      c.portable = true;
    else if (c.bad.empty())
      c.bad = a;
  }
  // An unknown argument outranks every flag. With no flag and no unknown argument, the action
  // stays Run.
  if (!c.bad.empty())
    c.action = CommandLine::Action::Usage;
  else if (help)
    c.action = CommandLine::Action::Help;
  else if (version)
    c.action = CommandLine::Action::Version;
  return c;
}

std::string usageText() {
  return "Usage: brevorn [OPTION]...\n"
         "A top-down action game for one to four players on one computer.\n"
         "\n"
         "  --windowed    start in a window (Alt+Enter switches), for this run\n"
         "  --fullscreen  start over the whole screen (the default), for this run\n"
         "  --portable    keep settings, log and screenshots in the game's own folder\n"
         "  --help        show this text and exit\n"
         "  --version     show the version and exit\n";
}

std::string versionText() {
  return std::string("brevorn ") + BV_VERSION + "\n";
}

}  // namespace bv
