// The installed game end to end: `make install` into a scratch prefix, the
// installed program run under a private X server with a scratch HOME, its
// player's files found in the XDG folders, the prefix left as installed, and
// `make uninstall` taking it all away again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "../support/outside.h"
#include "harness.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kAppId = "org.brevorn.brevorn";

struct Box {
  int left, top, right, bottom;
  int cx() const { return (left + right) / 2; }
  int cy() const { return (top + bottom) / 2; }
};
// Main menu (four buttons) and options screen on a 1024 x 768 screen.
constexpr Box kMenuOptions{744, 319, 944, 449};
constexpr Box kMenuQuit{412, 569, 612, 699};
constexpr Box kName1{150, 160, 370, 180};
constexpr Box kRounds{894, 440, 934, 460};
constexpr Box kBack{559, 696, 712, 748};

bool black(e2e::Rgb c) {
  return c.r < 8 && c.g < 8 && c.b < 8;
}
// The options screen's text fields: dark leather wells.
bool fieldBack(e2e::Rgb c) {
  return std::abs(c.r - 30) <= 8 && std::abs(c.g - 16) <= 8 && std::abs(c.b - 6) <= 8;
}
bool optionsShown(const e2e::Image& img) {
  return img.valid() && fieldBack(img.at(kName1.right - 3, kName1.top + 2)) &&
         fieldBack(img.at(kRounds.left + 2, kRounds.top + 2)) &&
         !black(img.at(kName1.left - 8, kName1.top - 8)) && !black(img.at(20, 20));
}

// Every entry below `root`: its type, mode and, for files, size and a
// checksum of the content (FNV-1a, 64 bits). Ownership and read-only bits
// prove nothing when the tests run as root; the content does.
std::map<std::string, std::string> listing(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& p = it->path();
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) continue;
    std::string line = std::to_string(st.st_mode);
    if (S_ISREG(st.st_mode)) {
      std::uint64_t h = 1469598103934665603ull;
      for (std::uint8_t b : e2e::readFile(p)) h = (h ^ b) * 1099511628211ull;
      line += " " + std::to_string(st.st_size) + " " + std::to_string(h);
    } else if (S_ISLNK(st.st_mode)) {
      line += " -> " + fs::read_symlink(p, ec).string();
    }
    out[fs::relative(p, root).string()] = line;
  }
  return out;
}

std::int32_t i32(const std::vector<std::uint8_t>& d, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, d.data() + at, 4);
  return v;
}

// Width and height from a PNG's header, {0, 0} when it is not a PNG.
std::pair<int, int> pngSize(const fs::path& p) {
  const std::vector<std::uint8_t> d = e2e::readFile(p);
  if (d.size() < 24 || std::memcmp(d.data(), "\x89PNG\r\n\x1a\n", 8) != 0) return {0, 0};
  auto be = [&](std::size_t at) {
    return int(d[at]) << 24 | int(d[at + 1]) << 16 | int(d[at + 2]) << 8 | d[at + 3];
  };
  return {be(16), be(20)};
}

class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.ok());
    prefix = scratch.root() / "prefix";
    home = scratch.root() / "home";
    fs::create_directories(home);
    const fs::path build = fs::path(BV_GAME_DIR).parent_path();
    outside::Options o;
    o.mergeStderr = true;
    const outside::Result r = outside::run({"make", "-s", "-C", BV_SOURCE_DIR, "install",
                                            "BUILD=" + build.string(), "PREFIX=" + prefix.string()},
                                           o);
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.exitCode, 0) << r.out;
  }
  void TearDown() override {
    if (HasFailure()) {
      scratch.keep();
      std::cerr << "scratch kept: " << scratch.root() << "\n";
    }
  }
  void save(const e2e::Image& img, const std::string& name) {
    const fs::path dir = fs::path(BV_GAME_DIR).parent_path() / "e2e-shots" / "install";
    fs::create_directories(dir);
    e2e::writeBmp(img, dir / name);
  }
  // Runs an installed program with nothing of the test's environment but
  // PATH and the scratch HOME.
  outside::Result runInstalled(const std::vector<std::string>& argv) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + home.string()};
    std::vector<char*> envp = outside::cStrings(env);
    outside::Options o;
    o.envp = envp.data();
    o.stderrPath = (scratch.root() / "installed.err").string();
    return outside::run(argv, o);
  }

  e2e::Scratch scratch;
  fs::path prefix, home;
};

TEST_F(Installed, LayoutRunPathDesktopEntryAndMetadata) {
  for (const char* f :
       {"bin/brevorn", "bin/loopconv", "lib/brevorn/libbvhost.so", "lib/brevorn/libkorvax1x.so",
        "share/brevorn/gfx/game32.bmp", "share/brevorn/gfx/menu32.bmp", "share/brevorn/map/arena.map",
        "share/brevorn/snd/menuloop.bve", "share/brevorn/doc/en/index.html",
        "share/brevorn/fonts/brevorn-fonts.conf"})
    EXPECT_TRUE(fs::is_regular_file(prefix / f)) << f;
  // Installed means not portable; the libraries stay out of the system's path.
  EXPECT_FALSE(fs::exists(prefix / "bin" / "portable.txt"));
  EXPECT_FALSE(fs::exists(prefix / "lib" / "libbvhost.so"));
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string n = std::to_string(size);
    const fs::path icon =
        prefix / "share/icons/hicolor" / (n + "x" + n) / "apps" / (std::string(kAppId) + ".png");
    EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
  }

  // The programs find their libraries through their run path alone.
  outside::Result v = runInstalled({(prefix / "bin/brevorn").string(), "--version"});
  EXPECT_EQ(v.exitCode, 0);
  EXPECT_EQ(v.out, "brevorn 1.0.0\n");
  outside::Result bad = runInstalled({(prefix / "bin/brevorn").string(), "--bogus"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(bad.out.empty());
  std::ifstream err(scratch.root() / "installed.err");
  std::string errText((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(errText.find("Usage: brevorn"), std::string::npos) << errText;
  outside::Result help = runInstalled({(prefix / "bin/brevorn").string(), "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--portable"), std::string::npos);
  EXPECT_FALSE(fs::exists(home / ".config")) << "an option that ends at once writes nothing";

  outside::Options merged;
  merged.mergeStderr = true;
  const fs::path desktop = prefix / "share/applications" / (std::string(kAppId) + ".desktop");
  const outside::Result d = outside::run({"desktop-file-validate", desktop.string()}, merged);
  EXPECT_TRUE(d.started);
  EXPECT_EQ(d.exitCode, 0) << d.out;
  EXPECT_TRUE(d.out.empty()) << d.out;  // not even a hint
  const fs::path meta = prefix / "share/metainfo" / (std::string(kAppId) + ".metainfo.xml");
  const outside::Result a = outside::run({"appstreamcli", "validate", "--no-net", meta.string()}, merged);
  EXPECT_TRUE(a.started);
  EXPECT_EQ(a.exitCode, 0) << a.out;

  // make uninstall takes away every file it put there.
  const fs::path build = fs::path(BV_GAME_DIR).parent_path();
  const outside::Result u = outside::run({"make", "-s", "-C", BV_SOURCE_DIR, "uninstall",
                                          "BUILD=" + build.string(), "PREFIX=" + prefix.string()},
                                         merged);
  ASSERT_EQ(u.exitCode, 0) << u.out;
  for (const auto& [path, what] : listing(prefix))
    EXPECT_EQ(what.substr(0, 2), "16") << "left after uninstall: " << path;  // only (empty) folders
}

TEST_F(Installed, ThePlayersFilesGoToTheXdgFoldersAndThePrefixStaysAsInstalled) {
  const std::map<std::string, std::string> before = listing(prefix);
  ASSERT_GT(before.size(), 20u);
  const fs::path config = home / ".config/brevorn", state = home / ".local/state/brevorn",
                 data = home / ".local/share/brevorn";

  e2e::Xvfb x;
  ASSERT_TRUE(x.start());
  {
    e2e::Game game{x, scratch};
    game.setProgram(prefix / "bin/brevorn");
    ASSERT_TRUE(game.start({"HOME=" + home.string()}));
    ASSERT_NE(game.waitForWindow(), 0u) << game.stderrText();
    // The log is in the state folder while the game runs.
    ASSERT_TRUE(e2e::waitForFile(state / "loki.txt", 20s, [](const fs::path& p) {
      const auto lines = e2e::readLines(p);
      return !lines.empty() && lines.front() == "Lokitiedosto avattu";
    })) << game.stderrText();

    e2e::Image menu =
        game.waitForPicture(20s, [](const e2e::Image& img) { return img.valid() && !black(img.at(20, 20)); });
    ASSERT_TRUE(menu.valid()) << "no menu\n" << game.stderrText();
    save(menu, "installed-menu.bmp");
    // A screenshot lands in the data folder (Print Screen counts half a
    // second after the menu came up: tap until the shot is whole).
    bool saved = false;
    for (int attempt = 0; attempt < 20 && !saved; ++attempt) {
      ASSERT_TRUE(game.key("Print"));
      saved = e2e::waitForFile(data / "snapshot1.bmp", 600ms,
                               [](const fs::path& p) { return e2e::readBmp(p).width == 1024; });
    }
    ASSERT_TRUE(saved) << "no screenshot in " << data << "\n" << game.stderrText();

    // One option changed: three rounds to win.
    e2e::Image options;
    for (int attempt = 0; attempt < 40 && !options.valid(); ++attempt) {
      game.click(kMenuOptions.cx() + attempt % 2, kMenuOptions.cy());
      options = game.waitForPicture(500ms, optionsShown);
    }
    ASSERT_TRUE(options.valid()) << "options never appeared\n" << game.stderrText();
    save(options, "installed-options.bmp");
    ASSERT_TRUE(game.click(kRounds.cx(), kRounds.cy()));
    ASSERT_TRUE(game.key("ctrl+a"));
    ASSERT_EQ(x.xdotool({"type", "--delay", "30", "3"}).exitCode, 0);
    ASSERT_TRUE(game.click(kBack.cx(), kBack.cy()));
    ASSERT_TRUE(
        game.waitForPicture(10s, [](const e2e::Image& img) { return img.valid() && !optionsShown(img); })
            .valid());
    int exitCode = -1;
    for (int attempt = 0; attempt < 40 && game.running(); ++attempt) {
      game.click(kMenuQuit.cx() + attempt % 2, kMenuQuit.cy());
      e2e::waitUntil([&] { return !game.running(); }, 500ms);
    }
    ASSERT_TRUE(game.waitForExit(20s, exitCode)) << game.stderrText();
    EXPECT_EQ(exitCode, 0);
  }

  const std::vector<std::uint8_t> settings = e2e::readFile(config / "bvdata.dat");
  ASSERT_GE(settings.size(), 1432u);
  EXPECT_EQ(i32(settings, 1416), 3);  // roundsToWin
  EXPECT_TRUE(e2e::readBmp(data / "snapshot1.bmp").valid());
  EXPECT_FALSE(fs::exists(state / "loki.txt"));  // deleted after an orderly end
  for (const fs::path& made : {config, state, data}) {
    struct stat st;
    ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
  }
  EXPECT_EQ(listing(prefix), before) << "the game changed its installed files";
}

}  // namespace
