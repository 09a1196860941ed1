// The map compiler: errors with their line and column, automatic tile choice,
// repetition and patches, record order and the test-map allowances.
#include "compiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "map_checks.h"
#include "tiling.h"

namespace {

// Lines 1-4; the body of a case starts on line 5.
const std::string kTestHeader = "test\nsize 6 4\ntime 60\nauthor T\n";
// Lines 1-3, a normal map.
const std::string kHeader = "size 6 4\ntime 60\nauthor T\n";

// Every diagnostic, including a warning, is reported as a test failure. The map is then encoded
// and read back through maptest's reader, so the checks see the bytes the game would load. A map
// is returned even when compilation failed.
maptest::Map compileOk(const std::string& source) {
  const mapc::CompileResult result = mapc::compileSource(source);
  for (const mapc::Diagnostic& d : result.diagnostics) ADD_FAILURE() << mapc::formatDiagnostic("src", d);
  maptest::Map map;
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(maptest::readMap(mapformat::encodeMap(result.map), map));
  return map;
}

// Keeps the records whose type id lies in the inclusive range, in the map's record order.
std::vector<maptest::Record> recordsOf(const maptest::Map& map, int firstId, int lastId) {
  std::vector<maptest::Record> out;
  for (const maptest::Record& r : map.records)
    if (r.typeId >= firstId && r.typeId <= lastId) out.push_back(r);
  return out;
}

// Line and column count from 1; 0, 0 stands for an error that belongs to the whole map rather than
// to a line, such as a missing size or player start. The message only needs to be a substring of
// the diagnostic.
struct ErrorCase {
  const char* what;
  std::string source;
  int line, column;
  const char* message;
};

TEST(MapCompiler, RefusesBadSourcesNamingLineAndColumn) {
  const std::vector<ErrorCase> cases = {
      {"unknown ground character", kTestHeader + "ground\n......\n..x...\n......\n......\nend\n", 7, 3,
       "unknown ground character 'x'"},
      {"unknown item character", kTestHeader + "fill ground .\nitems at 1 1\n#Q\nend\n", 7, 2,
       "unknown item character 'Q'"},
      {"unknown object name", kTestHeader + "fill ground .\n  turet 1 1\n", 6, 3,
       "unknown object or directive 'turet'"},
      {"cell outside the map", kTestHeader + "fill ground .\ncrate 6 1 weapon=mine\n", 6, 7,
       "cell (6, 1) is outside the 6 x 4 map"},
      {"object reaching over the edge", kTestHeader + "fill ground .\nhelicopter 4 1\n", 6, 12,
       "reach outside the map"},
      {"width beyond 256", "test\nsize 257 10\ntime 60\nauthor T\n", 2, 6, "map width 257 is outside 1..256"},
      {"grid row too wide", kTestHeader + "ground\n......\n.......\n......\n......\nend\n", 7, 7,
       "row has 7 cells, the map is 6 wide"},
      {"grid with too few rows", kTestHeader + "ground\n......\nend\n", 5, 1,
       "grid has 1 rows, the map has 4"},
      {"grid block not closed", kTestHeader + "fill ground .\nitems\n......\n", 6, 1, "not closed"},
      {"repeat block not closed", kTestHeader + "fill ground .\nrepeat 2 1 0\nmine 0 0\n", 6, 1,
       "not closed"},
      {"strip one cell wide", kTestHeader + "fill ground .\nfill ground d 0 1 6 1\n", 6, 13,
       "strip one cell wide"},
      {"gate post without a wall", kTestHeader + "fill ground .\ngate 2 1 axis=h gap=1\n", 6, 6,
       "post at (1, 1) must stand on a wall"},
      {"object of the game in a normal map",
       kHeader + "fill ground .\nplayer 0 0 number=1\nplayer 3 0 number=2\njet 1 3\n", 7, 1,
       "created by the game"},
      {"bad parameter value", kTestHeader + "fill ground .\ncrate 1 1 weapon=laser\n", 6, 18,
       "bad value 'laser'"},
      {"missing parameter", kTestHeader + "fill ground .\ngate 1 1\n", 6, 1, "needs axis="},
      {"unknown parameter", kTestHeader + "fill ground .\nmine 1 1 size=3\n", 6, 10, "no parameter 'size'"},
      {"second start of a player", kHeader + "fill ground .\nplayer 0 0 number=1\nplayer 3 0 number=1\n", 6,
       8, "second start for player 1"},
      {"missing player start", kHeader + "fill ground .\nplayer 0 0 number=1\n", 0, 0,
       "missing player start for player 2"},
      {"tank on water", kTestHeader + "fill ground ~\nfill ground . 0 0 3 3\nplayer 2 1 number=1\n", 7, 8,
       "stand on water at (3, 1)"},
      {"tank on an item", kTestHeader + "fill ground .\nitems\n......\n.1o...\n......\n......\nend\n", 8, 2,
       "stand on the boulder at (2, 1)"},
      {"time limit out of range", "size 6 4\ntime 5\nauthor T\n", 2, 6, "time limit 5 s is outside 17..3600"},
      {"author outside Latin-1", kTestHeader + "author A\xE2\x82\xAC\n", 5, 9, "Latin-1"},
      {"raw record in a normal map", kHeader + "fill ground .\nid 700 1 1\n", 5, 1, "test maps only"},
      {"missing size", "time 60\nauthor T\n", 0, 0, "missing 'size"},
      {"size given twice", kTestHeader + "size 6 4\n", 5, 1, "duplicate 'size' (first given on line 2)"},
      {"no ground", kTestHeader + "fill ground . 0 0 6 3\n", 0, 0, "cell (0, 3) has no ground (6 cells"},
      {"teleport pad with a boulder", kTestHeader + "fill ground .\nitems at 2 1\no\nend\nteleport 1 0\n", 9,
       10, "would occupy the pad"},
      {"switch on water", kTestHeader + "fill ground .\nfill ground ~ 2 0 2 2\nswitch 2 1 action=open\n", 7,
       8, "no tank can press a switch on water"},
      {"switch under a boulder",
       kTestHeader + "fill ground .\nitems at 2 1\no\nend\nswitch 2 1 action=close\n", 9, 8,
       "no tank can press a switch under the boulder"},
      {"repair pad on water", kTestHeader + "fill ground .\nfill ground ~ 2 0 3 3\nrepair 1 0\n", 7, 8,
       "no tank can stand on the pad, its middle (2, 1) is water"},
      {"gunship on land", kTestHeader + "fill ground .\ngunship 0 0 dir=e\n", 6, 9, "hull needs water"},
      {"header inside repeat", kTestHeader + "repeat 2 0 0\ntime 30\nend\n", 6, 1, "cannot appear inside"},
      {"fill reaching outside", kTestHeader + "fill ground . 4 0 3 1\n", 5, 13, "reaches outside"},
  };
  for (const ErrorCase& c : cases) {
    const mapc::CompileResult result = mapc::compileSource(c.source);
    EXPECT_FALSE(result.ok) << c.what;
    // A refused source yields no records at all, not a partial map.
    EXPECT_TRUE(result.map.records.empty()) << c.what;
    // Any error with the expected text is accepted, wherever it stands in the list, because other
    // diagnostics may come before it.
    const auto found = std::find_if(result.diagnostics.begin(), result.diagnostics.end(), [&](const auto& d) {
      return d.severity == mapc::Diagnostic::Severity::Error &&
             d.message.find(c.message) != std::string::npos;
    });
    // ASSERT stops the test here, since found would otherwise be the end iterator, which must not
    // be dereferenced on the next lines.
    ASSERT_NE(found, result.diagnostics.end())
        << c.what << ": no error containing \"" << c.message << "\"; got "
        << (result.diagnostics.empty() ? std::string("nothing") : result.diagnostics[0].message);
    EXPECT_EQ(found->line, c.line) << c.what;
    EXPECT_EQ(found->column, c.column) << c.what;
  }
}

TEST(MapCompiler, StopsSourcesThatRepeatTooMuch) {
  const auto firstError = [](const std::string& source) {
    const mapc::CompileResult result = mapc::compileSource(source);
    EXPECT_FALSE(result.ok);
    // An empty string when there is no diagnostic, so the find below fails instead of reading past
    // an empty vector.
    return result.diagnostics.empty() ? std::string() : result.diagnostics[0].message;
  };
  // Three nested repeats of 256 passes run the inner fill 256^3 = 16,777,216 times over 24 cells
  // each. This is refused before any of it is done.
  EXPECT_NE(firstError(kTestHeader +
                       "repeat 256 0 0\nrepeat 256 0 0\nrepeat 256 0 0\nfill ground .\nend\nend\nend\n")
                .find("too much work"),
            std::string::npos);
  // Here the work stays small, but 2 * 256 * 256 = 131,072 mines exceed the 65,536-object limit.
  EXPECT_NE(
      firstError(kTestHeader +
                 "fill ground .\nrepeat 2 0 0\nrepeat 256 0 0\nrepeat 256 0 0\nmine 0 0\nend\nend\nend\n")
          .find("more than 65536 objects"),
      std::string::npos);
}

TEST(MapCompiler, FormatsDiagnosticsWithFileLineAndColumn) {
  EXPECT_EQ(mapc::formatDiagnostic("m.txt", {mapc::Diagnostic::Severity::Error, 7, 3, "bad"}),
            "m.txt:7:3: error: bad");
  EXPECT_EQ(mapc::formatDiagnostic("m.txt", {mapc::Diagnostic::Severity::Warning, 0, 0, "hm"}),
            "m.txt: warning: hm");
}

TEST(MapCompiler, AcceptsTheLargestGridAndNothingLarger) {
  // The mine is written after all 65,536 ground records, so it is the last record. Its column 255
  // is the highest column the format allows.
  const maptest::Map map = compileOk("test\nsize 256 256\ntime 60\nauthor T\nfill ground .\nmine 255 255\n");
  EXPECT_EQ(map.cols, 256);
  EXPECT_EQ(map.rows, 256);
  EXPECT_EQ(map.records.size(), 256u * 256u + 1);
  EXPECT_EQ(map.records.back().col, 255);
  // One row too many is refused.
  EXPECT_FALSE(mapc::compileSource("test\nsize 256 257\ntime 60\nauthor T\nfill ground .\n").ok);
}

TEST(MapCompiler, ChoosesTransitionTilesAndWallFramesFromTheNeighbours) {
  // Every family, in shapes with straight edges, outer and inner corners and notches.
  const std::string source = std::string(
      "test\nsize 16 12\ntime 60\nauthor T\nseed 5\n"
      "ground\n"
      "dddd....~~~~~...\n"
      "dddd....~~~~~...\n"
      "dd......~~~~~...\n"
      "dd..====~~..^^^^\n"
      "....====~~..^^^^\n"
      "ssss====....^^^^\n"
      "ssssss......^^..\n"
      "ssssss..mmm.^^..\n"
      "..gggg..mmm.....\n"
      "..gggggggmm.....\n"
      "..ggggggg.......\n"
      "..gg............\n"
      "end\n"
      "items\n"
      "#%&H..........##\n"
      "#..H..........#.\n"
      "##HH...........&\n"
      "...............%\n"
      "................\n"
      "................\n"
      "................\n"
      "................\n"
      "................\n"
      "................\n"
      "................\n"
      "................\n"
      "end\n");
  // The two maptest checks test every cell against its neighbours. The spot checks below pin a few
  // exact ids.
  const maptest::Map map = compileOk(source);
  maptest::expectGroundConsistent(map);
  maptest::expectWallsConsistent(map);
  // Spot checks: the top-left brick joins right and down; the hard wall beside
  // the bricks joins only hard walls; a damaged wall joins intact bricks.
  std::map<std::pair<int, int>, int> at;
  // Only ids from 500 up are kept, so ground records cannot overwrite the wall at a cell. A cell
  // with no such record reads as 0.
  for (const maptest::Record& r : map.records)
    if (r.typeId >= 500) at[{r.col, r.row}] = r.typeId;
  // The amounts added to each family's base are the joined sides. (0,0) adds 2 for its join to
  // (1,0) and 4 for its join to (0,1), while (1,2) adds only 8, for its join to (0,2) on its left.
  EXPECT_EQ((at[{0, 0}]), 560 + 2 + 4);
  EXPECT_EQ((at[{1, 0}]), 820 + 2 + 8);
  EXPECT_EQ((at[{3, 0}]), 576 + 4);
  EXPECT_EQ((at[{15, 2}]), 836 + 4);
  EXPECT_EQ((at[{1, 2}]), 560 + 8);
}

// A cell closed on all four sides with grass in two opposite corners (a
// diagonal step) takes the notch of its south-west corner rather than the
// full tile, which would leave two corners of dirt against grass.
TEST(MapCompiler, TwoOpenCornersTakeTheFirstCornersNotch) {
  // Cell (2,2) has dirt on all four sides and in its north-west and south-east corners. Its
  // north-east (3,1) and south-west (1,3) corners are grass.
  const maptest::Map map = compileOk(
      "test\nsize 6 5\ntime 60\nauthor T\n"
      "ground\n"
      "......\n"
      ".dd...\n"
      ".ddd..\n"
      "..dd..\n"
      "......\n"
      "end\n");
  maptest::expectGroundConsistent(map);
  for (const maptest::Record& r : map.records)
    if (r.col == 2 && r.row == 2) {
      // Either of two ids is accepted for the cell.
      EXPECT_TRUE(r.typeId == 104 + 20 || r.typeId == 104 + 21) << r.typeId;
    }
}

TEST(MapCompiler, RepeatShiftsEveryPassAndPatchesKeepCellsUnderSpaces) {
  // The outer repeat makes three passes 4 columns apart starting at (1,1). The inner one makes two
  // passes 2 rows apart, giving mines at columns 1, 5, 9 and rows 1, 3. The patch places barrels
  // at columns 0 and 3 of row 5, and its two spaces leave the walls there untouched.
  const maptest::Map map = compileOk(
      "test\nsize 12 6\ntime 60\nauthor T\n"
      "fill ground .\n"
      "fill items #  0 5 12 1\n"
      "repeat 3 4 0 at 1 1\n"
      "  repeat 2 0 2\n"
      "    mine 0 0\n"
      "  end\n"
      "end\n"
      "items at 0 5\n"
      "B  B\n"
      "end\n");
  std::vector<std::pair<int, int>> mines;
  for (const maptest::Record& r : recordsOf(map, 1300, 1300)) mines.emplace_back(r.col, r.row);
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {1, 3}, {5, 1}, {5, 3}, {9, 1}, {9, 3}};
  // The mines come out pass by pass, with the outer pass major.
  EXPECT_EQ(mines, expected);
  const std::vector<maptest::Record> barrels = recordsOf(map, 1301, 1301);
  ASSERT_EQ(barrels.size(), 2u);
  EXPECT_EQ(barrels[0].col, 0);
  EXPECT_EQ(barrels[1].col, 3);
  // The walls under the spaces stayed, and connect round the barrels.
  const std::vector<maptest::Record> walls = recordsOf(map, 560, 575);
  // 12 walls filled across row 5, minus the 2 cells the barrels replaced. The wall at column 1
  // joins only east (+2) and the one at column 2 only west (+8), since barrels sit on their other
  // sides.
  ASSERT_EQ(walls.size(), 10u);
  EXPECT_EQ(walls[0].col, 1);
  EXPECT_EQ(walls[0].typeId, 560 + 2);
  EXPECT_EQ(walls[1].typeId, 560 + 8);
}

// Also: a byte-order mark and Windows line ends are accepted.
TEST(MapCompiler, WritesGroundThenItemsThenObjectsInSourceOrder) {
  // The source starts with a UTF-8 byte-order mark and mixes \r\n with \n line ends.
  const maptest::Map map = compileOk(
      "\xEF\xBB\xBFsize 8 6\r\ntime 60\r\nauthor Someone Else\n"
      "fill ground .\n"
      "items\n"
      "........\n"
      "..2..T..\n"
      "........\n"
      "........\n"
      "1.......\n"
      "........\n"
      "end\n"
      "crate 7 0 weapon=plasma\n"
      "multiplier 7 1 factor=500\n");
  EXPECT_EQ(map.author, "Someone Else");
  EXPECT_EQ(map.timeLimit, 60);
  // 48 ground records, the tree, two players, the crate and the multiplier make 53.
  ASSERT_EQ(map.records.size(), 48u + 5u);
  // Ground comes first in row-major order, all of it plain grass variants 100..103.
  for (std::size_t i = 0; i < 48; ++i) {
    EXPECT_EQ(map.records[i].col, int(i % 8));
    EXPECT_EQ(map.records[i].row, int(i / 8));
    EXPECT_GE(map.records[i].typeId, 100);
    EXPECT_LE(map.records[i].typeId, 103);
  }
  // Items come before objects, so the tree at (5,1) precedes player 2 at (2,1) even though it lies
  // later in the grid.
  EXPECT_GE(map.records[48].typeId, 505);  // the tree
  EXPECT_EQ(map.records[49].typeId, 501);  // grid players in grid order
  EXPECT_EQ(map.records[50].typeId, 500);
  EXPECT_EQ(map.records[51].typeId, 1315);
  EXPECT_EQ(map.records[52].typeId, 1345);
}

TEST(MapCompiler, SameSourceGivesTheSameBytesAndTheSeedPicksVariants) {
  const std::string body = "time 60\nauthor T\ntest\nsize 30 30\nfill ground .\nfill items T 0 0 30 30\n";
  const auto bytes = [](const std::string& s) { return mapformat::encodeMap(mapc::compileSource(s).map); };
  EXPECT_EQ(bytes("seed 1\n" + body), bytes("seed 1\n" + body));
  EXPECT_NE(bytes("seed 1\n" + body), bytes("seed 2\n" + body));
  const maptest::Map map = compileOk(body);
  // 900 cells of ground and 900 trees give every ground and tree variant a chance to appear at
  // least once.
  for (int id : {100, 101, 102, 103, 505, 507, 509})
    EXPECT_TRUE(std::any_of(map.records.begin(), map.records.end(), [&](auto& r) { return r.typeId == id; }))
        << "variant " << id << " never chosen";
}

// Ground ids of a map laid out by cell (row-major).
std::vector<int> groundGrid(const maptest::Map& map) {
  // The grid starts at zero; ids 100..299 count as ground, one record per cell.
  std::vector<int> grid(std::size_t(map.cols) * map.rows, 0);
  for (const maptest::Record& r : map.records)
    if (r.typeId >= 100 && r.typeId < 300) grid[std::size_t(r.row) * map.cols + r.col] = r.typeId;
  return grid;
}

// A large field of one ground, tiled by the compiler: no block of 2x2 to 4x4
// tiles comes back at a fixed offset more often than chance lets it (a choice
// that cycles through the variants along rows, columns or diagonals repeats
// its blocks at its period on every cell), and each plain variant and the
// decal tile take their share.
TEST(GroundVariants, NoBlockOfTilesRepeatsAtAnyOffset) {
  for (const char family : {'.', 'g', '='}) {
    SCOPED_TRACE(std::string("family ") + family);
    // 160 x 160 = 25,600 cells, enough for the shares below to be tested within a few percent.
    const int n = 160;
    const maptest::Map map = compileOk("test\nsize " + std::to_string(n) + " " + std::to_string(n) +
                                       "\ntime 60\nauthor T\nseed 9\nfill ground " + family + "\n");
    const std::vector<int> grid = groundGrid(map);
    const auto at = [&](int c, int r) { return grid[std::size_t(r) * n + c]; };
    // Block sizes from 2x2 to 4x4 are compared with copies shifted by up to 12 cells down and 12
    // cells either way across.
    for (int k = 2; k <= 4; ++k)
      for (int dr = 0; dr <= 12; ++dr)
        for (int dc = -12; dc <= 12; ++dc) {
          // Offset 0,0 is skipped, and so is (dc, 0) for negative dc, because it is the same
          // comparison as (-dc, 0).
          if (dr == 0 && dc <= 0) continue;
          int same = 0, blocks = 0;
          // Blocks step by k. The start max(0, -dc) and the bound keep both the block and its
          // shifted copy inside the map, so at() never leaves the grid.
          for (int r = 0; r + k + dr <= n; r += k)
            for (int c = std::max(0, -dc); c + k + std::max(0, dc) <= n; c += k) {
              bool equal = true;
              for (int y = 0; y < k && equal; ++y)
                for (int x = 0; x < k && equal; ++x) equal = at(c + x, r + y) == at(c + x + dc, r + y + dr);
              same += equal;
              ++blocks;
            }
          // Chance: about 0.3 per cell, 0.009 for a 2x2 block.
          EXPECT_LT(double(same) / blocks, 0.03) << k << "x" << k << " blocks at offset " << dc << "," << dr;
        }
    std::map<int, int> count;
    for (int id : grid) ++count[id];
    // Exactly four ids are expected: three plain variants and the decal tile. They must be
    // consecutive, with the smallest first and the decal at first + 3.
    ASSERT_EQ(count.size(), 4u);
    const int first = count.begin()->first;
    for (int v = 0; v < 3; ++v) {
      // Each plain variant must cover 28% to 36% of the cells, that is 7,168 to 9,216 of 25,600.
      EXPECT_GT(count[first + v], n * n * 28 / 100) << "plain variant " << v;
      EXPECT_LT(count[first + v], n * n * 36 / 100) << "plain variant " << v;
    }
    // The tolerance is 1% of the cells, 256 tiles.
    EXPECT_NEAR(count[first + 3], n * n * mapc::kDefaultDecalPercent / 100, n * n / 100) << "decal tiles";
  }
}

TEST(GroundVariants, DecalShareIsTheMapsAndDecalsStayOnFullTiles) {
  // Dirt patches: full tiles in the middle, transition tiles along the edges.
  const std::string body = "test\nsize 60 60\ntime 60\nauthor T\nfill ground .\nfill ground d 2 2 26 56\n"
                           "fill ground d 32 2 26 56\n";
  // Full dirt tiles are 104..107, with 107 the decal. Grass is 100..103, with 103 the decal. The
  // share is measured separately for each.
  for (int percent : {0, 20, 100}) {
    const maptest::Map map = compileOk("decals " + std::to_string(percent) + "\n" + body);
    maptest::expectGroundConsistent(map);
    int full = 0, decals = 0, grassDecals = 0, grass = 0;
    for (int id : groundGrid(map)) {
      full += id >= 104 && id <= 107;
      decals += id == 107;
      grass += id >= 100 && id <= 103;
      grassDecals += id == 103;
    }
    // At least 2,000 full dirt tiles, so the measured decal share rests on a large sample.
    ASSERT_GT(full, 2000);
    EXPECT_NEAR(100.0 * decals / full, percent, 3.0) << "dirt, decals " << percent;
    EXPECT_NEAR(100.0 * grassDecals / grass, percent, 5.0) << "grass, decals " << percent;
  }
  // A percentage above 100 is refused, and so is a second decals line.
  EXPECT_FALSE(mapc::compileSource("decals 101\n" + body).ok);
  EXPECT_FALSE(mapc::compileSource("decals 5\ndecals 5\n" + body).ok);
}

TEST(MapCompiler, TestMapsTakeGameObjectsRawRecordsAndNoPlayers) {
  // In a test map a time limit of 0 is allowed, game objects and raw id records are allowed, and
  // no player starts are needed. Raw records keep their values as given; 501 at (200, 255) is
  // accepted even though the map is 6 x 4.
  const maptest::Map map = compileOk(
      "test\nsize 6 4\ntime 0\nauthor T\nfill ground .\nexplosion 1 1 kind=9\npointer 2 1 player=4\n"
      "flag 3 1 owner=2\nid 700 1 2\nid 501 200 255\nid 501 4 2\n");
  EXPECT_EQ(map.timeLimit, 0);
  // 24 ground records for 6 x 4 cells come first; the six remaining records follow in source
  // order.
  ASSERT_EQ(map.records.size(), 24u + 6u);
  const int expected[6][3] = {{1109, 1, 1}, {813, 2, 1},     {872, 3, 1},
                              {700, 1, 2},  {501, 200, 255}, {501, 4, 2}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(map.records[24 + i].typeId, expected[i][0]);
    EXPECT_EQ(map.records[24 + i].col, expected[i][1]);
    EXPECT_EQ(map.records[24 + i].row, expected[i][2]);
  }
}

TEST(MapCompiler, WarnsAboutPointlessPlacementsWithoutFailing) {
  const mapc::CompileResult result =
      mapc::compileSource(kTestHeader +
                          "fill ground .\nitems at 0 1\n#.#\nend\ngate 1 1 axis=h gap=1\nteleport 3 0\ncrate "
                          "0 3 weapon=turbo_cannon\n"
                          "multiplier 5 0 factor=2\n");
  // The source still compiles, and every diagnostic must be a warning.
  EXPECT_TRUE(result.ok);
  std::vector<std::string> messages;
  for (const mapc::Diagnostic& d : result.diagnostics) {
    EXPECT_EQ(d.severity, mapc::Diagnostic::Severity::Warning) << d.message;
    messages.push_back(d.message);
  }
  for (const char* text :
       {"no switch within reach", "single teleport", "do not carry", "no crate or power-up"})
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
      return m.find(text) != std::string::npos;
    })) << text;
}

// A five-cell gate (594) whose opening starts at (2, 2): the game tells it
// a switch's request when its hot spot (70, 52) lies within 30 pixels grown
// by its 60 x 16 box (about 62 pixels) of the switch's, and its picture lies
// in the cells the query scans.
TEST(MapCompiler, JoinsSwitchesAndGatesByTheGamesOwnReach) {
  const std::string fort =
      "test\nsize 12 6\ntime 60\nauthor T\nfill ground .\nitems at 1 2\n#...#\nend\n"
      "gate 2 2 axis=h gap=3\n";
  // Each call compiles the fort plus the given switches and returns all diagnostic messages in
  // order.
  const auto warnings = [&](const std::string& switches) {
    const mapc::CompileResult result = mapc::compileSource(fort + switches);
    EXPECT_TRUE(result.ok);
    std::vector<std::string> out;
    for (const mapc::Diagnostic& d : result.diagnostics) out.push_back(d.message);
    return out;
  };
  // 46 pixels away: beyond a plain 30-pixel circle, inside the query's reach.
  EXPECT_TRUE(warnings("switch 5 1 action=open\n").empty());
  // 101 pixels away: the switch works nothing, and nothing works the gate.
  const std::vector<std::string> far = warnings("switch 8 1 action=open\n");
  // The gate's warning comes before the switch's.
  ASSERT_EQ(far.size(), 2u);
  EXPECT_NE(far[0].find("no switch within reach"), std::string::npos) << far[0];
  EXPECT_NE(far[1].find("'switch' at (8, 1): no gate within its reach"), std::string::npos) << far[1];
  // The near switch reaches the gate, so only the far switch's warning remains.
  EXPECT_EQ(warnings("switch 5 1 action=open\nswitch 8 1 action=close\n").size(), 1u);
}

TEST(MapCompiler, FollowsGunshipTracksAndWarnsWhereTheyRunAground) {
  // The whole 20 x 16 map is water. The gunship starts at (4,2) heading east, and the steer tiles
  // of each case decide where it turns.
  const std::string lake = "test\nsize 20 16\ntime 60\nauthor T\nfill ground ~\ngunship 4 2 dir=e\n";
  const auto warnings = [&](const std::string& tiles) {
    const mapc::CompileResult result = mapc::compileSource(lake + tiles);
    EXPECT_TRUE(result.ok);
    std::string all;
    for (const mapc::Diagnostic& d : result.diagnostics) all += d.message + "\n";
    return all;
  };
  // An empty string means no warning: the steer tiles close a loop.
  EXPECT_EQ(warnings("steer 15 3 dir=s\nsteer 15 12 dir=w\nsteer 4 12 dir=n\nsteer 4 3 dir=e\n"), "");
  // A corner cut by two 45-degree turns is a loop too.
  EXPECT_EQ(
      warnings(
          "steer 15 3 dir=s\nsteer 15 10 dir=sw\nsteer 13 12 dir=w\nsteer 4 12 dir=n\nsteer 4 3 dir=e\n"),
      "");
  // Without the south-east tile the ship sails on south to the edge of the map.
  EXPECT_NE(
      warnings("steer 15 3 dir=s\nsteer 4 12 dir=n\nsteer 4 3 dir=e\n").find("runs aground at (14, 16)"),
      std::string::npos);
  // A tile asking for a 135-degree turn is ignored by the ship.
  EXPECT_NE(
      warnings("steer 15 3 dir=s\nsteer 15 12 dir=nw\nsteer 4 12 dir=n\nsteer 4 3 dir=e\n").find("aground"),
      std::string::npos);
  // A boulder in the water on the track.
  EXPECT_NE(
      warnings(
          "steer 15 3 dir=s\nsteer 15 12 dir=w\nsteer 4 12 dir=n\nsteer 4 3 dir=e\nitems at 10 12\no\nend\n")
          .find("runs aground at (10, 12)"),
      std::string::npos);
}

TEST(MapCompiler, NamesMapsThatStayInTheirFolder) {
  // Letters, digits, underscore and hyphen are accepted.
  for (const char* good : {"duel", "big_map-2", "A"}) EXPECT_TRUE(mapc::isValidMapName(good)) << good;
  // Refused: an empty name, path separators, '#', spaces, a dot with an extension, and a name of
  // 65 letters.
  for (const std::string& bad : std::vector<std::string>{"", "../duel", "a/b", "# RANDOM #", "with space",
                                                         "x.map", std::string(65, 'a')})
    EXPECT_FALSE(mapc::isValidMapName(bad)) << bad;
}

}  // namespace
