// The SDL back end on a real X server (our own Xvfb): the page is scaled to
// the desktop-fullscreen window with its aspect kept, and mouse positions come
// back in page pixels.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <host/input.h>
#include <host/ui.h>
#include <host/video.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "../support/outside.h"

// SDL keeps its D-Bus connection until SDL_Quit, which a game never calls
// before it exits; the leak checker would report that buffer.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

using namespace host;
using namespace host::ui;

namespace {

// Starts "Xvfb -displayfd" and reads the display number it chose.
struct Xvfb {
  // Stays -1 when spawning fails; the destructor kills and reaps only a positive pid.
  pid_t pid = -1;
  // Holds ":N" once Xvfb reports its number. It stays empty on any failure, and the test then
  // skips.
  std::string display;
  Xvfb() {
    int fds[2];
    // Xvfb writes its chosen display number, then a newline, to the write end named by -displayfd.
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    // The child closes the read end and sends its stderr to /dev/null.
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd",  fd,          "-screen",
                                     "0",    "1024x768x24", "-nolisten", "tcp"};
    const int rc = outside::spawn(pid, args, &fa);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (rc != 0) {
      pid = -1;
      ::close(fds[0]);
      return;
    }
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    ::close(fds[0]);
    if (!number.empty()) display = ":" + number;
  }
  ~Xvfb() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// Reads a big-endian 32-bit field, the byte order used by the xwd header.
uint32_t be32(const std::string& b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
         (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

// The root window as 0x00RRGGBB values (xwd's 32-bit Z pixmap).
std::vector<uint32_t> grabScreen(int& width, int& height) {
  const std::string data = outside::run({"xwd", "-root", "-silent"}).out;
  std::vector<uint32_t> out;
  // On a short or unreadable dump this returns empty, so the caller's loop retries.
  if (data.size() < 100) return out;
  const uint32_t headerSize = be32(data, 0), bpp = be32(data, 44), bytesPerLine = be32(data, 48);
  const uint32_t byteOrder = be32(data, 28), ncolors = be32(data, 76);
  width = static_cast<int>(be32(data, 16));
  height = static_cast<int>(be32(data, 20));
  // Pixels follow the header and ncolors colour entries of 12 bytes each.
  const size_t start = headerSize + size_t(ncolors) * 12;
  // Only 32 bits a pixel is decoded, and a dump shorter than height rows of bytesPerLine is
  // refused.
  if (bpp != 32 || data.size() < start + size_t(bytesPerLine) * height) return out;
  out.resize(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = start + size_t(y) * bytesPerLine + size_t(x) * 4;
      // Byte order 0 stores blue, green, red from the lowest byte. Both branches end as
      // 0x00RRGGBB.
      const uint32_t v = byteOrder == 0
                             ? (uint32_t(uint8_t(data[at])) | uint32_t(uint8_t(data[at + 1])) << 8 |
                                uint32_t(uint8_t(data[at + 2])) << 16)
                             : be32(data, at) & 0xFFFFFF;
      out[size_t(y) * width + x] = v & 0xFFFFFF;
    }
  return out;
}

// Records every message passed to proc; the click check clears it first and scans it after each
// pump.
std::vector<Message> gSeen;
LResult proc(Hwnd w, uint32_t msg, WParam wp, LParam lp) {
  gSeen.push_back({w, msg, wp, lp});
  return defaultWindowProc(w, msg, wp, lp);
}

void pump() {
  Message m;
  while (peekMessage(m, true)) dispatchMessage(m);
}

}  // namespace

TEST(HostOnXvfb, PageIsLetterboxedAndMouseIsInPagePixels) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "Xvfb could not be started";
  ::setenv("DISPLAY", x.display.c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  ASSERT_EQ(input::open(Backend::Sdl), kOk);
  // Input is opened first; the main window's messages reach proc through pump.
  Hwnd w = createMainWindow("Brevorn", proc, Backend::Sdl);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(screenSize().x, 1024);
  auto display = video::Display::create(Backend::Sdl);
  // Scaling by 1024/1280=0.8 gives 1024x576, which leaves (768-576)/2=96 black rows above and
  // below.
  ASSERT_EQ(display->setMode({1280, 720, 32}), kOk);  // 16:9 on a 4:3 screen
  video::Surface* back = display->back();
  ASSERT_EQ(video::fill(back, nullptr, back->mapRgb(255, 0, 0)), kOk);
  const video::Rect quarter{0, 0, 640, 360};
  // The blue quarter lands on screen x 0-511 and y 96-383.
  ASSERT_EQ(video::fill(back, &quarter, back->mapRgb(0, 0, 255)), kOk);
  ASSERT_EQ(display->flip(true), kOk);

  // 1280 x 720 scaled to 1024 x 576, centred: black bars of 96 rows.
  bool shown = false;
  int width = 0, height = 0;
  std::vector<uint32_t> screen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    pump();
    // Marked dirty on every pass so the page is presented again while the window is still
    // appearing.
    display->markFrontDirty();
    screen = grabScreen(width, height);
    // Screen (100,200) lies inside the blue quarter, so blue there means the scaled page is on
    // screen.
    shown = screen.size() == 1024u * 768u && screen[200 * 1024 + 100] == 0x0000FF;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(shown);
  EXPECT_EQ(screen[10 * 1024 + 10], 0x000000u);   // top bar
  EXPECT_EQ(screen[95 * 1024 + 500], 0x000000u);  // last row of the top bar
  EXPECT_EQ(screen[96 * 1024 + 500], 0x0000FFu);  // first row of the page
  // Row 700 is below the page, which ends at row 96+576=672.
  EXPECT_EQ(screen[600 * 1024 + 1000], 0xFF0000u);
  EXPECT_EQ(screen[700 * 1024 + 10], 0x000000u);  // bottom bar

  gSeen.clear();
  // The screen centre (512,384) maps to page ((512)/0.8, (384-96)/0.8) = (640,360).
  ASSERT_EQ(outside::run({"xdotool", "mousemove", "512", "384", "click", "1"}).exitCode, 0);
  bool clicked = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!clicked && std::chrono::steady_clock::now() < until) {
    pump();
    for (const auto& m : gSeen)
      if (m.msg == kMsgLButtonDown) {
        clicked = true;
        // The tolerance of 1 covers rounding in the mapping back from screen to page pixels.
        EXPECT_NEAR(lParamX(m.l), 640, 1);
        EXPECT_NEAR(lParamY(m.l), 360, 1);
      }
    if (!clicked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(clicked);
  destroyWindow(w);
  input::close();
}
