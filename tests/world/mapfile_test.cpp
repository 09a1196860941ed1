// The map vocabulary: which names may reach the map folder, the bare name of a
// map file and the file of a name, and the object records after the header.
#include "world/mapfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bv;

TEST(MapNames, OnePlainNameRuleDecidesTheFileOfAName) {
  struct Case {
    std::string name;
    bool plain;
  };
  const std::vector<Case> cases = {
      {"arena", true},
      {"a.b", true},
      {"# RANDOM #", true},
      {"\xC4rr\xE4", true},  // cp1252 letters
      {"Ärrä", true},
      {std::string(254, 'm'), true},
      {std::string(255, 'm'), false},
      {"", false},
      {".", false},
      {"..", false},
      {"...", true},  // only the exact parent and current steps are refused
      {"../secret", false},
      {"sub/arena", false},
      {"..\\secret", false},
      {"sub\\arena", false},
      {"/etc/passwd", false},
      {"arena/", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPlainMapName(c.name), c.plain) << c.name;
    EXPECT_EQ(mapPath(c.name), c.plain ? "map/" + c.name + ".map" : std::string()) << c.name;
  }
}

TEST(MapNames, BareNamesDropTheFoldersAndTheExtension) {
  EXPECT_EQ(bareMapName("map/sub/arena.map"), "arena");
  EXPECT_EQ(bareMapName("map/a.b.map"), "a.b");
  EXPECT_EQ(bareMapName("plain"), "plain");
  EXPECT_EQ(bareMapName(""), "");
  // The bare name of a plain name's file is that name again.
  for (const std::string name : {"arena", "a.b", "# RANDOM #"}) EXPECT_EQ(bareMapName(mapPath(name)), name);
}

TEST(MapRecords, WholeRecordsAfterTheHeaderWithSignedTypeIds) {
  for (const auto& [size, count] : std::vector<std::pair<std::size_t, std::size_t>>{
           {0, 0}, {295, 0}, {296, 0}, {299, 0}, {300, 1}, {303, 1}, {304, 2}})
    EXPECT_EQ(MapRecordCount(size), count) << size;

  std::vector<std::uint8_t> file(kMapHeaderBytes + 2 * kMapRecordBytes, 0);
  const std::uint8_t records[] = {0xF4, 0x01, 7, 255, 0xFE, 0xFF, 0, 3};  // 500 at (7,255); -2 at (0,3)
  std::copy(std::begin(records), std::end(records), file.begin() + kMapHeaderBytes);
  const MapRecord first = ReadMapRecord(file.data(), 0), second = ReadMapRecord(file.data(), 1);
  EXPECT_EQ(first.typeId, 500);
  EXPECT_EQ(first.col, 7);
  EXPECT_EQ(first.row, 255);
  EXPECT_EQ(second.typeId, -2);
  EXPECT_EQ(second.col, 0);
  EXPECT_EQ(second.row, 3);
}
