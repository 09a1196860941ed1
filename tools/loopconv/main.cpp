// loopconv: decodes "menuloop.mp3" of the current folder into memory through
// the audio library's MP3 stream and writes a fixed stretch of it, behind a
// 44-byte RIFF/WAVE header, as "menuloop.bve": the game's menu loop.
//
// The header is constant, so the input must be a two-channel 44.1 kHz Layer
// III file; anything else is refused before memory is allocated. Only decoded
// bytes are written: a decode shorter than the stretch is refused, and a
// failure to open or write the output is reported, each with exit code -1.
#include <fcntl.h>
#include <host/sound.h>
#include <korvax1x.h>
#include <riffwav.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t kStretchOffset = 4224;    // sample frame 1056 of the decoded stereo PCM
constexpr std::uint32_t kStretchBytes = 2396540;  // 599 135 stereo frames
constexpr std::uint32_t kFill = 0x5A17C3E9;       // marks bytes the decode has not written

// Freed when the program ends.
KORVAX1* gLibrary = nullptr;
std::uint8_t* gBuffer = nullptr;

int failWith(const char* message) {
  std::fputs(message, stdout);
  std::fflush(stdout);
  return -1;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t bytes) {
  while (bytes > 0) {
    const ssize_t n = ::write(fd, data, bytes);
    if (n <= 0) return false;
    data += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

// Opens the output for reading and writing, creating it (owner read and
// write) and keeping what lies beyond the bytes written; writes the header and
// the stretch from offset 0.
bool writeOutput(const std::uint8_t* pcm) {
  const int fd = ::open("menuloop.bve", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The 44-byte header: PCM, 2 channels, 44100 Hz, 16 bits, the stretch's size.
  std::uint8_t header[riffwav::kHeaderBytes];
  bool ok = riffwav::writeHeader(riffwav::pcmFormat(2, 44100, 16), kStretchBytes, header) &&
            ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, header, sizeof header) &&
            writeAll(fd, pcm + kStretchOffset, kStretchBytes);
  if (::close(fd) != 0) ok = false;
  return ok;
}

int run() {
  auto* kx = static_cast<KORVAX1*>(KX_GetInterface(KX_INTERFACE_VERSION));
  if (!kx) return failWith("Unable to obtain audio interface\n");
  gLibrary = kx;
  if (kx->Init(KX_INIT_DIRECTSOUND | KX_INIT_PRIMARY_BUFFER) != 1) return failWith("Audio init failure\n");
  auto* stream = static_cast<MP3STREAM1*>(kx->GetStreamInterface(KX_STREAM_MP3));
  if (!stream) {
    failWith("Unable to obtain the requested MP3 Stream interface\n");
    std::getchar();
    return -1;
  }

  // Measuring pass: no output buffer, nothing decoded.
  stream->Mode = KX_MODE_MEMORY;
  stream->Source = KX_SOURCE_FILE;
  stream->FileName = "menuloop.mp3";
  if (stream->Initialize() != 1) return failWith("Init Error!\n");
  if (!stream->Format || stream->Format->channels != 2 || stream->Format->samplesPerSecond != 44100) {
    return failWith("Unsupported MP3 format\n");
  }
  const auto size = static_cast<std::uint32_t>(std::ceil(static_cast<float>(stream->LengthMs)) * 176.4f);
  if (size < kStretchOffset + kStretchBytes) return failWith("Decoded audio too short\n");
  auto* buffer = static_cast<std::uint8_t*>(std::malloc(size));
  if (!buffer) return failWith("Not enough memory to decode MP3\n");
  gBuffer = buffer;
  for (std::uint32_t i = 0; i + 4 <= size; i += 4) std::memcpy(buffer + i, &kFill, 4);

  stream->Erase();
  stream->Mode = KX_MODE_MEMORY;
  stream->Source = KX_SOURCE_FILE;
  stream->OutputBuffer = buffer;
  stream->FileName = "menuloop.mp3";
  stream->EndFlags = 0;
  if (stream->Initialize() != 1) return failWith("Init Error!\n");
  stream->Play();
  do stream->RefreshDynamicUserInfo(1);
  while (stream->Playing);

  // The decode writes from the start without gaps: if the last bytes of the
  // stretch still hold the fill, it ended before them.
  const std::uint32_t end = kStretchOffset + kStretchBytes;
  bool decoded = false;
  for (std::uint32_t i = end - 16; i < end; i += 4) decoded |= std::memcmp(buffer + i, &kFill, 4) != 0;
  if (!decoded) {
    stream->Kill();
    kx->ShutDown();
    return failWith("Decoded audio too short\n");
  }
  const bool written = writeOutput(buffer);
  stream->Kill();
  kx->ShutDown();
  if (!written) return failWith("Unable to write menuloop.bve\n");
  return 0;
}

}  // namespace

int main() {
  const int result = run();
  // The decode buffer and the library object live to the end of the process.
  std::free(gBuffer);
  delete gLibrary;
  return result;
}
