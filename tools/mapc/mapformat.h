// Binary map files: a 296-byte header followed by 4-byte object records.
//
// All integers are little-endian. The header holds the grid size, the round's
// time limit and the author's name; each record names a type id and the cell
// (column, row) in which the loader creates that object. Record order is
// creation order. This module is the one place that knows the byte layout, so
// the compiler, its tests and any other reader agree on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mapformat {

// Header layout (byte offsets). Bytes 0-23 and 32-35 are unused; we write zeros.
constexpr std::size_t kHeaderBytes = 296;
constexpr std::size_t kColsOffset = 24;
constexpr std::size_t kRowsOffset = 28;
constexpr std::size_t kTimeLimitOffset = 36;
constexpr std::size_t kAuthorOffset = 40;
constexpr std::size_t kAuthorBytes = 256;  // NUL-terminated, so at most 255 characters
constexpr std::size_t kRecordBytes = 4;    // int16 type id, uint8 column, uint8 row

// Cells are addressed with one byte each: no map can be wider or taller than this.
constexpr int kMaxCells = 256;
// The game multiplies the limit by 1000 into a 32-bit millisecond counter.
constexpr std::int32_t kMaxTimeLimitSeconds = 2147483;

// One object record: which object to create and in which cell.
struct MapRecord {
  std::int16_t typeId = 0;
  std::uint8_t col = 0;
  std::uint8_t row = 0;
  bool operator==(const MapRecord&) const = default;
};

// A whole map file in memory.
struct MapData {
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  std::int32_t timeLimitSeconds = 0;
  std::string author;  // Latin-1 bytes, without the terminating NUL
  std::vector<MapRecord> records;
};

// Serialises a map. The author is cut to 255 bytes so that the NUL always fits.
std::vector<std::uint8_t> encodeMap(const MapData& map);

// Parses a map file strictly: a complete header, a NUL-terminated author,
// 1..256 columns and rows, a non-negative time limit within kMaxTimeLimitSeconds
// and a whole number of records. Returns false and a reason on any violation.
bool decodeMap(const std::uint8_t* data, std::size_t size, MapData& out, std::string& error);
bool decodeMap(const std::vector<std::uint8_t>& bytes, MapData& out, std::string& error);

// File helpers around encodeMap/decodeMap; false with a reason on I/O errors.
bool writeMapFile(const std::string& path, const MapData& map, std::string& error);
bool readMapFile(const std::string& path, MapData& out, std::string& error);

}  // namespace mapformat
