// A stream's bytes: a file opened for reading in binary mode, or the caller's
// memory block. Every read is bounded by the source's length.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kx {

class ByteSource {
 public:
  ByteSource() = default;
  ~ByteSource() { close(); }
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // Opens a file (program path rules: '\' separators, letter case resolved);
  // false with errno set when it cannot be opened or measured.
  bool openFile(const char* name);
  // Reads `size` bytes at `data` (kept by the caller).
  void openMemory(const void* data, std::uint32_t size);
  void close();

  std::uint64_t size() const { return size_; }
  std::uint64_t position() const { return position_; }
  // Moves to `offset` (at most the size); false when beyond it.
  bool seek(std::uint64_t offset);
  // Reads up to `bytes` from the position; returns how many were read.
  std::size_t read(void* out, std::size_t bytes);

 private:
  std::FILE* file_ = nullptr;
  const std::uint8_t* memory_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace kx
