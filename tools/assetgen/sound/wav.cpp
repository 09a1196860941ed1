/*
 * Builds 16-bit PCM WAV files in memory and writes them out: writeWav takes the header from
 * wavHeader, appends the samples little-endian, then hands the whole buffer to writeFileBytes.
 */
#include "sound/wav.h"

#include <riffwav.h>

#include <cstdio>
#include <fstream>

namespace assetgen {

// The header is copied into a vector, which stays empty when riffwav rejects the size.
std::vector<uint8_t> wavHeader(int channels, int rate, uint32_t dataBytes) {
  uint8_t h[riffwav::kHeaderBytes];
  if (!riffwav::writeHeader(
          riffwav::pcmFormat(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16), dataBytes, h))
    return {};
  return {h, h + sizeof h};
}

bool writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // A folder-creation failure is not reported here; it surfaces when the stream below fails to
  // open.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes buffered bytes, so the check after it also catches late write errors.
  f.close();
  if (!f) {
    std::fprintf(stderr, "assetgen: write error on %s\n", path.c_str());
    return false;
  }
  return true;
}

bool writeWav(const std::filesystem::path& path, int channels, int rate,
              const std::vector<int16_t>& samples) {
  // Two bytes per sample, e.g. 22050 mono samples give 44100 data bytes.
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> bytes = wavHeader(channels, rate, dataBytes);
  bytes.reserve(bytes.size() + dataBytes);
  for (int16_t s : samples) {
    // Low byte first: -2 becomes 0xFFFE and is written as FE FF.
    const uint16_t u = static_cast<uint16_t>(s);
    bytes.push_back(static_cast<uint8_t>(u));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
  }
  return writeFileBytes(path, bytes);
}

}  // namespace assetgen
