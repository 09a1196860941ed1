// Generating the effects, the music and the help page again gives the very same bytes as the
// build's game folder holds: the generators (and lame with fixed options) are deterministic.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audio_process.h"
#include "audio_wav_reader.h"

namespace {

namespace fs = std::filesystem;

TEST(AudioDeterminism, SecondRunOfTheSoundMusicAndDocsGeneratorsGivesIdenticalFiles) {
  char scratch[] = "/tmp/bv-assetgen-XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  const fs::path dir = scratch;
  const audio_test::RunResult run =
      audio_test::runCapture({BV_ASSETGEN, dir.string(), "effects", "music", "docs"});
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.exitCode, 0);
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    ++files;
    const fs::path rel = fs::relative(e.path(), dir);
    SCOPED_TRACE(rel.string());
    const std::vector<uint8_t> again = audio_test::readFile(e.path());
    const std::vector<uint8_t> built = audio_test::readFile(fs::path(BV_GAME_DIR) / rel);
    EXPECT_FALSE(again.empty());
    EXPECT_TRUE(again == built) << "differs from the build's game folder";
  }
  // 51 effects, 3 tracks, 2 jingles, the menu loop's MP3 and the help page; nothing left
  // half-written. The menu loop itself is the loop converter's work, not the generators'.
  EXPECT_EQ(files, 58u);
  fs::remove_all(dir);
}

}  // namespace
