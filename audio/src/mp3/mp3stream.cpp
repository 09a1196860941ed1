// MP3STREAM1: an MPEG Layer III file or memory block played through a device
// buffer (device mode) or decoded whole into the caller's memory (memory
// mode).
//
// Device mode keeps a device buffer of two halves of 32 frames each, locked
// once for its whole life. A periodic timer of half a frame's duration
// decodes one frame at a time into the half that is not playing, paced by
// time alone so that the writer stays one half ahead of the play cursor; the
// play position of the device is never read. The end of a stream without
// looping is reached when the time played since the buffer started covers
// every frame written; looping reads the source again from its start without
// touching the decoder's overlap and filter state, so the loop has no gap.
//
// Memory mode decodes on a thread of its own and never writes past the
// capacity the caller was told to allocate: ceil(LengthMs) x the stream's
// bytes per millisecond, as the loop converter computes it.
//
// Threads. The application calls the operations. The timer callback (timer
// thread) and the decoding thread share with it only atomics; every operation
// that touches the decoder first stops the timer (a kill from the
// application's thread waits for a running callback) or joins the decoding
// thread. Neither background thread frees the stream: an end with
// KX_END_ERASE stops the buffer and leaves the erase to the application's
// next call on the stream, which then finds the stream erased.
#include <host/sound.h>
#include <host/sync.h>
#include <host/sys.h>
#include <host/timer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine.h"
#include "mpeg/bitstream_reader.h"
#include "mpeg/layer3.h"

namespace kx {
namespace {

namespace snd = host::sound;
namespace mpeg = korvax::mpeg;

// Device buffer flags: global focus, volume, pan and frequency control.
constexpr std::uint32_t kDeviceBufferFlags = 0x80E0;
constexpr std::uint32_t kAllowedEndFlags = KX_END_LOOP | KX_END_ERASE;
constexpr int kFramesPerHalf = 32;
// The timer resolution requested around the frame timer.
constexpr std::uint32_t kTimerResolutionMs = 1;

struct Mp3State : StreamState {
  // Copies of the caller's fields taken at Initialize.
  std::uint32_t mode = 0, sourceKind = 0, endFlags = 0;
  std::string fileName;
  std::uint8_t* output = nullptr;

  std::unique_ptr<mpeg::BitstreamReader> reader;
  std::unique_ptr<mpeg::Layer3Decoder> decoder;
  snd::PcmFormat format{};
  int channels = 0;
  int samplesPerFrame = 0;       // 1152 (MPEG-1) or 576 (MPEG-2)
  std::uint32_t frameBytes = 0;  // PCM bytes of one frame
  std::int16_t frame[mpeg::kMaxFrameSamples] = {};

  // Device mode.
  snd::Buffer* buffer = nullptr;
  std::uint8_t* bufferMemory = nullptr;  // the whole buffer, locked for life
  std::uint32_t bufferBytes = 0;
  std::uint32_t halfBytes = 0;
  int writeHalf = 0;              // the half being written
  std::uint32_t writeOffset = 0;  // within it
  int framesInHalf = 0;
  bool exhausted = false;  // the source has no further frame
  host::timer::TimerId timer = 0;
  std::uint32_t periodMs = 0;
  float halfFrameMs = 0;
  double frameMs = 0;  // exact duration of one frame
  std::uint64_t ticks = 0;
  std::uint64_t playedTicks = 0;  // ticks during which the device buffer played
  bool bufferStarted = false;
  std::uint64_t framesWritten = 0;  // frames whose samples went into the buffer since the last start
  std::uint64_t framesAhead = 0;    // of them, those written before playing (the first half)

  // Memory mode.
  std::thread worker;
  std::uint64_t capacity = 0;
  std::uint64_t written = 0;

  // Shared with the timer callback and the decoding thread.
  std::atomic<bool> playing{false};
  std::atomic<bool> erasePending{false};
  std::atomic<std::uint32_t> readPosition{0};
  std::atomic<std::uint32_t> bitRate{0};
};

Mp3State* stateOf(MP3STREAM1* r) {
  return static_cast<Mp3State*>(static_cast<StreamState*>(r->State));
}

void publishReaderState(Mp3State& s) {
  s.readPosition.store(s.reader->position(), std::memory_order_relaxed);
  s.bitRate.store(static_cast<std::uint32_t>(s.reader->header().bitRate), std::memory_order_relaxed);
}

// Reads the next frame header; false (and the source exhausted) at the end.
bool nextHeader(Mp3State& s) {
  const bool ok = s.reader->readHeader();
  if (!ok) s.exhausted = true;
  publishReaderState(s);
  return ok;
}

// ---------------------------------------------------------------------------
// Device mode

// Decodes the loaded frame into the half being written; swaps halves after 32
// frames that produced samples.
void decodeIntoHalf(Mp3State& s) {
  const int samples = s.decoder->decodeFrame(s.reader->header(), s.reader->body(), s.frame);
  if (samples == 0) return;
  const std::uint32_t bytes = static_cast<std::uint32_t>(samples * s.channels * 2);
  std::uint8_t* target =
      s.bufferMemory + static_cast<std::uint32_t>(s.writeHalf) * s.halfBytes + s.writeOffset;
  std::memcpy(target, s.frame, bytes);
  // Publishes the write to the mixer (the buffer stays locked otherwise).
  s.buffer->unlock(target, bytes, nullptr, 0);
  s.writeOffset += bytes;
  ++s.framesWritten;
  if (++s.framesInHalf == kFramesPerHalf || s.writeOffset + bytes > s.halfBytes) {
    s.writeHalf ^= 1;
    s.writeOffset = 0;
    s.framesInHalf = 0;
  }
}

// Silences a few frames after the last one written, so that an end noticed
// a tick late plays silence, not old data. Only frames far ahead of the play
// cursor (which is about a half behind the writer) are touched.
void silenceAhead(Mp3State& s) {
  constexpr std::uint32_t kSilentFrames = 4;
  std::uint32_t at = static_cast<std::uint32_t>(s.writeHalf) * s.halfBytes + s.writeOffset;
  std::uint32_t left = std::min(kSilentFrames * s.frameBytes, s.bufferBytes);
  while (left > 0) {
    const std::uint32_t n = std::min(left, s.bufferBytes - at);
    std::memset(s.bufferMemory + at, 0, n);
    s.buffer->unlock(s.bufferMemory + at, n, nullptr, 0);
    left -= n;
    at = (at + n) % s.bufferBytes;
  }
}

// Fills the first half from the loaded frame on (up to 32 frames) and leaves
// the writer at the start of the second half; the pacing starts afresh.
void prefill(Mp3State& s) {
  std::memset(s.bufferMemory, 0, s.bufferBytes);
  s.buffer->unlock(s.bufferMemory, s.bufferBytes, nullptr, 0);
  s.writeHalf = 0;
  s.writeOffset = 0;
  s.framesInHalf = 0;
  s.framesWritten = 0;
  s.ticks = 0;
  s.bufferStarted = false;
  s.playedTicks = 0;
  s.buffer->setCurrentPosition(0);
  // Frames that give no samples (main data not in the reservoir yet) do not
  // count; a looping source shorter than a half is read again.
  for (int guard = 0; s.writeHalf == 0 && guard < 4096; ++guard) {
    if (s.exhausted) {
      if (!(s.endFlags & KX_END_LOOP) || s.framesWritten == 0) break;
      s.reader->reset();
      s.exhausted = false;
      if (!nextHeader(s)) break;
    }
    decodeIntoHalf(s);
    nextHeader(s);
  }
  s.framesAhead = s.framesWritten;
}

// One tick of the frame timer (timer thread).
void frameTick(Mp3State* sp) {
  Mp3State& s = *sp;
  ++s.ticks;
  if (s.bufferStarted) ++s.playedTicks;
  if (!s.playing.load()) {
    s.buffer->stop();
    s.bufferStarted = false;
    return;
  }
  // The pacing counts the frames written since playing started: the half
  // written ahead before it is the lead the writer keeps over the player.
  const double decodedMs = static_cast<double>(s.framesWritten - s.framesAhead) * s.frameMs;
  const double elapsedMs = static_cast<double>(s.ticks * s.periodMs);
  if (decodedMs - elapsedMs > static_cast<double>(s.periodMs)) return;

  if (!s.bufferStarted) {
    s.buffer->play(snd::kPlayLooping);
    s.bufferStarted = true;
  }
  if (s.exhausted && (s.endFlags & KX_END_LOOP)) {
    // Loop: the source again from its start; decoder state is kept.
    s.reader->reset();
    s.exhausted = false;
    nextHeader(s);
  }
  if (s.exhausted) {
    const double playedMs = static_cast<double>(s.playedTicks * s.periodMs);
    if (playedMs < static_cast<double>(s.framesWritten) * s.frameMs) return;
    if (s.endFlags & KX_END_ERASE) {
      s.buffer->stop();
      s.bufferStarted = false;
      s.erasePending = true;
      host::timer::kill(s.timer);  // from inside the callback: cancels only
    }
    s.playing = false;
    return;
  }
  decodeIntoHalf(s);
  if (!nextHeader(s)) silenceAhead(s);
}

void stopTimer(Mp3State& s) {
  if (!s.timer) return;
  host::timer::kill(s.timer);  // waits for a running callback
  host::timer::endPeriod(kTimerResolutionMs);
  s.timer = 0;
}

// ---------------------------------------------------------------------------
// Memory mode

void decodeToMemory(Mp3State* sp) {
  Mp3State& s = *sp;
  host::sys::setThreadPriority(host::sys::currentThreadId(), 1);
  while (!s.exhausted) {
    const int samples = s.decoder->decodeFrame(s.reader->header(), s.reader->body(), s.frame);
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(samples) * static_cast<std::uint64_t>(s.channels) * 2;
    const std::uint64_t room = s.capacity - s.written;
    std::memcpy(s.output + s.written, s.frame, static_cast<std::size_t>(std::min(bytes, room)));
    s.written += std::min(bytes, room);
    if (bytes > room) break;  // the capacity the caller was told to allocate ends the decode
    nextHeader(s);
  }
  s.playing = false;
}

void joinWorker(Mp3State& s) {
  if (s.worker.joinable()) s.worker.join();
}

// ---------------------------------------------------------------------------
// Lifecycle

// Frees everything Initialize made (also after a failed Initialize).
void releaseResources(Mp3State& s) {
  stopTimer(s);
  joinWorker(s);
  if (s.buffer) {
    s.buffer->stop();
    if (s.bufferMemory) s.buffer->unlock(s.bufferMemory, s.bufferBytes, nullptr, 0);
    s.buffer->release();
    s.buffer = nullptr;
    s.bufferMemory = nullptr;
  }
  s.decoder.reset();
  s.reader.reset();
  s.playing = false;
}

// Releases an initialised stream (registry lock held across) and gives the
// record fresh state, or none when the record is being freed.
void releaseStream(MP3STREAM1* r, bool freshState) {
  Mp3State* s = stateOf(r);
  KORVAX1* owner = s->owner;
  stopTimer(*s);
  joinWorker(*s);
  {
    RegistryLock registry;
    releaseResources(*s);
    unregisterStream(r);
  }
  delete s;
  r->State = freshState ? newStreamState(KX_STREAM_MP3, owner) : nullptr;
}

// Completes an erase that the timer left pending.
void settle(MP3STREAM1* r) {
  Mp3State* s = stateOf(r);
  if (s->erasePending) {
    releaseStream(r, true);
    r->Playing = 0;
  }
}

const StateFactoryRegistration mp3Factory(KX_STREAM_MP3,
                                          [](KORVAX1*) -> StreamState* { return new Mp3State; });

}  // namespace

}  // namespace kx

using namespace kx;

long MP3STREAM1::Initialize() {
  settle(this);
  Mp3State& s = *stateOf(this);
  KORVAX1* owner = s.owner;
  if (s.initialized) return fail(owner, KX_ERR_ALREADY_INITIALIZED);
  if ((EndFlags & ~kAllowedEndFlags) || (Mode != KX_MODE_DEVICE && Mode != KX_MODE_MEMORY) ||
      (Source != KX_SOURCE_FILE && Source != KX_SOURCE_MEMORY)) {
    return fail(owner, KX_ERR_INVALID_PARAMETER);
  }
  s.mode = Mode;
  s.sourceKind = Source;
  s.endFlags = EndFlags;
  s.output = static_cast<std::uint8_t*>(OutputBuffer);
  s.exhausted = false;
  s.reader = std::make_unique<mpeg::BitstreamReader>();
  if (Source == KX_SOURCE_FILE) {
    s.fileName = FileName ? FileName : "";
    if (!FileName || !s.reader->openFile(FileName)) {
      const int error = FileName ? errno : ENOENT;
      releaseResources(s);
      return fail(owner, KX_ERR_FILE_OPEN, static_cast<std::uint32_t>(error));
    }
  } else {
    s.reader->openMemory(static_cast<const std::uint8_t*>(SourceData), SourceData ? SourceSize : 0);
  }
  if (!s.reader->readHeader()) {
    releaseResources(s);
    return fail(owner, KX_ERR_FORMAT);
  }
  publishReaderState(s);
  const mpeg::FrameHeader& first = s.reader->header();
  s.channels = first.channels();
  s.samplesPerFrame = first.samplesPerFrame;
  s.format = snd::PcmFormat{snd::kFormatPcm,
                            static_cast<std::uint16_t>(s.channels),
                            static_cast<std::uint32_t>(first.sampleRate),
                            static_cast<std::uint32_t>(first.sampleRate * s.channels * 2),
                            static_cast<std::uint16_t>(s.channels * 2),
                            16,
                            0};

  if (Mode == KX_MODE_DEVICE) {
    // Without a device there is nothing to play through.
    if (!owner->DirectSound) {
      releaseResources(s);
      return fail(owner, KX_ERR_DIRECTSOUND, 0);
    }
    s.halfBytes = static_cast<std::uint32_t>(s.channels) * (first.isMpeg1() ? 73728u : 36864u);
    s.bufferBytes = 2 * s.halfBytes;
    const snd::BufferDesc desc{kDeviceBufferFlags, s.bufferBytes, &s.format};
    if (host::Status st = owner->DirectSound->createBuffer(desc, &s.buffer); st != host::kOk) {
      s.buffer = nullptr;
      releaseResources(s);
      return fail(owner, KX_ERR_DIRECTSOUND, static_cast<std::uint32_t>(st));
    }
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    if (host::Status st = s.buffer->lock(0, 0, &p1, &n1, &p2, &n2, snd::kLockEntireBuffer);
        st != host::kOk || n1 != s.bufferBytes) {
      releaseResources(s);
      return fail(owner, KX_ERR_DIRECTSOUND, static_cast<std::uint32_t>(st));
    }
    s.bufferMemory = static_cast<std::uint8_t*>(p1);
  }
  if (first.layer != 3) {
    releaseResources(s);
    return fail(owner, KX_ERR_GENERAL);
  }
  s.decoder = std::make_unique<mpeg::Layer3Decoder>(s.channels);
  LengthMs = s.reader->lengthMs();
  Format = &s.format;
  Playing = 0;
  Progress = 0.0f;
  s.frameMs = static_cast<double>(s.samplesPerFrame) * 1000.0 / first.sampleRate;
  s.frameBytes = static_cast<std::uint32_t>(s.samplesPerFrame * s.channels * 2);

  if (Mode == KX_MODE_MEMORY) {
    // The caller allocates ceil(LengthMs) x bytes per millisecond (in single
    // precision, truncated); the decode never writes past that.
    const float bytesPerMs = static_cast<float>(s.format.avgBytesPerSecond / 1000.0);
    s.capacity = static_cast<std::uint64_t>(static_cast<float>(LengthMs) * bytesPerMs);
    s.written = 0;
    s.initialized = true;
    return 1;
  }

  prefill(s);
  DSBuffer = s.buffer;
  s.halfFrameMs = first.durationMs() / 2.0f;
  s.periodMs = static_cast<std::uint32_t>(std::lround(s.halfFrameMs));
  s.initialized = true;
  if (!registerStream(this, KX_STREAM_MP3)) {
    s.initialized = false;
    releaseResources(s);
    return fail(owner, KX_ERR_REGISTRY_FULL, 0);
  }
  return 1;
}

long MP3STREAM1::Play() {
  settle(this);
  Mp3State& s = *stateOf(this);
  if (!s.initialized) return fail(s.owner, KX_ERR_NOT_INITIALIZED);
  if (s.mode == KX_MODE_MEMORY) {
    if (s.playing) return 1;
    if (!s.output) return fail(s.owner, KX_ERR_INVALID_PARAMETER);
    joinWorker(s);
    s.playing = true;
    Playing = 1;
    s.worker = std::thread(decodeToMemory, &s);
    return 1;
  }
  if (s.playing && s.timer) return 1;  // already playing: a second timer would decode twice
  s.playing = true;
  Playing = 1;
  if (!s.timer) {
    host::timer::beginPeriod(kTimerResolutionMs);
    Mp3State* target = &s;
    s.timer = host::timer::start(
        s.periodMs, [target](host::timer::TimerId) { frameTick(target); }, host::timer::Kind::Periodic);
    if (!s.timer) {
      host::timer::endPeriod(kTimerResolutionMs);
      s.playing = false;
      Playing = 0;
      return fail(s.owner, KX_ERR_SYSTEM, ENOMEM);
    }
    host::sys::sleepMs(s.periodMs);
  }
  return 1;
}

long MP3STREAM1::Pause() {
  settle(this);
  Mp3State& s = *stateOf(this);
  if (!s.initialized) return fail(s.owner, KX_ERR_NOT_INITIALIZED);
  s.playing = false;
  Playing = 0;
  if (s.mode == KX_MODE_MEMORY) return 1;  // a decode that has started runs to its end
  s.buffer->stop();
  if (s.timer) {
    stopTimer(s);
    s.bufferStarted = false;
  }
  return 1;
}

long MP3STREAM1::Erase() {
  settle(this);
  Mp3State* s = stateOf(this);
  if (!s->initialized) return fail(s->owner, KX_ERR_NOT_INITIALIZED);
  releaseStream(this, true);
  return 1;
}

// Frees the stream object in either state; a stream that is not initialised
// still reports KX_ERR_NOT_INITIALIZED, as Erase does, but is not leaked.
long MP3STREAM1::Kill() {
  settle(this);
  Mp3State* s = stateOf(this);
  if (!s->initialized) {
    KORVAX1* owner = s->owner;
    delete s;
    delete this;
    return fail(owner, KX_ERR_NOT_INITIALIZED);
  }
  releaseStream(this, false);
  delete this;
  return 1;
}

long MP3STREAM1::RefreshDynamicUserInfo(unsigned long ms) {
  settle(this);
  Mp3State& s = *stateOf(this);
  if (!s.initialized) {
    // An erase at the end: the stream has stopped.
    if (ms) host::sys::sleepMs(static_cast<std::uint32_t>(ms));
    return fail(s.owner, KX_ERR_NOT_INITIALIZED);
  }
  Playing = s.playing ? 1 : 0;
  const std::uint32_t total = s.reader->totalLength();
  Progress =
      total ? static_cast<float>(s.readPosition.load(std::memory_order_relaxed)) / static_cast<float>(total)
            : 0.0f;
  BitRateInfo = s.bitRate.load(std::memory_order_relaxed);
  if (s.mode == KX_MODE_DEVICE) {
    std::int32_t volume = 0;
    if (s.buffer->getVolume(&volume) != host::kOk) return 0;
    CurrentVolume = linearFromAttenuation(volume);
  }
  if (ms) host::sys::sleepMs(static_cast<std::uint32_t>(ms));
  return 1;
}

long MP3STREAM1::SetPrimaryDSBuffer(unsigned long k) {
  settle(this);
  Mp3State& s = *stateOf(this);
  if (!s.initialized) return fail(s.owner, KX_ERR_NOT_INITIALIZED);
  if (Mode != KX_MODE_DEVICE || !s.owner->PrimaryBuffer) return fail(s.owner, KX_ERR_INVALID_PARAMETER);
  const snd::PcmFormat standard{snd::kFormatPcm, 2, 44100, 176400, 4, 16, 0};
  const host::Status st = s.owner->PrimaryBuffer->setFormat(k == 1 ? standard : s.format);
  if (st != host::kOk) return fail(s.owner, KX_ERR_DIRECTSOUND, static_cast<std::uint32_t>(st));
  return 1;
}

long MP3STREAM1::SetVolume(float volume) {
  settle(this);
  Mp3State& s = *stateOf(this);
  if (!s.initialized) return fail(s.owner, KX_ERR_NOT_INITIALIZED);
  if (s.mode != KX_MODE_DEVICE) return fail(s.owner, KX_ERR_INVALID_PARAMETER);
  if (!(volume >= -1.0f && volume <= 1.0f)) return fail(s.owner, KX_ERR_OUT_OF_RANGE);
  return s.buffer->setVolume(attenuationFromLinear(volume)) == host::kOk ? 1 : 0;
}

long MP3STREAM1::SetPanning(float panning) {
  settle(this);
  Mp3State& s = *stateOf(this);
  if (!s.initialized) return fail(s.owner, KX_ERR_NOT_INITIALIZED);
  if (s.mode != KX_MODE_DEVICE) return fail(s.owner, KX_ERR_INVALID_PARAMETER);
  if (!(panning >= -1.0f && panning <= 1.0f)) return fail(s.owner, KX_ERR_OUT_OF_RANGE);
  return s.buffer->setPan(panFromLinear(panning)) == host::kOk ? 1 : 0;
}

long MP3STREAM1::Seek(float fraction) {
  settle(this);
  Mp3State& s = *stateOf(this);
  if (!s.initialized) return fail(s.owner, KX_ERR_NOT_INITIALIZED);
  if (s.mode != KX_MODE_DEVICE) return fail(s.owner, KX_ERR_INVALID_PARAMETER);
  if (!(fraction >= 0.0f && fraction <= 1.0f)) return fail(s.owner, KX_ERR_OUT_OF_RANGE);
  Pause();
  const auto frame =
      static_cast<std::int32_t>(static_cast<float>(s.reader->estimatedFrameCount()) * fraction);
  s.exhausted = !s.reader->seekToFrame(frame);
  publishReaderState(s);
  // Main data of the frames before the new position is not in the reservoir:
  // frames that need it give no samples instead of noise.
  s.decoder->resetReservoir();
  prefill(s);
  return 1;
}
