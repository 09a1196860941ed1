// RIFF/WAVE files: the chunk walk that finds a file's format and its sample
// data, and the canonical 44-byte header our tools write. Shared by the audio
// library's WAV stream and the game's effects, each of which then applies its
// own rules to what the walk found (which formats it plays, where the walk
// ends); not part of the audio library's public interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace riffwav {

inline constexpr std::uint16_t kFormatPcm = 1;
inline constexpr std::size_t kHeaderBytes = 44;

// The first 16 bytes of a "fmt " chunk, as stored.
struct Format {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSecond = 0;
  std::uint32_t avgBytesPerSecond = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
};

// What the walk found: the format and where the sample data lies.
struct Layout {
  Format format;
  std::uint64_t dataStart = 0;  // offset of the first sample byte
  std::uint64_t dataSize = 0;   // the data chunk's size, clamped to the end of the walk
};

// Where the chunk walk stops.
enum class WalkEnd {
  File,      // the end of the file, whatever the RIFF size says
  RiffSize,  // the end the RIFF size gives, but never past the file
};

// Random access to the file being walked.
class Reader {
 public:
  // Reads `n` bytes at `offset` into `out`; false when they cannot all be read.
  virtual bool readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) = 0;

 protected:
  ~Reader() = default;
};

// Checks "RIFF" <size> "WAVE" and walks the chunks (each padded to an even
// size) up to the chosen end for the first "fmt " chunk and the first "data"
// chunk. False when the header or either chunk is missing, when "fmt " is
// shorter than 16 bytes or runs past the end, or when a read fails. A "data"
// chunk that runs past the end (a recording cut off, or a size never filled
// in) is clamped to the bytes present; whole frames and the format are the
// caller's to check.
bool findChunks(Reader& file, std::uint64_t fileSize, WalkEnd end, Layout& out);
bool findChunks(const std::uint8_t* data, std::size_t size, WalkEnd end, Layout& out);

// `bytes` rounded down to whole frames of `blockAlign` bytes (0 when the
// block align is 0).
std::uint64_t wholeFrames(std::uint64_t bytes, std::uint16_t blockAlign);

// Integer PCM with its block align and bytes per second derived.
Format pcmFormat(std::uint16_t channels, std::uint32_t samplesPerSecond, std::uint16_t bitsPerSample);

// The 44-byte header of a file holding `dataBytes` bytes of samples in
// `format`: "RIFF" <36 + dataBytes> "WAVE", a 16-byte "fmt " chunk and the
// "data" chunk's header. False (nothing written) when the sizes do not fit the
// header's 32-bit fields.
bool writeHeader(const Format& format, std::uint64_t dataBytes, std::uint8_t (&out)[kHeaderBytes]);

}  // namespace riffwav
