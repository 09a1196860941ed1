// Helpers shared by the map tests: an independent reader of the binary map
// layout (so that a fault shared by the compiler's writer and reader still
// shows) and checks of a compiled map against its own neighbourhoods.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace maptest {

struct Record {
  int typeId, col, row;
};

struct Map {
  int cols = 0, rows = 0, timeLimit = 0;
  std::string author;
  std::vector<Record> records;
};

inline std::int32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::int32_t(std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
                      std::uint32_t(b[at + 3]) << 24);
}

// Reads a map with the layout written out by hand: header fields at 24, 28,
// 36 and 40, records of 4 bytes from byte 296.
inline bool readMap(const std::vector<std::uint8_t>& bytes, Map& map) {
  if (bytes.size() < 296 || (bytes.size() - 296) % 4 != 0) return false;
  map.cols = le32(bytes, 24);
  map.rows = le32(bytes, 28);
  map.timeLimit = le32(bytes, 36);
  map.author.clear();
  for (std::size_t i = 40; i < 296 && bytes[i]; ++i) map.author += char(bytes[i]);
  map.records.clear();
  for (std::size_t at = 296; at < bytes.size(); at += 4)
    map.records.push_back({int(std::int16_t(bytes[at] | bytes[at + 1] << 8)), bytes[at + 2], bytes[at + 3]});
  return true;
}

inline std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Ground family of a ground tile id: index into the families in id order
// (grass, dirt, water, road, sand, mud, rock, gravel), or -1.
inline int groundFamily(int id) {
  if (id >= 100 && id <= 103) return 0;
  if (id >= 104 && id <= 299) return 1 + (id - 104) / 28;
  return -1;
}

// Which sides show grass for each transition pair (bit 1 north, 2 east, 4 south, 8 west).
constexpr unsigned kOpenSides[14] = {0, 0, 1, 1 | 2, 2, 2 | 4, 4, 4 | 8, 8, 8 | 1, 0, 0, 0, 0};
// Which corner is open for the notch pairs 10..13 as (dcol, drow).
constexpr int kNotch[14][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0},  {0, 0},   {0, 0},  {0, 0},
                               {0, 0}, {0, 0}, {0, 0}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};

// Checks that every cell has exactly one ground record and that each
// transition tile shows grass exactly towards the neighbours of another family.
inline void expectGroundConsistent(const Map& map) {
  std::vector<int> family(std::size_t(map.cols) * map.rows, -1), tile(family.size(), 0);
  for (const Record& r : map.records) {
    const int f = groundFamily(r.typeId);
    if (f < 0) continue;
    ASSERT_LT(r.col, map.cols);
    ASSERT_LT(r.row, map.rows);
    const std::size_t i = std::size_t(r.row) * map.cols + r.col;
    EXPECT_EQ(family[i], -1) << "two ground records in cell " << r.col << "," << r.row;
    family[i] = f;
    tile[i] = r.typeId;
  }
  const auto same = [&](int c, int r, int f) {
    if (c < 0 || r < 0 || c >= map.cols || r >= map.rows) return true;
    return family[std::size_t(r) * map.cols + c] == f;
  };
  for (int r = 0; r < map.rows; ++r) {
    for (int c = 0; c < map.cols; ++c) {
      const std::size_t i = std::size_t(r) * map.cols + c;
      ASSERT_NE(family[i], -1) << "no ground in cell " << c << "," << r;
      if (family[i] == 0) continue;
      const int pair = (tile[i] - 104 - 28 * (family[i] - 1)) / 2;
      const int f = family[i];
      unsigned open = 0;
      if (!same(c, r - 1, f)) open |= 1;
      if (!same(c + 1, r, f)) open |= 2;
      if (!same(c, r + 1, f)) open |= 4;
      if (!same(c - 1, r, f)) open |= 8;
      EXPECT_EQ(kOpenSides[pair], open) << "tile " << tile[i] << " in cell " << c << "," << r;
      if (pair >= 10) {
        EXPECT_FALSE(same(c + kNotch[pair][0], r + kNotch[pair][1], f))
            << "notch of tile " << tile[i] << " in cell " << c << "," << r << " faces its own family";
      } else if (open == 0) {
        int openCorners = 0;
        for (int dr : {-1, 1})
          for (int dc : {-1, 1}) openCorners += !same(c + dc, r + dr, f);
        EXPECT_EQ(openCorners, 0) << "cell " << c << "," << r << " needs a notch tile";
      }
    }
  }
}

// Wall group of a wall id: 0 bricks (all damage stages), 1 hard walls, -1 none.
inline int wallGroup(int id) {
  if ((id >= 560 && id <= 575) || (id >= 820 && id <= 851)) return 0;
  if (id >= 576 && id <= 591) return 1;
  return -1;
}

inline int wallBits(int id) {
  if (id >= 560 && id <= 591) return (id - 560) & 15;
  return (id - 820) & 15;
}

// Checks that each wall connects exactly to its wall neighbours of the same group.
inline void expectWallsConsistent(const Map& map) {
  std::map<std::pair<int, int>, int> walls;
  for (const Record& r : map.records)
    if (wallGroup(r.typeId) >= 0) walls[{r.col, r.row}] = r.typeId;
  const auto groupAt = [&](int c, int r) {
    const auto it = walls.find({c, r});
    return it == walls.end() ? -1 : wallGroup(it->second);
  };
  for (const auto& [cell, id] : walls) {
    const auto [c, r] = cell;
    const int g = wallGroup(id);
    const int expected = (groupAt(c, r - 1) == g ? 1 : 0) | (groupAt(c + 1, r) == g ? 2 : 0) |
                         (groupAt(c, r + 1) == g ? 4 : 0) | (groupAt(c - 1, r) == g ? 8 : 0);
    EXPECT_EQ(wallBits(id), expected) << "wall " << id << " in cell " << c << "," << r;
  }
}

}  // namespace maptest
