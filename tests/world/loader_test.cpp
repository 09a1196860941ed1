/*
 * These tests check how map bytes become a World: terrain records land in their cells with one
 * shared instance per terrain id, each player counts once, factory chains are inserted whole, bad
 * or missing headers fall back to an empty 50 by 50 world, records off the grid are created but
 * not placed, and terrain writes its path costs. Each world is built through the rig's Env, either
 * from a test map file or from bytes made by mapBytes. A PlayerClass guard must exist before
 * loading whenever a test needs player objects. listed walks both world lists and reports any
 * object reached twice.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "../world_rig/world_rig.h"
#include "world/factory.h"
#include "world/terrain.h"

using namespace bv;

namespace {
using worldrig::Box;
using worldrig::Env;
using worldrig::mapBytes;

// Binary mode keeps the bytes exactly as stored, with no newline translation.
std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string testMap(const std::string& name) {
  // BV_TESTMAPS_DIR comes from the build, so "zoo" becomes "<dir>/zoo.map".
  return std::string(BV_TESTMAPS_DIR) + "/" + name + ".map";
}

// Player starts (500-503) become boxes while the player class is not built;
// removed at the end of each test.
class PlayerClass {
 public:
  PlayerClass() {
    // The token is kept so the destructor can remove exactly this factory.
    token_ = ObjectFactory::Register([](World&, std::int32_t id) -> std::vector<GameObject*> {
      // Any id outside 500..503 gets an empty list, so this factory makes nothing for it.
      if (id < 500 || id > 503) return {};
      auto* b = new Box(20, 20);
      b->typeId = id;
      // Targetable matters: the solo test expects the single player at the head of the targetables
      // list.
      b->targetable = true;
      return {b};
    });
  }
  // Unregistering when the guard leaves scope keeps later tests from getting boxes for player ids.
  ~PlayerClass() { ObjectFactory::Unregister(token_); }

 private:
  int token_;
};

// Every object reached through the world's lists, each once (a cycle or a
// shared link would show up as a repeat).
std::vector<GameObject*> listed(World& w) {
  std::vector<GameObject*> all;
  std::set<GameObject*> seen;
  // The targetables list is walked first and then the objects list, and one seen set covers both,
  // so an object on both lists also counts as a repeat.
  for (GameObject* head : {w.targetables, w.objects})
    for (GameObject* o = head; o; o = o->next) {
      EXPECT_TRUE(seen.insert(o).second) << "object listed twice";
      // The size cap ends the walk if a list loops back on itself, so a broken list fails the test
      // instead of hanging it.
      if (!seen.count(o) || all.size() > 100000) break;
      all.push_back(o);
    }
  return all;
}

// Each test map is also decoded by mapformat, and that decoded data is the expected side of every
// comparison.
TEST(MapLoader, EveryTerrainRecordOfTheTestMapsLandsInItsCell) {
  for (const char* name : {"zoo", "tiny", "solo", "empty", "edge"}) {
    SCOPED_TRACE(name);
    const auto bytes = readFile(testMap(name));
    mapformat::MapData expected;
    std::string error;
    ASSERT_TRUE(mapformat::decodeMap(bytes, expected, error)) << error;
    Env env;
    auto world = env.world(bytes);
    EXPECT_EQ(world->cols, expected.cols);
    EXPECT_EQ(world->rows, expected.rows);
    // The header holds the limit in seconds and the world counts milliseconds, so a limit of 90
    // expects 90000.
    EXPECT_EQ(world->timeLeft, expected.timeLimitSeconds * 1000);
    EXPECT_EQ(world->mapAuthor, expected.author);
    std::map<std::int32_t, std::int32_t> records;
    for (const auto& r : expected.records) {
      const TerrainRow* row = FindTerrainRow(r.typeId);
      // Records whose id has no terrain row are left out of both the counts and the placement
      // check.
      if (!row) continue;
      // The count is taken before the grid check, so records off the grid still count towards
      // Terrain().Count.
      ++records[r.typeId];
      if (r.col >= expected.cols || r.row >= expected.rows) continue;
      auto* piece = static_cast<GOMultiple*>(world->Terrain().Find(r.typeId)->object);
      bool found = false;
      for (const Placement* p : world->CellPlacements(r.col, r.row))
        found |=
            p->object == piece && p->x == r.col * 20 + piece->offsetX && p->y == r.row * 20 + piece->offsetY;
      EXPECT_TRUE(found) << "id " << r.typeId << " at " << int(r.col) << "," << int(r.row);
    }
    for (const auto& [id, count] : records) EXPECT_EQ(world->Terrain().Count(id), count) << id;
    std::size_t shared = 0;
    for (GameObject* o : listed(*world)) shared += !o->unique;
    // Only shared terrain pieces are non-unique here, so their number equals the number of
    // distinct terrain ids counted above.
    EXPECT_EQ(shared, records.size());  // one shared instance per terrain id
  }
}

TEST(MapLoader, FirstRecordOfEachPlayerCountsAndAbsentPlayersAreSkipped) {
  PlayerClass players;
  Env env;
  const auto zoo = readFile(testMap("zoo"));
  auto all = env.world(zoo);
  EXPECT_EQ(all->playerCount, 4);
  ASSERT_NE(all->players[1], nullptr);
  // Index 1 is player number 2, and 24 * 20 = 480.
  EXPECT_EQ(all->players[1]->x, 24 * 20);  // "player 24 20 number=2", not the later "id 501 36 20"
  // The mask leaves out players 2 and 4, so their slots stay null and only two players are
  // counted.
  auto some = env.world(zoo, {true, false, true, false});
  EXPECT_EQ(some->playerCount, 2);
  EXPECT_EQ(some->players[1], nullptr);
  EXPECT_EQ(some->players[3], nullptr);
  auto none = env.world(readFile(testMap("empty")));
  EXPECT_EQ(none->playerCount, 0);
  auto solo = env.world(readFile(testMap("solo")));
  EXPECT_EQ(solo->playerCount, 1);
  EXPECT_EQ(solo->targetables, solo->players[0]);
}

TEST(MapLoader, ChainsAreInsertedWholeAndASharedPieceInThemIsNeverLinkedTwice) {
  // A turret-like record: a unique object plus the shared base 553.
  const int token = ObjectFactory::Register([](World& w, std::int32_t id) -> std::vector<GameObject*> {
    if (id != 704) return {};
    auto* turret = new Box(40, 40);
    turret->typeId = id;
    turret->hotX = turret->hotY = 20;
    turret->MoveTo(10, 10);
    // Each 704 record asks for piece 553 again, yet the test expects one shared 553 on the lists
    // with a count of 3.
    return {turret, CreateTerrainPiece(w, 553)};
  });
  Env env;
  auto world = env.world(mapBytes(20, 20, {{704, 2, 2}, {704, 10, 5}, {704, 15, 15}, {100, 0, 0}}));
  ObjectFactory::Unregister(token);
  const auto objects = listed(*world);
  // Three turrets plus one shared 553 plus one ground tile 100 gives 5.
  EXPECT_EQ(objects.size(), 5u);  // three turrets, the base, the ground tile
  EXPECT_EQ(world->Terrain().Count(553), 3);
  int turrets = 0;
  for (GameObject* o : objects) turrets += o->typeId == 704;
  EXPECT_EQ(turrets, 3);
  for (auto [col, row] : {std::pair{2, 2}, {10, 5}, {15, 15}}) {
    bool turret = false, base = false;
    for (const Placement* p : world->CellPlacements(col, row)) {
      turret |= p->typeId == 704 && p->x == col * 20 + 10;
      base |= p->typeId == 553 && p->x == col * 20 + 19;  // 706 mod 20 + hot spot 13
    }
    EXPECT_TRUE(turret && base) << col << "," << row;
  }
}

TEST(MapLoader, MissingFileGivesAnEmptyFiftyByFiftyWorld) {
  Env env;
  World world("map/no_such_map.map", env.services(), {true, true, true, true});
  EXPECT_EQ(world.cols, 50);
  EXPECT_EQ(world.rows, 50);
  EXPECT_EQ(world.mapName, "no_such_map");
  EXPECT_EQ(world.ObjectCount(), 0u);
  EXPECT_EQ(world.playerCount, 0);
}

TEST(MapLoader, BadHeadersGiveTheEmptyWorldAndOddFieldsAreKeptInRange) {
  // Writes value as a little-endian 32-bit integer at offset, so 257 becomes the bytes 01 01 00
  // 00.
  auto withField = [](std::size_t offset, std::int32_t value) {
    auto bytes = mapBytes(10, 10, {{100, 1, 1}});
    for (int i = 0; i < 4; ++i)
      bytes[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    return bytes;
  };
  Env env;
  // Offset 24 holds the column count and offset 28 the row count: 0, negatives, 257 columns and
  // 100000 rows each fall back to the empty 50 by 50 world.
  for (auto bytes :
       {withField(24, 0), withField(24, -3), withField(24, 257), withField(28, 0), withField(28, 100000)}) {
    auto w = env.world(bytes);
    EXPECT_EQ(w->cols, 50);
    EXPECT_EQ(w->rows, 50);
    EXPECT_EQ(w->ObjectCount(), 0u);
  }
  auto shortHeader = mapBytes(10, 10, {});
  // One byte short of the 296-byte header is enough to reject the file.
  shortHeader.resize(295);
  EXPECT_EQ(env.world(shortHeader)->cols, 50);
  // 256 is the largest column count accepted.
  EXPECT_EQ(env.world(withField(24, 256))->cols, 256);

  // The time limit at offset 36 is clamped: negatives become 0 and large values become the
  // maximum.
  EXPECT_EQ(env.world(withField(36, -5))->timeLeft, 0);
  EXPECT_EQ(env.world(withField(36, 3000000))->timeLeft, kMaxTimeLimitSeconds * 1000);

  auto noTerminator = mapBytes(10, 10, {});
  // Bytes 40..295 are the author field; with no terminator all 256 bytes are kept.
  for (std::size_t i = 40; i < 296; ++i) noTerminator[i] = 'a';
  EXPECT_EQ(env.world(noTerminator)->mapAuthor, std::string(256, 'a'));

  auto trailing = mapBytes(10, 10, {{100, 1, 1}});
  trailing.insert(trailing.end(), {0x64, 0x00, 0x02});  // three bytes of a record that never ends
  auto w = env.world(trailing);
  // The partial record at the end is dropped, leaving only the one whole record.
  EXPECT_EQ(w->Terrain().Count(100), 1);
}

TEST(MapLoader, RecordsOutsideTheGridAreCreatedButPlacedNowhere) {
  PlayerClass players;
  Env env;
  // The grid is 10 by 10 cells, so (30,30) and column 40 are off it while (1,1) is inside.
  auto world = env.world(mapBytes(10, 10, {{500, 30, 30}, {120, 40, 2}, {120, 1, 1}}));
  ASSERT_NE(world->players[0], nullptr);
  EXPECT_EQ(world->players[0]->x, 30 * 20);
  EXPECT_EQ(world->players[0]->placementEntries, 0);
  EXPECT_EQ(world->Terrain().Count(120), 2);
  // Two records share the piece, but only the one at (1,1) gives it a placement.
  EXPECT_EQ(world->Terrain().Find(120)->object->placementEntries, 1);
  // Path searches never reach for cells outside the grid.
  EXPECT_FALSE(world->FindPath(30, 30, 1, 1, true).has_value());
  EXPECT_FALSE(world->FindPath(1, 1, 255, 255, false).has_value());
}

TEST(MapLoader, ZeroTimeLimitRunsOutInTheFirstFrame) {
  Env env;
  auto world = env.world(mapBytes(10, 10, {}, 0));
  env.nowMs += 16;
  world->Update();
  // With a zero limit, the first 16 ms frame moves the world into overtime and resets timeLeft to
  // 10000 ms.
  EXPECT_EQ(world->overtime, 1);
  EXPECT_EQ(world->timeLeft, 10000);
}

TEST(MapLoader, TerrainWritesItsPathCostsAfterLoading) {
  Env env;
  auto world = env.world(mapBytes(10, 10,
                                  {{100, 0, 0},
                                   {170, 1, 0},
                                   {200, 2, 0},
                                   {220, 3, 0},
                                   {132, 4, 0},
                                   {560, 5, 0},
                                   {100, 5, 0},
                                   {511, 6, 0}}));
  // Each terrain id writes its own cost into its cell.
  EXPECT_EQ(world->GetCost(0, 0), 5);
  EXPECT_EQ(world->GetCost(1, 0), 4);
  EXPECT_EQ(world->GetCost(2, 0), 7);
  EXPECT_EQ(world->GetCost(3, 0), 10);
  EXPECT_EQ(world->GetCost(4, 0), kImpassable);  // category 1 rock
  // The wall is listed before the ground in the same cell, yet the cell stays impassable, so the
  // ground record does not lower it.
  EXPECT_EQ(world->GetCost(5, 0), kImpassable);  // wall over ground
  EXPECT_EQ(world->GetCost(6, 0), 1);
  EXPECT_EQ(world->GetCost(7, 0), 1);  // nothing there
  EXPECT_EQ(world->GetCost(-1, 0), kImpassable);
}

}  // namespace
