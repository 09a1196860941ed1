#include "sound/wav.h"

#include <cstdio>
#include <fstream>

namespace assetgen {

namespace {
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}
}  // namespace

std::vector<uint8_t> wavHeader(int channels, int rate, uint32_t dataBytes) {
  std::vector<uint8_t> h;
  h.reserve(44);
  const uint16_t blockAlign = static_cast<uint16_t>(channels * 2);
  putTag(h, "RIFF");
  put32(h, 36 + dataBytes);
  putTag(h, "WAVE");
  putTag(h, "fmt ");
  put32(h, 16);
  put16(h, 1);  // PCM
  put16(h, static_cast<uint16_t>(channels));
  put32(h, static_cast<uint32_t>(rate));
  put32(h, static_cast<uint32_t>(rate) * blockAlign);
  put16(h, blockAlign);
  put16(h, 16);
  putTag(h, "data");
  put32(h, dataBytes);
  return h;
}

bool writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  f.close();
  if (!f) {
    std::fprintf(stderr, "assetgen: write error on %s\n", path.c_str());
    return false;
  }
  return true;
}

bool writeWav(const std::filesystem::path& path, int channels, int rate,
              const std::vector<int16_t>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> bytes = wavHeader(channels, rate, dataBytes);
  bytes.reserve(bytes.size() + dataBytes);
  for (int16_t s : samples) {
    const uint16_t u = static_cast<uint16_t>(s);
    bytes.push_back(static_cast<uint8_t>(u));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
  }
  return writeFileBytes(path, bytes);
}

}  // namespace assetgen
