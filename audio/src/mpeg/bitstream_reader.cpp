#include "mpeg/bitstream_reader.h"

#include <host/sys.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace korvax::mpeg {

BitstreamReader::~BitstreamReader() {
  if (file_) std::fclose(file_);
}

bool BitstreamReader::openFile(const char* path) {
  if (!path) return false;
  // The program's path rules: '\' separators, letter case resolved.
  std::FILE* f = host::sys::openFile(path, "rb");
  if (!f) return false;
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    errno = EISDIR;
    return false;
  }
  file_ = f;
  filePos_ = 0;
  // The interface counts bytes in 32 bits; a larger file is read up to there.
  total_ = std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), 0xFFFFFFFFu);
  frameNumber_ = -1;
  return true;
}

void BitstreamReader::openMemory(const std::uint8_t* data, std::uint32_t size) {
  memory_ = data;
  total_ = data ? size : 0;
  frameNumber_ = -1;
}

bool BitstreamReader::readAt(std::uint64_t pos, std::uint8_t* dst, std::uint32_t n) {
  if (pos + n > total_) return false;
  if (memory_) {
    std::memcpy(dst, memory_ + pos, n);
    return true;
  }
  if (!file_) return false;
  if (filePos_ != pos) {
    if (std::fseek(file_, static_cast<long>(pos), SEEK_SET) != 0) return false;
    filePos_ = pos;
  }
  const std::size_t got = std::fread(dst, 1, n, file_);
  filePos_ += got;
  return got == n;
}

bool BitstreamReader::accepts(const FrameHeader& h) const {
  return h.versionBit == refVersionBit_ && h.sampleRateIndex == refSampleRateIndex_ && h.layer == refLayer_ &&
         (h.mode == kModeSingleChannel) == refMono_;
}

bool BitstreamReader::confirmsFirst(const FrameHeader& h) {
  // A first frame must be followed by a header of the same kind, unless the
  // source ends with it; a stray sync pattern (inside a tag, or in a stream
  // of another version such as MPEG-2.5) is then not taken for a frame.
  const std::uint64_t next = position_ + static_cast<std::uint64_t>(h.frameBytes);
  if (next + 4 > total_) return true;
  std::uint8_t bytes[4];
  FrameHeader n;
  if (!readAt(next, bytes, 4) || !n.parse(bytes)) return false;
  return n.versionBit == h.versionBit && n.sampleRateIndex == h.sampleRateIndex && n.layer == h.layer &&
         (n.mode == kModeSingleChannel) == (h.mode == kModeSingleChannel);
}

bool BitstreamReader::readHeader() {
  if (frameNumber_ == -2) return false;
  std::uint8_t bytes[4];
  if (!readAt(position_, bytes, 4)) return false;
  FrameHeader h;
  for (;;) {
    if (FrameHeader::hasSync(bytes)) {
      if (!firstFrameSeen_ && ((bytes[2] >> 2) & 3) == 3) return false;
      if (h.parse(bytes) && (firstFrameSeen_ ? accepts(h) : confirmsFirst(h))) break;
    }
    // Slide one byte: the next window shares three bytes with this one, so a
    // file is read on sequentially.
    if (position_ + 5 > total_) return false;
    bytes[0] = bytes[1];
    bytes[1] = bytes[2];
    bytes[2] = bytes[3];
    ++position_;
    if (!readAt(position_ + 3, &bytes[3], 1)) return false;
  }
  const std::uint64_t bodyPos = position_ + 4;
  if (!readAt(bodyPos, body_.data(), static_cast<std::uint32_t>(h.bodyBytes))) return false;
  position_ = bodyPos + static_cast<std::uint64_t>(h.bodyBytes);

  ++frameNumber_;
  if (frameNumber_ > highestFrame_) highestFrame_ = frameNumber_;
  if (!firstFrameSeen_) {
    refVersionBit_ = h.versionBit;
    refSampleRateIndex_ = h.sampleRateIndex;
    refLayer_ = h.layer;
    refMono_ = h.mode == kModeSingleChannel;
    firstFrameSeen_ = true;
  }
  header_ = h;

  if (h.sampleRateIndex == 0) {
    if (seekTable_.empty()) seekTable_.assign(std::max<std::uint32_t>(estimatedFrameCount(), 1), 0);
    const auto k = static_cast<std::size_t>(frameNumber_);
    if (frameNumber_ == 0) {
      seekTable_[0] = static_cast<std::uint32_t>(h.padding);
    } else if (frameNumber_ == highestFrame_ && k < seekTable_.size()) {
      seekTable_[k] = seekTable_[k - 1] + static_cast<std::uint32_t>(h.padding);
    }
  }
  return true;
}

std::uint32_t BitstreamReader::nominalFrameBytes() const {
  return static_cast<std::uint32_t>(header_.bodyBytes - header_.padding + 4);
}

std::uint32_t BitstreamReader::estimatedFrameCount() const {
  if (!firstFrameSeen_) return 0;
  return static_cast<std::uint32_t>(total_ / nominalFrameBytes());
}

std::uint32_t BitstreamReader::lengthMs() const {
  return static_cast<std::uint32_t>(static_cast<float>(estimatedFrameCount()) * header_.durationMs());
}

bool BitstreamReader::seekToFrame(std::int32_t k) {
  if (!firstFrameSeen_ || k < 0) return false;
  const std::uint64_t frameBytes = nominalFrameBytes();
  if (header_.sampleRateIndex != 0) {
    position_ = frameBytes * static_cast<std::uint64_t>(k);
    frameNumber_ = k - 1;
    return readHeader();
  }
  // Varying padding: the table knows where frames 0..known start.
  const std::int32_t known =
      std::min<std::int32_t>(highestFrame_, static_cast<std::int32_t>(seekTable_.size()) - 1);
  if (k > known) {
    if (known < 0) {
      position_ = 0;
      frameNumber_ = -1;
    } else {
      position_ =
          frameBytes * static_cast<std::uint64_t>(known + 1) + seekTable_[static_cast<std::size_t>(known)];
      frameNumber_ = known;
    }
    while (frameNumber_ < k) {
      if (!readHeader()) return false;
    }
    return true;
  }
  position_ =
      k == 0 ? 0 : frameBytes * static_cast<std::uint64_t>(k) + seekTable_[static_cast<std::size_t>(k - 1)];
  frameNumber_ = k - 1;
  return readHeader();
}

void BitstreamReader::reset() {
  position_ = 0;
  if (frameNumber_ != -2) frameNumber_ = -1;
}

}  // namespace korvax::mpeg
