// The bit-stream reader: finds and frames MPEG audio frames in a file or a
// memory block, keeps the reference header that later frames must match, and
// estimates the length and seeks by frame number.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "mpeg/frame_header.h"

namespace korvax::mpeg {

class BitstreamReader {
 public:
  BitstreamReader() = default;
  ~BitstreamReader();
  BitstreamReader(const BitstreamReader&) = delete;
  BitstreamReader& operator=(const BitstreamReader&) = delete;

  // Opens a regular file for reading (program path rules: '\' separators,
  // letter case resolved) and measures its length. False with errno set if
  // it cannot be opened (the frame number then stays -2).
  bool openFile(const char* path);
  // Reads `size` bytes at `data`; the caller keeps them alive.
  void openMemory(const std::uint8_t* data, std::uint32_t size);

  // Finds the next frame from the read position, decodes its header and reads
  // its body. ID3v2 tags are skipped by their size wherever a frame is
  // expected; ID3v1 and APE tags at the end are not part of the audio. The
  // first frame is the first sync pattern with a usable header that the next
  // header confirms (same version, layer and sampling frequency) or that ends
  // the audio; its version, layer and sampling frequency become the reference
  // that later frames must match, whatever their bit rate or channel mode. A
  // frame found right where the previous one ended is taken as it is; one
  // found after skipping bytes (or after a seek or reset) needs the same
  // confirmation as the first. Invalid headers are skipped like any other
  // bytes, one at a time. Free-format frames get the length measured on the
  // first of them. False at the end of the audio (no complete frame left).
  bool readHeader();

  // The header and body of the frame read last.
  const FrameHeader& header() const { return header_; }
  const std::uint8_t* body() const { return body_.data(); }

  // Estimated number of frames: length of the audio (the source without its
  // tags) / nominal frame length of the header read last; 0 before the first
  // header.
  std::uint32_t estimatedFrameCount() const;
  // Estimated length in milliseconds (frame count x frame duration, truncated).
  std::uint32_t lengthMs() const;

  // Positions the reader on frame k and reads its header and body, so that
  // the frame is ready to decode. At 44.1 and 22.05 kHz, where padding varies,
  // the table of padding bytes per frame reached so far is used and extended
  // by reading headers forward. False if frame k cannot be read.
  bool seekToFrame(std::int32_t k);

  // Back to the start of the source for a restart (looping); the reference
  // header and the seek table are kept.
  void reset();

  std::uint32_t position() const { return static_cast<std::uint32_t>(position_); }
  std::uint32_t totalLength() const { return static_cast<std::uint32_t>(total_); }
  // Where the audio starts and ends: the source without its leading ID3v2
  // and trailing ID3v1/APE tags.
  std::uint32_t audioStart() const { return static_cast<std::uint32_t>(audioStart_); }
  std::uint32_t audioEnd() const { return static_cast<std::uint32_t>(audioEnd_); }
  std::int32_t frameNumber() const { return frameNumber_; }
  std::int32_t highestFrame() const { return highestFrame_; }
  bool firstFrameSeen() const { return firstFrameSeen_; }
  // Seek table entries (padding bytes in frames 0..k); for tests.
  const std::vector<std::uint32_t>& seekTable() const { return seekTable_; }

 private:
  bool readAt(std::uint64_t pos, std::uint8_t* dst, std::uint32_t n);
  void findTags();
  bool parseAt(const std::uint8_t* bytes, std::uint64_t pos, FrameHeader& h);
  int measureFreeFormat(const std::uint8_t* bytes, std::uint64_t pos);
  bool confirmedByNext(const FrameHeader& h, std::uint64_t pos);
  std::uint32_t nominalFrameBytes() const;

  std::FILE* file_ = nullptr;
  std::uint64_t filePos_ = 0;  // where the file's own position is
  const std::uint8_t* memory_ = nullptr;
  std::uint64_t total_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t audioStart_ = 0;
  std::uint64_t audioEnd_ = 0;
  bool confirmNext_ = true;    // the next header found must be confirmed by the one after it
  int freeFormatBytes_ = 0;    // free-format frame length without padding, once measured
  int measuredFreeBytes_ = 0;  // measured for the header being considered
  std::int32_t frameNumber_ = -2;
  std::int32_t highestFrame_ = -1;
  bool firstFrameSeen_ = false;
  FrameHeader reference_;  // the first frame's header
  FrameHeader header_;
  std::array<std::uint8_t, kMaxBodyBytes + 8> body_{};
  std::vector<std::uint32_t> seekTable_;
};

}  // namespace korvax::mpeg
