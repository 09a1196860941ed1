#include "map_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
namespace fs = std::filesystem;

// Every shipped map draws into a picture with real content (many colours of
// the sheet's art), written next to the build for people to look at.
TEST(MapPictures, EveryShippedMapIsDrawnByTheWorld) {
  fs::create_directories(BV_PICTURE_DIR);
  int maps = 0;
  for (const char* name : {"duel", "arena", "riverside", "fortress", "airfield", "wildlands", "frontier"}) {
    SCOPED_TRACE(name);
    const std::string map = std::string(BV_GAME_DIR) + "/map/" + name + ".map";
    ASSERT_TRUE(fs::exists(map));
    worldtest::PictureInfo info;
    std::string error;
    const std::string png = std::string(BV_PICTURE_DIR) + "/" + name + ".png";
    ASSERT_TRUE(worldtest::drawMapPicture(BV_GAME_DIR, map, png, info, error)) << error;
    EXPECT_GT(info.distinctColours, 200u);
    EXPECT_GT(fs::file_size(png), 100000u);
    ++maps;
  }
  EXPECT_EQ(maps, 7);
}

}  // namespace
