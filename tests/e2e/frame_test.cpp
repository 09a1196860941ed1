// The game program end to end: an orderly run closed through its window, and
// a run killed from outside.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "game_case.h"
#include "harness.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The settings file a first run writes, built field by field from the
// documented layout (independently of the game's own writer).
std::vector<std::uint8_t> defaultSettingsFile() {
  std::vector<std::uint8_t> d;
  auto i32 = [&](std::int32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
  };
  auto text = [&](const char* s) {
    const std::size_t start = d.size();
    d.insert(d.end(), s, s + std::strlen(s));
    d.resize(start + 255, 0);
  };
  for (std::int32_t v : {1024, 768, 16, 1024, 768, 16, 10, 10}) i32(v);
  d.push_back(0);  // music in game
  d.push_back(1);  // music in menus
  text("snd/");
  for (std::int32_t v : {72, 77, 80, 75, 28, 54, 157, 18, 33, 46, 31, 15, 42, 29, 22, 37, 50, 35, 21, 34, 48})
    i32(v);
  const char* names[4] = {"Tovan", "Elsk", "Brunn", "Kasso"};
  const std::uint8_t active[4] = {1, 1, 0, 0};
  for (int p = 0; p < 4; ++p) {
    d.push_back(active[p]);
    text(names[p]);
    i32(p);
  }
  d.insert(d.end(), {1, 1, 1});
  i32(5);   // rounds to win
  i32(0);   // reserved
  i32(13);  // vehicle speed
  i32(0);   // no maps
  return d;
}

// Most of the screen is drawn: the menu has replaced "Loading..." on black.
bool menuShows(const e2e::Image& img) {
  int lit = 0, total = 0;
  for (int y = 4; y < img.height; y += 16)
    for (int x = 4; x < img.width; x += 16) {
      const e2e::Rgb p = img.at(x, y);
      ++total;
      if (p.r + p.g + p.b > 24) ++lit;
    }
  return lit * 2 > total;
}

class GameRun : public e2e::GameCase {};

}  // namespace

TEST_F(GameRun, ClosingTheWindowEndsInOrderAndWritesDefaultSettings) {
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u);
  ASSERT_TRUE(game.waitForPicture(20s, menuShows).valid()) << "no menu picture";
  // While it runs, the log holds the start-up lines and no settings exist yet.
  EXPECT_TRUE(fs::exists(game.dir() / "loki.txt"));
  EXPECT_FALSE(fs::exists(game.dir() / "bvdata.dat"));

  ASSERT_TRUE(game.closeWindow());
  int exitCode = -1;
  ASSERT_TRUE(game.waitForExit(20s, exitCode)) << "the game did not end";
  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(fs::exists(game.dir() / "loki.txt"));
  EXPECT_EQ(e2e::readFile(game.dir() / "bvdata.dat"), defaultSettingsFile());
  EXPECT_FALSE(fs::exists(game.dir() / "bvdata.dat.tmp"));
}

TEST_F(GameRun, QuitButtonEndsInOrder) {
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u);
  ASSERT_TRUE(game.waitForPicture(20s, menuShows).valid()) << "no menu picture";
  // Quit sits at the bottom of the four-button ellipse.
  ASSERT_TRUE(game.click(512, 634));
  int exitCode = -1;
  ASSERT_TRUE(game.waitForExit(20s, exitCode)) << "the game did not end";
  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(fs::exists(game.dir() / "loki.txt"));
  EXPECT_EQ(e2e::readFile(game.dir() / "bvdata.dat"), defaultSettingsFile());
}

TEST_F(GameRun, BrokenSettingsFileStillReachesTheMenuAndIsKeptAsRead) {
  std::vector<std::uint8_t> broken = defaultSettingsFile();
  auto put = [&](std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) broken[at + std::size_t(i)] = std::uint8_t(std::uint32_t(v) >> (8 * i));
  };
  put(12, 320);  // menu mode below every display mode
  put(16, 200);
  put(20, 8);
  put(374 + 255, 99);                         // player 1's controller
  std::memset(&broken[374 + 260], 'Z', 255);  // player 2's name without an end
  put(1416, 0);                               // rounds to win
  put(1428, 1 << 30);                         // map count far beyond the file
  {
    std::ofstream out(game.dir() / "bvdata.dat", std::ios::binary);
    out.write(reinterpret_cast<const char*>(broken.data()), std::streamsize(broken.size()));
  }
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u);
  ASSERT_TRUE(game.waitForPicture(20s, menuShows).valid()) << "locked out by a broken settings file";
  ASSERT_TRUE(game.closeWindow());
  int exitCode = -1;
  ASSERT_TRUE(game.waitForExit(20s, exitCode)) << "the game did not end";
  EXPECT_EQ(exitCode, 0);
  // Written back as read, except the name cut to 254 characters.
  std::vector<std::uint8_t> expected = broken;
  expected[374 + 260 + 254] = 0;
  expected[1428] = expected[1429] = expected[1430] = expected[1431] = 0;
  EXPECT_EQ(e2e::readFile(game.dir() / "bvdata.dat"), expected);
}

TEST_F(GameRun, KilledRunLeavesTheLogAsWritten) {
  ASSERT_TRUE(game.start());
  ASSERT_NE(game.waitForWindow(), 0u);
  ASSERT_TRUE(game.waitForPicture(20s, menuShows).valid()) << "no menu picture";
  game.kill();
  // Start-up lines in order, in Latin-1, nothing of a shutdown.
  const std::vector<std::string> lines = e2e::readLines(game.dir() / "loki.txt");
  const std::vector<std::string> expected = {"Lokitiedosto avattu", "P\xE4\xE4ikkuna luotu",
                                             "DS Objekti luotu", "KX init aloitettu"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(e2e::readFile(game.dir() / "loki.txt").back(), 10);
  EXPECT_FALSE(fs::exists(game.dir() / "bvdata.dat"));
}
