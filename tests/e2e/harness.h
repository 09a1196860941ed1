// End-to-end harness: runs the real game program under a private X server.
//
// Every case owns its own Xvfb (found through -displayfd, never an inherited
// DISPLAY), a scratch copy of the runnable game folder (programs and libraries
// copied, because the game changes to its executable's folder), and the game
// process. Every wait has a time limit; a killed run uses SIGKILL. Input goes
// through xdotool, pictures come from the X server or from BMP files.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// One 8-bit-per-channel colour.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A picture as rows of RGB pixels, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  bool valid() const { return width > 0 && height > 0 && pixels.size() == std::size_t(width) * height; }
  Rgb at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// Reads an uncompressed BMP (16-bit 5-6-5/5-5-5 with or without bit fields,
// 24-bit, 32-bit; bottom-up or top-down). Returns an invalid image on error.
Image readBmp(const std::filesystem::path& path);

// Writes the image as a 24-bit BMP (for looking at a failed case's screen).
bool writeBmp(const Image& image, const std::filesystem::path& path);

// Whole file as bytes (empty when it cannot be read).
std::vector<std::uint8_t> readFile(const std::filesystem::path& path);
// Lines of a text file, split at byte 10 (the bytes are kept as they are).
std::vector<std::string> readLines(const std::filesystem::path& path);

// Polls `done` every `poll` until it returns true or `limit` has passed.
bool waitUntil(const std::function<bool()>& done, Millis limit, Millis poll = 20ms);
// Waits until the file exists (and, when given, `ready` accepts it).
bool waitForFile(const std::filesystem::path& path, Millis limit,
                 const std::function<bool(const std::filesystem::path&)>& ready = {});

// Result of a helper command.
struct CommandResult {
  int exitCode = -1;  // -1 when it did not exit normally
  bool timedOut = false;
  std::string output;  // its standard output
};

// Runs argv[0] (searched in PATH) with exactly the environment `env`
// ("NAME=value" entries), collecting its standard output; kills it with
// SIGKILL when it runs longer than `limit`.
CommandResult runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         Millis limit);

// A private X server: Xvfb -displayfd <fd> -screen 0 1024x768x24 -nolisten tcp -noreset.
class Xvfb {
 public:
  Xvfb() = default;
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // Starts the server and waits (at most `limit`) until it reports its display.
  bool start(Millis limit = 15s);
  // Terminates the server (SIGTERM, then SIGKILL) and reaps it.
  void stop();
  // ":N" once started.
  const std::string& display() const { return display_; }
  // The server's process id once started (-1 before).
  pid_t pid() const { return pid_; }

  // The whole screen as the server shows it (invalid image on error).
  Image screenshot() const;
  // Sends WM_DELETE_WINDOW to the window, as a window manager's close would.
  bool closeWindow(unsigned long window) const;

  // Environment for X clients of this server: DISPLAY plus PATH and HOME.
  std::vector<std::string> clientEnv() const;
  // Runs an xdotool command line against this server.
  CommandResult xdotool(const std::vector<std::string>& args, Millis limit = 10s) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A scratch folder holding a copy of the runnable game folder in game/.
// Removed on destruction unless keep() was called (for post-mortems).
class Scratch {
 public:
  // Copies every regular file of `gameDir` (programs, libraries, data) and its
  // sub-folders. Nothing is linked, so the copy stands on its own.
  // The copy keeps the build folder's portable marker, so the copied game
  // keeps its files in its own folder.
  explicit Scratch(const std::filesystem::path& gameDir);
  // An empty scratch folder (for a game installed into it).
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  bool ok() const { return ok_; }
  const std::filesystem::path& root() const { return root_; }
  // The game's folder inside the scratch folder (its working folder at run time).
  std::filesystem::path gameDir() const { return root_ / "game"; }
  void keep() { keep_ = true; }

 private:
  std::filesystem::path root_;
  bool ok_ = false;
  bool keep_ = false;
};

// The game program running in a scratch folder on an Xvfb.
class Game {
 public:
  Game(const Xvfb& x, const Scratch& scratch) : x_(x), scratch_(scratch) {}
  ~Game();  // SIGKILLs a game that is still running
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Starts <scratch>/game/brevorn (or the program set by setProgram) with
  // DISPLAY, SDL_AUDIODRIVER=dummy, PATH and HOME; its output goes to
  // <scratch>/brevorn.out and brevorn.err. `extraEnv` entries ("NAME=value")
  // come first and win over those (SDL variables, or a HOME of the case's).
  bool start(const std::vector<std::string>& extraEnv = {});
  // Runs `program` with `args` instead of the scratch copy (an installed game).
  void setProgram(const std::filesystem::path& program, std::vector<std::string> args = {}) {
    program_ = program;
    args_ = std::move(args);
  }
  pid_t pid() const { return pid_; }
  // True while the process has not ended (an ended one is reaped here and its
  // exit code kept for waitForExit).
  bool running();

  // Waits for the visible top-level window titled "Brevorn"; returns its id, 0 on timeout.
  unsigned long waitForWindow(Millis limit = 20s);
  // Polls the screen until `accept` takes a picture (e.g. the first menu frame
  // after "Loading..."). Returns that picture, or an invalid one on timeout or
  // when the game has ended.
  Image waitForPicture(Millis limit, const std::function<bool(const Image&)>& accept);

  // Waits for the process to end; stores the exit code (128+signal if killed).
  bool waitForExit(Millis limit, int& exitCode);
  // Ends the process at once with SIGKILL and reaps it.
  void kill();

  // Input through xdotool: a key press ("Escape", "Return", "F5", "Print"),
  // a key held down or released, a left click at screen coordinates.
  bool key(const std::string& keysym);
  bool keyDown(const std::string& keysym);
  bool keyUp(const std::string& keysym);
  bool click(int x, int y, int button = 1);
  bool mouseMove(int x, int y);
  // Closes the game's window as a window manager would (WM_DELETE_WINDOW).
  bool closeWindow();

  std::filesystem::path dir() const { return scratch_.gameDir(); }
  // The game's standard error so far (for failure messages).
  std::string stderrText() const;

 private:
  const Xvfb& x_;
  const Scratch& scratch_;
  pid_t pid_ = -1;
  bool exited_ = false;  // reaped by running(); the status is kept for waitForExit
  int exitStatus_ = 0;
  unsigned long window_ = 0;
  std::filesystem::path program_;
  std::vector<std::string> args_;
};

}  // namespace e2e
