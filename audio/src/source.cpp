/*
 * Gives one reader over either an open file or a caller's memory block. Both open calls first
 * close what was open, then record the length and reset the position. After that, seek and read
 * work only from size_ and position_, so a read never passes the length whatever backs it.
 * openFile finds the length by seeking to the end and back.
 */
#include "source.h"

#include <host/sys.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kx {

bool ByteSource::openFile(const char* name) {
  close();
  if (!name) {
    errno = EINVAL;
    return false;
  }
  file_ = host::sys::openFile(name, "rb");
  if (!file_) return false;
  if (std::fseek(file_, 0, SEEK_END) != 0) {
    close();
    return false;
  }
  const long end = std::ftell(file_);
  if (end < 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
    close();
    return false;
  }
  size_ = static_cast<std::uint64_t>(end);
  position_ = 0;
  return true;
}

void ByteSource::openMemory(const void* data, std::uint32_t size) {
  close();
  memory_ = static_cast<const std::uint8_t*>(data);
  size_ = data ? size : 0;
  position_ = 0;
}

void ByteSource::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  memory_ = nullptr;
  size_ = 0;
  position_ = 0;
}

bool ByteSource::seek(std::uint64_t offset) {
  if (offset > size_) return false;
  if (file_ && std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  position_ = offset;
  return true;
}

std::size_t ByteSource::read(void* out, std::size_t bytes) {
  const std::uint64_t left = size_ - position_;
  // The request is clamped to what is left: size 100, position 90 and bytes 32 give n = 10, and at
  // the end n is 0 and nothing is touched.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, left));
  if (n == 0) return 0;
  std::size_t got = 0;
  if (file_) {
    got = std::fread(out, 1, n, file_);
  } else if (memory_) {
    std::memcpy(out, memory_ + position_, n);
    got = n;
  }
  position_ += got;
  return got;
}

}  // namespace kx
