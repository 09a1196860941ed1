// korvax1x: the streaming audio library.
//
// The library object KORVAX1 owns the sound device the streams play through
// and hands out stream objects: MP3STREAM1 (MPEG audio Layer III from a file or
// memory, played through the device or decoded into the caller's memory),
// WAVSTREAM1 (RIFF/WAVE PCM), RAWSTREAM1 (headerless PCM in a format the caller
// gives), MODSTREAM1 and XMSTREAM1 (tracker modules).
//
// Every operation returns 1 on success and 0 on failure; a failure stores a
// code (KX_ERR_...) and a detail in the owning KORVAX1 object, read back with
// KORVAX1::GetLastError. All operations are called from the application's one
// thread; the library's own threads (service thread, timer thread, decoding
// threads) touch only the library's state.
//
// Records: the public fields of every record are part of the interface and are
// read and written by the callers directly; their order is fixed. Pointers have
// the machine's natural width; event fields hold the 32-bit handles of the
// host's handle table (host/sync.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace host::sound {
class Device;
class Buffer;
struct PcmFormat;
}  // namespace host::sound

#if defined(KX_BUILDING_LIBRARY)
#define KX_API __attribute__((visibility("default")))
#else
#define KX_API
#endif

// ---------------------------------------------------------------------------
// Versions and identifiers

// The only interface version KX_GetInterface accepts.
constexpr unsigned long KX_INTERFACE_VERSION = 0x10100;
// What KX_GetDLLVersion answers.
constexpr std::uint16_t KX_DLL_VERSION = 0x0100;

// Stream identifiers: the argument of GetStreamInterface, also the kind of a
// stream in the library's stream registry.
constexpr unsigned long KX_STREAM_MP3 = 0x10001;
constexpr unsigned long KX_STREAM_WAV = 0x20001;
constexpr unsigned long KX_STREAM_RAW = 0x30001;
constexpr unsigned long KX_STREAM_MOD = 0x40001;
constexpr unsigned long KX_STREAM_XM = 0x50001;

// Init flags: create the default sound device into KORVAX1::DirectSound; create
// the primary buffer into KORVAX1::PrimaryBuffer. Other bits are ignored.
constexpr unsigned long KX_INIT_DIRECTSOUND = 1;
constexpr unsigned long KX_INIT_PRIMARY_BUFFER = 2;

// Stream Mode: play through the sound device, or decode into OutputBuffer
// (MP3 only).
constexpr std::uint32_t KX_MODE_DEVICE = 2;
constexpr std::uint32_t KX_MODE_MEMORY = 3;

// Stream Source: the file named by FileName, or SourceSize bytes at SourceData.
constexpr std::uint32_t KX_SOURCE_FILE = 1;
constexpr std::uint32_t KX_SOURCE_MEMORY = 2;

// Stream EndFlags bits: restart at the start when the data ends; erase the
// stream when it has played to the end; WAV and RAW only: stream the data
// through a three-second buffer instead of holding it whole.
constexpr std::uint32_t KX_END_LOOP = 1;
constexpr std::uint32_t KX_END_ERASE = 2;
constexpr std::uint32_t KX_STREAMING = 4;

// Kinds of tracker notifications (st_KX_Notify::Kind).
constexpr std::uint8_t KX_NOTIFY_NOTE = 2;
constexpr std::uint8_t KX_NOTIFY_EFFECT = 3;
constexpr std::uint8_t KX_NOTIFY_INSTRUMENT = 4;

// ---------------------------------------------------------------------------
// Error codes stored in KORVAX1::LastError

// A stream operation other than Initialize on a stream that is not initialised.
constexpr std::uint32_t KX_ERR_NOT_INITIALIZED = 0x80000010;
// Initialize on a stream that is already initialised.
constexpr std::uint32_t KX_ERR_ALREADY_INITIALIZED = 0x80000011;
// The stream's file cannot be opened; detail = the system error number.
constexpr std::uint32_t KX_ERR_FILE_OPEN = 0x80000012;
// No valid frame header, or a required chunk or signature is missing or bad.
constexpr std::uint32_t KX_ERR_FORMAT = 0x80000013;
// A sound-device call failed; detail = its result code (0 when there is no
// device at all).
constexpr std::uint32_t KX_ERR_DIRECTSOUND = 0x80000014;
// The stream could not be entered in the stream registry.
constexpr std::uint32_t KX_ERR_REGISTRY_FULL = 0x80000015;
// An operating-system call failed; detail = the system error number (258 for a
// lock wait that timed out).
constexpr std::uint32_t KX_ERR_SYSTEM = 0x80000016;
// Play on a WAV, RAW, MOD or XM stream that is playing.
constexpr std::uint32_t KX_ERR_ALREADY_PLAYING = 0x80000017;
// A numeric argument outside its allowed range.
constexpr std::uint32_t KX_ERR_OUT_OF_RANGE = 0x80000018;
// A record field the operation does not accept, or an operation that does not
// apply in the stream's mode or state.
constexpr std::uint32_t KX_ERR_INVALID_PARAMETER = 0x80000019;
// GetStreamInterface with an unknown identifier.
constexpr std::uint32_t KX_ERR_UNKNOWN_STREAM = 0x8000001A;
// No window for the sound device at Init; an MP3 stream that is not Layer III
// or whose output could not be allocated.
constexpr std::uint32_t KX_ERR_GENERAL = 0x80010000;

// ---------------------------------------------------------------------------
// Records

// Filled by KORVAX1::GetLastError.
struct st_KX_ERRORFORMAT {
  std::uint32_t Code;    // copy of LastError
  std::uint32_t Detail;  // copy of LastErrorDetail
};

// One tracker notification: when a row carries the note, effect or instrument
// `Value` (by `Kind`), the host event `Event` is signalled.
struct st_KX_Notify {
  std::uint8_t Kind;      // KX_NOTIFY_NOTE, KX_NOTIFY_EFFECT or KX_NOTIFY_INSTRUMENT
  std::uint8_t Reserved;  // unused
  std::int16_t Value;     // note number, effect type or instrument number
  std::uint32_t Event;    // host event handle (host/sync.h)
};
static_assert(sizeof(st_KX_Notify) == 8);

// The library object: made by KX_GetInterface, zero-filled.
class KX_API KORVAX1 {
 public:
  // Primary buffer made by Init with KX_INIT_PRIMARY_BUFFER; null otherwise.
  host::sound::Buffer* PrimaryBuffer;
  // The sound device: made by Init with KX_INIT_DIRECTSOUND, or stored here by
  // a caller that brings its own device (the game) before it creates streams
  // that play through it. Released by ShutDown in either case.
  host::sound::Device* DirectSound;
  // Code of the last failure of this object or any of its streams (never
  // cleared by the library).
  std::uint32_t LastError;
  // Detail of the last failure: a device result, a system error number or 0.
  std::uint32_t LastErrorDetail;

  // Flags KX_INIT_DIRECTSOUND and KX_INIT_PRIMARY_BUFFER; always prepares the
  // stream registry and starts the service thread. Called once per object.
  long Init(unsigned long flags);
  // A new zero-filled stream object of the class that `id` names (cast the
  // result to it); null with KX_ERR_UNKNOWN_STREAM for an unknown id. The
  // caller ends the stream with its Kill.
  void* GetStreamInterface(unsigned long id);
  // Sets the service thread's priority (a Windows-style priority value:
  // -2 lowest .. 2 highest, 15 time critical, -15 idle).
  long SetInternalPriority(int priority);
  // Copies LastError and LastErrorDetail into `error`; clears nothing.
  void GetLastError(st_KX_ERRORFORMAT* error);
  // Ends the library: stops and joins the service thread, releases the
  // primary buffer and the device. The object itself stays allocated (a
  // caller that wants the memory back deletes it afterwards); streams still
  // alive may only be killed.
  void ShutDown();
};
static_assert(offsetof(KORVAX1, PrimaryBuffer) == 0);
static_assert(offsetof(KORVAX1, DirectSound) == sizeof(void*));
static_assert(offsetof(KORVAX1, LastError) == 2 * sizeof(void*));
static_assert(offsetof(KORVAX1, LastErrorDetail) == 2 * sizeof(void*) + 4);

// MPEG audio Layer III stream.
class KX_API MP3STREAM1 {
 public:
  void* State;                           // private state (library)
  std::uint32_t Mode;                    // KX_MODE_DEVICE or KX_MODE_MEMORY (caller)
  std::uint32_t Source;                  // KX_SOURCE_FILE or KX_SOURCE_MEMORY (caller)
  std::uint32_t SourceSize;              // byte length of a memory source (caller)
  const char* FileName;                  // file to play, 8-bit characters (caller)
  const void* SourceData;                // start of a memory source (caller)
  void* OutputBuffer;                    // memory mode: where the interleaved 16-bit PCM goes (caller)
  std::uint32_t EndFlags;                // KX_END_LOOP | KX_END_ERASE (caller)
  std::uint32_t Playing;                 // nonzero while playing or decoding (refresh)
  float Progress;                        // bytes read / source length, 0..1 (refresh)
  float CurrentVolume;                   // device mode: the buffer's volume as a linear factor (refresh)
  std::uint32_t BitRateInfo;             // bit-rate figure of the current header (refresh)
  host::sound::Buffer* DSBuffer;         // device mode: the stream's device buffer (Initialize)
  std::uint32_t LengthMs;                // estimated length in milliseconds (Initialize)
  const host::sound::PcmFormat* Format;  // format of the decoded PCM while initialised (Initialize)

  // Opens the source, reads the first frame header and prepares decoding; in
  // device mode pre-decodes the first half of the device buffer and registers
  // the stream.
  long Initialize();
  // Starts playing (device mode) or decoding into OutputBuffer (memory mode).
  long Play();
  // Stops playing; Play resumes from there.
  long Pause();
  // Releases everything and frees the stream object.
  long Kill();
  // Releases everything; the object returns to the created state with its
  // public fields kept.
  long Erase();
  // Refreshes Playing, Progress, BitRateInfo and CurrentVolume, then sleeps
  // `ms` milliseconds when not 0.
  long RefreshDynamicUserInfo(unsigned long ms);
  // k = 1: primary format 44100 Hz 16-bit stereo; other k: the stream's format.
  long SetPrimaryDSBuffer(unsigned long k);
  // Linear volume -1..1 (the sign is ignored): 0 silent, 1 full.
  long SetVolume(float volume);
  // Device mode: positions at `fraction` (0..1) of the stream, paused.
  long Seek(float fraction);
  // -1..1: positive towards the left channel, negative towards the right.
  long SetPanning(float panning);
};

// RIFF/WAVE PCM stream (device only).
class KX_API WAVSTREAM1 {
 public:
  void* State;                           // private state (library)
  std::uint32_t Mode;                    // must be KX_MODE_DEVICE (caller)
  std::uint32_t Source;                  // KX_SOURCE_FILE or KX_SOURCE_MEMORY (caller)
  std::uint32_t SourceSize;              // byte length of a memory source (caller)
  const char* FileName;                  // file to play (caller)
  const void* SourceData;                // start of a memory source (caller)
  std::uint32_t EndFlags;                // KX_END_LOOP | KX_END_ERASE | KX_STREAMING (caller)
  std::uint32_t Playing;                 // nonzero while playing (library)
  float Progress;                        // play position / DataSize, 0..1 (refresh)
  float CurrentVolume;                   // the buffer's volume as a linear factor 0..1 (refresh)
  std::uint32_t LengthMs;                // DataSize x 1000 / bytes per second (Initialize)
  std::uint32_t DataSize;                // bytes of PCM data (Initialize)
  const host::sound::PcmFormat* Format;  // the stream's format while initialised (Initialize)

  // Reads the file's format and data chunks and prepares the device buffer
  // (whole data, or three one-second segments with KX_STREAMING); positions
  // at the start, stopped.
  long Initialize();
  // Starts playing (looping in the device when streaming or with KX_END_LOOP).
  long Play();
  // Stops; the position stays.
  long Pause();
  // Releases everything and frees the stream object.
  long Kill();
  // Releases everything; back to the created state, public fields kept.
  long Erase();
  // Refreshes Playing, Progress and CurrentVolume, then sleeps `ms` when not 0.
  long RefreshDynamicUserInfo(unsigned long ms);
  // k = 1: primary format 44100 Hz 16-bit stereo; other k: the stream's format.
  long SetPrimaryDSBuffer(unsigned long k);
  // Linear volume: 0 silent, 1 full.
  long SetVolume(float volume);
  // Positions at `fraction` (0 <= fraction < 1) of the data, stopped.
  long Seek(float fraction);
  // -1..1: positive towards the left channel, negative towards the right.
  long SetPanning(float panning);
};

// Headerless PCM stream in the caller's format (device only).
class KX_API RAWSTREAM1 {
 public:
  void* State;                           // private state (library)
  std::uint32_t Mode;                    // must be KX_MODE_DEVICE (caller)
  std::uint32_t Source;                  // KX_SOURCE_FILE or KX_SOURCE_MEMORY (caller)
  std::uint32_t SourceSize;              // byte length of a memory source (caller)
  const char* FileName;                  // file to play (caller)
  const void* SourceData;                // start of a memory source (caller)
  std::uint32_t EndFlags;                // KX_END_LOOP | KX_END_ERASE | KX_STREAMING (caller)
  const host::sound::PcmFormat* Format;  // the data's PCM format (caller)
  std::uint32_t Playing;                 // nonzero while playing (library)
  float Progress;                        // play position / data size, 0..1 (refresh)
  float CurrentVolume;                   // the buffer's volume as a linear factor 0..1 (refresh)
  std::uint32_t LengthMs;                // data size x 1000 / bytes per second (Initialize)

  long Initialize();
  long Play();
  long Pause();
  long Kill();
  long Erase();
  long RefreshDynamicUserInfo(unsigned long ms);
  long SetPrimaryDSBuffer(unsigned long k);
  // Linear volume 0..1.
  long SetVolume(float volume);
  // Positions at `fraction` (0 <= fraction <= 1) of the data, stopped.
  long Seek(float fraction);
  // -1..1: positive towards the left channel, negative towards the right.
  long SetPanning(float panning);
  // Playback rate of the device buffer in samples per second.
  long SetFrequency(unsigned long hertz);
};

// MOD tracker module stream (device only).
class KX_API MODSTREAM1 {
 public:
  void* State;                 // private state (library)
  std::uint32_t Mode;          // must be KX_MODE_DEVICE (caller)
  std::uint32_t ResumeVoices;  // 1: Play after Pause restarts sounding voices; 2: it does not (caller)
  std::uint32_t Source;        // KX_SOURCE_FILE or KX_SOURCE_MEMORY (caller)
  std::uint32_t SourceSize;    // byte length of a memory source (caller)
  const char* FileName;        // module file (caller)
  const void* SourceData;      // start of a memory source (caller)
  std::uint32_t EndFlags;      // 0 or KX_END_LOOP (caller)
  std::uint32_t Playing;       // song playing flag (refresh)
  float MasterVolume;          // 0..1 (refresh)
  float PanPower;              // 0..1 (Initialize, refresh)
  std::uint16_t Row;           // current row (refresh)
  std::uint16_t PatternRows;   // rows of the current pattern (refresh)
  std::uint16_t SongPosition;  // current order index (refresh)
  std::uint8_t Tempo;          // beats per minute (refresh)
  std::uint8_t Speed;          // ticks per row (refresh)
  std::uint32_t Channels;      // number of channels (Initialize)

  long Initialize();
  long Play();
  long Pause();
  long Kill();
  long Erase();
  long RefreshDynamicUserInfo(unsigned long ms);
  long SetPrimaryDSBuffer(unsigned long k);
  // Master volume 0..1.
  long SetVolume(float volume);
  // How far the fixed channel panning spreads the channels, 0..1.
  long SetPanPower(float power);
  // Jumps to order `position` on the next row.
  long SeekPosSong(unsigned short position);
  // Notification entries the engine signals while playing (0..256 entries,
  // kept by the caller while the stream exists).
  long SetNotifyList(st_KX_Notify* list, long count);
};

// XM tracker module stream (device only).
class KX_API XMSTREAM1 {
 public:
  void* State;                 // private state (library)
  std::uint32_t Mode;          // must be KX_MODE_DEVICE (caller)
  std::uint32_t ResumeVoices;  // 1 or 2, as for MODSTREAM1 (caller)
  std::uint32_t Source;        // KX_SOURCE_FILE or KX_SOURCE_MEMORY (caller)
  std::uint32_t SourceSize;    // byte length of a memory source (caller)
  const char* FileName;        // module file (caller)
  const void* SourceData;      // start of a memory source (caller)
  std::uint32_t EndFlags;      // 0 or KX_END_LOOP (caller)
  std::uint32_t Playing;       // song playing flag (refresh)
  float MasterVolume;          // 0..1 (refresh)
  std::uint16_t Row;           // current row (refresh)
  std::uint16_t PatternRows;   // rows of the current pattern (refresh)
  std::uint16_t SongPosition;  // current order index (refresh)
  std::uint8_t Tempo;          // beats per minute (refresh)
  std::uint8_t Speed;          // ticks per row (refresh)
  std::uint32_t Channels;      // number of channels (Initialize)
  const char* SongName;        // the module's 20-character name, not necessarily terminated (Initialize)

  long Initialize();
  long Play();
  long Pause();
  long Kill();
  long Erase();
  long RefreshDynamicUserInfo(unsigned long ms);
  long SetPrimaryDSBuffer(unsigned long k);
  long SetVolume(float volume);
  long SeekPosSong(unsigned short position);
  long SetNotifyList(st_KX_Notify* list, long count);
};

extern "C" {
// A new zero-filled KORVAX1 object for `version` KX_INTERFACE_VERSION; null
// (nothing stored) for any other version. Each call makes a new object.
KX_API void* KX_GetInterface(unsigned long version);
// The library's version, KX_DLL_VERSION.
KX_API std::uint16_t KX_GetDLLVersion();
}
