// The binary map layout: field offsets, round trip, and refusal of damaged files.
#include "mapformat.h"

#include <gtest/gtest.h>

#include "map_checks.h"

namespace {

// Pushes the edges: 256 rows, a negative type id, column and row bytes of 255, and an author byte
// above 0x7F.
mapformat::MapData sampleMap() {
  mapformat::MapData map;
  map.cols = 40;
  map.rows = 256;
  map.timeLimitSeconds = 300;
  map.author = "Caf\xE9 crew";  // Latin-1
  map.records = {{500, 2, 3}, {-2, 255, 0}, {1352, 0, 255}};
  return map;
}

TEST(MapFormat, WritesHeaderFieldsAndRecordsAtTheirOffsets) {
  const std::vector<std::uint8_t> bytes = mapformat::encodeMap(sampleMap());
  // A 296-byte header plus 4 bytes for each of the 3 records: 308.
  ASSERT_EQ(bytes.size(), 296u + 3 * 4);
  // Bytes 0 to 23 and 32 to 35 hold none of the fields set here and must stay zero.
  for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(bytes[i], 0) << i;
  for (std::size_t i = 32; i < 36; ++i) EXPECT_EQ(bytes[i], 0) << i;
  maptest::Map map;
  ASSERT_TRUE(maptest::readMap(bytes, map));
  EXPECT_EQ(map.cols, 40);
  EXPECT_EQ(map.rows, 256);
  EXPECT_EQ(map.timeLimit, 300);
  EXPECT_EQ(map.author, "Caf\xE9 crew");
  // The author takes 9 bytes from offset 40, so its terminator sits at 49.
  EXPECT_EQ(bytes[40 + 9], 0);  // NUL after the author
  // int16 little-endian type id, then column and row bytes.
  EXPECT_EQ(bytes[296], 500 & 0xff);
  // 500 is 0x01F4, so it is stored as 0xF4 then 0x01.
  EXPECT_EQ(bytes[297], 500 >> 8);
  EXPECT_EQ(bytes[298], 2);
  EXPECT_EQ(bytes[299], 3);
  // -2 comes back only because the reader sign-extends the int16.
  EXPECT_EQ(map.records[1].typeId, -2);
  EXPECT_EQ(map.records[1].col, 255);
  EXPECT_EQ(map.records[2].row, 255);
}

TEST(MapFormat, DecodesWhatItEncodes) {
  const mapformat::MapData in = sampleMap();
  mapformat::MapData out;
  std::string error;
  ASSERT_TRUE(mapformat::decodeMap(mapformat::encodeMap(in), out, error)) << error;
  EXPECT_EQ(out.cols, in.cols);
  EXPECT_EQ(out.rows, in.rows);
  EXPECT_EQ(out.timeLimitSeconds, in.timeLimitSeconds);
  EXPECT_EQ(out.author, in.author);
  EXPECT_EQ(out.records, in.records);
}

TEST(MapFormat, CutsAnOverlongAuthorSoThatTheTerminatorFits) {
  mapformat::MapData in = sampleMap();
  in.author = std::string(300, 'a');
  mapformat::MapData out;
  std::string error;
  ASSERT_TRUE(mapformat::decodeMap(mapformat::encodeMap(in), out, error)) << error;
  // 255 characters plus the NUL fill offsets 40 to 295, the whole author field.
  EXPECT_EQ(out.author, std::string(255, 'a'));
}

TEST(MapFormat, RefusesDamagedFiles) {
  const std::vector<std::uint8_t> good = mapformat::encodeMap(sampleMap());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  auto with = [&](std::size_t at, std::vector<std::uint8_t> patch) {
    std::vector<std::uint8_t> b = good;
    // Patches a copy of `good`, so each case damages only the bytes it names.
    for (std::size_t i = 0; i < patch.size(); ++i) b[at + i] = patch[i];
    return b;
  };
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(7);
  std::vector<std::uint8_t> noNul = good;
  // Fills the entire author field, leaving no room for a terminator.
  for (std::size_t i = 40; i < 296; ++i) noNul[i] = 'x';
  const std::vector<Case> cases = {
      {"empty file", {}, "shorter"},
      {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 295), "shorter"},
      {"a byte after the last record", trailing, "trailing"},
      {"zero columns", with(24, {0, 0, 0, 0}), "outside 1..256"},
      {"257 rows", with(28, {1, 1, 0, 0}), "outside 1..256"},
      {"negative columns", with(24, {0xff, 0xff, 0xff, 0xff}), "outside 1..256"},
      {"negative time limit", with(36, {0xff, 0xff, 0xff, 0xff}), "time limit"},
      {"time limit overflowing milliseconds", with(36, {0x00, 0x00, 0x00, 0x01}), "time limit"},
      {"author without NUL", noNul, "NUL"},
  };
  for (const Case& c : cases) {
    mapformat::MapData out;
    std::string error;
    EXPECT_FALSE(mapformat::decodeMap(c.bytes, out, error)) << c.what;
    // Each refusal's message must contain the case's reason text.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(MapFormat, ReadsAHeaderWithoutRecords) {
  mapformat::MapData in = sampleMap();
  in.records.clear();
  mapformat::MapData out;
  std::string error;
  // A bare 296-byte header decodes as a map with no records.
  ASSERT_TRUE(mapformat::decodeMap(mapformat::encodeMap(in), out, error)) << error;
  EXPECT_TRUE(out.records.empty());
}

}  // namespace
