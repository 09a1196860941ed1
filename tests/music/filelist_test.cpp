// FileList: matching, recursion, order, links, and the two ways of reading.
#include "platform/filelist.h"

#include <gtest/gtest.h>
#include <host/sys.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace bv;

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh temporary directory: SetUp makes it with mkdtemp and changes the
// working directory into it, so the relative paths given to touch and FileList resolve there, and
// TearDown goes back before deleting the tree. The tests check pattern matching, recursion, the
// skipping of folders and links, entry order, the wrap of nextEntry and the seeded choice of
// randomEntry.
class FileListTest : public testing::Test {
 protected:
  void SetUp() override {
    char dirTemplate[] = "/tmp/filelist_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    dir_ = dirTemplate;
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  // The old directory is restored before remove_all, so the process is not left inside a deleted
  // folder.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Missing parent folders are made first, so one call can build music/sub/deeper/d.mp3.
  static void touch(const fs::path& p) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }
  fs::path dir_, old_;
};

TEST_F(FileListTest, FindsMatchesInSubfoldersWithoutFollowingLinks) {
  touch("music/a.mp3");
  touch("music/B.MP3");
  touch("music/notes.txt");
  touch("music/sub/c.mp3");
  touch("music/sub/deeper/d.mp3");
  fs::create_directory("music/folder.mp3");                        // a folder is not a track
  fs::create_directory_symlink(dir_ / "music", "music/sub/loop");  // a link loop
  fs::create_symlink(dir_ / "outside.mp3", "music/link.mp3");
  touch("outside.mp3");
  // Four matches: B.MP3 counts despite its case, while notes.txt, the folder folder.mp3, link.mp3
  // and anything reached through loop do not.
  const FileList list("music/", "*.mp3", true);
  const std::set<std::string> got(list.entries().begin(), list.entries().end());
  EXPECT_EQ(got, (std::set<std::string>{"music/a.mp3", "music/B.MP3", "music/sub/c.mp3",
                                        "music/sub/deeper/d.mp3"}));
  EXPECT_EQ(list.count(), 4);
  // Matches go in front as they are found: a folder's files are found
  // before its subfolders', so they come last.
  EXPECT_EQ(list.entries().back(), "music/a.mp3");
  EXPECT_EQ(list.entries().front(), "music/sub/deeper/d.mp3");
  // Without recursion only a.mp3 and B.MP3 in music/ itself match.
  const FileList flat("music/", "*.mp3", false);
  EXPECT_EQ(flat.count(), 2);
}

TEST_F(FileListTest, NextEntryWrapsAndRandomEntryFollowsTheGenerator) {
  touch("maps/one.map");
  touch("maps/two.map");
  touch("maps/three.map");
  FileList list("maps/", "*.map", false);
  const std::string first = *list.nextEntry();
  list.nextEntry();
  list.nextEntry();
  // With three entries the fourth call wraps around to the first.
  EXPECT_EQ(*list.nextEntry(), first);
  host::sys::seedRandom(99);
  const int r = host::sys::random15();
  host::sys::seedRandom(99);
  // Reseeding with 99 replays the same random15 value, so randomEntry picks entry r mod 3.
  EXPECT_EQ(*list.randomEntry(), list.entries()[static_cast<std::size_t>(r) % 3]);
  const FileList empty("nothing/", "*.map", true);
  EXPECT_EQ(empty.count(), 0);
  // With no entries randomEntry gives a result that tests false.
  EXPECT_FALSE(empty.randomEntry());
}

}  // namespace

TEST_F(FileListTest, SeveralPatternsMatchAnyOfThem) {
  touch("music/a.mp3");
  touch("music/b.MOD");
  touch("music/sub/c.xm");
  // d.xmx is left out although it starts with d.xm, so *.xm must match the whole name.
  touch("music/d.xmx");
  touch("music/e.it");
  FileList list("music/", "*.mp3;*.mod;*.xm", true);
  const std::set<std::string> found(list.entries().begin(), list.entries().end());
  EXPECT_EQ(found, (std::set<std::string>{"music/a.mp3", "music/b.MOD", "music/sub/c.xm"}));
}
