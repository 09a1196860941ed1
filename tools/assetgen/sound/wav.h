// Writer of plain RIFF/WAVE files: a 16-byte "fmt " chunk (PCM) and one "data" chunk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace assetgen {

// The 44-byte header of a 16-bit PCM WAV file holding dataBytes bytes of samples
// (empty when the size does not fit the header's 32-bit fields).
std::vector<uint8_t> wavHeader(int channels, int rate, uint32_t dataBytes);

// Writes interleaved 16-bit samples as a WAV file (creating parent folders); false on an I/O error.
bool writeWav(const std::filesystem::path& path, int channels, int rate, const std::vector<int16_t>& samples);

// Writes bytes to a file whole, creating parent folders; false on an I/O error.
bool writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace assetgen
