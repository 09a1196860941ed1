/*
 * Converts between MapData and the binary layout declared in mapformat.h, and wraps that
 * conversion in file reading and writing. encodeMap fills a zeroed buffer sized for the header
 * plus every record, so unused header bytes stay zero. decodeMap checks length, grid size, time
 * limit and author termination before it builds any record. writeMapFile encodes and then writes,
 * and readMapFile reads every byte and then decodes, so both helpers share the one layout.
 */
#include "mapformat.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace mapformat {
namespace {

// Stores value little-endian in the four bytes starting at at, and the caller must size out so
// that at + 3 is in range; for example, 256 becomes 00 01 00 00.
void putInt32(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Rebuilds a signed value from four little-endian bytes, so ff ff ff ff gives -1, which the range
// checks in decodeMap then reject.
std::int32_t getInt32(const std::uint8_t* p) {
  const std::uint32_t u = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                          (std::uint32_t(p[3]) << 24);
  return static_cast<std::int32_t>(u);
}

}  // namespace

std::vector<std::uint8_t> encodeMap(const MapData& map) {
  std::vector<std::uint8_t> out(kHeaderBytes + map.records.size() * kRecordBytes, 0);
  putInt32(out, kColsOffset, map.cols);
  putInt32(out, kRowsOffset, map.rows);
  putInt32(out, kTimeLimitOffset, map.timeLimitSeconds);
  // Keeping at most 255 bytes leaves at least one zero byte from the initial fill, which ends the
  // name inside the 256-byte field.
  const std::size_t authorLength = std::min(map.author.size(), kAuthorBytes - 1);
  for (std::size_t i = 0; i < authorLength; ++i) out[kAuthorOffset + i] = std::uint8_t(map.author[i]);
  std::size_t at = kHeaderBytes;
  for (const MapRecord& r : map.records) {
    // A negative id keeps its bit pattern: -1 is stored as ff ff, and the int16 cast in decodeMap
    // turns it back into -1.
    const auto id = static_cast<std::uint16_t>(r.typeId);
    out[at] = std::uint8_t(id & 0xff);
    out[at + 1] = std::uint8_t(id >> 8);
    out[at + 2] = r.col;
    out[at + 3] = r.row;
    at += kRecordBytes;
  }
  return out;
}

bool decodeMap(const std::uint8_t* data, std::size_t size, MapData& out, std::string& error) {
  // out starts from defaults, so no field from an earlier map carries over into this one.
  out = MapData{};
  if (size < kHeaderBytes) {
    error = "file is shorter than the " + std::to_string(kHeaderBytes) + "-byte header";
    return false;
  }
  // Example: a 303-byte file leaves 7 bytes after the header, and 7 % 4 = 3 trailing bytes, so it
  // is rejected.
  if ((size - kHeaderBytes) % kRecordBytes != 0) {
    error = "file ends inside a record (" + std::to_string((size - kHeaderBytes) % kRecordBytes) +
            " trailing bytes)";
    return false;
  }
  out.cols = getInt32(data + kColsOffset);
  out.rows = getInt32(data + kRowsOffset);
  out.timeLimitSeconds = getInt32(data + kTimeLimitOffset);
  if (out.cols < 1 || out.cols > kMaxCells || out.rows < 1 || out.rows > kMaxCells) {
    error = "grid size " + std::to_string(out.cols) + " x " + std::to_string(out.rows) + " is outside 1..256";
    return false;
  }
  if (out.timeLimitSeconds < 0 || out.timeLimitSeconds > kMaxTimeLimitSeconds) {
    error = "time limit " + std::to_string(out.timeLimitSeconds) + " s is out of range";
    return false;
  }
  std::size_t authorLength = 0;
  while (authorLength < kAuthorBytes && data[kAuthorOffset + authorLength] != 0) ++authorLength;
  // The scan stops at the end of the 256-byte field, so a field with no zero byte is rejected here
  // and nothing past it is read.
  if (authorLength == kAuthorBytes) {
    error = "author name has no terminating NUL";
    return false;
  }
  out.author.assign(reinterpret_cast<const char*>(data + kAuthorOffset), authorLength);
  const std::size_t count = (size - kHeaderBytes) / kRecordBytes;
  out.records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = data + kHeaderBytes + i * kRecordBytes;
    MapRecord r;
    r.typeId = static_cast<std::int16_t>(std::uint16_t(p[0]) | (std::uint16_t(p[1]) << 8));
    r.col = p[2];
    r.row = p[3];
    out.records.push_back(r);
  }
  return true;
}

bool decodeMap(const std::vector<std::uint8_t>& bytes, MapData& out, std::string& error) {
  return decodeMap(bytes.data(), bytes.size(), out, error);
}

bool writeMapFile(const std::string& path, const MapData& map, std::string& error) {
  const std::vector<std::uint8_t> bytes = encodeMap(map);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    error = "cannot create " + path;
    return false;
  }
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  file.close();
  // Checked after close, so a failure while flushing buffered bytes is reported as well.
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool readMapFile(const std::string& path, MapData& out, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A short or empty file is not treated as a read error here, because decodeMap judges the
  // length.
  if (file.bad()) {
    error = "cannot read " + path;
    return false;
  }
  return decodeMap(bytes, out, error);
}

}  // namespace mapformat
