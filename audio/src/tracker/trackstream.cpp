// MODSTREAM1 and XMSTREAM1: a module read whole from a file or the caller's
// memory, parsed into a song and played by a Player through the device. The
// two records differ only in a few fields (PanPower, SongName); everything
// else is shared here.
#include <host/sound.h>
#include <host/sync.h>

#include <array>
#include <cerrno>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine.h"
#include "source.h"
#include "tracker/loaders.h"
#include "tracker/trackstream.h"
#include "tracker/player.h"

namespace kx {
namespace {

using tracker::Player;
using tracker::Song;

// Modules larger than this are refused as not playable (KX_ERR_FORMAT): the
// whole file is read into memory.
constexpr std::uint64_t kMaxModuleBytes = 64u << 20;
// Largest notify list setNotifyList accepts; a count outside 0..256 fails with
// KX_ERR_OUT_OF_RANGE.
constexpr long kMaxNotifyEntries = 256;

// Hung off the record's State pointer: the factories below create it uninitialised, initialize
// fills player, resumeVoices and name and sets initialized, and releaseStream deletes it.
struct TrackerState : StreamState {
  std::unique_ptr<Player> player;
  // Copy of the record's ResumeVoices (1 or 2) taken at initialisation; play passes true to the
  // player only when it is 1.
  std::uint32_t resumeVoices = 0;
  // XMSTREAM1::SongName points into this array, so that pointer is valid only while this state
  // lives, that is until Erase or Kill.
  std::array<char, 20> name{};
};

// Casts through StreamState because the factories hand out a TrackerState as a StreamState*, and
// State holds that pointer.
template <class Record>
TrackerState* stateOf(Record* r) {
  return static_cast<TrackerState*>(static_cast<StreamState*>(r->State));
}

// Overloads chosen at compile time by record type; they pick the loader and, through idOf, the
// stream id.
constexpr bool isXm(const MODSTREAM1*) {
  return false;
}
constexpr bool isXm(const XMSTREAM1*) {
  return true;
}
// Id under which the record is registered and with which Erase builds its fresh state.
template <class Record>
constexpr unsigned long idOf(const Record* r) {
  return isXm(r) ? KX_STREAM_XM : KX_STREAM_MOD;
}

// Releases an initialised stream and gives the record fresh state (Erase) or
// none (Kill).
template <class Record>
void releaseStream(Record* r, bool freshState) {
  TrackerState* s = stateOf(r);
  // The owner is read before the state is deleted, since the fresh state needs it.
  KORVAX1* owner = s->owner;
  if (s->player) s->player->release();
  unregisterStream(r);
  delete s;
  // Erase leaves a new uninitialised state for the same owner so Initialize can run again; Kill
  // leaves null because the record is deleted right after.
  r->State = freshState ? newStreamState(idOf(r), owner) : nullptr;
}

template <class Record>
long initialize(Record* r) {
  TrackerState* s = stateOf(r);
  KORVAX1* owner = s->owner;
  if (s->initialized) return fail(owner, KX_ERR_ALREADY_INITIALIZED);
  // EndFlags must be 0 or 1, Mode must be device, ResumeVoices 1 or 2, Source file or memory.
  if (r->EndFlags >= 2 || r->Mode != KX_MODE_DEVICE || (r->ResumeVoices != 1 && r->ResumeVoices != 2) ||
      (r->Source != KX_SOURCE_FILE && r->Source != KX_SOURCE_MEMORY)) {
    return fail(owner, KX_ERR_INVALID_PARAMETER);
  }

  std::vector<std::uint8_t> file;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  if (r->Source == KX_SOURCE_FILE) {
    ByteSource source;
    if (!source.openFile(r->FileName)) return fail(owner, KX_ERR_FILE_OPEN, static_cast<std::uint32_t>(errno));
    if (source.size() > kMaxModuleBytes) return fail(owner, KX_ERR_FORMAT);
    file.resize(static_cast<std::size_t>(source.size()));
    // The second resize shrinks the buffer to the bytes actually read, so a short read hands the
    // loader a smaller size, not a zero-filled tail.
    file.resize(source.read(file.data(), file.size()));
    data = file.data();
    size = file.size();
  } else if (r->SourceData) {
    data = static_cast<const std::uint8_t*>(r->SourceData);
    size = r->SourceSize;
  }

  Song song;
  const bool loaded = isXm(r) ? tracker::loadXm(data, size, song) : tracker::loadMod(data, size, song);
  if (!loaded) return fail(owner, KX_ERR_FORMAT);
  // The device is checked only after parsing, so a bad module reports KX_ERR_FORMAT even with no
  // device.
  if (!owner->DirectSound) return fail(owner, KX_ERR_DIRECTSOUND, 0);
  // Name and channel count are taken before the song is moved into the player.
  s->name = song.name;
  const int channels = song.channels;
  auto player = std::make_unique<Player>(std::move(song));
  std::uint32_t detail = 0;
  if (!player->makeVoices(owner->DirectSound, &detail)) return fail(owner, KX_ERR_DIRECTSOUND, detail);
  player->setLoop((r->EndFlags & KX_END_LOOP) != 0);
  s->player = std::move(player);
  s->resumeVoices = r->ResumeVoices;
  s->initialized = true;
  // On a full registry the player is released and the state marked uninitialised again, so the
  // record can be retried or killed.
  if (!registerStream(r, idOf(r))) {
    s->player->release();
    s->player.reset();
    s->initialized = false;
    return fail(owner, KX_ERR_REGISTRY_FULL);
  }
  // The record's public fields are set only once registration has succeeded.
  r->Playing = 0;
  r->MasterVolume = 1.0f;
  r->Channels = static_cast<std::uint32_t>(channels);
  // PanPower exists only on MOD records and SongName only on XM ones, hence the compile-time
  // branches.
  if constexpr (std::is_same_v<Record, MODSTREAM1>) r->PanPower = 0.5f;
  if constexpr (std::is_same_v<Record, XMSTREAM1>) r->SongName = s->name.data();
  return 1;
}

// The stream's state when it is initialised; else stores KX_ERR_NOT_INITIALIZED.
template <class Record>
TrackerState* ready(Record* r) {
  TrackerState* s = stateOf(r);
  if (s->initialized) return s;
  setError(s->owner, KX_ERR_NOT_INITIALIZED);
  return nullptr;
}

template <class Record>
long play(Record* r) {
  TrackerState* s = ready(r);
  if (!s) return 0;
  // A false return from the player is reported as KX_ERR_ALREADY_PLAYING and leaves Playing
  // unchanged.
  if (!s->player->play(s->resumeVoices == 1)) return fail(s->owner, KX_ERR_ALREADY_PLAYING);
  r->Playing = 1;
  return 1;
}

template <class Record>
long pause(Record* r) {
  TrackerState* s = ready(r);
  if (!s) return 0;
  s->player->pause();
  r->Playing = 0;
  return 1;
}

template <class Record>
long erase(Record* r) {
  // On a stream that is not initialised, Erase only stores the error and keeps the state as it is.
  if (!ready(r)) return 0;
  releaseStream(r, true);
  return 1;
}

// Frees the object in either state; one that is not initialised still
// reports KX_ERR_NOT_INITIALIZED but is not leaked.
template <class Record>
long kill(Record* r) {
  TrackerState* s = stateOf(r);
  if (!s->initialized) {
    KORVAX1* owner = s->owner;
    delete s;
    // The owner was saved in a local because both the state and the record are gone before the
    // error is stored.
    delete r;
    return fail(owner, KX_ERR_NOT_INITIALIZED);
  }
  releaseStream(r, false);
  delete r;
  return 1;
}

template <class Record>
long refresh(Record* r, unsigned long ms) {
  TrackerState* s = ready(r);
  if (!s) return 0;
  // Copies one status snapshot into the record's fields; pan power only for MOD records.
  const Player::Status st = s->player->status();
  r->Playing = st.playing ? 1 : 0;
  r->MasterVolume = st.masterVolume;
  if constexpr (std::is_same_v<Record, MODSTREAM1>) r->PanPower = st.panPower;
  r->Row = st.row;
  r->PatternRows = st.patternRows;
  r->SongPosition = st.position;
  r->Tempo = st.tempo;
  r->Speed = st.speed;
  // A nonzero ms makes the call sleep after refreshing; 0 returns at once.
  if (ms) host::sys::sleepMs(static_cast<std::uint32_t>(ms));
  return 1;
}

template <class Record>
long setPrimary(Record* r, unsigned long k) {
  TrackerState* s = ready(r);
  if (!s) return 0;
  // Needs the owner's primary buffer, and k must be exactly 1.
  if (r->Mode != KX_MODE_DEVICE || !s->owner->PrimaryBuffer) return fail(s->owner, KX_ERR_INVALID_PARAMETER);
  if (k != 1) return fail(s->owner, KX_ERR_OUT_OF_RANGE);
  host::sound::PcmFormat format{};
  // The current format is read first so fields not set below keep their values; then 44.1 kHz
  // stereo 16-bit: block align 2 channels x 2 bytes = 4, and 44100 x 4 = 176400 bytes per second.
  host::Status st = s->owner->PrimaryBuffer->getFormat(&format);
  if (st == host::kOk) {
    format.channels = 2;
    format.samplesPerSecond = 44100;
    format.bitsPerSample = 16;
    format.blockAlign = 4;
    format.avgBytesPerSecond = 176400;
    st = s->owner->PrimaryBuffer->setFormat(format);
  }
  // A failure of either getFormat or setFormat is reported with the host status as detail.
  if (st != host::kOk) return fail(s->owner, KX_ERR_DIRECTSOUND, static_cast<std::uint32_t>(st));
  return 1;
}

template <class Record>
long setVolume(Record* r, float volume) {
  TrackerState* s = ready(r);
  if (!s) return 0;
  // Written negated so NaN is also refused, since every comparison with NaN is false.
  if (!(volume >= 0.0f && volume <= 1.0f)) return fail(s->owner, KX_ERR_OUT_OF_RANGE);
  s->player->setMasterVolume(volume);
  return 1;
}

template <class Record>
long seekPosSong(Record* r, unsigned short position) {
  TrackerState* s = ready(r);
  if (!s) return 0;
  if (!s->player->seekPosition(position)) return fail(s->owner, KX_ERR_OUT_OF_RANGE);
  return 1;
}

template <class Record>
long setNotifyList(Record* r, st_KX_Notify* list, long count) {
  TrackerState* s = ready(r);
  if (!s) return 0;
  // The notify list can be changed only while the player is stopped.
  if (s->player->playing()) return fail(s->owner, KX_ERR_INVALID_PARAMETER);
  if (count < 0 || count > kMaxNotifyEntries) return fail(s->owner, KX_ERR_OUT_OF_RANGE);
  // A null list is accepted only together with a count of 0.
  if (!list && count > 0) return fail(s->owner, KX_ERR_INVALID_PARAMETER);
  s->player->setNotifyList(list, count);
  return 1;
}

// Static registrations: a new MOD or XM record gets an uninitialised TrackerState from these
// factories.
const StateFactoryRegistration modFactory(KX_STREAM_MOD, [](KORVAX1*) -> StreamState* { return new TrackerState; });
const StateFactoryRegistration xmFactory(KX_STREAM_XM, [](KORVAX1*) -> StreamState* { return new TrackerState; });

}  // namespace

// Test seam: the player of an initialised tracker stream, or null.
tracker::Player* trackerPlayerOf(const void* stream) {
  // Reads the record's first pointer-sized word as its State pointer; null when that is null or
  // the stream is not initialised.
  auto* s = static_cast<TrackerState*>(static_cast<StreamState*>(*static_cast<void* const*>(stream)));
  return s && s->initialized ? s->player.get() : nullptr;
}

}  // namespace kx

using namespace kx;

long MODSTREAM1::Initialize() {
  return initialize(this);
}
long MODSTREAM1::Play() {
  return play(this);
}
long MODSTREAM1::Pause() {
  return pause(this);
}
long MODSTREAM1::Kill() {
  return kill(this);
}
long MODSTREAM1::Erase() {
  return erase(this);
}
long MODSTREAM1::RefreshDynamicUserInfo(unsigned long ms) {
  return refresh(this, ms);
}
long MODSTREAM1::SetPrimaryDSBuffer(unsigned long k) {
  return setPrimary(this, k);
}
long MODSTREAM1::SetVolume(float volume) {
  return setVolume(this, volume);
}
// Same range rule as SetVolume, NaN included; only MOD records have pan power.
long MODSTREAM1::SetPanPower(float power) {
  TrackerState* s = ready(this);
  if (!s) return 0;
  if (!(power >= 0.0f && power <= 1.0f)) return fail(s->owner, KX_ERR_OUT_OF_RANGE);
  s->player->setPanPower(power);
  return 1;
}
long MODSTREAM1::SeekPosSong(unsigned short position) {
  return seekPosSong(this, position);
}
long MODSTREAM1::SetNotifyList(st_KX_Notify* list, long count) {
  return setNotifyList(this, list, count);
}

long XMSTREAM1::Initialize() {
  return initialize(this);
}
long XMSTREAM1::Play() {
  return play(this);
}
long XMSTREAM1::Pause() {
  return pause(this);
}
long XMSTREAM1::Kill() {
  return kill(this);
}
long XMSTREAM1::Erase() {
  return erase(this);
}
long XMSTREAM1::RefreshDynamicUserInfo(unsigned long ms) {
  return refresh(this, ms);
}
long XMSTREAM1::SetPrimaryDSBuffer(unsigned long k) {
  return setPrimary(this, k);
}
long XMSTREAM1::SetVolume(float volume) {
  return setVolume(this, volume);
}
long XMSTREAM1::SeekPosSong(unsigned short position) {
  return seekPosSong(this, position);
}
long XMSTREAM1::SetNotifyList(st_KX_Notify* list, long count) {
  return setNotifyList(this, list, count);
}
