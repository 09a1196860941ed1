// The settings record and its file: defaults, the exact byte layout, round
// trips, and bad files (missing, short, cut, garbage) that must never crash or
// lock the player out.
#include "core/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace bv;

namespace fs = std::filesystem;

namespace {

// Assembles the four bytes at `at` as a little-endian signed 32-bit value; for example, bytes 00
// 04 00 00 give 1024. The caller must keep at + 3 inside the vector.
std::int32_t le32At(const std::vector<std::uint8_t>& d, std::size_t at) {
  return std::int32_t(std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 |
                      std::uint32_t(d[at + 3]) << 24);
}

// Reads a zero-terminated text starting at `at`, so a zero byte must come before the vector ends.
// Every caller points it at the start of one of the fixed 255-byte text fields.
std::string textAt(const std::vector<std::uint8_t>& d, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(&d[at]));
}

// A scratch folder per test, removed afterwards.
class SettingsFile : public ::testing::Test {
 protected:
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so each test gets its
  // own empty folder. If that fails, the ASSERT ends the test before `dir` or `path` are set.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "bv-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    path = (dir / "bvdata.dat").string();
  }
  // remove_all also deletes the data file and anything else a save left in the folder.
  void TearDown() override { fs::remove_all(dir); }

  // The temporary stream truncates any earlier file and closes at the end of the statement, so a
  // following load sees exactly these bytes.
  void writeBytes(const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Returns the whole file as bytes, or an empty vector when the file cannot be opened.
  std::vector<std::uint8_t> readBytes() {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path dir;
  std::string path;
};

}  // namespace

TEST(Settings, DefaultsOfAFirstRun) {
  Settings s;
  EXPECT_EQ(s.gameWidth, 1024);
  EXPECT_EQ(s.gameHeight, 768);
  EXPECT_EQ(s.gameDepth, 16);
  EXPECT_EQ(s.menuWidth, 1024);
  EXPECT_EQ(s.menuHeight, 768);
  EXPECT_EQ(s.menuDepth, 16);
  EXPECT_EQ(s.effectsVolume, 10);
  EXPECT_EQ(s.musicVolume, 10);
  EXPECT_EQ(s.musicInGame, 0);
  EXPECT_EQ(s.musicInMenus, 1);
  EXPECT_EQ(s.musicFolder, "snd/");
  // There are three key sets of seven slots each; the layout test below names slot 0 forward and
  // slot 6 weapon.
  const std::int32_t keys[3][7] = {
      {72, 77, 80, 75, 28, 54, 157}, {18, 33, 46, 31, 15, 42, 29}, {22, 37, 50, 35, 21, 34, 48}};
  // memcmp over sizeof keys compares all 21 values at once, which relies on keySets having this 3
  // x 7 int32 layout.
  EXPECT_EQ(std::memcmp(s.keySets, keys, sizeof keys), 0);
  const char* names[4] = {"Tovan", "Elsk", "Brunn", "Kasso"};
  const int active[4] = {1, 1, 0, 0};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(s.playerSetups[p].name, names[p]);
    EXPECT_EQ(s.playerSetups[p].active, active[p]);
    EXPECT_EQ(s.playerSetups[p].controller, p);
  }
  for (int v = 0; v < 3; ++v) EXPECT_EQ(s.viewOptions[v], 1);
  EXPECT_TRUE(s.selectedMaps.empty());
  EXPECT_EQ(s.roundsToWin, 5);
  EXPECT_EQ(s.reserved, 0);
  EXPECT_EQ(s.vehicleSpeed, 13);
  ASSERT_NE(s.fontLarge, nullptr);
}

// The offsets follow from the field sizes. Eight int32 fill 0..31, two flag bytes sit at 32 and
// 33, and the 255-byte music folder fills 34..288. Then come 21 key int32 at 289..372, four
// 260-byte player records at 373..1412, three view bytes at 1413..1415, and rounds at 1416,
// reserved at 1420, speed at 1424 and the map count at 1428. That makes 1432 bytes when there are
// no maps.
TEST_F(SettingsFile, DefaultFileHasTheExactLayout) {
  Settings s;
  ASSERT_TRUE(s.save(path.c_str()));
  std::vector<std::uint8_t> d = readBytes();
  ASSERT_EQ(d.size(), 1432u);
  const std::int32_t head[8] = {1024, 768, 16, 1024, 768, 16, 10, 10};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(le32At(d, std::size_t(i) * 4), head[i]) << "int " << i;
  // musicInGame and musicInMenus are stored as single bytes, not as int32.
  EXPECT_EQ(d[32], 0);
  EXPECT_EQ(d[33], 1);
  EXPECT_EQ(textAt(d, 34), "snd/");
  // 289 = 34 + 255. With 4 bytes per key, slot s of set k sits at 289 + (k * 7 + s) * 4.
  EXPECT_EQ(le32At(d, 289), 72);           // key set 1, forward
  EXPECT_EQ(le32At(d, 289 + 6 * 4), 157);  // key set 1, weapon
  EXPECT_EQ(le32At(d, 289 + 7 * 4), 18);   // key set 2, forward
  EXPECT_EQ(le32At(d, 289 + 20 * 4), 48);  // key set 3, weapon
  // Player records: active byte, 255-byte name, controller.
  EXPECT_EQ(d[373], 1);
  EXPECT_EQ(textAt(d, 374), "Tovan");
  // The controller follows the name field at 374 + 255 = 629, closing the 1 + 255 + 4 = 260-byte
  // record.
  EXPECT_EQ(le32At(d, 374 + 255), 0);
  EXPECT_EQ(d[373 + 260], 1);
  EXPECT_EQ(textAt(d, 374 + 260), "Elsk");
  EXPECT_EQ(d[373 + 3 * 260], 0);
  EXPECT_EQ(textAt(d, 374 + 3 * 260), "Kasso");
  EXPECT_EQ(le32At(d, 374 + 3 * 260 + 255), 3);
  // View options take one byte each at 1413..1415, and 1413 + 3 = 1416 starts the rounds count.
  EXPECT_EQ(d[1413], 1);
  EXPECT_EQ(d[1415], 1);
  EXPECT_EQ(le32At(d, 1416), 5);
  EXPECT_EQ(le32At(d, 1420), 0);
  EXPECT_EQ(le32At(d, 1424), 13);
  // The map count is zero here, so nothing follows it and the file ends at 1432.
  EXPECT_EQ(le32At(d, 1428), 0);
  // Text padding is zero, so equal records give equal files.
  for (std::size_t i = 34 + 5; i < 289; ++i) ASSERT_EQ(d[i], 0) << i;
  // Saving leaves no side file named path.tmp next to the data file.
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// Every field is moved off its default, so a field that save or load skips shows up in either the
// byte comparison or the field checks.
TEST_F(SettingsFile, RoundTripRestoresEveryFieldByteForByte) {
  Settings a;
  a.gameWidth = 1280;
  a.gameHeight = 1024;
  a.gameDepth = 32;
  a.menuWidth = 800;
  a.menuHeight = 600;
  a.menuDepth = 32;
  a.effectsVolume = 0;
  a.musicVolume = 20;
  a.musicInGame = 1;
  a.musicInMenus = 0;
  // Texts are byte strings, so Latin-1 bytes are stored and read back as they are.
  a.musicFolder = "musiikki\\\xC4\xE4ni/";  // Latin-1 letters in a path
  for (int k = 0; k < 3; ++k)
    for (int s = 0; s < 7; ++s) a.keySets[k][s] = 200 + k * 7 + s;
  a.playerSetups[0].name = "\xC4rr\xE4";  // "Ärrä"
  // 254 characters fill the name field up to its last byte, which must stay zero.
  a.playerSetups[1].name = std::string(254, 'x');
  a.playerSetups[2].name = "";
  a.playerSetups[3].name = "\xD6\xF6 \xE5\xC5";
  for (int p = 0; p < 4; ++p) {
    a.playerSetups[p].active = std::uint8_t(p % 2);
    a.playerSetups[p].controller = 4 - p;
  }
  a.viewOptions[0] = 0;
  a.viewOptions[2] = 0;
  a.roundsToWin = 9;
  a.reserved = -123456;
  a.vehicleSpeed = 19;
  a.selectedMaps = {"alpha", "# RANDOM #", "\xE4mp\xE4ri"};
  ASSERT_TRUE(a.save(path.c_str()));
  const std::vector<std::uint8_t> first = readBytes();
  // Each selected map adds one 255-byte entry: 1432 + 3 * 255 = 2197.
  ASSERT_EQ(first.size(), 1432u + 3 * 255);
  // The 255th byte of a 254-character name's field is its terminating zero.
  EXPECT_EQ(first[374 + 260 + 253], 'x');
  EXPECT_EQ(first[374 + 260 + 254], 0);

  Settings b;
  ASSERT_TRUE(b.load(path.c_str()));
  // toBytes of the loaded record must equal the file save wrote, which covers every field at once,
  // including reserved and the map list.
  EXPECT_EQ(b.toBytes(), first);
  EXPECT_EQ(b.musicFolder, a.musicFolder);
  EXPECT_EQ(b.playerSetups[0].name, "\xC4rr\xE4");
  EXPECT_EQ(b.playerSetups[1].name.size(), 254u);
  EXPECT_EQ(b.playerSetups[2].name, "");
  EXPECT_EQ(b.reserved, -123456);
  EXPECT_EQ(b.selectedMaps, a.selectedMaps);
  // Saving the loaded copy must reproduce the file exactly, so padding bytes also stay zero on a
  // second save.
  ASSERT_TRUE(b.save(path.c_str()));
  EXPECT_EQ(readBytes(), first);
}

// The computer levels live in the reserved field, four bits a player; any
// value there other than 1..3 is a person, and setting one player's level
// keeps every other bit of the field (an older or newer build's bits).
TEST_F(SettingsFile, ComputerLevelsAreFourBitsOfTheReservedFieldPerPlayer) {
  Settings a;
  // A fresh record has reserved 0, and every player reads as kComputerNone.
  for (int p = 0; p < kPlayerCount; ++p) EXPECT_EQ(a.computerLevelOf(p), kComputerNone);
  // The upper 16 bits are preset so that each later set can be seen to keep them.
  a.reserved = static_cast<std::int32_t>(0xABCD0000u);
  a.setComputerLevel(0, kComputerHard);
  a.setComputerLevel(2, kComputerEasy);
  a.setComputerLevel(3, kComputerNormal);
  a.setComputerLevel(4, kComputerHard);  // no such player: ignored
  a.setComputerLevel(1, 7);              // no such level: ignored
  // Worked: nibble 0 = 3 (hard), nibble 1 = 0 (player 1 untouched), nibble 2 = 1 (easy), nibble 3
  // = 2 (normal), with 0xABCD above. So easy, normal and hard are stored as 1, 2 and 3.
  EXPECT_EQ(static_cast<std::uint32_t>(a.reserved), 0xABCD2103u);
  ASSERT_TRUE(a.save(path.c_str()));
  const std::vector<std::uint8_t> bytes = readBytes();
  // The reserved field is written raw at 1420, so the levels travel in the file without a field of
  // their own.
  EXPECT_EQ(static_cast<std::uint32_t>(le32At(bytes, 1420)), 0xABCD2103u);
  Settings b;
  ASSERT_TRUE(b.load(path.c_str()));
  EXPECT_EQ(b.computerLevelOf(0), kComputerHard);
  EXPECT_EQ(b.computerLevelOf(1), kComputerNone);
  EXPECT_EQ(b.computerLevelOf(2), kComputerEasy);
  EXPECT_EQ(b.computerLevelOf(3), kComputerNormal);
  // A negative player index reads as no computer.
  EXPECT_EQ(b.computerLevelOf(-1), kComputerNone);
  b.setComputerLevel(0, kComputerNone);
  // Clearing player 0 zeroes only nibble 0, so 0xABCD2103 becomes 0xABCD2100.
  EXPECT_EQ(static_cast<std::uint32_t>(b.reserved), 0xABCD2100u);
  // Nibbles 4..15 (and the upper bits a newer build might use) are people.
  b.reserved = static_cast<std::int32_t>(0x0000F940u);
  // The low nibbles here are 0, 4, 9 and F, and none of them is in 1..3.
  for (int p = 0; p < kPlayerCount; ++p) EXPECT_EQ(b.computerLevelOf(p), kComputerNone) << p;
}

// Each save rewrites the whole file, so four maps followed by one leave 1432 + 255 bytes and no
// stale entries.
TEST_F(SettingsFile, ShrinkingMapListReadsBackShorter) {
  Settings a;
  a.selectedMaps = {"one", "two", "three", "four"};
  ASSERT_TRUE(a.save(path.c_str()));
  a.selectedMaps = {"five"};
  ASSERT_TRUE(a.save(path.c_str()));
  EXPECT_EQ(readBytes().size(), 1432u + 255);
  Settings b;
  ASSERT_TRUE(b.load(path.c_str()));
  EXPECT_EQ(b.selectedMaps, std::vector<std::string>{"five"});
  // An empty list saves a count of zero and loads as an empty vector, replacing the one loaded
  // before.
  a.selectedMaps.clear();
  ASSERT_TRUE(a.save(path.c_str()));
  ASSERT_TRUE(b.load(path.c_str()));
  EXPECT_TRUE(b.selectedMaps.empty());
}

// A missing file makes load return false and leaves the record as it was rather than resetting it,
// so the 7 set before survives.
TEST_F(SettingsFile, MissingFileKeepsDefaults) {
  Settings s;
  s.roundsToWin = 7;
  EXPECT_FALSE(s.load(path.c_str()));
  EXPECT_EQ(s.roundsToWin, 7);
  // With no maps the image is the fixed 1432 bytes.
  EXPECT_EQ(s.toBytes().size(), 1432u);
}

// Each file is the first `length` bytes of a full image. Load reads every field lying wholly
// inside the file and leaves the rest at the values the record already held.
TEST_F(SettingsFile, ShortFileKeepsTheFieldsBeyondItsEnd) {
  Settings full;
  full.gameWidth = 640;
  full.gameHeight = 480;
  full.menuWidth = 1600;
  full.musicFolder = "tunes/";
  full.playerSetups[0].name = "Cut";
  full.roundsToWin = 3;
  full.selectedMaps = {"m1", "m2"};
  const std::vector<std::uint8_t> image = full.toBytes();

  struct Case {
    std::size_t length;
    std::int32_t gameWidth, gameHeight, menuWidth;
    const char* folder;
    const char* player0;
    std::int32_t rounds;
    std::size_t maps;
  };
  // Worked cases: length 6 covers gameWidth (bytes 0..3) but only half of gameHeight (4..7), so
  // height keeps 768. Length 34 reaches through the int32 block and the flags. Length 37 gives the
  // first three folder bytes, "tun". Length 400 covers player 0's name at 374. Length 1428 stops
  // just before the map count. Length 1432 + 300 gives the second entry 45 bytes, enough for "m2"
  // and its zero.
  const Case cases[] = {
      {0, 1024, 768, 1024, "snd/", "Tovan", 5, 0},
      {4, 640, 768, 1024, "snd/", "Tovan", 5, 0},
      {6, 640, 768, 1024, "snd/", "Tovan", 5, 0},  // half of gameHeight: untouched
      {34, 640, 480, 1600, "snd/", "Tovan", 5, 0},
      {37, 640, 480, 1600, "tun", "Tovan", 5, 0},  // a text cut by the end
      {400, 640, 480, 1600, "tunes/", "Cut", 5, 0},
      {1428, 640, 480, 1600, "tunes/", "Cut", 3, 0},
      {1430, 640, 480, 1600, "tunes/", "Cut", 3, 0},  // count cut: no maps
      {1432 + 255, 640, 480, 1600, "tunes/", "Cut", 3, 1},
      {1432 + 300, 640, 480, 1600, "tunes/", "Cut", 3, 2},  // second entry partly there
  };
  for (const Case& c : cases) {
    writeBytes(std::vector<std::uint8_t>(image.begin(), image.begin() + std::ptrdiff_t(c.length)));
    Settings s;
    // Every case below expects its own map count, including 0 for an empty file, so load replaces
    // this stale list in each of them.
    s.selectedMaps = {"stale"};
    // Even an empty file loads as success; only a missing one fails.
    ASSERT_TRUE(s.load(path.c_str())) << c.length;
    EXPECT_EQ(s.gameWidth, c.gameWidth) << c.length;
    EXPECT_EQ(s.gameHeight, c.gameHeight) << c.length;
    EXPECT_EQ(s.menuWidth, c.menuWidth) << c.length;
    EXPECT_EQ(s.musicFolder, c.folder) << c.length;
    EXPECT_EQ(s.playerSetups[0].name, c.player0) << c.length;
    EXPECT_EQ(s.roundsToWin, c.rounds) << c.length;
    EXPECT_EQ(s.selectedMaps.size(), c.maps) << c.length;
  }
}

// Out-of-range values are stored unchanged by load and written back unchanged by save. The
// keyCode, controllerOf, *Checked and mode accessors are what bring them into range for use.
TEST_F(SettingsFile, GarbageIsKeptAsReadAndTheCheckedAccessorsMakeItSafe) {
  Settings good;
  std::vector<std::uint8_t> d = good.toBytes();
  // Writes v little-endian over four bytes of the image, the inverse of le32At.
  auto put = [&](std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) d[at + std::size_t(i)] = std::uint8_t(std::uint32_t(v) >> (8 * i));
  };
  put(0, 99999);                             // game width
  put(4, -5);                                // game height
  put(12, 320);                              // menu width below every mode
  put(24, -70);                              // effects volume
  put(28, 1000);                             // music volume
  put(289, 300);                             // key set 1, forward
  put(289 + 4, -1);                          // key set 1, right
  put(374 + 255, 7);                         // player 1 controller
  put(374 + 260 + 255, -1);                  // player 2 controller
  std::memset(&d[374 + 2 * 260], 'A', 255);  // player 3 name without a zero byte
  put(1416, 0);                              // rounds to win
  put(1424, 2000000000);                     // vehicle speed
  // A count of 1000000 would need 255000000 bytes of entries, but load reads only the entries the
  // file holds, which here is none.
  put(1428, 1000000);                        // map count far beyond the file
  writeBytes(d);

  Settings s;
  ASSERT_TRUE(s.load(path.c_str()));
  // Kept as read.
  EXPECT_EQ(s.gameWidth, 99999);
  EXPECT_EQ(s.keySets[0][0], 300);
  EXPECT_EQ(s.playerSetups[0].controller, 7);
  EXPECT_EQ(s.roundsToWin, 0);
  // The 255-byte field without a zero comes back as 254 characters, the same limit a saved name
  // keeps.
  EXPECT_EQ(s.playerSetups[2].name, std::string(254, 'A'));
  EXPECT_TRUE(s.selectedMaps.empty());
  // Usable through the accessors.
  EXPECT_EQ(s.keyCode(0, 0), 0);
  EXPECT_EQ(s.keyCode(0, 1), 0);
  EXPECT_EQ(s.keyCode(0, 2), 80);
  EXPECT_EQ(s.keyCode(3, 0), 0);
  EXPECT_EQ(s.keyCode(0, 7), 0);
  // controllerOf falls back to the player's own index: player 0's 7 gives 0 and player 1's -1
  // gives 1. Player 9 does not exist and gives 0.
  EXPECT_EQ(s.controllerOf(0), 0);
  EXPECT_EQ(s.controllerOf(1), 1);
  EXPECT_EQ(s.controllerOf(3), 3);
  EXPECT_EQ(s.controllerOf(9), 0);
  // Clamped results in this test: rounds 0 gives 1, effects -70 gives 0, music 1000 gives 20, and
  // speed 2000000000 gives 20 while -3 gives 5.
  EXPECT_EQ(s.roundsToWinChecked(), 1);
  EXPECT_EQ(s.effectsVolumeChecked(), 0);
  EXPECT_EQ(s.musicVolumeChecked(), 20);
  EXPECT_EQ(s.vehicleSpeed, 2000000000);
  EXPECT_EQ(s.vehicleSpeedChecked(), 20);
  s.vehicleSpeed = -3;
  EXPECT_EQ(s.vehicleSpeedChecked(), 5);
  s.vehicleSpeed = 2000000000;
  // The stored 99999 x -5 x 16 resolves to 1920 x 1080 x 32.
  EXPECT_EQ(s.gameMode(), (DisplayMode{1920, 1080, 32}));
  EXPECT_EQ(s.menuMode(), (DisplayMode{1024, 768, 16}));  // below every mode: the start-up mode
  // Saving writes the kept values back, with the name cut to 254 characters.
  ASSERT_TRUE(s.save(path.c_str()));
  std::vector<std::uint8_t> again = readBytes();
  ASSERT_EQ(again.size(), 1432u);
  EXPECT_EQ(le32At(again, 0), 99999);
  EXPECT_EQ(again[374 + 2 * 260 + 253], 'A');
  EXPECT_EQ(again[374 + 2 * 260 + 254], 0);
}

// Worked cases for menuMode: 1024 x 768 x 16 and 800 x 600 x 32 stay as they are, and 1024 x 768 x
// 24 becomes 1024 x 768 x 16. An unlisted 1000 x 700 falls to 800 x 600 x 32, while 640 x 480 x 8
// and all zeros give the start-up 1024 x 768 x 16.
TEST(Settings, DisplayModesResolveAgainstTheList) {
  Settings s;
  struct Case {
    DisplayMode stored, resolved;
  };
  const Case cases[] = {
      {{1024, 768, 16}, {1024, 768, 16}}, {{1024, 768, 24}, {1024, 768, 16}},
      {{800, 600, 32}, {800, 600, 32}},   {{1000, 700, 16}, {800, 600, 32}},
      {{640, 480, 8}, {1024, 768, 16}},   {{0, 0, 0}, {1024, 768, 16}},
  };
  for (const Case& c : cases) {
    s.menuWidth = c.stored.width;
    s.menuHeight = c.stored.height;
    s.menuDepth = c.stored.depth;
    EXPECT_EQ(s.menuMode(), c.resolved) << c.stored.width << "x" << c.stored.height << "x" << c.stored.depth;
  }
}

// A save that cannot create its file returns false. The file saved earlier at `path` keeps its
// bytes, so the unsaved roundsToWin of 42 never reaches it.
TEST_F(SettingsFile, UnwritableFolderLeavesTheOldFile) {
  Settings a;
  ASSERT_TRUE(a.save(path.c_str()));
  const std::vector<std::uint8_t> before = readBytes();
  a.roundsToWin = 42;
  const std::string missing = (dir / "no" / "such" / "bvdata.dat").string();
  EXPECT_FALSE(a.save(missing.c_str()));
  EXPECT_EQ(readBytes(), before);
}
