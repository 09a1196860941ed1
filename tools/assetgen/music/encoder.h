// MP3 encoding through Debian's `lame`, run as a child process (argument vector, no shell)
// that reads a WAV stream from a socket. Several encodes run at once: start them all, then wait.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace assetgen::music {

struct Mp3Options {
  int kbps = 160;            // constant bit rate
  bool bitReservoir = true;  // false: every frame decodes on its own (frames can be cut off)
};

class Mp3Encode;
struct Mp3EncodeDeleter {
  void operator()(Mp3Encode* job) const;  // waits for an unfinished encode first
};
using Mp3Job = std::unique_ptr<Mp3Encode, Mp3EncodeDeleter>;

// Starts encoding 44.1-kHz interleaved stereo 16-bit PCM into outPath (written as outPath +
// ".part" and renamed when lame succeeds). Null when lame cannot be started.
Mp3Job startMp3Encode(std::vector<int16_t> pcm, const std::filesystem::path& outPath,
                      const Mp3Options& options);

// Waits for the encode; true when lame succeeded and the file is in place.
bool finishMp3Encode(Mp3Encode& job);

// Sizes in bytes of the MPEG-1 Layer III frames of a file without tags; empty when the data does
// not start with such a frame or a frame header is invalid.
std::vector<size_t> mp3FrameSizes(const std::vector<uint8_t>& data);

// Removes the first `count` frames of an MP3 file written without the bit reservoir.
bool dropLeadingFrames(const std::filesystem::path& path, size_t count);

}  // namespace assetgen::music
