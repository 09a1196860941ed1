// kxrender: plays any stream the audio library plays (MP3, WAV, RAW, MOD, XM)
// through the library's own engine on a stepped null device and writes what
// the device mixes as a 16-bit 44.1 kHz stereo WAV file.
//
//   kxrender IN OUT.wav [--seconds N] [--raw RATE,CHANNELS,BITS]
//
// Time is virtual: a manual clock drives the library's timers and the device
// is stepped one millisecond at a time, so rendering runs as fast as the
// machine allows and is repeatable. The stream plays without looping until
// it ends, or for N seconds. The output is written to a temporary file and
// renamed into place; on any failure the program prints why and exits 1.
#include <fcntl.h>
#include <host/sound.h>
#include <host/sys.h>
#include <host/timer.h>
#include <korvax1x.h>
#include <riffwav.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine.h"

namespace {

// A stream that never ends (a module that jumps back on itself) is cut here
// unless --seconds says otherwise.
constexpr double kDefaultLimitSeconds = 600.0;

enum class Kind { Mp3, Wav, Raw, Mod, Xm };

const char* errorName(std::uint32_t code) {
  switch (code) {
    case KX_ERR_NOT_INITIALIZED:
      return "stream not initialised";
    case KX_ERR_ALREADY_INITIALIZED:
      return "stream already initialised";
    case KX_ERR_FILE_OPEN:
      return "the file cannot be opened";
    case KX_ERR_FORMAT:
      return "not a playable file of its format";
    case KX_ERR_DIRECTSOUND:
      return "sound device failure";
    case KX_ERR_REGISTRY_FULL:
      return "stream registry full";
    case KX_ERR_SYSTEM:
      return "system failure";
    case KX_ERR_OUT_OF_RANGE:
      return "argument out of range";
    case KX_ERR_INVALID_PARAMETER:
      return "invalid parameter";
    case KX_ERR_GENERAL:
      return "not a Layer III stream";
    default:
      return "unknown failure";
  }
}

int usage() {
  std::fputs("usage: kxrender IN OUT.wav [--seconds N] [--raw RATE,CHANNELS,BITS]\n", stderr);
  return 1;
}

bool endsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  }
  return true;
}

// The kind of a file: by its signature where it has one, else by its name.
bool kindOf(const std::string& path, Kind* kind) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char head[1084] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (n >= 12 && !std::memcmp(head, "RIFF", 4) && !std::memcmp(head + 8, "WAVE", 4)) {
    *kind = Kind::Wav;
  } else if (n >= 16 && !std::memcmp(head, "Extended Module:", 16)) {
    *kind = Kind::Xm;
  } else if (n >= 1084 && (!std::memcmp(head + 1080, "M.K.", 4) || !std::memcmp(head + 1080, "FLT4", 4) ||
                           !std::memcmp(head + 1080, "6CHN", 4) || !std::memcmp(head + 1080, "8CHN", 4))) {
    *kind = Kind::Mod;
  } else if (endsWith(path, ".mod")) {
    *kind = Kind::Mod;
  } else if (endsWith(path, ".xm")) {
    *kind = Kind::Xm;
  } else if (endsWith(path, ".wav")) {
    *kind = Kind::Wav;
  } else {
    *kind = Kind::Mp3;
  }
  return true;
}

struct Renderer {
  host::sys::ManualClock clock{1000};
  host::sound::Device* device = nullptr;
  KORVAX1* library = nullptr;
  std::vector<std::int16_t> pcm;
  std::uint64_t elapsedMs = 0;

  bool start() {
    host::sys::setClock(&clock);
    host::timer::setManualDrive(true);
    kx::setServiceThreadEnabled(false);
    library = static_cast<KORVAX1*>(KX_GetInterface(KX_INTERFACE_VERSION));
    if (!library || library->Init(0) != 1) return false;
    if (host::sound::Device::createNull(host::sound::Device::NullMode::Stepped, &device) != host::kOk)
      return false;
    library->DirectSound = device;  // released by ShutDown
    return true;
  }
  void stop() {
    if (library) {
      library->ShutDown();
      delete library;
    }
    host::timer::setManualDrive(false);
    host::sys::setClock(nullptr);
  }
  void step() {
    clock.advance(1);
    host::timer::runDue();
    const std::size_t frames =
        static_cast<std::size_t>((elapsedMs + 1) * 44100 / 1000 - elapsedMs * 44100 / 1000);
    const std::size_t at = pcm.size();
    pcm.resize(at + frames * 2);
    device->advance(frames, pcm.data() + at);
    kx::runServicePass();
    ++elapsedMs;
  }

  // Plays the record until it stops or `limitMs` pass; false with a message
  // when it cannot be played.
  template <class Record>
  bool play(Record* s, std::uint64_t limitMs, const char* in) {
    if (s->Initialize() != 1) {
      std::fprintf(stderr, "kxrender: cannot play %s: %s\n", in, errorName(library->LastError));
      s->Kill();
      return false;
    }
    if (s->Play() != 1) {
      std::fprintf(stderr, "kxrender: cannot play %s: %s\n", in, errorName(library->LastError));
      s->Kill();
      return false;
    }
    while (elapsedMs < limitMs) {
      step();
      if (elapsedMs % 10 == 0) {
        s->RefreshDynamicUserInfo(0);
        if (!s->Playing) break;
      }
    }
    s->Kill();
    return true;
  }
};

template <class Record>
Record* streamFor(KORVAX1* library, unsigned long id, const char* in) {
  auto* s = static_cast<Record*>(library->GetStreamInterface(id));
  if (!s) return nullptr;
  s->Mode = KX_MODE_DEVICE;
  s->Source = KX_SOURCE_FILE;
  s->FileName = in;
  s->EndFlags = 0;
  return s;
}

bool writeAll(int fd, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (bytes) {
    const ssize_t n = ::write(fd, p, bytes);
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

bool writeWav(const std::string& path, const std::vector<std::int16_t>& pcm) {
  const std::uint64_t dataBytes = pcm.size() * 2;
  std::uint8_t h[riffwav::kHeaderBytes];
  if (!riffwav::writeHeader(riffwav::pcmFormat(2, 44100, 16), dataBytes, h)) return false;
  const std::string temp = path + ".part";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Samples are written little-endian, as the machine holds them.
  const bool ok = writeAll(fd, h, sizeof h) && writeAll(fd, pcm.data(), static_cast<std::size_t>(dataBytes));
  if (::close(fd) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string in = argv[1], out = argv[2];
  double seconds = kDefaultLimitSeconds;
  bool raw = false;
  unsigned rate = 0, channels = 0, bits = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      char* end = nullptr;
      seconds = std::strtod(argv[++i], &end);
      if (!end || *end || !(seconds > 0.0) || seconds > 86400.0) return usage();
    } else if (a == "--raw" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%u,%u,%u", &rate, &channels, &bits) != 3) return usage();
      raw = true;
    } else {
      return usage();
    }
  }
  Kind kind = Kind::Raw;
  if (!raw && !kindOf(in, &kind)) {
    std::fprintf(stderr, "kxrender: cannot open %s\n", in.c_str());
    return 1;
  }

  Renderer r;
  if (!r.start()) {
    std::fputs("kxrender: the audio library could not start\n", stderr);
    r.stop();
    return 1;
  }
  const std::uint64_t limitMs = static_cast<std::uint64_t>(seconds * 1000.0);
  bool played = false;
  switch (kind) {
    case Kind::Mp3:
      if (auto* s = streamFor<MP3STREAM1>(r.library, KX_STREAM_MP3, in.c_str()))
        played = r.play(s, limitMs, in.c_str());
      break;
    case Kind::Wav:
      if (auto* s = streamFor<WAVSTREAM1>(r.library, KX_STREAM_WAV, in.c_str()))
        played = r.play(s, limitMs, in.c_str());
      break;
    case Kind::Raw: {
      const host::sound::PcmFormat format{host::sound::kFormatPcm,
                                          static_cast<std::uint16_t>(channels),
                                          rate,
                                          rate * channels * (bits / 8),
                                          static_cast<std::uint16_t>(channels * (bits / 8)),
                                          static_cast<std::uint16_t>(bits),
                                          0};
      if (auto* s = streamFor<RAWSTREAM1>(r.library, KX_STREAM_RAW, in.c_str())) {
        s->Format = &format;
        played = r.play(s, limitMs, in.c_str());
      }
      break;
    }
    case Kind::Mod:
      if (auto* s = streamFor<MODSTREAM1>(r.library, KX_STREAM_MOD, in.c_str())) {
        s->ResumeVoices = 1;
        played = r.play(s, limitMs, in.c_str());
      }
      break;
    case Kind::Xm:
      if (auto* s = streamFor<XMSTREAM1>(r.library, KX_STREAM_XM, in.c_str())) {
        s->ResumeVoices = 1;
        played = r.play(s, limitMs, in.c_str());
      }
      break;
  }
  std::vector<std::int16_t> pcm = std::move(r.pcm);
  r.stop();
  if (!played) return 1;
  if (!writeWav(out, pcm)) {
    std::fprintf(stderr, "kxrender: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
