// host::sound — the sound device: a software mixer of device buffers.
//
// A device mixes any number of buffers (8/16-bit PCM, mono or stereo, any rate)
// into 44100 Hz 16-bit stereo, on SDL audio or on a null output. Each buffer has
// its own play cursor, looping flag, volume (hundredths of a decibel), pan,
// playback rate and position notifications; duplicates share their sample data
// and have a state of their own. The game creates one device and later hands it
// to the audio library, which releases it at its shutdown, so devices and
// buffers are reference-counted: release() drops one reference, and a buffer
// keeps the mixer it plays on alive.
//
// Threads: every operation may be called from any thread; mixing runs on SDL's
// audio thread, on the null device's own thread, or (stepped null device) on
// the thread that calls advance(). Notification events are signalled after the
// mixer's lock is released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "host/sync.h"
#include "host/sys.h"

namespace host::sound {

// ---------------------------------------------------------------------------
// Results (host::Status): kOk, E_INVALIDARG, E_FAIL, kErrOutOfMemory and these.
constexpr Status kErrControlUnavailable = -100;  // the buffer was created without that control
constexpr Status kErrBufferLost = -101;          // the buffer's memory was lost; restore() it
constexpr Status kErrInvalidCall = -102;         // not allowed in the object's current state
constexpr Status kErrNoDevice = -103;            // no sound output could be opened
constexpr Status kErrBadFormat = -104;           // a PCM format the mixer cannot play

// The sample rate, channel count and sample size the device mixes to.
constexpr std::uint32_t kOutputRate = 44100;
constexpr std::uint32_t kOutputChannels = 2;

// ---------------------------------------------------------------------------
// Formats and descriptions

// A PCM format record. formatTag 1 is PCM; extraSize is always 0 here.
struct PcmFormat {
  std::uint16_t formatTag;
  std::uint16_t channels;           // 1 or 2
  std::uint32_t samplesPerSecond;   // 100 .. 200000
  std::uint32_t avgBytesPerSecond;  // samplesPerSecond x blockAlign
  std::uint16_t blockAlign;         // channels x bitsPerSample / 8
  std::uint16_t bitsPerSample;      // 8 (unsigned) or 16 (signed)
  std::uint16_t extraSize;
};
constexpr std::uint16_t kFormatPcm = 1;

// Buffer capability flags (bit values as the callers' flag words use them).
constexpr std::uint32_t kCapPrimaryBuffer = 0x1;         // the device's primary buffer
constexpr std::uint32_t kCapStatic = 0x2;                // hint only
constexpr std::uint32_t kCapLocHardware = 0x4;           // hint only
constexpr std::uint32_t kCapLocSoftware = 0x8;           // hint only
constexpr std::uint32_t kCapCtrlFrequency = 0x20;        // setFrequency allowed
constexpr std::uint32_t kCapCtrlPan = 0x40;              // setPan allowed
constexpr std::uint32_t kCapCtrlVolume = 0x80;           // setVolume allowed
constexpr std::uint32_t kCapCtrlPositionNotify = 0x100;  // setNotificationPositions allowed
constexpr std::uint32_t kCapStickyFocus = 0x4000;        // audible while the application is inactive
constexpr std::uint32_t kCapGlobalFocus = 0x8000;        // audible while the application is inactive

// play() flags.
constexpr std::uint32_t kPlayLooping = 1;
// getStatus() bits.
constexpr std::uint32_t kStatusPlaying = 0x1;
constexpr std::uint32_t kStatusLost = 0x2;
constexpr std::uint32_t kStatusLooping = 0x4;
// lock() flags: lock from the write cursor; lock the whole buffer.
constexpr std::uint32_t kLockFromWriteCursor = 0x1;
constexpr std::uint32_t kLockEntireBuffer = 0x2;

// Volume range in hundredths of a decibel and pan range.
constexpr std::int32_t kVolumeMin = -10000;  // silent
constexpr std::int32_t kVolumeMax = 0;       // full
constexpr std::int32_t kPanLeft = -10000;    // left only
constexpr std::int32_t kPanRight = 10000;    // right only
// Playback rate range of setFrequency (0 restores the format's own rate).
constexpr std::uint32_t kFrequencyMin = 100;
constexpr std::uint32_t kFrequencyMax = 200000;

// What createBuffer makes: a primary buffer (kCapPrimaryBuffer, bytes 0, no
// format) or a secondary buffer of `bytes` bytes in `format`.
struct BufferDesc {
  std::uint32_t flags = 0;
  std::uint32_t bytes = 0;
  const PcmFormat* format = nullptr;
};

// A position notification: `event` is set when playback passes byte `offset`.
struct NotifyPosition {
  std::uint32_t offset;
  sys::Handle event;
};

// Cooperation with other programs; accepted and recorded, nothing more.
enum class CoopLevel { Normal = 1, Priority = 2, Exclusive = 3 };

class Buffer;

// ---------------------------------------------------------------------------
// The device

class Device {
 public:
  // How the null device runs: a thread of its own that consumes the output in
  // real time, or only when the caller calls advance() (deterministic tests).
  enum class NullMode { RealTime, Stepped };

  // The default device: SDL audio at 44100 Hz 16-bit stereo. When SDL cannot
  // open an output (no sound card), the real-time null device instead; so
  // this fails only when even that cannot start. `*out` holds one reference.
  static Status createDefault(Device** out);
  // A null device (no SDL).
  static Status createNull(NullMode mode, Device** out);
  // Test seam: while set, createDefault calls this instead and returns its
  // result (to exercise a machine where no device at all can be made).
  using DefaultFactory = std::function<Status(Device** out)>;
  static void setDefaultFactory(DefaultFactory factory);

  // Records the window and level; fails with E_INVALIDARG for a null window.
  Status setCooperativeLevel(const void* window, CoopLevel level);
  // Creates a buffer (see BufferDesc). The primary buffer is one object per
  // device; asking again adds a reference to it. `*out` holds one reference.
  Status createBuffer(const BufferDesc& desc, Buffer** out);
  // A second buffer that plays the same sample data with a state of its own
  // (starting with the original's volume, pan and rate; stopped, at 0).
  Status duplicateBuffer(Buffer* original, Buffer** out);

  // Focus: while inactive, buffers without sticky or global focus are silent
  // (they keep playing).
  void setApplicationActive(bool active);
  // True for a null device (also the fall-back of createDefault).
  bool isNull() const;
  // Stepped null device only: mixes `frames` output frames on the caller's
  // thread into `stereoOut` (interleaved left, right; may be null) and fires
  // the notifications passed. Returns the frames mixed (0 on other devices).
  std::size_t advance(std::size_t frames, std::int16_t* stereoOut);
  // Output frames the device has mixed since it was created (its clock).
  std::uint64_t framesMixed() const;
  // Capture seam: every block the device mixes is also handed to `sink` (on
  // the mixing thread) until it is reset with an empty function.
  using CaptureSink = std::function<void(const std::int16_t* stereo, std::size_t frames)>;
  void setCaptureSink(CaptureSink sink);
  // Test seam: marks every buffer lost (contents gone, play refused) as when
  // another program took the sound memory.
  void loseAllBuffers();

  std::uint32_t addRef();
  // Drops one reference; the last one closes the output (buffers that are
  // still held go silent but stay valid).
  std::uint32_t release();

  struct Impl;

 private:
  explicit Device(Impl* impl);
  ~Device();
  Impl* impl_;
  friend struct Impl;
};

// ---------------------------------------------------------------------------
// A device buffer

class Buffer {
 public:
  // Hands out the writable memory of `bytes` bytes from `offset` (or the whole
  // buffer with kLockEntireBuffer, or from the write cursor): one region, or
  // two when the range wraps past the end (`*part2` null otherwise). The
  // memory stays valid until the buffer is released; data written stays until
  // the buffer is lost.
  Status lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1, void** part2,
              std::uint32_t* bytes2, std::uint32_t flags);
  // Ends a write started by lock(); the mixer sees the data from then on.
  Status unlock(void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2);
  // Starts playing from the current position (kPlayLooping: repeat the whole
  // buffer without a gap). On a playing buffer only the looping flag changes.
  Status play(std::uint32_t flags);
  // Stops; the position stays.
  Status stop();
  // The play cursor and the write cursor (where writing is safe), in bytes.
  Status getCurrentPosition(std::uint32_t* playCursor, std::uint32_t* writeCursor);
  // Moves the play cursor (rounded down to a whole frame).
  Status setCurrentPosition(std::uint32_t offset);
  // kStatusPlaying, kStatusLooping, kStatusLost bits.
  Status getStatus(std::uint32_t* status);
  // Gives a lost buffer its memory back (zeroed); the caller writes it again.
  Status restore();
  // Volume in hundredths of a decibel, kVolumeMin..kVolumeMax; other values
  // are refused with E_INVALIDARG. Gain = 10^(volume / 2000).
  Status setVolume(std::int32_t volumeCentibels);
  Status getVolume(std::int32_t* volumeCentibels);
  // Pan kPanLeft..kPanRight: a positive pan lowers the left channel by
  // pan/100 dB, a negative one the right channel by -pan/100 dB.
  Status setPan(std::int32_t pan);
  Status getPan(std::int32_t* pan);
  // Playback rate in samples per second (0 = the format's own rate); pitch and
  // speed follow.
  Status setFrequency(std::uint32_t hertz);
  Status getFrequency(std::uint32_t* hertz);
  // Primary buffer: the format the program asks the output for (recorded; the
  // mixer output stays 44100 Hz stereo). Secondary buffers: getFormat only.
  Status setFormat(const PcmFormat& format);
  Status getFormat(PcmFormat* format);
  // Replaces the notification positions (buffer must be stopped, offsets
  // inside the buffer). An event is set each time the play cursor reaches its
  // offset, so offset 0 fires when playing starts at 0 and the last byte fires
  // as the data ends.
  Status setNotificationPositions(const NotifyPosition* positions, std::uint32_t count);
  // Buffer size in bytes (0 for the primary buffer).
  std::uint32_t size() const;

  std::uint32_t addRef();
  std::uint32_t release();

  struct Impl;

 private:
  explicit Buffer(Impl* impl);
  ~Buffer();
  Impl* impl_;
  friend class Device;
  friend struct Device::Impl;
  friend struct Impl;
};

// The linear gain of a volume in hundredths of a decibel: 10^(cB / 2000),
// exactly 0 at kVolumeMin.
double gainFromCentibels(std::int32_t volumeCentibels);

}  // namespace host::sound
