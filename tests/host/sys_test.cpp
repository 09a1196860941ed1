/*
 * Tests the host system layer against the real file system and processes: a replaceable clock
 * behind tick counts and sleeps, a seeded 15-bit random source, cp1252/UTF-8 conversion,
 * case-folding path resolution and wildcard listing, detached process start, message boxes and the
 * working folder. File tests work inside a private folder from TempDir, which is deleted again
 * when the test ends. Clock tests install a ManualClock through ClockGuard, so the process-wide
 * clock is reset when the guard leaves scope. The message-box handler and the current directory
 * are process-wide too, and each test that changes them sets them back before it returns.
 */
#include <gtest/gtest.h>
#include <host/sys.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "../support/outside.h"

namespace fs = std::filesystem;
using namespace host;

namespace {

// A fresh, uniquely named folder under /tmp, removed with everything in it when the object goes
// out of scope.
struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/host_sys_XXXXXX";
    // mkdtemp replaces the six X's in place, so the template has to be a writable array rather
    // than a string literal.
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  // Creates any missing parent folders first, then writes the single byte "x" that the
  // readWholeFile check relies on.
  void touch(const std::string& rel) {
    fs::create_directories((path / rel).parent_path());
    std::ofstream(path / rel) << "x";
  }
};

// Makes virtual time last exactly one scope: the destructor passes nullptr to setClock so the
// manual clock is not left installed for later tests.
struct ClockGuard {
  sys::ManualClock clock;
  explicit ClockGuard(uint64_t start) : clock(start) { sys::setClock(&clock); }
  ~ClockGuard() { sys::setClock(nullptr); }
};

}  // namespace

TEST(SysClock, ManualClockDrivesTicksAndSleeps) {
  // 0xFFFFFFF0 is 16 ticks short of 2^32, so the 300 ms sleep must carry the count past the wrap.
  ClockGuard g(0xFFFFFFF0ull);  // just before the 32-bit tick count wraps
  const uint32_t start = sys::tickCount();
  EXPECT_EQ(start, 0xFFFFFFF0u);
  sys::sleepMs(300);  // costs no real time, moves virtual time
  // 0xFFFFFFF0 + 300 leaves 284 in 32 bits; unsigned subtraction 284 - 0xFFFFFFF0 still gives 300,
  // which is how callers must compare tick counts.
  const uint32_t after = sys::tickCount();
  EXPECT_LT(after, start);  // wrapped
  EXPECT_EQ(after - start, 300u);
}

TEST(SysClock, SystemClockIsMonotonic) {
  const uint32_t a = sys::tickCount();
  sys::sleepMs(5);
  const uint32_t b = sys::tickCount();
  // The lower bound allows one tick lost to rounding of the two readings; the upper bound only
  // rejects a gross jump, so a slow machine still passes.
  EXPECT_GE(b - a, 4u);
  EXPECT_LT(b - a, 5000u);
}

// 16 buckets of 2048 values cover 0..32767 exactly; with 160000 draws each bucket expects 10000,
// and the allowed deviation is 1000 (10 %).
TEST(SysRandom, StaysInFifteenBitsAndCoversTheRange) {
  sys::seedRandom(1234);
  int buckets[16] = {};
  int minV = 1 << 20, maxV = -1;
  const int n = 160000;
  for (int i = 0; i < n; ++i) {
    const int v = sys::random15();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
    minV = std::min(minV, v);
    maxV = std::max(maxV, v);
    ++buckets[v / 2048];
  }
  EXPECT_LT(minV, 50);
  EXPECT_GT(maxV, 32717);
  for (int b : buckets) EXPECT_NEAR(b, n / 16, n / 16 / 10);
  // Choices modulo small n hit every value about equally, including odd/even.
  int mod2[2] = {}, mod3[3] = {};
  // Residues mod 2 and mod 3 check the low bits as well, where a weak generator would show a
  // pattern.
  for (int i = 0; i < 30000; ++i) {
    const int v = sys::random15();
    ++mod2[v % 2];
    ++mod3[v % 3];
  }
  EXPECT_NEAR(mod2[0], 15000, 600);
  for (int c : mod3) EXPECT_NEAR(c, 10000, 500);
}

TEST(SysRandom, SeedFixesTheSequence) {
  auto take = [](uint32_t seed) {
    sys::seedRandom(seed);
    std::vector<int> v;
    for (int i = 0; i < 1000; ++i) v.push_back(sys::random15());
    return v;
  };
  // The same seed twice must repeat the sequence, and a neighbouring seed must not.
  const auto a = take(42), b = take(42), c = take(43);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // No short cycle: nearly all of 1000 draws are distinct.
  EXPECT_GT(std::set<int>(a.begin(), a.end()).size(), 960u);
}

TEST(SysText, Cp1252AndUtf8) {
  EXPECT_EQ(sys::cp1252ToUtf8("P\xE4\xE4ikkuna"), "P\xC3\xA4\xC3\xA4ikkuna");
  EXPECT_EQ(sys::cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
  std::string all;
  // Every byte value from 1 to 255, the 0x80-0x9F range included, must survive the trip to UTF-8
  // and back unchanged.
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  std::string back;
  ASSERT_TRUE(sys::utf8ToCp1252(sys::cp1252ToUtf8(all), back));
  EXPECT_EQ(back, all);
  EXPECT_FALSE(sys::utf8ToCp1252("\xC5\x82", back));  // l with stroke: no cp1252 form
  EXPECT_FALSE(sys::utf8ToCp1252("\xC3", back));      // truncated sequence
  EXPECT_FALSE(sys::utf8ToCp1252("\xC0\xAF", back));  // overlong
  // Backslash separators become slashes; the rest of the path is untouched.
  EXPECT_EQ(sys::nativePath("doc\\en\\index.html"), "doc/en/index.html");
}

TEST(SysPaths, ResolvesExistingNamesIgnoringCase) {
  TempDir t;
  t.touch("Gfx/Game32.BMP");
  t.touch("\xC3\x84\xC3\xA4ni/Menu.wav");  // "Ääni" in UTF-8 on disk
  const std::string root = t.path.string();
  // Each path part is matched against the folder's entries ignoring case, and the spelling found
  // on disk replaces the one given.
  EXPECT_EQ(sys::resolvePath(root + "\\gfx\\game32.bmp"), root + "/Gfx/Game32.BMP");
  // cp1252 name with other letter case, Latin-1 letters folded too.
  EXPECT_EQ(sys::resolvePath(root + "/\xE4\xC4NI/menu.WAV"), root + "/\xC3\x84\xC3\xA4ni/Menu.wav");
  // Missing parts stay as written, after the part that was found.
  EXPECT_EQ(sys::resolvePath(root + "/GFX/new.bmp"), root + "/Gfx/new.bmp");
  // The very first part is missing here, so the whole path comes back exactly as written.
  EXPECT_EQ(sys::resolvePath(root + "/nothing/Here.txt"), root + "/nothing/Here.txt");
  EXPECT_TRUE(sys::fileExists(root + "/GFX/GAME32.bmp"));
  EXPECT_FALSE(sys::fileExists(root + "/GFX/GAME33.bmp"));
  std::vector<uint8_t> bytes;
  // readWholeFile and openFile go through the same resolution, as the lower-case and backslash
  // spellings show.
  ASSERT_TRUE(sys::readWholeFile(root + "/gfx/game32.bmp", bytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>{'x'});
  FILE* f = sys::openFile(root + "\\GFX\\game32.bmp", "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
}

TEST(SysPaths, ExactNameWinsOverFoldedOne) {
  TempDir t;
  t.touch("a.txt");
  t.touch("A.txt");
  const std::string root = t.path.string();
  EXPECT_EQ(sys::resolvePath(root + "/A.txt"), root + "/A.txt");
  // "a.TXT" matches neither name exactly but folds to both; 'A' (0x41) sorts before 'a' (0x61), so
  // A.txt wins.
  EXPECT_EQ(sys::resolvePath(root + "/a.TXT"), root + "/A.txt");  // first in byte order
}

TEST(SysFind, PatternMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Matching ignores case, cp1252 letters included (0xC4 against 0xE4), "*.*" also matches a name
  // without a dot, and "*" may match nothing, as in ".map".
  const Case cases[] = {
      {"*.mp3", "song.MP3", true}, {"*.mp3", "song.mp3x", false}, {"*.*", "readme", true},
      {"*.*", "a.b.c", true},      {"*", "anything", true},       {"?.map", "x.map", true},
      {"?.map", "xy.map", false},  {"a*b*c", "aXXbYYc", true},    {"a*b*c", "aXXbYY", false},
      {"*.map", ".map", true},     {"\xC4*", "\xE4iti", true},    {"map*", "MAPS", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sys::matchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(SysFind, ListsMatchesSortedWithFolders) {
  TempDir t;
  // "\xC5\x82" is UTF-8 for a letter with no cp1252 form, so the listing has to drop that file.
  for (const char* n : {"b.MP3", "a.mp3", "C.Mp3", "readme", "x.map", "\xC5\x82.mp3"}) t.touch(n);
  fs::create_directory(t.path / "sub.mp3");
  const std::string root = t.path.string();
  auto names = [](const std::vector<sys::FindEntry>& v) {
    std::vector<std::string> out;
    for (const auto& e : v) out.push_back(e.name + (e.directory ? "/" : ""));
    return out;
  };
  // Names without a cp1252 form are left out; folders are listed and marked.
  EXPECT_EQ(names(sys::findFiles(root + "\\*.mp3")),
            (std::vector<std::string>{"a.mp3", "b.MP3", "C.Mp3", "sub.mp3/"}));
  // Six entries: a.mp3, b.MP3, C.Mp3, readme, x.map and the folder sub.mp3; the unrepresentable
  // name is not counted.
  EXPECT_EQ(names(sys::findFiles(root + "/*.*")).size(), 6u);
  EXPECT_EQ(names(sys::findFiles(root + "/?.MAP")), std::vector<std::string>{"x.map"});
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(sys::findFiles(root + "/missing/*.*").empty());
}

TEST(SysProcess, SpawnRunsAProgramWithoutAShell) {
  TempDir t;
  // A name with shell syntax in it reaches the program as one plain argument.
  const std::string target = (t.path / "a b;touch x").string();
  ASSERT_TRUE(sys::spawnDetached(outside::checked("touch"), {target}));
  bool seen = false;
  // The program runs detached, so the test polls for its result for up to 500 x 10 ms = 5 s.
  for (int i = 0; i < 500 && !seen; ++i) {
    seen = fs::exists(target);
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(seen);
  // No file "x" shows the ';' was never read by a shell.
  EXPECT_FALSE(fs::exists(t.path / "x"));
  // A program that cannot be found is reported at once as false.
  EXPECT_FALSE(sys::spawnDetached("no-such-program-here", {}));
}

TEST(SysProcess, MessageBoxGoesToHandlerOrStderr) {
  std::vector<std::string> seen;
  sys::setMessageBoxHandler([&](std::string_view text, std::string_view caption, sys::BoxIcon) {
    seen.push_back(std::string(caption) + ":" + std::string(text));
  });
  sys::messageBox("Failed to set display mode.", "Error");
  // Resetting to nullptr makes the next message box fall back to stderr.
  sys::setMessageBoxHandler(nullptr);
  EXPECT_EQ(seen, std::vector<std::string>{"Error:Failed to set display mode."});
  // Without a display the text goes to stderr, in UTF-8.
  testing::internal::CaptureStderr();
  // The stderr form is "caption: text" plus a newline, and cp1252 text is converted to UTF-8 on
  // the way.
  sys::messageBox("P\xE4\xE4", "Error", sys::BoxIcon::Stop);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: P\xC3\xA4\xC3\xA4\n");
}

TEST(SysProcess, ChangesToTheExecutableFolder) {
  const fs::path before = fs::current_path();
  ASSERT_TRUE(sys::changeToExecutableFolder());
  EXPECT_TRUE(fs::exists(fs::current_path() / "host_sys_test"));
  // The previous folder is restored so that later tests using relative paths are not affected.
  fs::current_path(before);
}
