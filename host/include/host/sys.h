// host::sys — process services: time, the 15-bit random generator, paths and
// file search, message boxes, opening documents, the working folder.
//
// Texts crossing this API are the program's own cp1252 bytes; conversion to
// the UTF-8 of the file system happens here, at the edge.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Result code of platform operations: 0 is success, negative values are errors.
// Modules add their own codes (video.h, sound.h); these are shared by all.
using Status = int32_t;
constexpr Status kOk = 0;
constexpr Status E_FAIL = -1;           // generic failure
constexpr Status E_INVALIDARG = -2;     // a null object, bad size or bad parameter
constexpr Status kErrOutOfMemory = -3;  // allocation refused (sizes from outside data)

// Which implementation a module runs on: SDL2 (a real window, devices) or the
// null back end (everything in memory, for tests and headless runs).
enum class Backend { Sdl, Null };

}  // namespace host

namespace host::sys {

// ---------------------------------------------------------------------------
// Time. All game and library code reads time through this one seam so that
// tests can run on a manual clock.

// Source of time. The default is the monotonic system clock.
class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary fixed origin; never goes backwards.
  virtual uint64_t nowMs() = 0;
  // Blocks (or, for a manual clock, advances) for at least `ms`; 0 yields.
  virtual void sleepMs(uint32_t ms) = 0;
};

// A clock that only moves when told to: sleeping on it advances it at once, so
// code that waits ("sleep 300 ms") costs no real time in tests. Subclass it to
// run other work (timers, mixing) while virtual time passes.
class ManualClock : public Clock {
 public:
  explicit ManualClock(uint64_t startMs = 0) : nowMs_(startMs) {}
  uint64_t nowMs() override { return nowMs_.load(); }
  void sleepMs(uint32_t ms) override { advance(ms); }
  // Moves virtual time forward by `ms` (other threads may read it meanwhile).
  virtual void advance(uint64_t ms) { nowMs_ += ms; }
  void set(uint64_t ms) { nowMs_ = ms; }

 private:
  std::atomic<uint64_t> nowMs_;
};

// Installs `clock` as the process's time source (nullptr = system clock again).
// The caller keeps it alive while installed.
void setClock(Clock* clock);
// The installed clock.
Clock& clock();
// The millisecond tick count: the installed clock truncated to 32 bits, so it
// wraps after 49.7 days; callers take differences in unsigned arithmetic.
uint32_t tickCount();
// Sleeps on the installed clock (0 yields the processor).
void sleepMs(uint32_t ms);
// Wall-clock seconds since 1970, for seeding the random generator.
uint64_t wallSeconds();

// ---------------------------------------------------------------------------
// Random numbers: one process-wide generator of values 0..32767. A choice
// among n possibilities is random15() % n.

// Restarts the sequence from `seed`; equal seeds give equal sequences.
void seedRandom(uint32_t seed);
// Seeds the generator with the current wall-clock time in seconds (start-up).
void seedRandomFromTime();
// The next value of the sequence, 0..32767.
int random15();

// ---------------------------------------------------------------------------
// Paths. Names inside the program are cp1252 and may use '\' as separator
// ("wav\X.wav"); the file system is UTF-8 with '/', and case-sensitive.

// cp1252 bytes -> UTF-8 (every byte maps; undefined 0x81/0x8D/0x8F/0x90/0x9D
// map to the control characters of the same value).
std::string cp1252ToUtf8(std::string_view cp1252);
// UTF-8 -> cp1252; false when a character has no cp1252 form or the input is
// not valid UTF-8 (`out` is then unspecified).
bool utf8ToCp1252(std::string_view utf8, std::string& out);
// '\' -> '/' and cp1252 -> UTF-8; no file-system access.
std::string nativePath(std::string_view cp1252Path);
// nativePath() and then, for every component that does not exist as written,
// the existing entry of that folder whose name equals it ignoring ASCII and
// Latin-1 letter case (the first in byte order when several do). Components
// not found are kept as written, so the result names a file to create.
std::string resolvePath(std::string_view cp1252Path);

// Opens a file like fopen() after resolvePath(); nullptr on failure.
FILE* openFile(std::string_view cp1252Path, const char* mode);
// True when the (resolved) path names an existing file or folder.
bool fileExists(std::string_view cp1252Path);
// Reads a whole regular file; false when it cannot be opened or read.
bool readWholeFile(std::string_view cp1252Path, std::vector<uint8_t>& out);
// Deletes a file (exact name after nativePath); true on success.
bool removeFile(std::string_view cp1252Path);

// One result of a folder search.
struct FindEntry {
  std::string name;  // cp1252, without the folder
  bool directory;
};
// True when `name` matches the wildcard `pattern` ('*' any run, '?' one
// character), ignoring letter case; "*.*" matches every name, as does "*".
bool matchPattern(std::string_view pattern, std::string_view name);
// Lists the entries of the folder named by the part of `pathPattern` before its
// last separator ("." when there is none) whose names match the last part
// ("music\*.mp3", "map/*.map", "*.*"). Sorted case-insensitively, then by bytes,
// so results are alike everywhere; "." and ".." and names without a cp1252
// form are left out. An absent folder gives an empty list.
std::vector<FindEntry> findFiles(std::string_view pathPattern);

// ---------------------------------------------------------------------------
// Process.

// Makes the folder of the running executable (/proc/self/exe) the working
// folder, so relative data names hold wherever the program is started from.
bool changeToExecutableFolder();
// The folder of the running executable (UTF-8, no trailing '/'), "" if unknown.
std::string executableFolder();

enum class BoxIcon { None, Stop, Info };
// Shows a modal message box with an OK button and waits for it. The box is
// owned by the main window when one exists. Without a display (no SDL video,
// or the dummy/offscreen drivers) the text goes to stderr instead.
void messageBox(std::string_view cp1252Text, std::string_view cp1252Caption, BoxIcon icon = BoxIcon::None);
// Test seam: while set, message boxes go to `handler` instead (nullptr resets).
using MessageBoxHandler = std::function<void(std::string_view text, std::string_view caption, BoxIcon)>;
void setMessageBoxHandler(MessageBoxHandler handler);

// Called on a background thread when a detached program has ended: true when
// it exited with status 0.
using ProgramEnded = std::function<void(bool succeeded)>;
// Opens a document with the desktop's default application by spawning
// "xdg-open" with the path as its one argument (never through a shell).
// Returns whether the program could be started; `ended`, when given, learns
// whether the opener succeeded (it fails when no application can show the
// document, which may take it a second or so to find out).
bool openDocument(std::string_view cp1252Path, ProgramEnded ended = {});
// The same with another program (tests); `program` is looked up in PATH.
bool spawnDetached(std::string_view program, const std::vector<std::string>& args, ProgramEnded ended = {});

// Writes a diagnostic line to stderr (the system's debugger output).
void debugOutput(std::string_view text);
// Audible alert; does nothing here (kept for the callers' error paths).
void beep();

}  // namespace host::sys
