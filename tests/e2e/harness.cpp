/*
 * Supplies the machinery the end-to-end tests run on: file and BMP reading and writing, polling
 * waits, helper commands with captured output and a time limit, a private Xvfb server, and the
 * game process itself. Scratch copies the game folder first, Xvfb::start then learns the display
 * number, and Game::start spawns the program with that display in its environment, so Game needs
 * both of the others ready. Tests then drive the game through xdotool and read the screen with
 * Xlib screenshots. Game keeps its process state in pid_, exited_ and exitStatus_; running() reaps
 * the child and records its status, and waitForExit or kill later clear that state.
 */
#include "harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "../support/outside.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers refer to the strings' own buffers, so `strings` must outlive the result; the
// trailing null ends the array as exec-style calls require.
std::vector<char*> cStrings(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// PATH and HOME of the test process, so that helpers are found and fontconfig
// finds its caches; nothing else of the test's environment is passed on.
std::vector<std::string> baseEnv() {
  std::vector<std::string> env;
  const char* path = std::getenv("PATH");
  // Without PATH in the test's environment, a fixed default list is used so that Xvfb and xdotool
  // can still be found.
  env.push_back(std::string("PATH=") + (path ? path : "/usr/local/bin:/usr/bin:/bin"));
  if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
  return env;
}

// Reaps `pid` if it has ended; returns true and its status then.
bool tryReap(pid_t pid, int& status) {
  // With WNOHANG the call returns 0 while the child still runs and -1 on error; only a return
  // equal to `pid` means the child was reaped and `status` is filled.
  pid_t r = ::waitpid(pid, &status, WNOHANG);
  return r == pid;
}

int exitCodeOf(int status) {
  // Follows the shell convention for signals: a SIGKILL (9) gives 128 + 9 = 137; any other status,
  // such as a stopped child, gives -1.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Sends SIGTERM, waits up to `grace`, then SIGKILLs and reaps.
void terminate(pid_t pid, Millis grace) {
  int status = 0;
  // A child that has already ended is only reaped, with no signal sent.
  if (tryReap(pid, status)) return;
  ::kill(pid, SIGTERM);
  if (waitUntil([&] { return tryReap(pid, status); }, grace, 10ms)) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  // Little-endian; the caller must make sure four bytes exist from `at`. Bytes 36 00 00 00 give
  // 54.
  return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 |
         std::uint32_t(d[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& d, std::size_t at) {
  return std::uint16_t(d[at] | d[at + 1] << 8);
}

// Scales the masked field of `value` to 0..255.
std::uint8_t channel(std::uint32_t value, std::uint32_t mask) {
  // A zero mask would never end the shift search below, so a missing channel reads as 0.
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask & (1u << shift))) ++shift;
  std::uint32_t max = mask >> shift;
  // For the 5-bit red mask 0x7C00: shift is 10 and max is 31, so a field of 31 becomes 255 and a
  // field of 16 becomes 16 * 255 / 31 = 131.
  return std::uint8_t(((value & mask) >> shift) * 255 / max);
}

// X errors (a window that went away between a search and a request) must
// not end the test process, as Xlib's default handler does.
int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

Display* openDisplay(const std::string& name) {
  // The static is initialised once per process, so the handler is installed on the first
  // connection, before any request on it can fail.
  static const bool installed = (XSetErrorHandler(&ignoreXError), true);
  (void)installed;
  return XOpenDisplay(name.c_str());
}

}  // namespace

// ---- files and waiting -------------------------------------------------------

std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives an empty vector, just as an empty file does.
  if (!in) return {};
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> readLines(const fs::path& path) {
  std::vector<std::uint8_t> bytes = readFile(path);
  std::vector<std::string> lines;
  std::string line;
  for (std::uint8_t b : bytes) {
    // Lines are split on byte 10 alone, so a carriage return stays in the line, and bytes are kept
    // undecoded, which is why Latin-1 text compares byte for byte.
    if (b == 10) {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(char(b));
    }
  }
  // A last line without a line feed is still returned, but no empty line is added after a final
  // line feed.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool waitUntil(const std::function<bool()>& done, Millis limit, Millis poll) {
  const auto end = Clock::now() + limit;
  for (;;) {
    // The condition is checked before the deadline is, so it is tested at least once even with a
    // zero limit.
    if (done()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(poll);
  }
}

bool waitForFile(const fs::path& path, Millis limit, const std::function<bool(const fs::path&)>& ready) {
  return waitUntil(
      [&] {
        std::error_code ec;
        if (!fs::exists(path, ec)) return false;
        // An empty `ready` means that existence alone is enough.
        return !ready || ready(path);
      },
      limit);
}

Image readBmp(const fs::path& path) {
  Image img;
  std::vector<std::uint8_t> d = readFile(path);
  // 54 bytes are the 14-byte file header plus the 40-byte info header.
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return img;
  const std::uint32_t dataOffset = le32(d, 10);
  const std::uint32_t headerSize = le32(d, 14);
  if (headerSize < 40 || 14u + headerSize > d.size()) return img;
  const std::int32_t width = std::int32_t(le32(d, 18));
  const std::int32_t rawHeight = std::int32_t(le32(d, 22));
  const int bits = le16(d, 28);
  const std::uint32_t compression = le32(d, 30);
  // A negative height marks rows stored top-down; the 16384 bounds keep width * height small
  // enough for the size arithmetic below.
  if (width <= 0 || width > 16384 || rawHeight == 0 || rawHeight < -16384 || rawHeight > 16384) return img;
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;

  std::uint32_t rMask = 0, gMask = 0, bMask = 0;
  if (compression == 3) {  // bit fields: masks follow the 40-byte header
    // With bit fields, the red, green and blue masks sit at offsets 54, 58 and 62, right after the
    // 40-byte header.
    if (14u + 40 + 12 > d.size()) return img;
    rMask = le32(d, 54);
    gMask = le32(d, 58);
    bMask = le32(d, 62);
  } else if (compression != 0) {
    return img;
  } else if (bits == 16) {
    // Uncompressed 16-bit data is 5-5-5.
    rMask = 0x7C00, gMask = 0x03E0, bMask = 0x001F;
  } else if (bits == 32) {
    rMask = 0xFF0000, gMask = 0xFF00, bMask = 0xFF;
  }
  // 24-bit data needs no masks; its bytes are read as blue, green, red.
  if (bits != 16 && bits != 24 && bits != 32) return img;
  // Rows are padded to four bytes: a 30-pixel row at 24 bits takes 90 bytes and is stored in 92.
  const std::size_t rowBytes = (std::size_t(width) * bits / 8 + 3) & ~std::size_t(3);
  // dataOffset is checked first, so the subtraction cannot wrap.
  if (dataOffset > d.size() || rowBytes * height > d.size() - dataOffset) return img;

  img.width = width;
  img.height = height;
  img.pixels.resize(std::size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    // A bottom-up file stores the lowest screen row first.
    const std::size_t row = dataOffset + rowBytes * std::size_t(topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      Rgb& p = img.pixels[std::size_t(y) * width + x];
      if (bits == 24) {
        const std::size_t at = row + std::size_t(x) * 3;
        p = {d[at + 2], d[at + 1], d[at]};
      } else {
        const std::uint32_t v =
            bits == 16 ? le16(d, row + std::size_t(x) * 2) : le32(d, row + std::size_t(x) * 4);
        p = {channel(v, rMask), channel(v, gMask), channel(v, bMask)};
      }
    }
  }
  return img;
}

bool writeBmp(const Image& image, const fs::path& path) {
  if (!image.valid()) return false;
  // 24-bit rows padded to four bytes; a 1024-pixel row takes 3072 bytes, which needs no padding.
  const std::uint32_t rowBytes = (std::uint32_t(image.width) * 3 + 3) & ~3u;
  const std::uint32_t dataSize = rowBytes * std::uint32_t(image.height);
  std::vector<std::uint8_t> d;
  auto put16 = [&](unsigned v) {
    d.push_back(std::uint8_t(v));
    d.push_back(std::uint8_t(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  d.push_back('B');
  d.push_back('M');
  // The file size counts the 54 header bytes.
  put32(54 + dataSize);
  put32(0);
  put32(54);
  put32(40);
  put32(std::uint32_t(image.width));
  // A positive height declares bottom-up rows, which is the order the loop below writes.
  put32(std::uint32_t(image.height));
  put16(1);
  put16(24);
  put32(0);
  put32(dataSize);
  // 2835 pixels per metre is about 72 dots per inch; it only tags the file.
  put32(2835);
  put32(2835);
  // Colours-used and important-colours counts of 0: no palette follows.
  put32(0);
  put32(0);
  for (int y = image.height - 1; y >= 0; --y) {
    const std::size_t start = d.size();
    for (int x = 0; x < image.width; ++x) {
      const Rgb p = image.at(x, y);
      d.push_back(p.b);
      d.push_back(p.g);
      d.push_back(p.r);
    }
    d.resize(start + rowBytes, 0);
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
  return bool(out);
}

// ---- helper commands ---------------------------------------------------------

CommandResult runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         Millis limit) {
  CommandResult result;
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child, which gets the write end only as its
  // descriptor 1 through dup2.
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> envp = cStrings(env);
  pid_t pid = -1;
  int rc = outside::spawn(pid, argv, &actions, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    return result;
  }
  const auto end = Clock::now() + limit;
  bool open = true;
  while (open) {
    // Recomputed on every pass, so the total wait never goes beyond `limit`.
    auto left = std::chrono::duration_cast<Millis>(end - Clock::now()).count();
    if (left <= 0) {
      result.timedOut = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    int n = ::poll(&p, 1, int(left));
    if (n < 0 && errno == EINTR) continue;
    // A poll timeout loops back, finds no time left and marks the result timed out.
    if (n <= 0) continue;
    char buf[4096];
    ssize_t got = ::read(out[0], buf, sizeof buf);
    // End of file, or a read error other than EINTR, ends the loop.
    if (got > 0)
      result.output.append(buf, std::size_t(got));
    else if (got == 0 || errno != EINTR)
      open = false;
  }
  ::close(out[0]);
  int status = 0;
  // A timed-out command is killed and reaped, and exitCode keeps its default.
  if (result.timedOut) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return result;
  }
  // Output closed: the command has ended or is about to.
  if (!waitUntil([&] { return tryReap(pid, status); }, limit, 5ms)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    result.timedOut = true;
    return result;
  }
  // Unlike exitCodeOf, a command ended by a signal reports -1 here.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// ---- Xvfb --------------------------------------------------------------------

Xvfb::~Xvfb() {
  stop();
}

bool Xvfb::start(Millis limit) {
  // A second start returns true without checking that the server still runs.
  if (pid_ > 0) return true;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  // The write end becomes descriptor 3 in the server (dup2 clears close-on-exec).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Passing descriptor 3 is what lets "-displayfd 3" below report to this process.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // -noreset: without it the server resets (and re-centres the pointer)
  // whenever its last client disconnects, e.g. between two xdotool calls.
  std::vector<std::string> argv = {"Xvfb",        "-displayfd", "3",   "-screen", "0",
                                   "1024x768x24", "-nolisten",  "tcp", "-noreset"};
  std::vector<std::string> env = baseEnv();
  std::vector<char*> envp = cStrings(env);
  int rc = outside::spawn(pid_, argv, &actions, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    pid_ = -1;
    ::close(fds[0]);
    return false;
  }
  // The server writes its display number and a line feed once it accepts clients.
  std::string number;
  const auto end = Clock::now() + limit;
  bool done = false;
  while (!done) {
    auto left = std::chrono::duration_cast<Millis>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    int n = ::poll(&p, 1, int(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) continue;
    char c;
    // Reading byte by byte stops exactly at the line feed.
    ssize_t got = ::read(fds[0], &c, 1);
    if (got == 1) {
      if (c == '\n')
        done = true;
      else
        number.push_back(c);
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  // A timeout, a closed pipe or an empty number stops the server again.
  if (!done || number.empty()) {
    stop();
    return false;
  }
  // A server that wrote "1\n" gives the display name ":1".
  display_ = ":" + number;
  return true;
}

void Xvfb::stop() {
  // The server gets three seconds to end on SIGTERM before SIGKILL.
  if (pid_ > 0) terminate(pid_, 3000ms);
  pid_ = -1;
  display_.clear();
}

std::vector<std::string> Xvfb::clientEnv() const {
  std::vector<std::string> env = baseEnv();
  // Clients see only PATH, HOME and this display.
  env.push_back("DISPLAY=" + display_);
  return env;
}

CommandResult Xvfb::xdotool(const std::vector<std::string>& args, Millis limit) const {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCommand(argv, clientEnv(), limit);
}

Image Xvfb::screenshot() const {
  Image img;
  if (display_.empty()) return img;
  // Each screenshot opens its own connection and closes it again, so no connection is held between
  // calls.
  Display* dpy = openDisplay(display_);
  if (!dpy) return img;
  Window root = DefaultRootWindow(dpy);
  XWindowAttributes attrs;
  XGetWindowAttributes(dpy, root, &attrs);
  // A failing capture leaves `img` empty, so valid() tells the caller.
  XImage* xi = XGetImage(dpy, root, 0, 0, unsigned(attrs.width), unsigned(attrs.height), AllPlanes, ZPixmap);
  if (xi) {
    img.width = attrs.width;
    img.height = attrs.height;
    img.pixels.resize(std::size_t(img.width) * img.height);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        unsigned long v = XGetPixel(xi, x, y);
        // Scaling through the image's masks makes the result independent of the server's pixel
        // layout.
        img.pixels[std::size_t(y) * img.width + x] = {
            channel(std::uint32_t(v), std::uint32_t(xi->red_mask)),
            channel(std::uint32_t(v), std::uint32_t(xi->green_mask)),
            channel(std::uint32_t(v), std::uint32_t(xi->blue_mask))};
      }
    XDestroyImage(xi);
  }
  XCloseDisplay(dpy);
  return img;
}

bool Xvfb::closeWindow(unsigned long window) const {
  if (display_.empty() || window == 0) return false;
  Display* dpy = openDisplay(display_);
  if (!dpy) return false;
  XEvent ev;
  std::memset(&ev, 0, sizeof ev);
  // The same WM_DELETE_WINDOW message a window manager sends when a window is closed.
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // A nonzero status only means the event was sent, not that the game acted on it.
  Status ok = XSendEvent(dpy, window, False, NoEventMask, &ev);
  // Flushes the event to the server before the connection closes.
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return ok != 0;
}

// ---- scratch folder ------------------------------------------------------------

Scratch::Scratch(const fs::path& gameDir) {
  std::string tmpl = (fs::temp_directory_path() / "bv-e2e-XXXXXX").string();
  // If mkdtemp fails, root_ stays empty, ok_ stays false, and the destructor removes nothing.
  if (!::mkdtemp(tmpl.data())) return;
  root_ = tmpl;
  std::error_code ec;
  fs::copy(gameDir, root_ / "game", fs::copy_options::recursive, ec);
  // After a failed copy root_ is already set, so the destructor still removes the partial folder.
  if (ec) return;
  // The copy counts as runnable only when both the program and portable.txt exist.
  ok_ = fs::is_regular_file(root_ / "game" / "brevorn", ec) && fs::is_regular_file(root_ / "game" / "portable.txt", ec);
}

Scratch::Scratch() {
  std::string tmpl = (fs::temp_directory_path() / "bv-e2e-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return;
  root_ = tmpl;
  // Without a game copy, the folder alone makes the scratch usable.
  ok_ = true;
}

Scratch::~Scratch() {
  // keep_ leaves the folder for inspection after a failure.
  if (root_.empty() || keep_) return;
  std::error_code ec;
  fs::remove_all(root_, ec);
}

// ---- the game ----------------------------------------------------------------

Game::~Game() {
  if (pid_ > 0) kill();
}

bool Game::start(const std::vector<std::string>& extraEnv) {
  // Xvfb must be started before this, or its display name is empty and nothing is spawned.
  if (pid_ > 0 || !scratch_.ok() || x_.display().empty()) return false;
  const fs::path exe = program_.empty() ? scratch_.gameDir() / "brevorn" : program_;
  const std::string outPath = (scratch_.root() / "brevorn.out").string();
  const std::string errPath = (scratch_.root() / "brevorn.err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Output goes to files in the scratch root, truncated at each start; stderrText reads the second
  // one.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Started from the scratch root, not its game folder: the game must find its
  // files by changing to its own folder.
  posix_spawn_file_actions_addchdir_np(&actions, scratch_.root().c_str());
  std::vector<std::string> argv = {exe.string()};
  argv.insert(argv.end(), args_.begin(), args_.end());
  // The extra entries come first: the first of two equal names is the one read.
  std::vector<std::string> env = extraEnv;
  const std::vector<std::string> client = x_.clientEnv();
  env.insert(env.end(), client.begin(), client.end());
  // The dummy driver lets audio start without a sound device.
  env.push_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> envp = cStrings(env);
  int rc = outside::spawn(pid_, argv, &actions, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) pid_ = -1;
  return rc == 0;
}

bool Game::running() {
  if (pid_ <= 0 || exited_) return false;
  int status = 0;
  // Once reaped, the status is kept in exitStatus_ and exited_ stays true, so the child is never
  // waited on twice.
  if (!tryReap(pid_, status)) return true;
  exited_ = true;
  exitStatus_ = status;
  return false;
}

unsigned long Game::waitForWindow(Millis limit) {
  // xdotool --sync waits on its own; it is bounded by the remaining limit.
  CommandResult r = x_.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Brevorn$"}, limit);
  if (r.exitCode != 0 || r.output.empty()) return 0;
  // strtoul stops at the first line feed, so only the first matching window is taken when several
  // match.
  window_ = std::strtoul(r.output.c_str(), nullptr, 10);
  return window_;
}

Image Game::waitForPicture(Millis limit, const std::function<bool(const Image&)>& accept) {
  Image last;
  bool accepted = false;
  waitUntil(
      [&] {
        // Returning true ends the wait early, but `accepted` stays false and the caller gets an
        // empty image.
        if (!running()) return true;  // nothing more will show
        last = x_.screenshot();
        accepted = last.valid() && accept(last);
        return accepted;
      },
      limit, 50ms);
  return accepted ? last : Image{};
}

bool Game::waitForExit(Millis limit, int& exitCode) {
  if (pid_ <= 0) return false;
  if (!waitUntil([&] { return !running(); }, limit, 10ms)) return false;
  // running() has stored the status by now, as the wait above only ends once it reports false.
  exitCode = exitCodeOf(exitStatus_);
  // Clearing pid_ makes a later kill() or the destructor do nothing.
  pid_ = -1;
  exited_ = false;
  return true;
}

void Game::kill() {
  if (pid_ <= 0) return;
  // A child already reaped by running() gets no signal, since its pid may have been reused.
  if (!exited_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  exited_ = false;
}

bool Game::key(const std::string& keysym) {
  // Each call runs a separate xdotool process; success means it exited with 0.
  return x_.xdotool({"key", keysym}).exitCode == 0;
}
bool Game::keyDown(const std::string& keysym) {
  return x_.xdotool({"keydown", keysym}).exitCode == 0;
}
bool Game::keyUp(const std::string& keysym) {
  return x_.xdotool({"keyup", keysym}).exitCode == 0;
}
bool Game::mouseMove(int x, int y) {
  return x_.xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}).exitCode == 0;
}
bool Game::click(int x, int y, int button) {
  // Moving with --sync first makes the click land at (x, y).
  return x_.xdotool(
               {"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", std::to_string(button)})
             .exitCode == 0;
}

bool Game::closeWindow() {
  // Looked up again: the game may have replaced the window it first showed.
  CommandResult r = x_.xdotool({"search", "--onlyvisible", "--name", "^Brevorn$"});
  if (r.exitCode != 0) return false;
  bool sent = false;
  const char* at = r.output.c_str();
  char* end = nullptr;
  // strtoul skips the line feeds between ids; the loop ends when no digits are left.
  for (unsigned long id = std::strtoul(at, &end, 10); end != at; id = std::strtoul(at, &end, 10)) {
    // The send comes before `||`, so every listed window gets the message even after one succeeds.
    sent = x_.closeWindow(id) || sent;
    at = end;
  }
  return sent;
}

std::string Game::stderrText() const {
  std::vector<std::uint8_t> bytes = readFile(scratch_.root() / "brevorn.err");
  // The bytes are copied unchanged, with no decoding.
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace e2e
