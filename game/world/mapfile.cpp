// The map vocabulary: the plain-name rule, map paths, the header and the
// object records.
#include "world/mapfile.h"

#include <host/sys.h>

#include <algorithm>
#include <cstring>

#include "core/folders.h"

namespace bv {

namespace {

// Assembles a little-endian 32-bit value from four bytes. The shifts run on uint32_t so a byte
// with its high bit set stays defined, and the final cast gives the signed value; bytes 2C 01 00
// 00 read as 300.
std::int32_t readI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

}  // namespace

bool isPlainMapName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxMapNameLength && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name != "." && name != "..";
}

std::string bareMapName(std::string_view path) {
  // Folders are cut before the extension is looked for, so a dot in a folder name never cuts the
  // result: "a.b/c" gives "c", and "map/desert.map" gives "desert".
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) path = path.substr(0, dot);
  return std::string(path);
}

std::string userMapFolder() {
  const std::string& data = userFolder(UserFolder::Data);
  std::string folder;
  // "" when the data folder is unknown or cannot be converted; mapPath takes "" as having no user
  // folder.
  if (data.empty() || !host::sys::utf8ToCp1252(data, folder)) return std::string();
  return folder + "/" + kMapFolder;
}

std::string mapPath(std::string_view name) {
  // The plain-name check comes before any path is built, so neither branch can reach outside the
  // map folders.
  if (!isPlainMapName(name)) return std::string();
  if (const std::string user = userMapFolder(); !user.empty()) {
    std::string path = user + std::string(name) + kMapExtension;
    if (host::sys::fileExists(path)) return path;
  }
  return std::string(kMapFolder) + std::string(name) + kMapExtension;
}

bool ParseMapHeader(const std::uint8_t* data, std::size_t size, MapHeader& out) {
  if (!data || size < kMapHeaderBytes) return false;
  // The column count is at offset 24 and the row count at offset 28. They are read signed, so a
  // huge stored value shows up as negative and fails the 1..kMaxMapCells check.
  const std::int32_t cols = readI32(data + 24), rows = readI32(data + 28);
  if (cols < 1 || rows < 1 || cols > kMaxMapCells || rows > kMaxMapCells) return false;
  out.cols = cols;
  out.rows = rows;
  // A negative stored limit becomes 0.
  out.timeLimitSeconds = std::clamp(readI32(data + 36), 0, kMaxTimeLimitSeconds);
  const char* author = reinterpret_cast<const char*>(data + 40);
  out.author.assign(author, strnlen(author, 256));
  return true;
}

std::size_t MapRecordCount(std::size_t size) {
  // A 305-byte file gives (305 - 296) / 4 = 2 records; its last byte is ignored.
  return size < kMapHeaderBytes ? 0 : (size - kMapHeaderBytes) / kMapRecordBytes;
}

MapRecord ReadMapRecord(const std::uint8_t* data, std::size_t index) {
  const std::uint8_t* p = data + kMapHeaderBytes + index * kMapRecordBytes;
  MapRecord r;
  // The two bytes pass through uint16_t and then int16_t, so a high byte of 0x80 or above gives a
  // negative id.
  r.typeId = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  r.col = p[2];
  r.row = p[3];
  return r;
}

}  // namespace bv
