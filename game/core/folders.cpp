// Choosing portable or installed folders at start and the paths of the data
// and the player's files under either.
#include "core/folders.h"

#include <host/sys.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace bv {

namespace {

// The folders of this run. They stay default (portable, empty paths) until setUpFolders or
// setFolders replaces them.
Folders gFolders;

// An unset variable and an empty one both come back as "", so callers treat them alike.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// An XDG variable counts only when it holds an absolute path.
std::string xdgBase(const std::string& value, const std::string& home, const char* fallback) {
  // An empty or relative value falls back to home plus fallback. For example, home "/home/u" with
  // an unset XDG_STATE_HOME gives "/home/u/.local/state".
  if (!value.empty() && value.front() == '/') return value;
  return home + fallback;
}

// Strips every trailing slash but keeps a lone "/", so "/home/u//" becomes "/home/u".
std::string withoutFinalSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// mkdir -p with mode 0700 for every folder it makes.
bool makeFolders(const std::string& path) {
  // Tries each prefix that ends before a '/', then the whole path. For "/a/b" that is "/a" and
  // then "/a/b". A part that already exists is accepted, and the final stat rejects a path that
  // exists but is not a directory.
  if (path.empty()) return false;
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

FolderEnvironment FolderEnvironment::fromProcess() {
  FolderEnvironment e;
  e.home = env("HOME");
  if (e.home.empty()) {
    // HOME unset or empty: the home folder from the password entry of the real user ID is used, if
    // there is one.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) e.home = pw->pw_dir;
  }
  e.xdgConfigHome = env("XDG_CONFIG_HOME");
  e.xdgStateHome = env("XDG_STATE_HOME");
  e.xdgDataHome = env("XDG_DATA_HOME");
  return e;
}

Folders decideFolders(const std::string& executableFolder, bool portable, const FolderEnvironment& e) {
  Folders f;
  f.portable = portable;
  if (portable) {
    f.data = executableFolder;
    return f;
  }
  // The installed data path is relative to the executable folder, e.g.
  // "/usr/bin/../share/brevorn". setUpFolders later replaces it with the resolved form from
  // getcwd.
  f.data = executableFolder + "/" + kInstalledDataFolder;
  const std::string home = withoutFinalSlash(e.home);
  f.config = withoutFinalSlash(xdgBase(e.xdgConfigHome, home, "/.config")) + "/brevorn";
  f.state = withoutFinalSlash(xdgBase(e.xdgStateHome, home, "/.local/state")) + "/brevorn";
  f.userData = withoutFinalSlash(xdgBase(e.xdgDataHome, home, "/.local/share")) + "/brevorn";
  return f;
}

bool setUpFolders(bool forcePortable) {
  const std::string exe = host::sys::executableFolder();
  // The marker is looked for only when the executable folder is known, and forcePortable wins
  // either way.
  const bool marker = !exe.empty() && ::access((exe + "/" + kPortableMarker).c_str(), F_OK) == 0;
  gFolders = decideFolders(exe, forcePortable || marker, FolderEnvironment::fromProcess());
  // Portable with an unknown executable folder leaves data empty, which fails before chdir is
  // tried.
  if (gFolders.data.empty() || ::chdir(gFolders.data.c_str()) != 0) return false;
  // The data folder without "..", as messages and the help page show it.
  char here[4096];
  // If getcwd fails, the unresolved path is kept.
  if (::getcwd(here, sizeof here)) gFolders.data = here;
  return true;
}

const Folders& folders() {
  return gFolders;
}

void setFolders(const Folders& f) {
  gFolders = f;
}

const std::string& userFolder(UserFolder folder) {
  switch (folder) {
    case UserFolder::Config:
      return gFolders.config;
    case UserFolder::State:
      return gFolders.state;
    // Data falls through to userData after the switch, so every enumerator returns a reference
    // into gFolders.
    case UserFolder::Data:
      break;
  }
  return gFolders.userData;
}

std::string userFolderFile(UserFolder folder, const std::string& name) {
  const std::string& base = userFolder(folder);
  // In the portable case the bare name stays relative to the working folder, which is the data
  // folder.
  return base.empty() ? name : base + "/" + name;
}

std::string userFilePath(UserFolder folder, const std::string& name) {
  const std::string& base = userFolder(folder);
  if (base.empty()) return name;
  // The result of makeFolders is ignored, so the path is returned even when the folder could not
  // be made.
  makeFolders(base);
  return base + "/" + name;
}

}  // namespace bv
