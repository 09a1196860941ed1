#include "mpeg/bitstream_reader.h"

#include <host/sys.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace korvax::mpeg {

namespace {

// Length of an ID3v2 tag (header, body and the optional footer) that starts
// with `b` (10 bytes), or 0 if they do not start one. The size field counts
// the body after unsynchronisation, so the flag needs no handling here.
std::uint32_t id3v2Length(const std::uint8_t* b) {
  if (b[0] != 'I' || b[1] != 'D' || b[2] != '3' || b[3] == 0xFF || b[4] == 0xFF) return 0;
  if ((b[6] | b[7] | b[8] | b[9]) & 0x80) return 0;
  const std::uint32_t size = (std::uint32_t{b[6]} << 21) | (std::uint32_t{b[7]} << 14) |
                             (std::uint32_t{b[8]} << 7) | std::uint32_t{b[9]};
  const bool footer = (b[5] & 0x10) != 0;
  return 10 + size + (footer ? 10 : 0);
}

std::uint32_t le32(const std::uint8_t* b) {
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
         (std::uint32_t{b[3]} << 24);
}

// The smallest and largest free-format frame the reader measures.
constexpr int kMinFreeFrameBytes = 24;
constexpr int kMaxFreeFrameBytes = kMaxBodyBytes + 4 - 1;  // room for the padding byte

}  // namespace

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
  findTags();
  return true;
}

void BitstreamReader::openMemory(const std::uint8_t* data, std::uint32_t size) {
  memory_ = data;
  total_ = data ? size : 0;
  frameNumber_ = -1;
  findTags();
}

void BitstreamReader::findTags() {
  // ID3v2 tags at the start (one after another, as some taggers leave them).
  audioStart_ = 0;
  std::uint8_t b[32];
  while (readAt(audioStart_, b, 10)) {
    const std::uint32_t length = id3v2Length(b);
    if (!length) break;
    audioStart_ += length;
  }
  audioStart_ = std::min(audioStart_, total_);
  // An ID3v1 tag ("TAG", 128 bytes) at the end, and an APE tag before it or
  // at the end (a 32-byte footer "APETAGEX" whose size counts the items and
  // the footer, plus a 32-byte header when its flags say so).
  audioEnd_ = total_;
  if (audioEnd_ >= audioStart_ + 128 && readAt(audioEnd_ - 128, b, 3) && std::memcmp(b, "TAG", 3) == 0)
    audioEnd_ -= 128;
  if (audioEnd_ >= audioStart_ + 32 && readAt(audioEnd_ - 32, b, 32) && std::memcmp(b, "APETAGEX", 8) == 0) {
    const std::uint64_t length = std::uint64_t{le32(b + 12)} + ((le32(b + 20) & 0x80000000u) ? 32 : 0);
    if (length >= 32 && length <= audioEnd_ - audioStart_) audioEnd_ -= length;
  }
  position_ = audioStart_;
  confirmNext_ = true;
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

bool BitstreamReader::parseAt(const std::uint8_t* bytes, std::uint64_t pos, FrameHeader& h) {
  if (h.parse(bytes, freeFormatBytes_)) return true;
  // A free-format header whose frame length is not known yet: measure it.
  if ((bytes[2] >> 4) != 0 || freeFormatBytes_ != 0) return false;
  const int measured = measureFreeFormat(bytes, pos);
  if (!measured || !h.parse(bytes, measured)) return false;
  // Kept for the stream once its first frame is taken (see readHeader).
  h.frameBytes = measured + h.padding;
  measuredFreeBytes_ = measured;
  return true;
}

// The length of a free-format frame is the distance to the next header of the
// same version, layer, sampling frequency and bit-rate index 0, less this
// frame's padding; a third header (or the end of the audio) at that length
// from the second confirms it.
int BitstreamReader::measureFreeFormat(const std::uint8_t* bytes, std::uint64_t pos) {
  std::uint8_t window[kMaxFreeFrameBytes + 8];
  const std::uint64_t avail = std::min<std::uint64_t>(audioEnd_ - std::min(audioEnd_, pos), sizeof window);
  if (avail < kMinFreeFrameBytes + 4 || !readAt(pos, window, static_cast<std::uint32_t>(avail))) return 0;
  const int padding = (bytes[2] >> 1) & 1;
  auto matches = [&](const std::uint8_t* b) {
    return b[0] == 0xFF && (b[1] & 0xFE) == (bytes[1] & 0xFE) && (b[2] & 0xFC) == (bytes[2] & 0xFC);
  };
  for (int len = kMinFreeFrameBytes; len + 4 <= static_cast<int>(avail); ++len) {
    const std::uint8_t* next = window + len;
    if (!matches(next)) continue;
    const int base = len - padding;
    const std::uint64_t third = pos + static_cast<std::uint64_t>(len) + static_cast<std::uint64_t>(base) +
                                static_cast<std::uint64_t>((next[2] >> 1) & 1);
    std::uint8_t b[4];
    if (third > audioEnd_) continue;
    if (audioEnd_ - third < 4 || (readAt(third, b, 4) && matches(b))) return base;
  }
  return 0;
}

bool BitstreamReader::confirmedByNext(const FrameHeader& h, std::uint64_t pos) {
  const std::uint64_t next = pos + static_cast<std::uint64_t>(h.frameBytes);
  if (next > audioEnd_) return false;
  if (audioEnd_ - next < 4) return true;  // the last frame of the audio
  std::uint8_t b[10];
  if (!readAt(next, b, 4)) return false;
  if (b[0] == 'I' && readAt(next, b, 10) && id3v2Length(b)) return true;  // a tag between joined files
  FrameHeader n;
  return n.parse(b, h.freeFormat ? h.frameBytes - h.padding : freeFormatBytes_) && n.sameStream(h);
}

bool BitstreamReader::readHeader() {
  if (frameNumber_ == -2) return false;
  if (position_ < audioStart_) position_ = audioStart_;
  std::uint8_t bytes[10];
  FrameHeader h;
  bool confirm = confirmNext_ || !firstFrameSeen_;
  for (;;) {
    if (position_ + 4 > audioEnd_ || !readAt(position_, bytes, 4)) return false;
    if (bytes[0] == 'I' && readAt(position_, bytes, 10)) {
      // An ID3v2 tag inside the stream (files joined with their tags) is
      // skipped by its size, whatever its bytes hold.
      if (const std::uint32_t length = id3v2Length(bytes)) {
        position_ += length;
        confirm = true;
        continue;
      }
    }
    measuredFreeBytes_ = 0;
    if (FrameHeader::hasSync(bytes) && parseAt(bytes, position_, h) &&
        (!firstFrameSeen_ || h.sameStream(reference_)) &&
        position_ + static_cast<std::uint64_t>(h.frameBytes) <= audioEnd_ &&
        (!confirm || confirmedByNext(h, position_)))
      break;
    // Not a frame here: try one byte further, and confirm whatever is found.
    ++position_;
    confirm = true;
  }
  const std::uint64_t bodyPos = position_ + 4;
  if (!readAt(bodyPos, body_.data(), static_cast<std::uint32_t>(h.bodyBytes))) return false;
  position_ = bodyPos + static_cast<std::uint64_t>(h.bodyBytes);
  confirmNext_ = false;

  ++frameNumber_;
  if (frameNumber_ > highestFrame_) highestFrame_ = frameNumber_;
  if (!firstFrameSeen_) {
    reference_ = h;
    firstFrameSeen_ = true;
  }
  if (measuredFreeBytes_) freeFormatBytes_ = measuredFreeBytes_;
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
  return static_cast<std::uint32_t>((audioEnd_ - audioStart_) / nominalFrameBytes());
}

std::uint32_t BitstreamReader::lengthMs() const {
  return static_cast<std::uint32_t>(static_cast<float>(estimatedFrameCount()) * header_.durationMs());
}

bool BitstreamReader::seekToFrame(std::int32_t k) {
  if (!firstFrameSeen_ || k < 0) return false;
  const std::uint64_t frameBytes = nominalFrameBytes();
  // The position found by arithmetic need not start a frame (variable bit
  // rate, tags): whatever header is found there must be confirmed.
  confirmNext_ = true;
  if (header_.sampleRateIndex != 0) {
    position_ = audioStart_ + frameBytes * static_cast<std::uint64_t>(k);
    frameNumber_ = k - 1;
    return readHeader();
  }
  // Varying padding: the table knows where frames 0..known start.
  const std::int32_t known =
      std::min<std::int32_t>(highestFrame_, static_cast<std::int32_t>(seekTable_.size()) - 1);
  if (k > known) {
    if (known < 0) {
      position_ = audioStart_;
      frameNumber_ = -1;
    } else {
      position_ = audioStart_ + frameBytes * static_cast<std::uint64_t>(known + 1) +
                  seekTable_[static_cast<std::size_t>(known)];
      frameNumber_ = known;
    }
    while (frameNumber_ < k) {
      if (!readHeader()) return false;
    }
    return true;
  }
  position_ =
      audioStart_ +
      (k == 0 ? 0 : frameBytes * static_cast<std::uint64_t>(k) + seekTable_[static_cast<std::size_t>(k - 1)]);
  frameNumber_ = k - 1;
  return readHeader();
}

void BitstreamReader::reset() {
  position_ = audioStart_;
  confirmNext_ = true;
  if (frameNumber_ != -2) frameNumber_ = -1;
}

}  // namespace korvax::mpeg
