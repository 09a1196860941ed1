// The map vocabulary: where maps live, which names may reach them, and how a
// map file reads (the 296-byte header, then 4-byte object records). Every part
// of the game that names, lists or loads a map goes through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bv {

// The folder of the maps (relative to the game folder) and their extension.
inline constexpr const char* kMapFolder = "map/";
inline constexpr const char* kMapExtension = ".map";
// The longest map name: what a text field of the settings file holds.
inline constexpr std::size_t kMaxMapNameLength = 254;

// A map name that stays inside the map folder: not empty, at most
// kMaxMapNameLength characters, no '/' or '\', not "." or "..".
bool isPlainMapName(std::string_view name);
// The file name without its folders (everything up to the last '/') and
// without its extension (from the last '.').
std::string bareMapName(std::string_view path);
// The folder of the player's own maps ("map/" in the user's data folder of an
// installed game, cp1252, with a final '/'), or "" when there is none (the
// portable game, or a folder name that cp1252 cannot spell).
std::string userMapFolder();
// The file of map `name`: the player's own map of that name when there is
// one (it wins over a shipped map of the same name, as the user's data does
// over the system's in the XDG rules), else kMapFolder + name +
// kMapExtension; "" when the name is not plain (so it can never name a file
// outside the folders).
std::string mapPath(std::string_view name);

// The map header as the loader takes it.
struct MapHeader {
  std::int32_t cols = 0, rows = 0;
  std::int32_t timeLimitSeconds = 0;
  std::string author;
};

inline constexpr std::size_t kMapHeaderBytes = 296;
inline constexpr std::int32_t kMaxMapCells = 256;
inline constexpr std::int32_t kMaxTimeLimitSeconds = 2147483;

// Reads and checks the 296-byte header: false when it is short or the grid is
// not 1..256 cells on each side. The time limit is kept within 0..2147483
// seconds (so the milliseconds fit 32 bits) and the author ends at its first
// NUL or after 256 bytes.
bool ParseMapHeader(const std::uint8_t* data, std::size_t size, MapHeader& out);

// One object record after the header: a signed 16-bit type id, then the
// column and row of the cell (one byte each).
struct MapRecord {
  std::int32_t typeId = 0;
  std::int32_t col = 0, row = 0;
};
inline constexpr std::size_t kMapRecordBytes = 4;

// The number of whole records in a map file of `size` bytes (a trailing
// partial record does not count; 0 when the header is incomplete).
std::size_t MapRecordCount(std::size_t size);
// Record `index` of the file; the caller keeps index < MapRecordCount(size).
MapRecord ReadMapRecord(const std::uint8_t* data, std::size_t index);

}  // namespace bv
