// Without being told, the text module finds the game folder's alias file.
#include <gtest/gtest.h>
#include <host/text.h>

#include <filesystem>

TEST(TextDefaultAliases, FoundBesideTheGameFolder) {
  const auto m = host::text::resolveFace("Futura MdCn BT");
  EXPECT_EQ(std::filesystem::path(m.file).filename(), "DejaVuSansCondensed.ttf");
}
