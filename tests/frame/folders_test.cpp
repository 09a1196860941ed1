// Where the game reads its data and keeps the player's files, its command
// line, and the player's maps and music beside the shipped ones.
#include <gtest/gtest.h>
#include <host/sys.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/options.h"
#include "core/folders.h"
#include "platform/music.h"
#include "world/mapfile.h"

using namespace bv;
namespace fs = std::filesystem;

namespace {

// decideFolders takes the executable's folder, the portable switch and an environment of home plus
// the config, state and data values in that order; non-portable data always sits in
// ../share/brevorn beside the executable, while each user folder uses its variable only when it
// starts with a slash, else a default under home.
TEST(Folders, XdgVariablesCountOnlyWhenAbsolute) {
  struct Case {
    FolderEnvironment env;
    const char *config, *state, *data;
  };
  // The second case shows trailing slashes are dropped before brevorn is appended: /home/p/ and
  // /cfg/ give no double slash.
  const Case cases[] = {
      {{"/home/p", "", "", ""}, "/home/p/.config/brevorn", "/home/p/.local/state/brevorn",
       "/home/p/.local/share/brevorn"},
      {{"/home/p/", "/cfg/", "/st", "/dat"}, "/cfg/brevorn", "/st/brevorn", "/dat/brevorn"},
      // Relative values are ignored, as the base directory rules say.
      {{"/home/p", "cfg", "./st", "~/dat"}, "/home/p/.config/brevorn", "/home/p/.local/state/brevorn",
       "/home/p/.local/share/brevorn"},
  };
  for (const Case& c : cases) {
    const Folders f = decideFolders("/opt/g/bin", false, c.env);
    EXPECT_FALSE(f.portable);
    EXPECT_EQ(f.data, "/opt/g/bin/../share/brevorn");
    EXPECT_EQ(f.config, c.config);
    EXPECT_EQ(f.state, c.state);
    EXPECT_EQ(f.userData, c.data);
  }
  // Portable: everything in the executable's folder, no user folders.
  const Folders p = decideFolders("/src/build/game", true, cases[1].env);
  EXPECT_TRUE(p.portable);
  EXPECT_EQ(p.data, "/src/build/game");
  EXPECT_TRUE(p.config.empty() && p.state.empty() && p.userData.empty());
}

class UserFolders : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs apart, and remove_all clears anything left by an
    // earlier run with the same id.
    root = fs::temp_directory_path() / ("bv_folders_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "shipped" / "map");
    // Only home is set, so every user folder falls back to its default under root/home.
    FolderEnvironment env;
    env.home = (root / "home").string();
    Folders f = decideFolders((root / "bin").string(), false, env);
    setFolders(f);
  }
  void TearDown() override {
    // A default Folders is what these tests treat as portable: bare names and no user map folder.
    setFolders(Folders{});
    fs::remove_all(root);
  }
  static void write(const fs::path& p, const char* text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  fs::path root;
};

TEST_F(UserFolders, APlayersFileMakesItsFolderPrivateOnFirstUse) {
  const fs::path config = root / "home" / ".config" / "brevorn";
  EXPECT_EQ(userFolderFile(UserFolder::Config, "bvdata.dat"), (config / "bvdata.dat").string());
  EXPECT_FALSE(fs::exists(config));  // naming a file creates nothing
  // userFilePath, unlike userFolderFile, creates each missing folder on the way, the home folder
  // included, with mode 0700 as the loop below checks.
  EXPECT_EQ(userFilePath(UserFolder::Config, "bvdata.dat"), (config / "bvdata.dat").string());
  for (const fs::path& made : {root / "home", root / "home" / ".config", config}) {
    struct stat st;
    ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
  }
  EXPECT_EQ(userFilePath(UserFolder::State, "loki.txt"),
            (root / "home" / ".local" / "state" / "brevorn" / "loki.txt").string());
  EXPECT_TRUE(fs::is_directory(root / "home" / ".local" / "state" / "brevorn"));
  // Portable: the bare name in the working folder, nothing created.
  setFolders(Folders{});
  EXPECT_EQ(userFilePath(UserFolder::Data, "snapshot1.bmp"), "snapshot1.bmp");
}

TEST_F(UserFolders, APlayersMapWinsOverAShippedOneOfTheSameName) {
  const fs::path userMaps = root / "home" / ".local" / "share" / "brevorn" / "map";
  EXPECT_EQ(userMapFolder(), userMaps.string() + "/");
  write(userMaps / "duel.map", "x");
  // A player's map is used only when the file exists there; otherwise the shipped relative path is
  // returned, and a name containing .. gives an empty string.
  EXPECT_EQ(mapPath("duel"), (userMaps / "duel.map").string());
  EXPECT_EQ(mapPath("arena"), "map/arena.map");  // not the player's: the shipped folder
  EXPECT_EQ(mapPath("../duel"), "");
  setFolders(Folders{});
  EXPECT_EQ(userMapFolder(), "");
  EXPECT_EQ(mapPath("duel"), "map/duel.map");
}

TEST_F(UserFolders, ARelativeMusicFolderLiesInThePlayersDataWhenThere) {
  const fs::path data = root / "home" / ".local" / "share" / "brevorn";
  // A relative folder is redirected into the player's data only once it exists there; absolute
  // folders pass through unchanged.
  EXPECT_EQ(musicScanFolder("snd/"), "snd/");  // not in the player's data: the game's own
  fs::create_directories(data / "mymusic");
  EXPECT_EQ(musicScanFolder("mymusic/"), (data / "mymusic").string() + "/");
  EXPECT_EQ(musicScanFolder("/srv/music/"), "/srv/music/");
  setFolders(Folders{});
  EXPECT_EQ(musicScanFolder("mymusic/"), "mymusic/");
}

TEST(CommandLineOptions, OptionsChooseTheRunAndAnythingElseGivesTheUsage) {
  using A = CommandLine::Action;
  struct Case {
    std::vector<std::string> args;
    A action;
    bool portable;
    int fullscreen;
  };
  // Of --windowed and --fullscreen the later one wins, --help beats --version in either order, and
  // any unknown word, even after --help, gives Usage.
  const Case cases[] = {
      {{}, A::Run, false, 0},
      {{"--windowed"}, A::Run, false, -1},
      {{"--fullscreen"}, A::Run, false, 1},
      {{"--windowed", "--fullscreen", "--portable"}, A::Run, true, 1},
      {{"--help"}, A::Help, false, 0},
      {{"--version", "--windowed"}, A::Version, false, -1},
      {{"--version", "--help"}, A::Help, false, 0},
      {{"--help", "--bogus"}, A::Usage, false, 0},
      {{"-h"}, A::Usage, false, 0},
      {{"map.map"}, A::Usage, false, 0},
      {{"--windowed=1"}, A::Usage, false, 0},
  };
  for (const Case& c : cases) {
    const CommandLine l = parseCommandLine(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(l.action, c.action) << what;
    // For Usage only the non-empty bad field is checked; portable and fullscreen are not compared.
    if (c.action == A::Usage) {
      EXPECT_FALSE(l.bad.empty()) << what;
      continue;
    }
    EXPECT_EQ(l.portable, c.portable) << what;
    EXPECT_EQ(l.fullscreen, c.fullscreen) << what;
  }
  for (const char* option : {"--help", "--version", "--windowed", "--fullscreen", "--portable"})
    EXPECT_NE(usageText().find(option), std::string::npos) << option;
}

}  // namespace
