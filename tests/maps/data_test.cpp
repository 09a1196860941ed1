// The shipped maps and the test maps: every source compiles, and the binary
// read back holds what a playable map needs, with tiles consistent with their
// neighbours. The files the build put into the game folder are checked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "catalogue.h"
#include "compiler.h"
#include "map_checks.h"

namespace fs = std::filesystem;

namespace {

// Lists only the `.txt` files directly inside `folder`, since `directory_iterator` does not
// descend into subfolders. The sort gives a stable order, so traces and failures read the same on
// every run.
std::vector<fs::path> sourcesIn(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".txt") out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Both folders hang off the `BV_SOURCE_DIR` macro: shipped maps in data/maps, test maps in
// tests/maps/data.
const fs::path kShipped = fs::path(BV_SOURCE_DIR) / "data" / "maps";
const fs::path kTestMaps = fs::path(BV_SOURCE_DIR) / "tests" / "maps" / "data";

// Reads the whole source as text and compiles it from memory, so each test sees the same compile
// result that `CompileResult` reports.
mapc::CompileResult compileFile(const fs::path& path) {
  return mapc::compileSource(maptest::readText(path));
}

TEST(ShippedMaps, CompileCleanAndHoldEverythingARoundNeeds) {
  const std::vector<fs::path> sources = sourcesIn(kShipped);
  // Requiring at least six sources keeps a wrong or empty folder from passing the loop vacuously.
  ASSERT_GE(sources.size(), 6u);
  // `largest` tracks the biggest short side and `smallest` the smallest long side. A 40 x 256 map
  // offers 40 to `largest` and 256 to `smallest`.
  int largest = 0, smallest = 256;
  for (const fs::path& source : sources) {
    SCOPED_TRACE(source.filename().string());
    EXPECT_TRUE(mapc::isValidMapName(source.stem().string()));
    const mapc::CompileResult result = compileFile(source);
    // Every diagnostic fails a shipped map, warnings included. The test maps below fail only on
    // errors.
    for (const mapc::Diagnostic& d : result.diagnostics) ADD_FAILURE() << mapc::formatDiagnostic(source, d);
    ASSERT_TRUE(result.ok);
    EXPECT_FALSE(result.testMap);

    // Read the file the build wrote into the game folder: it must be this very map.
    const fs::path built = fs::path(BV_GAME_DIR) / "map" / (source.stem().string() + ".map");
    // `readFile` yields no bytes when the file is absent, which the next assertion reports as
    // missing.
    const std::vector<std::uint8_t> bytes = maptest::readFile(built);
    ASSERT_FALSE(bytes.empty()) << built << " is missing";
    // A byte-for-byte match with a fresh encoding of this compile shows that the built file is not
    // left over from an older source.
    EXPECT_EQ(bytes, mapformat::encodeMap(result.map)) << built << " is stale";
    maptest::Map map;
    // Decodes with the hand-written reader in map_checks.h rather than the format library's own
    // decoder.
    ASSERT_TRUE(maptest::readMap(bytes, map));

    EXPECT_GE(map.cols, 1);
    EXPECT_LE(map.cols, 256);
    EXPECT_GE(map.rows, 1);
    EXPECT_LE(map.rows, 256);
    largest = std::max(largest, std::min(map.cols, map.rows));
    smallest = std::min(smallest, std::max(map.cols, map.rows));
    EXPECT_GE(map.timeLimit, 17);
    EXPECT_FALSE(map.author.empty());

    int starts[4] = {0, 0, 0, 0};
    // `sawGround` stays true only while every record so far is ground, so ground records must form
    // a prefix. In the sequence ground, ground, wall, ground, the fourth record fails.
    bool sawGround = true;
    std::size_t groundRecords = 0;
    for (std::size_t i = 0; i < map.records.size(); ++i) {
      const maptest::Record& r = map.records[i];
      EXPECT_LT(r.col, map.cols);
      EXPECT_LT(r.row, map.rows);
      EXPECT_TRUE(mapc::isClaimedId(r.typeId)) << "id " << r.typeId;
      EXPECT_FALSE(mapc::isGameCreatedId(r.typeId)) << "id " << r.typeId;
      const bool ground = maptest::groundFamily(r.typeId) >= 0;
      if (ground) {
        EXPECT_TRUE(sawGround) << "ground record " << i << " after other records";
        ++groundRecords;
      }
      sawGround = sawGround && ground;
      // Ids 500 to 503 count starts for players 1 to 4, at index `id - 500`.
      if (r.typeId >= 500 && r.typeId <= 503) ++starts[r.typeId - 500];
    }
    // One ground record per cell: a 40 x 48 map needs exactly 1920.
    EXPECT_EQ(groundRecords, std::size_t(map.cols) * map.rows);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(starts[p], 1) << "player " << p + 1;
    maptest::expectGroundConsistent(map);
    maptest::expectWallsConsistent(map);
  }
  // Across all maps, at least one must have both sides at 240 or more, and one must have both
  // sides at 48 or less.
  EXPECT_GE(largest, 240) << "no map near the 256 x 256 limit";
  EXPECT_LE(smallest, 48) << "no small map";
}

TEST(ShippedMaps, TogetherUseEveryGroundFamilyAndTheObjectsOfLaterRounds) {
  std::vector<int> ids;
  for (const fs::path& source : sourcesIn(kShipped))
    for (const mapformat::MapRecord& r : compileFile(source).map.records) ids.push_back(r.typeId);
  // Sorting the pooled ids of all shipped maps lets `has` answer range questions by binary search.
  std::sort(ids.begin(), ids.end());
  const auto has = [&](int first, int last) {
    // The two bounds differ only if some id lies in `[first, last]`. With ids {100, 560, 600},
    // `has(592, 597)` puts both bounds at 600's position, so it is false.
    return std::lower_bound(ids.begin(), ids.end(), first) != std::upper_bound(ids.begin(), ids.end(), last);
  };
  for (int family = 0; family < 8; ++family) {
    // Family 0 spans 100 to 103, and each later family spans 28 ids from `104 + 28 * (family -
    // 1)`. Family 2 is 132 to 159, and family 7 ends at 299, where `groundFamily` stops.
    const int first = family == 0 ? 100 : 104 + 28 * (family - 1);
    EXPECT_TRUE(has(first, family == 0 ? 103 : first + 27)) << "ground family " << family;
  }
  const struct {
    const char* what;
    int first, last;
  } wanted[] = {
      {"walls", 560, 575},
      {"hard walls", 576, 591},
      {"damaged walls", 820, 835},
      {"badly damaged walls", 836, 851},
      {"trees", 505, 510},
      {"gates", 592, 597},
      {"switches", 598, 599},
      {"cannon turrets", 701, 701},
      {"small turrets", 702, 702},
      {"machine-gun towers", 703, 703},
      {"rocket turrets", 704, 704},
      {"fireball sources", 705, 705},
      {"gunships", 710, 717},
      {"helicopters", 720, 720},
      {"dens", 749, 749},
      {"monsters", 750, 750},
      {"direction tiles", 800, 807},
      {"teleports", 860, 860},
      {"repair pads", 861, 861},
      {"helipads", 862, 862},
      {"flags", 870, 870},
      {"mines", 1300, 1300},
      {"barrels", 1301, 1301},
      {"crates", 1311, 1322},
      {"multipliers", 1340, 1346},
      {"power-ups", 1350, 1352},
  };
  // Each category needs at least one id in its range. The next two loops also demand every gate
  // and every multiplier id on its own.
  for (const auto& w : wanted) EXPECT_TRUE(has(w.first, w.last)) << w.what;
  for (int gate = 592; gate <= 597; ++gate) EXPECT_TRUE(has(gate, gate)) << "gate " << gate;
  for (int factor = 1340; factor <= 1346; ++factor)
    EXPECT_TRUE(has(factor, factor)) << "multiplier " << factor;
}

TEST(TestMaps, CompileAndCoverTheirPurpose) {
  std::map<std::string, maptest::Map> maps;
  for (const fs::path& source : sourcesIn(kTestMaps)) {
    SCOPED_TRACE(source.filename().string());
    const mapc::CompileResult result = compileFile(source);
    for (const mapc::Diagnostic& d : result.diagnostics)
      if (d.severity == mapc::Diagnostic::Severity::Error) ADD_FAILURE() << mapc::formatDiagnostic(source, d);
    ASSERT_TRUE(result.ok);
    // The build compiles them for end-to-end tests into <build>/testmaps, never into the game folder.
    EXPECT_FALSE(fs::exists(fs::path(BV_GAME_DIR) / "map" / (source.stem().string() + ".map")));
    // Keyed by the file's stem, such as "zoo" for zoo.txt.
    maptest::Map& map = maps[source.stem().string()];
    // Round-trips the compiled map through the encoder and the hand-written reader.
    ASSERT_TRUE(maptest::readMap(mapformat::encodeMap(result.map), map));
  }
  const auto count = [](const maptest::Map& m, int id) {
    return std::count_if(m.records.begin(), m.records.end(), [&](const auto& r) { return r.typeId == id; });
  };
  // Checked first, because `maps["zoo"]` and the other lookups below would otherwise insert empty
  // maps and report misleading counts.
  ASSERT_TRUE(maps.count("zoo") && maps.count("solo") && maps.count("empty") && maps.count("edge") &&
              maps.count("tiny"));
  const maptest::Map& zoo = maps["zoo"];
  EXPECT_EQ(count(zoo, 700), 1);  // claimed by no class
  EXPECT_EQ(count(zoo, 501), 2);  // the second start of player 2 is ignored by the game
  for (int id :
       {721, 722, 723, 810, 813, 871, 874, 1100, 1101, 1109, 1110, 1111, 1120, 1122, 1200, 1209, 1302})
    EXPECT_EQ(count(zoo, id), 1) << id;
  // At least one zoo record must lie outside the map's own columns or rows.
  EXPECT_TRUE(std::any_of(zoo.records.begin(), zoo.records.end(),
                          [&](const auto& r) { return r.col >= zoo.cols || r.row >= zoo.rows; }));
  const maptest::Map& solo = maps["solo"];
  // The four start ids together must occur exactly once.
  EXPECT_EQ(count(solo, 500) + count(solo, 501) + count(solo, 502) + count(solo, 503), 1);
  const maptest::Map& empty = maps["empty"];
  for (int id = 500; id <= 503; ++id) EXPECT_EQ(count(empty, id), 0);
  const maptest::Map& edge = maps["edge"];
  EXPECT_EQ(edge.cols, 256);
  EXPECT_EQ(edge.rows, 256);
  EXPECT_TRUE(std::any_of(edge.records.begin(), edge.records.end(),
                          [](const auto& r) { return r.typeId >= 1300 && r.col == 255 && r.row == 255; }));
  // Holds for 25 columns (500) but not 26 (520).
  EXPECT_LT(maps["tiny"].cols * 20, 512);
  // Only wall consistency applies to test maps; their ground is not checked.
  for (const auto& [name, map] : maps) maptest::expectWallsConsistent(map);
}

}  // namespace
