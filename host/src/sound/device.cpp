// The sound device and its buffers over the mixer core, with three outputs:
// SDL audio, a real-time null output (a thread consuming 10 ms blocks at fixed
// deadlines), and a stepped null output driven by advance().
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "../sys/sdl_support.h"
#include "mixer.h"

namespace host::sound {
namespace {

// Frames per block: SDL asks for this many; the real-time null output mixes
// 10 ms blocks.
constexpr std::uint16_t kSdlBlockFrames = 512;
// Ten milliseconds of output frames; a 44100 Hz output rate gives 441 frames per block.
constexpr std::size_t kNullBlockFrames = kOutputRate / 100;
// The largest buffer a caller may create.
constexpr std::uint32_t kMaxBufferBytes = 0x0FFFFFFF;

std::mutex gFactoryMutex;
Device::DefaultFactory gDefaultFactory;

// Accepts only mono or stereo at 8 or 16 bits, with a rate inside the frequency limits. blockAlign
// must be exactly one frame: stereo 16-bit needs 2 * 16 / 8 = 4. avgBytesPerSecond is not checked
// here; setFormat checks it separately.
bool validFormat(const PcmFormat& f) {
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
  if (f.samplesPerSecond < kFrequencyMin || f.samplesPerSecond > kFrequencyMax) return false;
  return true;
}

}  // namespace

// The creator holds the first reference. The core sits behind a shared_ptr that each buffer also
// holds, so buffers can outlive their device and still reach the voice list.
struct Device::Impl {
  Device* self = nullptr;
  std::atomic<std::uint32_t> refs{1};
  std::shared_ptr<Core> core = std::make_shared<Core>();
  // Stays true until openSdl succeeds, so a device built by createNull, or one whose SDL open
  // failed, reports isNull.
  bool null = true;
  NullMode nullMode = NullMode::Stepped;
  SDL_AudioDeviceID sdlDevice = 0;
  Buffer* primary = nullptr;
  const void* window = nullptr;
  CoopLevel coop = CoopLevel::Normal;

  // Real-time null output.
  std::thread thread;
  std::mutex threadMutex;
  std::condition_variable threadWake;
  bool stopThread = false;

  // Runs on SDL's audio thread. len is in bytes, and frames are len / (channels * 2): with stereo
  // output, 2048 bytes give 512 frames.
  static void sdlCallback(void* user, Uint8* stream, int len) {
    auto* core = static_cast<Core*>(user);
    core->mixBlock(reinterpret_cast<std::int16_t*>(stream),
                   static_cast<std::size_t>(len) / (kOutputChannels * sizeof(std::int16_t)));
  }

  bool openSdl() {
    if (!detail::initSdl(SDL_INIT_AUDIO)) return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(kOutputChannels);
    want.samples = kSdlBlockFrames;
    want.callback = &Impl::sdlCallback;
    // A raw pointer to the core. The Impl keeps the core alive, and release closes the SDL device
    // before the Impl is deleted.
    want.userdata = core.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts when the output differs.
    sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sdlDevice == 0) return false;
    null = false;
    // The device opens paused, and callbacks begin only after this unpause.
    SDL_PauseAudioDevice(sdlDevice, 0);
    return true;
  }

  // Each deadline is the previous one plus 10 ms rather than now plus 10 ms, so late wakeups do
  // not pile up as drift. The wait returns early only when stopThread is set. The thread mixes
  // with threadMutex released, so closeOutput can take that mutex to stop it without waiting
  // behind a mix.
  void startRealTimeNull() {
    thread = std::thread([this] {
      std::vector<std::int16_t> block(kNullBlockFrames * kOutputChannels);
      auto due = std::chrono::steady_clock::now();
      std::unique_lock lock(threadMutex);
      while (!stopThread) {
        due += std::chrono::milliseconds(10);
        if (threadWake.wait_until(lock, due, [&] { return stopThread; })) break;
        lock.unlock();
        // The mixed block is thrown away except for what mixBlock hands to the capture sink and
        // the notification events.
        core->mixBlock(block.data(), kNullBlockFrames);
        lock.lock();
        // Far behind (a stopped process, a debugger): start afresh.
        if (std::chrono::steady_clock::now() - due > std::chrono::seconds(1))
          due = std::chrono::steady_clock::now();
      }
    });
  }

  // Closing the output first keeps the callback or the thread from touching the core once the
  // device is torn down.
  void closeOutput() {
    if (sdlDevice) {
      SDL_CloseAudioDevice(sdlDevice);
      sdlDevice = 0;
    }
    if (thread.joinable()) {
      {
        // stopThread is written under threadMutex, so the thread sees it either in the wait
        // predicate or at the top of its loop; the notify cuts short a pending 10 ms wait.
        std::lock_guard lock(threadMutex);
        stopThread = true;
      }
      threadWake.notify_all();
      thread.join();
    }
  }

  // Links the Impl and the Device both ways; the new device holds one reference.
  static Device* make() {
    auto* impl = new Impl;
    auto* device = new Device(impl);
    impl->self = device;
    return device;
  }
};

Device::Device(Impl* impl) : impl_(impl) {}
Device::~Device() {
  delete impl_;
}

// The factory runs with gFactoryMutex held, so it must not call setDefaultFactory. Without a
// factory this call never fails: if SDL cannot open, the device falls back to a real-time null
// output.
Status Device::createDefault(Device** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  {
    std::lock_guard lock(gFactoryMutex);
    if (gDefaultFactory) return gDefaultFactory(out);
  }
  Device* device = Impl::make();
  if (!device->impl_->openSdl()) {
    device->impl_->null = true;
    device->impl_->nullMode = NullMode::RealTime;
    device->impl_->startRealTimeNull();
  }
  *out = device;
  return kOk;
}

// In Stepped mode no thread is started; mixing happens only through advance.
Status Device::createNull(NullMode mode, Device** out) {
  if (!out) return E_INVALIDARG;
  Device* device = Impl::make();
  device->impl_->nullMode = mode;
  if (mode == NullMode::RealTime) device->impl_->startRealTimeNull();
  *out = device;
  return kOk;
}

void Device::setDefaultFactory(DefaultFactory factory) {
  std::lock_guard lock(gFactoryMutex);
  gDefaultFactory = std::move(factory);
}

// Checks the arguments and stores the window and level; an unknown level or a null window is
// rejected.
Status Device::setCooperativeLevel(const void* window, CoopLevel level) {
  if (!window) return E_INVALIDARG;
  if (level != CoopLevel::Normal && level != CoopLevel::Priority && level != CoopLevel::Exclusive) {
    return E_INVALIDARG;
  }
  impl_->window = window;
  impl_->coop = level;
  return kOk;
}

Status Device::createBuffer(const BufferDesc& desc, Buffer** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // One primary buffer per device, created on first request. Its format starts as stereo 16-bit at
  // 22050 Hz. It has no sample memory and is never placed in voices, so it is never mixed.
  if (desc.flags & kCapPrimaryBuffer) {
    if (desc.bytes != 0 || desc.format) return E_INVALIDARG;
    if (!impl_->primary) {
      auto* b = new Buffer::Impl;
      b->core = impl_->core;
      b->primary = true;
      b->flags = desc.flags;
      b->format = PcmFormat{kFormatPcm, 2, 22050, 88200, 4, 16, 0};
      impl_->primary = new Buffer(b);
      b->self = impl_->primary;
      // The device keeps the first reference; the caller gets its own.
    }
    // The Impl's refs start at 1 for the device; this addRef is the caller's, so each request
    // hands out one more reference.
    impl_->primary->addRef();
    *out = impl_->primary;
    return kOk;
  }
  // The checks run in order: a missing format, zero bytes or too many bytes give E_INVALIDARG; a
  // non-PCM or invalid format gives kErrBadFormat; fewer bytes than one frame gives E_INVALIDARG.
  if (!desc.format || desc.bytes == 0 || desc.bytes > kMaxBufferBytes) return E_INVALIDARG;
  if (desc.format->formatTag != kFormatPcm || !validFormat(*desc.format)) return kErrBadFormat;
  if (desc.bytes < desc.format->blockAlign) return E_INVALIDARG;
  auto* b = new Buffer::Impl;
  b->core = impl_->core;
  b->flags = desc.flags;
  b->format = *desc.format;
  b->format.extraSize = 0;
  b->data =
      std::make_shared<std::vector<std::uint8_t>>(desc.bytes, desc.format->bitsPerSample == 8 ? 0x80 : 0);
  // A trailing partial frame is ignored: 10 bytes at blockAlign 4 give 2 frames.
  b->frames = desc.bytes / desc.format->blockAlign;
  auto* buffer = new Buffer(b);
  b->self = buffer;
  {
    // voices is read by the mixer on another thread, so it is only changed under the core mutex.
    std::lock_guard lock(impl_->core->m);
    impl_->core->voices.push_back(b);
  }
  *out = buffer;
  return kOk;
}

// The duplicate shares the sample memory and copies volume, pan, frequency and the lost flag. Its
// position, play state and notifications start fresh. The original must belong to this device's
// core and must not be the primary.
Status Device::duplicateBuffer(Buffer* original, Buffer** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!original || original->impl_->primary || original->impl_->core != impl_->core) return E_INVALIDARG;
  const Buffer::Impl& o = *original->impl_;
  auto* b = new Buffer::Impl;
  b->core = impl_->core;
  b->flags = o.flags;
  b->format = o.format;
  b->data = o.data;
  b->frames = o.frames;
  {
    std::lock_guard lock(impl_->core->m);
    b->volume = o.volume;
    b->pan = o.pan;
    b->frequency = o.frequency;
    b->lost = o.lost;
    b->updateGains();
    impl_->core->voices.push_back(b);
  }
  auto* buffer = new Buffer(b);
  b->self = buffer;
  *out = buffer;
  return kOk;
}

// While inactive, mixBlock silences voices without a sticky or global focus flag but still
// advances their positions.
void Device::setApplicationActive(bool active) {
  std::lock_guard lock(impl_->core->m);
  impl_->core->active = active;
}

bool Device::isNull() const {
  return impl_->null;
}

// Returns 0 and mixes nothing unless this is a Stepped null device. stereoOut may be null, in
// which case the block only reaches the capture sink, if one is set.
std::size_t Device::advance(std::size_t frames, std::int16_t* stereoOut) {
  if (!impl_->null || impl_->nullMode != NullMode::Stepped) return 0;
  impl_->core->mixBlock(stereoOut, frames);
  return frames;
}

std::uint64_t Device::framesMixed() const {
  return impl_->core->framesMixed.load();
}

// mixBlock copies the sink under the core mutex and calls it after unlocking, so replacing the
// sink here does not race with a call that is running.
void Device::setCaptureSink(CaptureSink sink) {
  std::lock_guard lock(impl_->core->m);
  impl_->core->sink = std::move(sink);
}

// Only voices are marked, so the primary is unaffected. Marked buffers stop playing, refuse lock
// and play with kErrBufferLost, and need restore.
void Device::loseAllBuffers() {
  std::lock_guard lock(impl_->core->m);
  for (Buffer::Impl* v : impl_->core->voices) {
    v->lost = true;
    v->playing = false;
  }
}

std::uint32_t Device::addRef() {
  return ++impl_->refs;
}

// When the count reaches zero, the output is stopped first so no mixing pass can be running. Then
// the device's own reference to the primary is dropped. The core lives on while any buffer still
// holds it.
std::uint32_t Device::release() {
  const std::uint32_t left = --impl_->refs;
  if (left == 0) {
    impl_->closeOutput();
    if (impl_->primary) impl_->primary->release();
    delete this;
  }
  return left;
}

// ---------------------------------------------------------------------------
// Buffer

Buffer::Buffer(Impl* impl) : impl_(impl) {}
Buffer::~Buffer() {
  delete impl_;
}

// The range may wrap past the end into two parts. With size 1000, offset 900 and 300 bytes, part1
// covers 900..999 (100 bytes) and part2 covers 0..199 (200 bytes). kLockEntireBuffer is applied
// after the write-cursor offset and overrides it.
Status Buffer::lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1,
                    void** part2, std::uint32_t* bytes2, std::uint32_t flags) {
  Impl& b = *impl_;
  if (!part1 || !bytes1) return E_INVALIDARG;
  *part1 = nullptr;
  *bytes1 = 0;
  if (part2) *part2 = nullptr;
  if (bytes2) *bytes2 = 0;
  // Rejected before data is read, because the primary has no sample memory.
  if (b.primary) return kErrInvalidCall;
  const std::uint32_t size = static_cast<std::uint32_t>(b.data->size());
  {
    std::lock_guard lock(b.core->m);
    if (b.lost) return kErrBufferLost;
    if (flags & kLockFromWriteCursor) {
      // The write cursor is 512 frames ahead of the play cursor, wrapping modulo the size. At
      // blockAlign 4 with the play cursor at frame 100, that gives (400 + 2048) % size.
      std::uint32_t play = static_cast<std::uint32_t>(b.position >> 32) * b.format.blockAlign;
      offset = (play + kSdlBlockFrames * b.format.blockAlign) % size;
    }
  }
  if (flags & kLockEntireBuffer) {
    offset = 0;
    bytes = size;
  }
  // bytes may not exceed the size, so a range wraps at most once.
  if (bytes == 0 || bytes > size || offset >= size) return E_INVALIDARG;
  std::uint8_t* base = b.data->data();
  const std::uint32_t first = std::min(bytes, size - offset);
  if (first < bytes && (!part2 || !bytes2)) return E_INVALIDARG;
  *part1 = base + offset;
  *bytes1 = first;
  if (first < bytes) {
    *part2 = base;
    *bytes2 = bytes - first;
  }
  return kOk;
}

// Samples are written in place, so unlock only checks that each part lies inside the sample
// memory. A null part must have a count of 0, and a pointer exactly at the end is allowed only
// with a count of 0.
Status Buffer::unlock(void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2) {
  Impl& b = *impl_;
  if (b.primary) return kErrInvalidCall;
  const std::uint8_t* begin = b.data->data();
  const std::uint8_t* end = begin + b.data->size();
  auto inside = [&](void* p, std::uint32_t n) {
    if (!p) return n == 0;
    auto* q = static_cast<const std::uint8_t*>(p);
    return q >= begin && q <= end && n <= static_cast<std::size_t>(end - q);
  };
  if (!inside(part1, bytes1) || !inside(part2, bytes2)) return E_INVALIDARG;
  // Taking the mixer's lock orders the writes before the next mixing pass.
  std::lock_guard lock(b.core->m);
  return kOk;
}

// Calling play on the primary succeeds and does nothing. Looping is set anew from the flags on
// each call, and position is kept, so a stopped buffer resumes where it was.
Status Buffer::play(std::uint32_t flags) {
  Impl& b = *impl_;
  std::lock_guard lock(b.core->m);
  if (b.primary) return kOk;
  if (b.lost) return kErrBufferLost;
  b.looping = (flags & kPlayLooping) != 0;
  b.playing = true;
  return kOk;
}

// Keeps the position, so a later play continues from it.
Status Buffer::stop() {
  Impl& b = *impl_;
  std::lock_guard lock(b.core->m);
  b.playing = false;
  return kOk;
}

Status Buffer::getCurrentPosition(std::uint32_t* playCursor, std::uint32_t* writeCursor) {
  Impl& b = *impl_;
  if (b.primary) return kErrInvalidCall;
  std::lock_guard lock(b.core->m);
  const std::uint32_t size = static_cast<std::uint32_t>(b.data->size());
  // Only the whole-frame part of the position counts: frame 100 at blockAlign 4 gives byte 400.
  // While stopped, the write cursor equals the play cursor.
  const std::uint32_t play = static_cast<std::uint32_t>(b.position >> 32) * b.format.blockAlign;
  if (playCursor) *playCursor = play;
  if (writeCursor) *writeCursor = b.playing ? (play + kSdlBlockFrames * b.format.blockAlign) % size : play;
  return kOk;
}

Status Buffer::setCurrentPosition(std::uint32_t offset) {
  Impl& b = *impl_;
  if (b.primary) return kErrInvalidCall;
  std::lock_guard lock(b.core->m);
  if (offset >= b.data->size()) return E_INVALIDARG;
  // Rounds down to a frame boundary and clears the fraction: offset 401 at blockAlign 4 gives
  // frame 100.
  b.position = static_cast<std::uint64_t>(offset / b.format.blockAlign) << 32;
  return kOk;
}

Status Buffer::getStatus(std::uint32_t* status) {
  if (!status) return E_INVALIDARG;
  Impl& b = *impl_;
  std::lock_guard lock(b.core->m);
  std::uint32_t s = 0;
  // The looping bit is reported only while the buffer is playing.
  if (b.playing) s |= kStatusPlaying | (b.looping ? kStatusLooping : 0);
  if (b.lost) s |= kStatusLost;
  *status = s;
  return kOk;
}

Status Buffer::restore() {
  Impl& b = *impl_;
  std::lock_guard lock(b.core->m);
  // Restoring a buffer that is not lost changes nothing. After a restore the buffers stay stopped.
  if (b.lost) {
    // Every duplicate shares the memory; it comes back blank for all of them.
    std::fill(b.data->begin(), b.data->end(), b.format.bitsPerSample == 8 ? 0x80 : 0);
    for (Impl* v : b.core->voices) {
      if (v->data == b.data) v->lost = false;
    }
  }
  return kOk;
}

Status Buffer::setVolume(std::int32_t volumeCentibels) {
  Impl& b = *impl_;
  // The primary accepts volume and pan without the control flag.
  if (!(b.flags & kCapCtrlVolume) && !b.primary) return kErrControlUnavailable;
  if (volumeCentibels < kVolumeMin || volumeCentibels > kVolumeMax) return E_INVALIDARG;
  std::lock_guard lock(b.core->m);
  b.volume = volumeCentibels;
  b.updateGains();
  return kOk;
}

Status Buffer::getVolume(std::int32_t* volumeCentibels) {
  Impl& b = *impl_;
  if (!volumeCentibels) return E_INVALIDARG;
  if (!(b.flags & kCapCtrlVolume) && !b.primary) return kErrControlUnavailable;
  std::lock_guard lock(b.core->m);
  *volumeCentibels = b.volume;
  return kOk;
}

Status Buffer::setPan(std::int32_t pan) {
  Impl& b = *impl_;
  if (!(b.flags & kCapCtrlPan) && !b.primary) return kErrControlUnavailable;
  if (pan < kPanLeft || pan > kPanRight) return E_INVALIDARG;
  std::lock_guard lock(b.core->m);
  b.pan = pan;
  b.updateGains();
  return kOk;
}

Status Buffer::getPan(std::int32_t* pan) {
  Impl& b = *impl_;
  if (!pan) return E_INVALIDARG;
  if (!(b.flags & kCapCtrlPan) && !b.primary) return kErrControlUnavailable;
  std::lock_guard lock(b.core->m);
  *pan = b.pan;
  return kOk;
}

Status Buffer::setFrequency(std::uint32_t hertz) {
  Impl& b = *impl_;
  if (b.primary) return kErrInvalidCall;
  if (!(b.flags & kCapCtrlFrequency)) return kErrControlUnavailable;
  // 0 is allowed and means the format's own rate; getFrequency reports that effective rate.
  if (hertz != 0 && (hertz < kFrequencyMin || hertz > kFrequencyMax)) return E_INVALIDARG;
  std::lock_guard lock(b.core->m);
  b.frequency = hertz;
  return kOk;
}

Status Buffer::getFrequency(std::uint32_t* hertz) {
  Impl& b = *impl_;
  if (!hertz) return E_INVALIDARG;
  if (b.primary) return kErrInvalidCall;
  if (!(b.flags & kCapCtrlFrequency)) return kErrControlUnavailable;
  std::lock_guard lock(b.core->m);
  *hertz = b.rate();
  return kOk;
}

Status Buffer::setFormat(const PcmFormat& format) {
  Impl& b = *impl_;
  if (!b.primary) return kErrInvalidCall;
  if (format.formatTag != kFormatPcm || !validFormat(format)) return kErrBadFormat;
  // Stricter than createBuffer: avgBytesPerSecond must equal the rate times the frame size, so
  // 22050 Hz at 4 bytes needs 88200.
  if (format.avgBytesPerSecond != format.samplesPerSecond * format.blockAlign) return kErrBadFormat;
  std::lock_guard lock(b.core->m);
  b.format = format;
  b.format.extraSize = 0;
  return kOk;
}

Status Buffer::getFormat(PcmFormat* format) {
  if (!format) return E_INVALIDARG;
  Impl& b = *impl_;
  std::lock_guard lock(b.core->m);
  *format = b.format;
  return kOk;
}

// Offsets are in bytes; the mixer turns them into frames. The offsets are checked before anything
// changes. A count of 0 clears the list. The list cannot be changed while the buffer plays.
Status Buffer::setNotificationPositions(const NotifyPosition* positions, std::uint32_t count) {
  Impl& b = *impl_;
  if (b.primary) return kErrInvalidCall;
  if (!(b.flags & kCapCtrlPositionNotify)) return kErrControlUnavailable;
  if (count > 0 && !positions) return E_INVALIDARG;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (positions[i].offset >= b.data->size()) return E_INVALIDARG;
  }
  std::lock_guard lock(b.core->m);
  if (b.playing) return kErrInvalidCall;
  b.notifications.assign(positions, positions + count);
  return kOk;
}

std::uint32_t Buffer::size() const {
  return impl_->primary ? 0 : static_cast<std::uint32_t>(impl_->data->size());
}

std::uint32_t Buffer::addRef() {
  return ++impl_->refs;
}

// The voice leaves voices under the core mutex before the Impl is freed, so no mixing pass can
// meet a freed voice. The shared sample memory goes only when its last duplicate goes.
std::uint32_t Buffer::release() {
  const std::uint32_t left = --impl_->refs;
  if (left == 0) {
    {
      std::lock_guard lock(impl_->core->m);
      auto& v = impl_->core->voices;
      v.erase(std::remove(v.begin(), v.end(), impl_), v.end());
    }
    delete this;
  }
  return left;
}

}  // namespace host::sound
