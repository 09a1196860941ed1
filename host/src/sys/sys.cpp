// host::sys: time, random numbers, paths, folder search, process services.
#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <host/sys.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "sdl_support.h"

// The process environment, handed unchanged to each child that spawnDetached starts.
extern char** environ;

namespace host::sys {

// ---------------------------------------------------------------------------
// Time

namespace {

// Default clock, built on steady_clock so that changes to the wall clock never move it; its zero
// point is whatever steady_clock uses, so only differences between readings mean anything.
class SystemClock final : public Clock {
 public:
  uint64_t nowMs() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void sleepMs(uint32_t ms) override {
    // A zero wait gives up the time slice instead of sleeping, so polling loops still let other
    // threads run.
    if (ms == 0)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

SystemClock gSystemClock;
// Atomic so that setClock may swap clocks while other threads read the current one; an installed
// clock is not owned here and must outlive its use.
std::atomic<Clock*> gClock{&gSystemClock};

}  // namespace

void setClock(Clock* c) {
  // Passing nullptr restores the built-in steady clock.
  gClock.store(c ? c : &gSystemClock);
}
Clock& clock() {
  return *gClock.load();
}
uint32_t tickCount() {
  // Truncated to 32 bits, so the count wraps every 2^32 ms, about 49.7 days; compare ticks by
  // unsigned difference.
  return static_cast<uint32_t>(clock().nowMs());
}
void sleepMs(uint32_t ms) {
  clock().sleepMs(ms);
}
uint64_t wallSeconds() {
  return static_cast<uint64_t>(std::time(nullptr));
}

// ---------------------------------------------------------------------------
// Random numbers: a 64-bit linear congruential generator whose top 15 bits
// are the result (the low bits of an LCG are poor; the top ones are not).

namespace {
std::mutex gRandomMutex;
// Starting state when seedRandom is never called, so an unseeded run repeats the same sequence.
uint64_t gRandomState = 0x853C49E6748FEA9BULL;
constexpr uint64_t kRandomMul = 6364136223846793005ULL;
constexpr uint64_t kRandomAdd = 1442695040888963407ULL;
}  // namespace

void seedRandom(uint32_t seed) {
  std::lock_guard<std::mutex> lock(gRandomMutex);
  // Spread the seed over the state so that nearby seeds start far apart.
  uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  gRandomState = z ^ (z >> 31);
}

void seedRandomFromTime() {
  // Seeds by whole seconds, so two calls in the same second give the same sequence.
  seedRandom(static_cast<uint32_t>(wallSeconds()));
}

int random15() {
  std::lock_guard<std::mutex> lock(gRandomMutex);
  // Unsigned arithmetic wraps modulo 2^64, which is the LCG's modulus.
  gRandomState = gRandomState * kRandomMul + kRandomAdd;
  // 64 - 49 leaves 15 bits, so the result always lies in 0..32767.
  return static_cast<int>((gRandomState >> 49) & 0x7FFF);
}

// ---------------------------------------------------------------------------
// Text conversion

namespace {

// Unicode code points of cp1252 0x80..0x9F; the five undefined bytes map to
// the C1 control character of the same value.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Emits one to three bytes, so code points above 0xFFFF are not handled; every value from the
// cp1252 table is below that. Example: 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// cp1252 case folding: ASCII and the Latin-1 letters, plus the few letters
// that cp1252 puts in 0x80..0x9F.
unsigned char foldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // Latin-1 capitals 0xC0..0xDE fold to 0xE0..0xFE; 0xD7 is excluded, so it and 0xF7 stay
  // distinct. Example: 0xC9 becomes 0xE9.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    // cp1252 capitals in 0x80..0x9F map to the lower-case bytes 16 above them; 0x9F pairs with
    // 0xFF instead.
    case 0x8A:
      return 0x9A;
    case 0x8C:
      return 0x9C;
    case 0x8E:
      return 0x9E;
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

bool equalsFolded(std::string_view a, std::string_view b) {
  // Folding maps one byte to one byte, so strings of different length can never be equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::string cp1252ToUtf8(std::string_view in) {
  std::string out;
  // Only a lower bound: each byte at or above 0x80 grows to two or three bytes.
  out.reserve(in.size());
  for (char ch : in) {
    auto c = static_cast<unsigned char>(ch);
    // Bytes outside 0x80..0x9F equal their Latin-1 code point. Example: 0xE9 becomes U+00E9,
    // written as C3 A9.
    uint32_t cp = (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c;
    appendUtf8(out, cp);
  }
  return out;
}

// Clears out first; on false, out keeps whatever was converted before the bad sequence. Fails on
// malformed UTF-8 and on any code point cp1252 has no byte for.
bool utf8ToCp1252(std::string_view in, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < in.size()) {
    auto c = static_cast<unsigned char>(in[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      return false;
    }
    // A sequence cut off by the end of the input is rejected rather than read past the end.
    if (i + len > in.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      auto d = static_cast<unsigned char>(in[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms are not valid UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
    i += len;
    // ASCII and U+00A0..U+00FF map to the byte of the same value.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    bool found = false;
    // Linear search of the 32 table entries. U+20AC is found at index 0 and becomes 0x80, and
    // U+0081 becomes 0x81; U+0080 is in no entry, so it fails.
    for (int k = 0; k < 32; ++k) {
      if (kCp1252High[k] == cp) {
        out.push_back(static_cast<char>(0x80 + k));
        found = true;
        break;
      }
    }
    // Anything above U+00FF that the table lacks, including every four-byte sequence, has no
    // cp1252 byte.
    if (!found) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Paths

std::string nativePath(std::string_view cp1252Path) {
  std::string p(cp1252Path);
  // Backslash is ASCII and means the same in both encodings, so it is replaced before conversion.
  // Example: "Data\Save.dat" becomes "Data/Save.dat".
  std::replace(p.begin(), p.end(), '\\', '/');
  return cp1252ToUtf8(p);
}

namespace {

bool existsExact(const std::string& path) {
  struct stat st;
  // lstat, so a dangling symbolic link counts as present and is not searched for.
  return ::lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `folder` equal to `component` ignoring case (UTF-8 names, compared
// in their cp1252 form); "" when none. The first in byte order wins.
std::string findFolded(const std::string& folder, const std::string& component) {
  std::string wanted;
  // A component with no cp1252 form can never match, so no search is made.
  if (!utf8ToCp1252(component, wanted)) return {};
  // An empty folder means the current directory.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string best;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    std::string name1252;
    if (!utf8ToCp1252(name, name1252)) continue;
    if (!equalsFolded(name1252, wanted)) continue;
    // When several entries differ only in case, the smallest in byte order wins, so the choice
    // does not depend on readdir's order.
    if (best.empty() || name < best) best = name;
  }
  ::closedir(dir);
  return best;
}

}  // namespace

// Walks the path a component at a time: a component is kept if it exists as written, replaced by a
// case-insensitive match in the folder built so far, or, after the first miss, kept with
// everything after it unchanged. Example: "data\maps\x.map" on disk as "Data/Maps/X.MAP" resolves
// to "Data/Maps/X.MAP".
std::string resolvePath(std::string_view cp1252Path) {
  const std::string native = nativePath(cp1252Path);
  if (native.empty()) return native;
  std::string result;
  size_t pos = 0;
  // A leading slash keeps the result absolute; the first component then starts at index 1.
  if (native[0] == '/') {
    result = "/";
    pos = 1;
  }
  bool resolving = true;
  // Uses <= so that the text after the last slash is handled too; the loop ends through `last`.
  while (pos <= native.size()) {
    size_t slash = native.find('/', pos);
    if (slash == std::string::npos) slash = native.size();
    std::string comp = native.substr(pos, slash - pos);
    const bool last = slash == native.size();
    // Empty components, from doubled or trailing slashes, add nothing, so "a//b" becomes "a/b"
    // while a trailing slash stays.
    if (!comp.empty()) {
      std::string folder = result;
      std::string candidate =
          folder.empty() ? comp : (folder.back() == '/' ? folder + comp : folder + "/" + comp);
      // "." and ".." are kept as written and do not stop the search for later components.
      if (resolving && comp != "." && comp != ".." && !existsExact(candidate)) {
        std::string found = findFolded(folder.empty() ? "." : folder, comp);
        if (found.empty()) {
          resolving = false;  // the rest is kept as written
        } else {
          candidate = folder.empty() ? found : (folder.back() == '/' ? folder + found : folder + "/" + found);
        }
      }
      result = candidate;
    }
    // The separator goes in only between components and never doubles one already present.
    if (!last && !result.empty() && result.back() != '/') result.push_back('/');
    if (last) break;
    pos = slash + 1;
  }
  return result;
}

FILE* openFile(std::string_view cp1252Path, const char* mode) {
  const std::string p = resolvePath(cp1252Path);
  // An empty name opens nothing.
  if (p.empty()) return nullptr;
  return std::fopen(p.c_str(), mode);
}

bool fileExists(std::string_view cp1252Path) {
  const std::string p = resolvePath(cp1252Path);
  struct stat st;
  // stat follows links, so a dangling link reports false here even though resolvePath would keep
  // its name.
  return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

bool readWholeFile(std::string_view cp1252Path, std::vector<uint8_t>& out) {
  out.clear();
  const std::string p = resolvePath(cp1252Path);
  // O_CLOEXEC keeps the descriptor out of children that spawnDetached starts.
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Only regular files are read; directories and devices give false.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // The buffer is sized from fstat; a file that shrinks meanwhile ends the loop at n == 0 and the
  // resize below trims the buffer, while growth beyond this size is not read.
  out.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0) {
      // A read interrupted by a signal is retried rather than treated as failure.
      if (errno == EINTR) continue;
      ::close(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  out.resize(done);
  ::close(fd);
  return true;
}

bool removeFile(std::string_view cp1252Path) {
  // Uses nativePath, not resolvePath, so the name must match the disk's case exactly; no folder
  // search is made.
  const std::string p = nativePath(cp1252Path);
  return ::unlink(p.c_str()) == 0;
}

// ---------------------------------------------------------------------------
// Folder search

namespace {

// '*' matches any run of bytes including none, '?' matches one byte, anything else compares
// case-folded. On a mismatch after a '*', that star takes one more name byte and matching restarts
// just after it. Example: "a*c" against "abbc" ends with the star taking "bb".
bool matchFrom(std::string_view p, std::string_view n) {
  // Iterative wildcard matching with one backtrack point for the last '*'.
  size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == '?' || foldCase(static_cast<unsigned char>(p[pi])) ==
                                                     foldCase(static_cast<unsigned char>(n[ni])))) {
      ++pi;
      ++ni;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool matchPattern(std::string_view pattern, std::string_view name) {
  // The ".*" case below applies only after the plain match fails.
  if (matchFrom(pattern, name)) return true;
  // A trailing ".*" also matches names without an extension ("*.*" is all).
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
    return matchFrom(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

// Splits at the last slash into folder and pattern, resolves the folder case-insensitively, and
// returns matching cp1252 names, each marked as directory or not.
std::vector<FindEntry> findFiles(std::string_view pathPattern) {
  std::string p(pathPattern);
  std::replace(p.begin(), p.end(), '\\', '/');
  const size_t slash = p.rfind('/');
  std::string folder = slash == std::string::npos ? std::string(".") : p.substr(0, slash);
  // A pattern with no slash searches the current directory; a slash at index 0 means the root.
  if (slash == 0) folder = "/";
  const std::string pattern = slash == std::string::npos ? p : p.substr(slash + 1);
  std::vector<FindEntry> result;
  const std::string nativeFolder = resolvePath(folder);
  DIR* dir = ::opendir(nativeFolder.c_str());
  if (!dir) return result;
  while (dirent* e = ::readdir(dir)) {
    std::string utf8 = e->d_name;
    // "." and ".." are never reported, even for "*".
    if (utf8 == "." || utf8 == "..") continue;
    std::string name;
    if (!utf8ToCp1252(utf8, name)) continue;
    if (!matchPattern(pattern, name)) continue;
    // The directory test uses the on-disk UTF-8 name, not the converted one.
    result.push_back({name, isDirectory(nativeFolder + "/" + utf8)});
  }
  ::closedir(dir);
  // Case-folded byte order, a shorter prefix first, and raw bytes to break ties between names
  // differing only in case. Example: "B" sorts before "b" because 0x42 < 0x62.
  std::sort(result.begin(), result.end(), [](const FindEntry& a, const FindEntry& b) {
    const size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i) {
      unsigned char x = foldCase(static_cast<unsigned char>(a.name[i]));
      unsigned char y = foldCase(static_cast<unsigned char>(b.name[i]));
      if (x != y) return x < y;
    }
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name < b.name;
  });
  return result;
}

// ---------------------------------------------------------------------------
// Process

std::string executableFolder() {
  char buf[4096];
  // readlink does not terminate the string, so its returned length is used instead.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // An executable in the root folder gives "/" rather than an empty string.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool changeToExecutableFolder() {
  const std::string folder = executableFolder();
  // Without a known folder the working directory stays unchanged and the result is false.
  return !folder.empty() && ::chdir(folder.c_str()) == 0;
}

namespace {
std::mutex gBoxMutex;
// When set, replaces both the SDL box and the stderr output.
MessageBoxHandler gBoxHandler;
}  // namespace

void setMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(gBoxMutex);
  gBoxHandler = std::move(handler);
}

void messageBox(std::string_view cp1252Text, std::string_view cp1252Caption, BoxIcon icon) {
  {
    std::lock_guard<std::mutex> lock(gBoxMutex);
    if (gBoxHandler) {
      // The handler runs with gBoxMutex still held, so it must not call setMessageBoxHandler or
      // messageBox itself.
      MessageBoxHandler h = gBoxHandler;
      h(cp1252Text, cp1252Caption, icon);
      return;
    }
  }
  // SDL and stderr both take UTF-8, so the cp1252 text is converted first.
  const std::string text = cp1252ToUtf8(cp1252Text);
  const std::string caption = cp1252ToUtf8(cp1252Caption);
  // A box is tried only on a driver that shows something; if SDL cannot show it, the message falls
  // through to stderr.
  if (detail::sdlHasDisplay()) {
    // Only BoxIcon::Stop gets the error icon; every other icon shows as information.
    Uint32 flags = icon == BoxIcon::Stop ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    auto* parent = static_cast<SDL_Window*>(detail::mainSdlWindow());
    if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), parent) == 0) return;
  }
  // Caption and text on one stderr line, flushed at once so the message survives an abrupt exit.
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

// argv[0] is the program name; posix_spawnp searches PATH for it. The child's stdin, stdout and
// stderr are bound to /dev/null.
bool spawnDetached(std::string_view program, const std::vector<std::string>& args, ProgramEnded ended) {
  std::string prog(program);
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back(prog);
  for (const auto& a : args) storage.push_back(a);
  std::vector<char*> argv;
  // argv points into storage, which must stay alive until the spawn call returns.
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own session: the document viewer outlives the game and gets none of
  // its terminal signals.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, prog.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // On failure `ended` is never called.
  if (rc != 0) return false;
  // Reap the child when it ends so that it leaves no zombie.
  std::thread([pid, ended = std::move(ended)] {
    int status = 0;
    int rc;
    // waitpid is retried only when a signal interrupts it.
    while ((rc = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // True only for a normal exit with status 0; a signal, a nonzero status or a failed wait gives
    // false.
    if (ended) ended(rc == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }).detach();
  return true;
}

bool openDocument(std::string_view cp1252Path, ProgramEnded ended) {
  // xdg-open receives the case-resolved UTF-8 path; `ended` reports xdg-open's own exit status.
  return spawnDetached("xdg-open", {resolvePath(cp1252Path)}, std::move(ended));
}

void debugOutput(std::string_view text) {
  // Written exactly as given; no newline is added.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// Does nothing.
void beep() {}

}  // namespace host::sys
