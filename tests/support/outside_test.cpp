// The list of outside programs that tests start: every one is installed by
// scripts/install-deps through the package named beside it, and no test or
// benchmark starts a program other than through that list.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "outside.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The words of the PACKAGES=( ... ) array of the installer, comments removed.
std::set<std::string> installerPackages() {
  const std::string text = readText(fs::path(BV_SOURCE_DIR) / "scripts/install-deps");
  std::set<std::string> out;
  const auto start = text.find("PACKAGES=(");
  if (start == std::string::npos) return out;
  std::istringstream lines(text.substr(start + 10));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string w;
    while (words >> w) {
      if (w == ")") return out;
      out.insert(w);
    }
  }
  return {};  // no closing parenthesis: not the array we know
}

// The program's file as PATH finds it, with links resolved ("" when absent).
std::string locate(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir) / std::string(name);
    if (::access(candidate.c_str(), X_OK) == 0) {
      char real[PATH_MAX];
      return ::realpath(candidate.c_str(), real) ? std::string(real) : candidate.string();
    }
  }
  return "";
}

}  // namespace

TEST(OutsidePrograms, EveryPackageIsInTheInstaller) {
  const std::set<std::string> packages = installerPackages();
  ASSERT_GT(packages.size(), 10u) << "PACKAGES=( ... ) not found in scripts/install-deps";
  for (const outside::Program& p : outside::kPrograms)
    EXPECT_TRUE(packages.count(std::string(p.package)))
        << p.name << ": package " << p.package << " is not in scripts/install-deps";
}

// The package beside each name is the one that really installs the program
// (a program from /usr/local or from another package fails here).
TEST(OutsidePrograms, EachProgramComesFromItsPackage) {
  for (const outside::Program& p : outside::kPrograms) {
    SCOPED_TRACE(std::string(p.name));
    const std::string file = locate(p.name);
    ASSERT_FALSE(file.empty()) << "not found on PATH";
    // Merged /usr: dpkg may record the program under /bin instead of /usr/bin.
    std::vector<std::string> names = {file};
    if (file.rfind("/usr/", 0) == 0) names.push_back(file.substr(4));
    std::string owners;
    for (const std::string& n : names) owners += outside::run({"dpkg-query", "-S", n}).out;
    EXPECT_NE(owners.find(std::string(p.package) + ": "), std::string::npos)
        << file << " belongs to: " << owners;
  }
}

TEST(OutsidePrograms, UnlistedProgramsAndSystemPathsAreRefused) {
  EXPECT_TRUE(outside::allowed("Xvfb"));
  EXPECT_TRUE(outside::allowed("/tmp/scratch/game/brevorn"));
  EXPECT_FALSE(outside::allowed("convert"));
  EXPECT_FALSE(outside::allowed("/usr/bin/mpg123"));
  EXPECT_FALSE(outside::run({"sh", "-c", "true"}).started);
  EXPECT_EQ(outside::run({"touch", "--version"}).exitCode, 0);
}

// Every other source of tests/ and bench/ starts programs through outside.h,
// and every program named where a command is started is on the list.
TEST(OutsidePrograms, NoTestStartsAProgramAnotherWay) {
  const std::regex direct(R"(\b(posix_spawnp?|popen|system|exec[lv]p?e?|fork)\s*\()");
  const std::regex named(R"re(\b(runCommand|run|spawn|runCapture|spawnDetached)\(\s*\{\s*"([^"]+)")re");
  int sources = 0;
  for (const char* top : {"tests", "bench"}) {
    for (const auto& e : fs::recursive_directory_iterator(fs::path(BV_SOURCE_DIR) / top)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".cc")) continue;
      if (e.path().filename() == "outside.h" || e.path().filename() == "outside_test.cpp") continue;
      ++sources;
      std::istringstream lines(readText(e.path()));
      std::string line;
      for (int n = 1; std::getline(lines, line); ++n) {
        EXPECT_FALSE(std::regex_search(line, direct)) << e.path().string() << ":" << n << ": " << line;
        std::smatch m;
        if (std::regex_search(line, m, named)) {
          EXPECT_TRUE(outside::allowed(m[2].str())) << e.path().string() << ":" << n << ": " << line;
        }
      }
    }
  }
  EXPECT_GT(sources, 50);
}
