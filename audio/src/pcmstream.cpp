// WAVSTREAM1 and RAWSTREAM1: PCM played through one device buffer, either
// holding all of the data or streamed through three one-second segments that
// the service thread refills one second ahead of the play cursor.
//
// Threads. The application calls the operations; the service thread (engine)
// refills segments and handles the ends of the data, under the registry lock
// and the stream's own lock, both taken without waiting; the end timer's
// callback only raises a flag and wakes the service thread, so killing it
// never waits on a lock. Neither background thread ever frees a stream: an
// end with KX_END_ERASE stops the buffer and leaves the erase to the
// application's next call on the stream, which finds the stream erased.
#include "pcmstream.h"

#include <host/sound.h>
#include <host/sync.h>
#include <host/timer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine.h"
#include "source.h"
#include "wavfile.h"

namespace kx {
namespace {

namespace snd = host::sound;
namespace sys = host::sys;

// Device buffer flags of both schemes: global focus, position notification,
// volume, pan and frequency control, static.
constexpr std::uint32_t kStreamBufferFlags = 0x81E2;
constexpr std::uint32_t kAllowedEndFlags = KX_END_LOOP | KX_END_ERASE | KX_STREAMING;
constexpr int kSegments = 3;
// How long Seek and the refresh wait for the stream's lock.
constexpr std::uint32_t kStreamLockWaitMs = 10000;

struct PcmState : StreamState {
  bool raw = false;
  // Copies of the caller's fields taken at Initialize.
  std::uint32_t mode = 0, sourceKind = 0, endFlags = 0;
  ByteSource source;
  std::uint64_t dataStart = 0;
  std::uint32_t dataSize = 0;
  snd::PcmFormat format{};
  bool streaming = false;
  std::uint32_t segmentBytes = 0;  // one second of data
  snd::Buffer* buffer = nullptr;
  sys::Handle events[kSegments] = {};
  int eventCount = 0;
  sys::Handle lock = 0;
  // Guarded by `lock`.
  std::int64_t playPosition = 0;
  bool justPositioned = false;
  bool endReached = false;
  host::timer::TimerId endTimer = 0;
  // Shared with the service thread and the end timer.
  std::atomic<bool> playing{false};
  std::atomic<bool> endDue{false};
  std::atomic<bool> erasePending{false};
};

template <class Record>
PcmState* stateOf(Record* r) {
  return static_cast<PcmState*>(static_cast<StreamState*>(r->State));
}

std::uint8_t silenceByte(const PcmState& s) {
  return s.format.bitsPerSample == 8 ? 0x80 : 0x00;
}

// Frees everything Initialize made (also after a failed Initialize).
void releaseResources(PcmState& s) {
  if (s.endTimer) {
    host::timer::kill(s.endTimer);
    s.endTimer = 0;
  }
  if (s.buffer) {
    s.buffer->stop();
    s.buffer->release();
    s.buffer = nullptr;
  }
  for (int i = 0; i < s.eventCount; ++i) sys::closeHandle(s.events[i]);
  s.eventCount = 0;
  if (s.lock) sys::closeHandle(s.lock);
  s.lock = 0;
  s.source.close();
  s.playing = false;
}

// Writes `bytes` bytes of `value` into the buffer from `offset`.
void fillBuffer(PcmState& s, std::uint32_t offset, std::uint32_t bytes, std::uint8_t value) {
  if (bytes == 0) return;
  void *p1 = nullptr, *p2 = nullptr;
  std::uint32_t n1 = 0, n2 = 0;
  if (s.buffer->lock(offset, bytes, &p1, &n1, &p2, &n2, 0) != host::kOk) return;
  std::memset(p1, value, n1);
  if (p2) std::memset(p2, value, n2);
  s.buffer->unlock(p1, n1, p2, n2);
}

void endTimerFired(PcmState* s) {
  s->endDue = true;
  wakeService();
}

void startEndTimer(PcmState& s, std::uint64_t delayMs) {
  if (s.endTimer) host::timer::kill(s.endTimer);
  PcmState* target = &s;
  s.endTimer = host::timer::start(
      static_cast<std::uint32_t>(std::max<std::uint64_t>(delayMs, 1)),
      [target](host::timer::TimerId) { endTimerFired(target); }, host::timer::Kind::OneShot);
}

// Reads data into segment `segment` (stream lock held). A short read is the
// end of the data: with KX_END_LOOP reading continues from the data start;
// otherwise the rest of the segment and the whole following one become
// silence and the end timer is started `extraMs` plus the remaining data's
// duration from now.
void fillSegment(PcmState& s, int segment, std::uint64_t extraMs) {
  void *p1 = nullptr, *p2 = nullptr;
  std::uint32_t n1 = 0, n2 = 0;
  const std::uint32_t offset = static_cast<std::uint32_t>(segment) * s.segmentBytes;
  if (s.buffer->lock(offset, s.segmentBytes, &p1, &n1, &p2, &n2, 0) != host::kOk) return;
  auto* out = static_cast<std::uint8_t*>(p1);
  const std::uint64_t dataEnd = s.dataStart + s.dataSize;
  std::uint32_t done = 0;
  bool wrapped = false;
  while (done < s.segmentBytes) {
    const std::uint64_t left = dataEnd > s.source.position() ? dataEnd - s.source.position() : 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(s.segmentBytes - done, left));
    const std::size_t got = want ? s.source.read(out + done, want) : 0;
    done += static_cast<std::uint32_t>(got);
    if (done == s.segmentBytes) break;
    if ((s.endFlags & KX_END_LOOP) && !wrapped && s.source.seek(s.dataStart)) {
      wrapped = got == 0;  // two empty reads in a row: nothing left to loop
      continue;
    }
    break;
  }
  if (done < s.segmentBytes) {
    std::memset(out + done, silenceByte(s), s.segmentBytes - done);
    s.endReached = true;
  }
  s.buffer->unlock(p1, n1, p2, n2);
  if (done < s.segmentBytes) {
    fillBuffer(s, static_cast<std::uint32_t>((segment + 1) % kSegments) * s.segmentBytes, s.segmentBytes,
               silenceByte(s));
    startEndTimer(s, done * 1000ull / s.format.avgBytesPerSecond + extraMs);
  } else {
    s.endReached = false;
  }
}

// Positions the stream at `offset` bytes of its data, stopped (stream lock
// taken here; it is re-entrant).
long positionAt(PcmState& s, std::uint32_t offset) {
  s.buffer->stop();
  s.playing = false;
  if (!s.streaming) {
    for (int i = 0; i < s.eventCount; ++i) sys::resetEvent(s.events[i]);
    const std::uint32_t last = s.dataSize - s.format.blockAlign;
    s.buffer->setCurrentPosition(std::min(offset, last));
    return 1;
  }
  if (sys::waitFor(s.lock, kStreamLockWaitMs) != sys::kWaitSignalled) {
    return fail(s.owner, KX_ERR_SYSTEM, sys::kWaitTimeout);
  }
  if (s.endTimer) {
    host::timer::kill(s.endTimer);
    s.endTimer = 0;
  }
  s.endDue = false;
  for (int i = 0; i < s.eventCount; ++i) sys::resetEvent(s.events[i]);
  s.playPosition = static_cast<std::int64_t>(offset) - (s.raw ? s.segmentBytes : 0);
  s.source.seek(s.dataStart + offset);
  s.justPositioned = true;
  fillSegment(s, 0, 0);
  s.buffer->setCurrentPosition(0);
  sys::releaseMutex(s.lock);
  return 1;
}

// Stop and rewind: the end of the data.
void stopAndRewind(PcmState& s) {
  positionAt(s, 0);
}

// The service thread's work on one stream (registry lock held).
void serviceVisit(void* stream, unsigned long) {
  auto* s = static_cast<PcmState*>(static_cast<StreamState*>(*static_cast<void**>(stream)));
  if (!s || !s->initialized || s->erasePending) return;
  if (!s->playing && !s->endDue) return;
  if (sys::waitFor(s->lock, 0) != sys::kWaitSignalled) return;
  if (s->endDue.exchange(false)) {
    s->playPosition = s->dataSize;
    if (s->endFlags & KX_END_ERASE) {
      s->buffer->stop();
      s->playing = false;
      s->erasePending = true;
    } else {
      stopAndRewind(*s);
    }
  } else if (s->playing && s->streaming) {
    for (int i = 0; i < kSegments; ++i) {
      if (sys::waitFor(s->events[i], 0) != sys::kWaitSignalled) continue;
      if (!s->justPositioned) s->playPosition = (s->playPosition + s->segmentBytes) % s->dataSize;
      s->justPositioned = false;
      // The cursor just reached segment i: refill the one after it.
      if (!s->endReached) fillSegment(*s, (i + 1) % kSegments, 1000);
      wakeService();  // another segment may be signalled too
      break;
    }
  } else if (s->playing && s->endFlags != KX_END_LOOP) {
    if (sys::waitFor(s->events[0], 0) == sys::kWaitSignalled) {
      if (s->endFlags & KX_END_ERASE) {
        s->buffer->stop();
        s->playing = false;
        s->erasePending = true;
      } else {
        stopAndRewind(*s);
      }
    }
  }
  sys::releaseMutex(s->lock);
}

struct Registration {
  Registration() {
    setServiceVisitor(KX_STREAM_WAV, serviceVisit);
    setServiceVisitor(KX_STREAM_RAW, serviceVisit);
  }
};
const Registration registration;
const StateFactoryRegistration wavFactory(KX_STREAM_WAV,
                                          [](KORVAX1*) -> StreamState* { return new PcmState; });
const StateFactoryRegistration rawFactory(KX_STREAM_RAW, [](KORVAX1*) -> StreamState* {
  auto* s = new PcmState;
  s->raw = true;
  return s;
});

// Releases an initialised stream (registry lock held across, so that the
// service thread never sees it half released) and gives the record fresh state.
template <class Record>
void releaseStream(Record* r, unsigned long id, bool freshState) {
  PcmState* s = stateOf(r);
  KORVAX1* owner = s->owner;
  {
    RegistryLock registry;
    releaseResources(*s);
    unregisterStream(r);
  }
  delete s;
  r->State = freshState ? newStreamState(id, owner) : nullptr;
}

// Completes an erase that a background thread left pending.
template <class Record>
void settle(Record* r, unsigned long id) {
  PcmState* s = stateOf(r);
  if (s->erasePending) releaseStream(r, id, true);
}

// Initialize, shared by both kinds after the caller's fields are checked and
// the source is open with its layout known.
template <class Record>
long finishInitialize(Record* r, PcmState& s, unsigned long id) {
  KORVAX1* owner = s.owner;
  // The raw kind reports device failures without a code.
  auto deviceFail = [&](host::Status status) {
    releaseResources(s);
    return s.raw ? 0L : fail(owner, KX_ERR_DIRECTSOUND, static_cast<std::uint32_t>(status));
  };
  if (!owner->DirectSound) {
    releaseResources(s);
    return fail(owner, KX_ERR_DIRECTSOUND, 0);
  }
  s.segmentBytes = s.format.avgBytesPerSecond;
  s.streaming = (s.endFlags & KX_STREAMING) && s.dataSize >= 3ull * s.segmentBytes;
  if (!s.streaming) s.endFlags &= ~KX_STREAMING;
  const std::uint32_t bytes = s.streaming ? kSegments * s.segmentBytes : s.dataSize;
  snd::BufferDesc desc{kStreamBufferFlags, bytes, &s.format};
  if (host::Status st = owner->DirectSound->createBuffer(desc, &s.buffer); st != host::kOk) {
    s.buffer = nullptr;
    return deviceFail(st);
  }
  void *p1 = nullptr, *p2 = nullptr;
  std::uint32_t n1 = 0, n2 = 0;
  if (host::Status st = s.buffer->lock(0, 0, &p1, &n1, &p2, &n2, snd::kLockEntireBuffer); st != host::kOk) {
    return deviceFail(st);
  }
  if (!s.streaming) {
    s.source.seek(s.dataStart);
    const std::size_t got = s.source.read(p1, n1);
    if (got < n1) std::memset(static_cast<std::uint8_t*>(p1) + got, silenceByte(s), n1 - got);
  }
  s.buffer->unlock(p1, n1, p2, n2);

  snd::NotifyPosition positions[kSegments];
  s.eventCount = s.streaming ? kSegments : 1;
  for (int i = 0; i < s.eventCount; ++i) {
    s.events[i] = sys::createEvent(false, false, wakeService);
    if (!s.events[i]) {
      s.eventCount = i;
      releaseResources(s);
      return fail(owner, KX_ERR_SYSTEM, ENOMEM);
    }
    positions[i].event = s.events[i];
    positions[i].offset = s.streaming ? static_cast<std::uint32_t>(i) * s.segmentBytes : s.dataSize - 1;
  }
  if (host::Status st =
          s.buffer->setNotificationPositions(positions, static_cast<std::uint32_t>(s.eventCount));
      st != host::kOk) {
    return deviceFail(st);
  }
  s.lock = sys::createMutex(false);
  if (!s.lock) {
    releaseResources(s);
    return fail(owner, KX_ERR_SYSTEM, ENOMEM);
  }
  r->LengthMs = static_cast<std::uint32_t>(s.dataSize * 1000ull / s.format.avgBytesPerSecond);
  r->Playing = 0;
  r->Progress = 0.0f;
  // Marked before it is entered, so that the service thread, which sees it
  // only through the registry, never reads the flag while it changes.
  s.initialized = true;
  if (!registerStream(r, id)) {
    s.initialized = false;
    releaseResources(s);
    return fail(owner, KX_ERR_REGISTRY_FULL, 0);
  }
  if (!positionAt(s, 0)) {
    releaseStream(r, id, true);
    return 0;
  }
  return 1;
}

// Checks the caller's fields and opens the source (common part of Initialize).
template <class Record>
long beginInitialize(Record* r, PcmState& s) {
  KORVAX1* owner = s.owner;
  if (s.initialized) return fail(owner, KX_ERR_ALREADY_INITIALIZED);
  if ((r->EndFlags & ~kAllowedEndFlags) || r->Mode != KX_MODE_DEVICE ||
      (r->Source != KX_SOURCE_FILE && r->Source != KX_SOURCE_MEMORY)) {
    return fail(owner, KX_ERR_INVALID_PARAMETER);
  }
  s.mode = r->Mode;
  s.sourceKind = r->Source;
  s.endFlags = r->EndFlags;
  if (r->Source == KX_SOURCE_FILE) {
    if (!s.source.openFile(r->FileName))
      return fail(owner, KX_ERR_FILE_OPEN, static_cast<std::uint32_t>(errno));
  } else {
    s.source.openMemory(r->SourceData, r->SourceData ? r->SourceSize : 0);
  }
  return 1;
}

template <class Record>
long play(Record* r, unsigned long id) {
  settle(r, id);
  PcmState* s = stateOf(r);
  if (!s->initialized) return fail(s->owner, KX_ERR_NOT_INITIALIZED);
  if (s->playing) return fail(s->owner, KX_ERR_ALREADY_PLAYING);
  s->buffer->play((s->streaming || (s->endFlags & KX_END_LOOP)) ? snd::kPlayLooping : 0);
  s->playing = true;
  r->Playing = 1;
  return 1;
}

template <class Record>
long pause(Record* r, unsigned long id) {
  settle(r, id);
  PcmState* s = stateOf(r);
  if (!s->initialized) return fail(s->owner, KX_ERR_NOT_INITIALIZED);
  s->buffer->stop();
  s->playing = false;
  r->Playing = 0;
  return 1;
}

template <class Record>
long erase(Record* r, unsigned long id) {
  settle(r, id);
  PcmState* s = stateOf(r);
  if (!s->initialized) return fail(s->owner, KX_ERR_NOT_INITIALIZED);
  releaseStream(r, id, true);
  return 1;
}

// Frees the stream object in either state; a stream that is not initialised
// still reports KX_ERR_NOT_INITIALIZED, as Erase does, but is not leaked.
template <class Record>
long kill(Record* r, unsigned long id) {
  settle(r, id);
  PcmState* s = stateOf(r);
  if (!s->initialized) {
    KORVAX1* owner = s->owner;
    delete s;
    delete r;
    return fail(owner, KX_ERR_NOT_INITIALIZED);
  }
  releaseStream(r, id, false);
  delete r;
  return 1;
}

template <class Record>
long seek(Record* r, unsigned long id, float fraction) {
  settle(r, id);
  PcmState* s = stateOf(r);
  if (!s->initialized) return fail(s->owner, KX_ERR_NOT_INITIALIZED);
  const bool inRange =
      s->raw ? (fraction >= 0.0f && fraction <= 1.0f) : (fraction >= 0.0f && fraction < 1.0f);
  if (!inRange) return fail(s->owner, KX_ERR_OUT_OF_RANGE);
  std::uint64_t offset = static_cast<std::uint64_t>(static_cast<double>(s->dataSize) * fraction);
  offset = std::min<std::uint64_t>(offset, s->dataSize);
  offset -= offset % s->format.blockAlign;
  r->Playing = 0;
  return positionAt(*s, static_cast<std::uint32_t>(offset));
}

template <class Record>
long setVolume(Record* r, unsigned long id, float volume) {
  settle(r, id);
  PcmState* s = stateOf(r);
  if (!s->initialized) return fail(s->owner, KX_ERR_NOT_INITIALIZED);
  if (s->raw && !(volume >= 0.0f && volume <= 1.0f)) return fail(s->owner, KX_ERR_OUT_OF_RANGE);
  const host::Status st = s->buffer->setVolume(attenuationFromLinear(volume));
  if (st != host::kOk) return fail(s->owner, KX_ERR_DIRECTSOUND, static_cast<std::uint32_t>(st));
  return 1;
}

template <class Record>
long setPanning(Record* r, unsigned long id, float panning) {
  settle(r, id);
  PcmState* s = stateOf(r);
  if (!s->initialized) return fail(s->owner, KX_ERR_NOT_INITIALIZED);
  if (s->raw && !(panning >= -1.0f && panning <= 1.0f)) return fail(s->owner, KX_ERR_OUT_OF_RANGE);
  const host::Status st = s->buffer->setPan(panFromLinear(panning));
  if (st != host::kOk) return fail(s->owner, KX_ERR_DIRECTSOUND, static_cast<std::uint32_t>(st));
  return 1;
}

template <class Record>
long setPrimary(Record* r, unsigned long id, unsigned long k) {
  settle(r, id);
  PcmState* s = stateOf(r);
  if (!s->initialized) return fail(s->owner, KX_ERR_NOT_INITIALIZED);
  if (r->Mode != KX_MODE_DEVICE || !s->owner->PrimaryBuffer) {
    return s->raw ? 0L : fail(s->owner, KX_ERR_INVALID_PARAMETER);
  }
  const snd::PcmFormat standard{snd::kFormatPcm, 2, 44100, 176400, 4, 16, 0};
  const host::Status st = s->owner->PrimaryBuffer->setFormat(k == 1 ? standard : s->format);
  if (st != host::kOk)
    return s->raw ? 0L : fail(s->owner, KX_ERR_DIRECTSOUND, static_cast<std::uint32_t>(st));
  return 1;
}

template <class Record>
long refresh(Record* r, unsigned long id, unsigned long ms) {
  settle(r, id);
  PcmState* s = stateOf(r);
  if (!s->initialized) return fail(s->owner, KX_ERR_NOT_INITIALIZED);
  r->Playing = s->playing ? 1 : 0;
  if (s->streaming) {
    if (sys::waitFor(s->lock, kStreamLockWaitMs) == sys::kWaitSignalled) {
      const std::int64_t position = std::max<std::int64_t>(s->playPosition, 0);
      sys::releaseMutex(s->lock);
      r->Progress = static_cast<float>(position) / static_cast<float>(s->dataSize);
    }
  } else {
    std::uint32_t cursor = 0;
    if (s->buffer->getCurrentPosition(&cursor, nullptr) == host::kOk) {
      r->Progress = static_cast<float>(cursor) / static_cast<float>(s->dataSize);
    }
  }
  std::int32_t volume = 0;
  const host::Status st = s->buffer->getVolume(&volume);
  if (st != host::kOk)
    return s->raw ? 0L : fail(s->owner, KX_ERR_DIRECTSOUND, static_cast<std::uint32_t>(st));
  r->CurrentVolume = linearFromAttenuation(volume);
  if (ms) sys::sleepMs(static_cast<std::uint32_t>(ms));
  return 1;
}

}  // namespace

// Test seam: the layout of an initialised WAV or RAW stream.
bool pcmStreamIsStreaming(const void* stream) {
  auto* s = static_cast<const PcmState*>(static_cast<const StreamState*>(*static_cast<void* const*>(stream)));
  return s && s->initialized && s->streaming;
}

}  // namespace kx

using namespace kx;

// ---------------------------------------------------------------------------
// WAVSTREAM1

long WAVSTREAM1::Initialize() {
  settle(this, KX_STREAM_WAV);
  PcmState& s = *stateOf(this);
  if (!beginInitialize(this, s)) return 0;
  WavLayout layout;
  if (!readWavLayout(s.source, layout)) {
    s.source.close();
    return fail(s.owner, KX_ERR_FORMAT);
  }
  s.format = layout.format;
  s.dataStart = layout.dataStart;
  s.dataSize = layout.dataSize;
  DataSize = s.dataSize;
  if (!finishInitialize(this, s, KX_STREAM_WAV)) return 0;
  Format = &s.format;
  return 1;
}
long WAVSTREAM1::Play() {
  return play(this, KX_STREAM_WAV);
}
long WAVSTREAM1::Pause() {
  return pause(this, KX_STREAM_WAV);
}
long WAVSTREAM1::Kill() {
  return kill(this, KX_STREAM_WAV);
}
long WAVSTREAM1::Erase() {
  return erase(this, KX_STREAM_WAV);
}
long WAVSTREAM1::RefreshDynamicUserInfo(unsigned long ms) {
  return refresh(this, KX_STREAM_WAV, ms);
}
long WAVSTREAM1::SetPrimaryDSBuffer(unsigned long k) {
  return setPrimary(this, KX_STREAM_WAV, k);
}
long WAVSTREAM1::SetVolume(float volume) {
  return setVolume(this, KX_STREAM_WAV, volume);
}
long WAVSTREAM1::Seek(float fraction) {
  return seek(this, KX_STREAM_WAV, fraction);
}
long WAVSTREAM1::SetPanning(float panning) {
  return setPanning(this, KX_STREAM_WAV, panning);
}

// ---------------------------------------------------------------------------
// RAWSTREAM1

long RAWSTREAM1::Initialize() {
  settle(this, KX_STREAM_RAW);
  PcmState& s = *stateOf(this);
  if (s.initialized) return fail(s.owner, KX_ERR_ALREADY_INITIALIZED);
  if (!Format) return fail(s.owner, KX_ERR_INVALID_PARAMETER);
  if (!playablePcm(*Format) || Format->formatTag != snd::kFormatPcm) return fail(s.owner, KX_ERR_FORMAT);
  if (!beginInitialize(this, s)) return 0;
  s.format = *Format;
  s.format.extraSize = 0;
  s.dataStart = 0;
  const std::uint64_t whole = std::min<std::uint64_t>(s.source.size(), 0xFFFFFFFFu);
  s.dataSize = static_cast<std::uint32_t>(whole - whole % s.format.blockAlign);
  if (s.dataSize == 0) {
    s.source.close();
    return fail(s.owner, KX_ERR_FORMAT);
  }
  return finishInitialize(this, s, KX_STREAM_RAW);
}
long RAWSTREAM1::Play() {
  return play(this, KX_STREAM_RAW);
}
long RAWSTREAM1::Pause() {
  return pause(this, KX_STREAM_RAW);
}
long RAWSTREAM1::Kill() {
  return kill(this, KX_STREAM_RAW);
}
long RAWSTREAM1::Erase() {
  return erase(this, KX_STREAM_RAW);
}
long RAWSTREAM1::RefreshDynamicUserInfo(unsigned long ms) {
  return refresh(this, KX_STREAM_RAW, ms);
}
long RAWSTREAM1::SetPrimaryDSBuffer(unsigned long k) {
  return setPrimary(this, KX_STREAM_RAW, k);
}
long RAWSTREAM1::SetVolume(float volume) {
  return setVolume(this, KX_STREAM_RAW, volume);
}
long RAWSTREAM1::Seek(float fraction) {
  return seek(this, KX_STREAM_RAW, fraction);
}
long RAWSTREAM1::SetPanning(float panning) {
  return setPanning(this, KX_STREAM_RAW, panning);
}
long RAWSTREAM1::SetFrequency(unsigned long hertz) {
  settle(this, KX_STREAM_RAW);
  PcmState* s = stateOf(this);
  if (!s->initialized) return fail(s->owner, KX_ERR_NOT_INITIALIZED);
  const std::uint32_t hz = hertz > 0xFFFFFFFFul ? 0xFFFFFFFFu : static_cast<std::uint32_t>(hertz);
  const host::Status st = s->buffer->setFrequency(hz);
  if (st != host::kOk) return fail(s->owner, KX_ERR_DIRECTSOUND, static_cast<std::uint32_t>(st));
  return 1;
}
