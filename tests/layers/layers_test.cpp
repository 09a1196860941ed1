// The game's source folders are layers, each of which may include only its own
// headers and those of the layers below it. The linker enforces the order for
// calls; this check reads every #include "layer/..." line so that an upward
// include of a header (an inline function, a type, a constant) fails too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The layers of the game from the bottom up; the folder names under game/.
const std::vector<std::string> kLayers = {"core", "platform", "world", "objects", "screens", "app"};

int rankOf(const std::string& folder) {
  auto at = std::find(kLayers.begin(), kLayers.end(), folder);
  return at == kLayers.end() ? -1 : int(at - kLayers.begin());
}

// A quoted include whose first path part is not a layer, or is a layer above
// the including file's: "file:line: text".
std::vector<std::string> badIncludes(const fs::path& gameRoot) {
  std::vector<std::string> bad;
  for (const fs::directory_entry& folder : fs::directory_iterator(gameRoot)) {
    if (!folder.is_directory()) continue;
    const std::string own = folder.path().filename().string();
    const int ownRank = rankOf(own);
    if (ownRank < 0) {
      bad.push_back(own + "/: a folder that is not a layer");
      continue;
    }
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder.path())) {
      if (!file.is_regular_file()) continue;
      std::ifstream in(file.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 1, "#") != 0) continue;
        const std::size_t directive = line.find_first_not_of(" \t", start + 1);
        if (directive == std::string::npos || line.compare(directive, 7, "include") != 0) continue;
        const std::size_t open = line.find('"', directive);
        if (open == std::string::npos) continue;  // <system> headers
        const std::size_t slash = line.find('/', open);
        const std::size_t close = line.find('"', open + 1);
        const std::string where = own + "/" + file.path().filename().string() + ":" + std::to_string(number) +
                                  ": " + line.substr(start);
        if (slash == std::string::npos || close == std::string::npos || slash > close) {
          bad.push_back(where + " (not under a layer folder)");
          continue;
        }
        const int rank = rankOf(line.substr(open + 1, slash - open - 1));
        if (rank < 0)
          bad.push_back(where + " (not a layer)");
        else if (rank > ownRank)
          bad.push_back(where + " (a layer above)");
      }
    }
  }
  std::sort(bad.begin(), bad.end());
  return bad;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// A scratch copy of a game tree with the given files (path -> text).
class ScratchTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("bv-layers-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }
  void write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  fs::path root;
};

}  // namespace

TEST(Layers, NoGameFileIncludesAHeaderOfAHigherLayer) {
  const std::vector<std::string> bad = badIncludes(fs::path(BV_SOURCE_DIR) / "game");
  EXPECT_TRUE(bad.empty()) << joined(bad);
}

TEST_F(ScratchTree, TheCheckReportsUpwardIncludesUnknownFoldersAndPathlessNames) {
  write("core/log.h", "#pragma once\n#include <string>\n#include \"core/modes.h\"\n");
  write("world/world.cpp", "#include \"world/world.h\"\n#include \"platform/display.h\"\n");
  write("platform/display.cpp",
        "#include \"platform/display.h\"\n  #  include \"screens/control.h\"  // upward\n");
  write("objects/jet.h", "#include \"frame/control.h\"\n#include \"local.h\"\n");
  write("misc/readme.txt", "nothing\n");
  const std::vector<std::string> expected = {
      "misc/: a folder that is not a layer",
      "objects/jet.h:1: #include \"frame/control.h\" (not a layer)",
      "objects/jet.h:2: #include \"local.h\" (not under a layer folder)",
      "platform/display.cpp:2: #  include \"screens/control.h\"  // upward (a layer above)",
  };
  EXPECT_EQ(badIncludes(root), expected);
}
