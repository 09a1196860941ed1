// A cursor over a byte image whose reads never leave it: a read past the end
// yields zeros and marks the reader short.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kx::tracker {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t size() const { return size_; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }
  bool shortRead() const { return short_; }
  // Moves to `offset`, at most the end.
  void seek(std::size_t offset) {
    if (offset > size_) short_ = true;
    pos_ = std::min(offset, size_);
  }
  void skip(std::size_t bytes) { seek(bytes > remaining() ? size_ + 1 : pos_ + bytes); }

  std::uint8_t u8() {
    if (pos_ >= size_) {
      short_ = true;
      return 0;
    }
    return data_[pos_++];
  }
  std::uint16_t u16le() {
    const unsigned a = u8();
    return static_cast<std::uint16_t>(a | (u8() << 8));
  }
  std::uint16_t u16be() {
    const unsigned a = u8();
    return static_cast<std::uint16_t>((a << 8) | u8());
  }
  std::uint32_t u32le() {
    const std::uint32_t a = u16le();
    return a | (static_cast<std::uint32_t>(u16le()) << 16);
  }
  // Copies up to `bytes` bytes (zeros past the end).
  void bytes(void* out, std::size_t bytes) {
    const std::size_t n = std::min(bytes, remaining());
    if (n) std::memcpy(out, data_ + pos_, n);
    if (n < bytes) {
      std::memset(static_cast<std::uint8_t*>(out) + n, 0, bytes - n);
      short_ = true;
    }
    pos_ += n;
  }
  const std::uint8_t* here() const { return data_ + pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool short_ = false;
};

}  // namespace kx::tracker
