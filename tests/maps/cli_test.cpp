// The mapc program: exit status, diagnostics on stderr, and no output file
// when the source is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../support/outside.h"
#include "map_checks.h"

namespace fs = std::filesystem;

namespace {

// The exit code of one mapc process together with all it printed. The tests only search this text
// for substrings and never compare it whole.
struct MapcRun {
  int status;
  std::string output;  // stdout and stderr
};

// Puts the program path in front of the arguments as the first word of the command line. Merging
// stderr into stdout lets a test find a diagnostic in one string, whichever stream carries it.
MapcRun runMapc(std::vector<std::string> args) {
  args.insert(args.begin(), MAPC_PATH);
  outside::Options o;
  o.mergeStderr = true;
  const outside::Result r = outside::run(args, o);
  return {r.exitCode, r.out};
}

class MapcProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins gtest's random seed and the test's name, so each test works in its own
    // folder. The remove_all that follows clears anything an earlier run left behind.
    dir_ = fs::temp_directory_path() /
           ("mapc_cli_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    // Binary mode writes the text byte for byte, with no line-end translation, and the full path
    // is returned for use as a command argument.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  fs::path dir_;
};

const char* kGood = "size 8 6\ntime 60\nauthor Me\nfill ground .\nplayer 0 0 number=1\nplayer 5 3 number=2\n";

TEST_F(MapcProgram, CompilesAGoodSourceIntoAMapFile) {
  const std::string source = write("good.txt", kGood);
  const fs::path out = dir_ / "good.map";
  const MapcRun run = runMapc({"--strict", source, "-o", out.string()});
  EXPECT_EQ(run.status, 0) << run.output;
  maptest::Map map;
  ASSERT_TRUE(maptest::readMap(maptest::readFile(out), map));
  EXPECT_EQ(map.cols, 8);
  EXPECT_EQ(map.author, "Me");
  EXPECT_EQ(map.records.size(), 48u + 2u);
  // A successful run leaves no temporary file next to the output.
  EXPECT_FALSE(fs::exists(dir_ / "good.map.tmp"));

  const MapcRun dump = runMapc({"--dump", out.string()});
  EXPECT_EQ(dump.status, 0);
  // The dump prints the header first, then the record count: 48 + 2 = 50.
  EXPECT_NE(dump.output.find("size 8 6\ntime 60\nauthor Me\nrecords 50\n"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("\n501 5 3\n"), std::string::npos) << dump.output;
}

TEST_F(MapcProgram, RefusesABadSourceWithLineAndColumnAndWritesNothing) {
  const std::string source = write("bad.txt", std::string(kGood) + "turret 3 3 kind=laser\n");
  const fs::path out = dir_ / "bad.map";
  const MapcRun run = runMapc({source, "-o", out.string()});
  EXPECT_EQ(run.status, 1);
  // In "turret 3 3 kind=laser" the text before the value, "turret 3 3 kind=", is 16 characters
  // long. Columns count from 1, so the bad value starts at column 17.
  EXPECT_NE(run.output.find(source + ":7:17: error: bad value 'laser' for 'kind'"), std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(out));
  // --check takes only the source and fails with the same status 1 as a compile.
  EXPECT_EQ(runMapc({"--check", source}).status, 1);
}

TEST_F(MapcProgram, StrictTurnsWarningsIntoFailure) {
  const std::string source = write("warn.txt", std::string(kGood) + "multiplier 4 4 factor=5\n");
  const MapcRun lax = runMapc({"--check", source});
  EXPECT_EQ(lax.status, 0);
  // "multiplier " is 11 characters, so column 12 is where the coordinates begin.
  EXPECT_NE(lax.output.find(":7:12: warning:"), std::string::npos) << lax.output;
  EXPECT_EQ(runMapc({"--strict", "--check", source}).status, 1);
}

TEST_F(MapcProgram, RefusesBadUsageAndMapNamesThatLeaveTheFolderRules) {
  const std::string source = write("good.txt", kGood);
  // Status 2 covers usage errors: no arguments, no -o, an output name with a space or without
  // .map, or a source that does not exist.
  EXPECT_EQ(runMapc({}).status, 2);
  EXPECT_EQ(runMapc({source}).status, 2);
  EXPECT_EQ(runMapc({source, "-o", (dir_ / "bad name.map").string()}).status, 2);
  EXPECT_EQ(runMapc({source, "-o", (dir_ / "good.bin").string()}).status, 2);
  EXPECT_EQ(
      runMapc({(dir_ / "missing.txt").string(), "-o", (dir_ / "m.map").string()}).status, 2);
  EXPECT_EQ(runMapc({"--dump", source}).status, 1);  // a text file is no map
}

}  // namespace
