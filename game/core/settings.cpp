// The settings record: its defaults, the byte image of the settings file, the
// load and the crash-safe save, and the checked readers of ranged values.
#include "core/settings.h"

#include <fcntl.h>
#include <host/text.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace bv {

const std::int32_t kDefaultKeySets[kKeySetCount][kKeySlots] = {
    {72, 77, 80, 75, 28, 54, 157},  // NumPad 8/6/2/4, Enter, Right Shift, Right Ctrl
    {18, 33, 46, 31, 15, 42, 29},   // E F C S, Tab, Left Shift, Left Ctrl
    {22, 37, 50, 35, 21, 34, 48},   // U K M H, Y, G, B
};
const char* const kDefaultPlayerNames[kPlayerCount] = {"Tovan", "Elsk", "Brunn", "Kasso"};

namespace {

constexpr std::uint8_t kDefaultActive[kPlayerCount] = {1, 1, 0, 0};

// File offsets of the field groups.
constexpr std::size_t kOffMusicInGame = 32;
constexpr std::size_t kOffMusicFolder = 34;
constexpr std::size_t kOffKeySets = 289;
constexpr std::size_t kOffPlayers = 373;
constexpr std::size_t kPlayerRecordSize = 1 + kTextFieldSize + 4;
constexpr std::size_t kOffViewOptions = 1413;
constexpr std::size_t kOffRoundsToWin = 1416;
constexpr std::size_t kOffMapCount = 1428;
// The layout, checked field group by field group.
static_assert(kOffMusicInGame == 8 * 4);
static_assert(kOffMusicFolder == kOffMusicInGame + 2);
static_assert(kOffKeySets == kOffMusicFolder + kTextFieldSize);
static_assert(kOffPlayers == kOffKeySets + kKeySetCount * kKeySlots * 4);
static_assert(kOffPlayers + kPlayerCount * kPlayerRecordSize == kOffViewOptions);
static_assert(kOffRoundsToWin == kOffViewOptions + kViewOptionCount);
static_assert(kOffMapCount == kOffRoundsToWin + 3 * 4);
static_assert(kOffMapCount + 4 == kSettingsFixedSize);

// Reads fields in file order from a byte image. A field that is not wholly
// present leaves its member alone; a text takes what is present of it.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  void int32(std::int32_t& member) {
    if (pos_ + 4 <= bytes_.size()) {
      std::uint32_t v = std::uint32_t(bytes_[pos_]) | std::uint32_t(bytes_[pos_ + 1]) << 8 |
                        std::uint32_t(bytes_[pos_ + 2]) << 16 | std::uint32_t(bytes_[pos_ + 3]) << 24;
      member = std::int32_t(v);
    }
    pos_ += 4;
  }
  void byte(std::uint8_t& member) {
    if (pos_ < bytes_.size()) member = bytes_[pos_];
    pos_ += 1;
  }
  // A 255-byte text field: up to its first zero byte, at most 254 characters.
  // Returns false (member unchanged) when none of the field is present.
  bool text(std::string& member) {
    const std::size_t start = pos_;
    pos_ += kTextFieldSize;
    if (start >= bytes_.size()) return false;
    const std::size_t present = std::min(kTextFieldSize, bytes_.size() - start);
    const std::uint8_t* field = bytes_.data() + start;
    std::size_t length = 0;
    while (length < present && length < kMaxTextLength && field[length] != 0) ++length;
    member.assign(reinterpret_cast<const char*>(field), length);
    return true;
  }
  // Number of whole or partial text fields left.
  std::size_t textFieldsLeft() const {
    if (pos_ >= bytes_.size()) return 0;
    return (bytes_.size() - pos_ + kTextFieldSize - 1) / kTextFieldSize;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

void putInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
  const std::uint32_t v = std::uint32_t(value);
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v >> 16));
  out.push_back(std::uint8_t(v >> 24));
}

// The text's characters (at most 254, up to an embedded zero) and zero padding
// to 255 bytes, so a field never spills into the next one.
void putText(std::vector<std::uint8_t>& out, const std::string& text) {
  std::size_t length = std::min(text.size(), kMaxTextLength);
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) length = std::min(length, zero);
  const std::size_t start = out.size();
  out.insert(out.end(), text.begin(), text.begin() + std::ptrdiff_t(length));
  out.resize(start + kTextFieldSize, 0);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// Reads at most `limit` bytes of the file; false when it cannot be opened.
bool readFileLimited(const char* path, std::size_t limit, std::vector<std::uint8_t>& out) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  std::uint8_t buffer[8192];
  while (out.size() < limit) {
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - out.size()));
    if (n <= 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(fd);
  return true;
}

}  // namespace

Settings settings;

Settings::Settings() {
  std::memcpy(keySets, kDefaultKeySets, sizeof keySets);
  for (int p = 0; p < kPlayerCount; ++p) {
    playerSetups[p].name = kDefaultPlayerNames[p];
    playerSetups[p].active = kDefaultActive[p];
    playerSetups[p].controller = p;
  }
  fontMedium = std::make_unique<host::text::Font>(host::text::FontSpec{"impact", 18, 8, 400});
  fontSmall = std::make_unique<host::text::Font>(host::text::FontSpec{"impact", 14, 6, 400});
  fontLarge = std::make_unique<host::text::Font>(host::text::FontSpec{"paddington", 50, 25, 400});
}

Settings::~Settings() = default;

void Settings::releaseFonts() {
  fontMedium.reset();
  fontSmall.reset();
  fontLarge.reset();
}

std::vector<std::uint8_t> Settings::toBytes() const {
  std::vector<std::uint8_t> out;
  out.reserve(kSettingsFixedSize + selectedMaps.size() * kTextFieldSize);
  for (std::int32_t v :
       {gameWidth, gameHeight, gameDepth, menuWidth, menuHeight, menuDepth, effectsVolume, musicVolume})
    putInt32(out, v);
  out.push_back(musicInGame);
  out.push_back(musicInMenus);
  putText(out, musicFolder);
  for (const auto& set : keySets)
    for (std::int32_t code : set) putInt32(out, code);
  for (const PlayerSetup& p : playerSetups) {
    out.push_back(p.active);
    putText(out, p.name);
    putInt32(out, p.controller);
  }
  for (std::uint8_t v : viewOptions) out.push_back(v);
  putInt32(out, roundsToWin);
  putInt32(out, reserved);
  putInt32(out, vehicleSpeed);
  putInt32(out, std::int32_t(selectedMaps.size()));
  for (const std::string& map : selectedMaps) putText(out, map);
  return out;
}

void Settings::fromBytes(std::span<const std::uint8_t> bytes) {
  Reader in(bytes);
  in.int32(gameWidth);
  in.int32(gameHeight);
  in.int32(gameDepth);
  in.int32(menuWidth);
  in.int32(menuHeight);
  in.int32(menuDepth);
  in.int32(effectsVolume);
  in.int32(musicVolume);
  in.byte(musicInGame);
  in.byte(musicInMenus);
  in.text(musicFolder);
  for (auto& set : keySets)
    for (std::int32_t& code : set) in.int32(code);
  for (PlayerSetup& p : playerSetups) {
    in.byte(p.active);
    in.text(p.name);
    in.int32(p.controller);
  }
  for (std::uint8_t& v : viewOptions) in.byte(v);
  in.int32(roundsToWin);
  in.int32(reserved);
  in.int32(vehicleSpeed);
  // The map list starts empty and takes the entries the file holds, however
  // large or negative its count.
  std::int32_t count = 0;
  in.int32(count);
  selectedMaps.clear();
  const std::size_t wanted = count > 0 ? std::size_t(std::min(count, kMaxSelectedMaps)) : 0;
  const std::size_t entries = std::min(wanted, in.textFieldsLeft());
  selectedMaps.reserve(entries);
  for (std::size_t i = 0; i < entries; ++i) {
    std::string name;
    in.text(name);
    selectedMaps.push_back(std::move(name));
  }
}

bool Settings::load(const char* path) {
  std::vector<std::uint8_t> bytes;
  if (!readFileLimited(path, kSettingsFixedSize + std::size_t(kMaxSelectedMaps) * kTextFieldSize, bytes))
    return false;
  fromBytes(bytes);
  return true;
}

bool Settings::save(const char* path) const {
  const std::vector<std::uint8_t> bytes = toBytes();
  const std::string temp = std::string(path) + ".tmp";
  // O_NOFOLLOW | O_TRUNC: a stale or planted temporary file is replaced, never
  // followed; the rename then replaces the old settings in one step.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes.data(), bytes.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), path) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::int32_t Settings::keyCode(int set, int slot) const {
  if (set < 0 || set >= kKeySetCount || slot < 0 || slot >= kKeySlots) return 0;
  const std::int32_t code = keySets[set][slot];
  return code >= 0 && code < 256 ? code : 0;
}

std::int32_t Settings::controllerOf(int player) const {
  if (player < 0 || player >= kPlayerCount) return 0;
  const std::int32_t c = playerSetups[player].controller;
  return c >= 0 && c <= kMaxController ? c : player;
}

std::int32_t Settings::computerLevelOf(int player) const {
  if (player < 0 || player >= kPlayerCount) return kComputerNone;
  const std::int32_t level =
      static_cast<std::int32_t>((static_cast<std::uint32_t>(reserved) >> (4 * player)) & 0xF);
  return level >= kComputerEasy && level <= kComputerHard ? level : kComputerNone;
}

void Settings::setComputerLevel(int player, std::int32_t level) {
  if (player < 0 || player >= kPlayerCount || level < kComputerNone || level > kComputerHard) return;
  const unsigned shift = 4u * static_cast<unsigned>(player);
  std::uint32_t bits = static_cast<std::uint32_t>(reserved) & ~(0xFu << shift);
  bits |= static_cast<std::uint32_t>(level) << shift;
  reserved = static_cast<std::int32_t>(bits);
}

std::int32_t Settings::roundsToWinChecked() const {
  return std::max<std::int32_t>(roundsToWin, 1);
}

std::int32_t Settings::effectsVolumeChecked() const {
  return std::clamp<std::int32_t>(effectsVolume, 0, 20);
}

std::int32_t Settings::musicVolumeChecked() const {
  return std::clamp<std::int32_t>(musicVolume, 0, 20);
}

std::int32_t Settings::vehicleSpeedChecked() const {
  return std::clamp<std::int32_t>(vehicleSpeed, 5, 20);
}

namespace {

DisplayMode resolveMode(std::int32_t width, std::int32_t height, std::int32_t depth) {
  static const std::vector<DisplayMode> modes = standardModeList();
  DisplayMode chosen;
  if (chooseMode(modes, DisplayMode{width, height, depth}, chosen)) return chosen;
  return DisplayMode{1024, 768, 16};
}

}  // namespace

DisplayMode Settings::menuMode() const {
  return resolveMode(menuWidth, menuHeight, menuDepth);
}

DisplayMode Settings::gameMode() const {
  return resolveMode(gameWidth, gameHeight, gameDepth);
}

}  // namespace bv
